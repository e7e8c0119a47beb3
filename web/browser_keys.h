// A browser's key events as the DOS keys the program reads: one byte, or 0 and a PC scan code.
// Only the keys the reader answers are taken: typing keys, Enter, Backspace, ESC, the cursor
// block and the two function keys it uses; every key with Ctrl, Alt or Meta, and the other
// function keys, stay the browser's own shortcuts.
#pragma once

#include <string>
#include <string_view>

// The modifier bits the page passes with a key.
inline constexpr int KEY_SHIFT = 1;
inline constexpr int KEY_CTRL = 2;
inline constexpr int KEY_ALT = 4;
inline constexpr int KEY_META = 8;
inline constexpr int KEY_ALT_GRAPH = 16;  // the character is typed with AltGr, not a shortcut

// The DOS key of a key event named `key` (the event's `key`, "a", "Enter", "PageDown" ...);
// empty when the page leaves the key to the browser.
std::string dos_key_of(std::string_view key, int modifiers);
