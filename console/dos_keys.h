// The keys as the DOS program read them: a key's byte, or for an extended key the byte 0 and
// then the PC keyboard's scan code for it. Named here once for every key loop, the help box,
// the key decoder and the terminal description.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint8_t ESC = 0x1B;

// An extended key's two bytes: 0, then `scan_code`.
inline std::string extended_key(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

// Scan codes of the keys alone.
inline constexpr std::uint8_t SCAN_CTRL_AT = 3;  // Ctrl-@ (Ctrl-2): its byte 0 is taken
inline constexpr std::uint8_t SCAN_SHIFT_TAB = 15;
inline constexpr std::uint8_t SCAN_F1 = 59;  // F2 to F10 follow in order
inline constexpr std::uint8_t SCAN_F2 = 60;
inline constexpr std::uint8_t SCAN_HOME = 71;
inline constexpr std::uint8_t SCAN_UP = 72;
inline constexpr std::uint8_t SCAN_PGUP = 73;
inline constexpr std::uint8_t SCAN_LEFT = 75;
inline constexpr std::uint8_t SCAN_RIGHT = 77;
inline constexpr std::uint8_t SCAN_END = 79;
inline constexpr std::uint8_t SCAN_DOWN = 80;
inline constexpr std::uint8_t SCAN_PGDN = 81;
inline constexpr std::uint8_t SCAN_INSERT = 82;
inline constexpr std::uint8_t SCAN_DELETE = 83;
inline constexpr std::uint8_t SCAN_F11 = 133;
inline constexpr std::uint8_t SCAN_F12 = 134;
// F1 with Shift, Ctrl and Alt; F2 to F10 follow each in order.
inline constexpr std::uint8_t SCAN_SHIFT_F1 = 84;
inline constexpr std::uint8_t SCAN_CTRL_F1 = 94;
inline constexpr std::uint8_t SCAN_ALT_F1 = 104;
// F11 with Shift, Ctrl and Alt; F12's code is one more in each.
inline constexpr std::uint8_t SCAN_SHIFT_F11 = 135;
inline constexpr std::uint8_t SCAN_CTRL_F11 = 137;
inline constexpr std::uint8_t SCAN_ALT_F11 = 139;
// Alt with the digits 1 to 9, then 0, minus and equals, in order.
inline constexpr std::uint8_t SCAN_ALT_1 = 120;
