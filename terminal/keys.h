// Bytes from a terminal's keyboard as the keys the DOS program read: one byte, or 0 and a PC
// scan code. Knows the xterm/VT family's sequences (CSI and SS3 with parameters and modifiers,
// the keypad in both modes, the Linux console's function keys) as well as the entry's own.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/description.h"

// How long the bytes of one key may lie apart. vim's ttimeoutlen is 100 ms (neovim's 50),
// tmux's escape-time was 500 ms and is now 10, ncurses waits a whole second. 100 ms still
// feels instant to a hand leaving an article with ESC, and is far above the gaps a slow or
// jittery link (ssh over a mobile line) leaves inside one key's bytes.
inline constexpr int KEY_SEQUENCE_DELAY_MS = 100;

class KeyDecoder {
public:
    KeyDecoder(std::vector<EntryKey> entry_keys, bool utf8);

    // Takes one byte. Returns the DOS key it completes, empty when none: a sequence that is
    // no PC key is swallowed whole. (Two keys only where the start of an entry's key string
    // turns out to be two keys.)
    std::string feed(std::uint8_t byte);
    // The next byte has not come within the delay: a lone ESC is the ESC key, the rest of
    // an unfinished sequence is dropped.
    std::string expire();
    // Whether part of a sequence is waiting for its next byte.
    bool waiting() const { return !pending_.empty(); }

private:
    std::vector<EntryKey> entry_keys_;
    std::bitset<256> entry_key_starts_;  // the first bytes of the entry's key strings
    bool utf8_;
    std::string pending_;
};

// What a sequence of bytes from the front of a terminal's input is.
struct DecodedKey {
    bool complete = false;   // false: more bytes are needed
    std::size_t length = 0;  // bytes it takes from the front
    std::string dos_key;     // empty: no PC key
};
DecodedKey decode_key(std::string_view bytes, const std::vector<EntryKey>& entry_keys, bool utf8);
