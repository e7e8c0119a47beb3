#include "terminal/keys.h"

#include <array>
#include <optional>

#include "console/cp437.h"
#include "console/dos_keys.h"

namespace {

// Longer parameter lists are no key of any terminal; the rest is swallowed up to the final byte.
constexpr std::size_t LONGEST_SEQUENCE = 32;

// The keys of a PC keyboard beyond the typing keys, and the scan code each gave alone and
// with Shift, Ctrl or Alt (0: the BIOS gave nothing). Shift leaves the grey keys unchanged.
enum PcKey {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    UP,
    DOWN,
    LEFT,
    RIGHT,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    INSERT,
    DELETE
};
struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};
// F1 to F10 from 0 to 9; F11 and F12 from 0 and 1.
constexpr ScanCodes function_key(int offset) {
    const auto at = [offset](std::uint8_t first) {
        return static_cast<std::uint8_t>(first + offset);
    };
    return {at(SCAN_F1), at(SCAN_SHIFT_F1), at(SCAN_CTRL_F1), at(SCAN_ALT_F1)};
}
constexpr ScanCodes late_function_key(int offset) {
    const auto at = [offset](std::uint8_t first) {
        return static_cast<std::uint8_t>(first + offset);
    };
    return {at(SCAN_F11), at(SCAN_SHIFT_F11), at(SCAN_CTRL_F11), at(SCAN_ALT_F11)};
}
// Their codes with Ctrl and Alt follow no order.
constexpr ScanCodes grey_key(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
    return {plain, plain, ctrl, alt};
}
constexpr std::array<ScanCodes, 22> SCAN_CODES = {{
    function_key(0),
    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    late_function_key(0),
    late_function_key(1),
    grey_key(SCAN_UP, 141, 152),
    grey_key(SCAN_DOWN, 145, 160),
    grey_key(SCAN_LEFT, 115, 155),
    grey_key(SCAN_RIGHT, 116, 157),
    grey_key(SCAN_HOME, 119, 151),
    grey_key(SCAN_END, 117, 159),
    grey_key(SCAN_PGUP, 132, 153),
    grey_key(SCAN_PGDN, 118, 161),
    grey_key(SCAN_INSERT, 146, 162),
    grey_key(SCAN_DELETE, 147, 163),
}};

// The scan codes of Alt with the letters A to Z, as the PC keyboard's rows lay them out.
constexpr std::array<std::uint8_t, 26> ALT_LETTERS = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                      36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                      31, 20, 22, 47, 17, 45, 21, 44};

// xterm's modifier parameter is 1 plus these bits.
constexpr int SHIFT = 1, ALT = 2, CTRL = 4, META = 8;

std::string pc_key(PcKey key, int modifier_parameter) {
    const int bits = modifier_parameter > 1 ? modifier_parameter - 1 : 0;
    if (bits & ~(SHIFT | ALT | CTRL | META)) return "";  // Super, Hyper, Caps Lock: no PC key
    const ScanCodes& codes = SCAN_CODES[key];
    const std::uint8_t code = (bits & (ALT | META)) ? codes.alt
                              : (bits & CTRL)       ? codes.ctrl
                              : (bits & SHIFT)      ? codes.shift
                                                    : codes.plain;
    return code != 0 ? extended_key(code) : "";
}

std::string alt_key(char byte) {
    if (byte >= 'a' && byte <= 'z') return extended_key(ALT_LETTERS[byte - 'a']);
    if (byte >= 'A' && byte <= 'Z') return extended_key(ALT_LETTERS[byte - 'A']);
    if (byte >= '1' && byte <= '9') return extended_key(SCAN_ALT_1 + (byte - '1'));
    if (byte == '0') return extended_key(SCAN_ALT_1 + 9);
    if (byte == '-') return extended_key(SCAN_ALT_1 + 10);
    if (byte == '=') return extended_key(SCAN_ALT_1 + 11);
    return "";  // Alt with punctuation gave nothing to DOS programs
}

DecodedKey incomplete() { return DecodedKey{}; }
DecodedKey complete(std::size_t length, std::string dos_key = "") {
    return DecodedKey{true, length, std::move(dos_key)};
}

bool is_final(char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_parameter(char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate(char byte) { return byte >= 0x20 && byte <= 0x2F; }

// The numbers of a parameter list "1;5"; nothing when it holds anything else (sub-parameters
// after ':' are ignored).
std::optional<std::array<int, 2>> parameters(std::string_view text) {
    std::array<int, 2> values = {1, 1};
    std::size_t field = 0;
    bool in_sub_parameter = false;
    int value = -1;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const char byte = at < text.size() ? text[at] : ';';
        if (byte == ';') {
            if (field < values.size() && value >= 0) values[field] = value;
            ++field;
            value = -1;
            in_sub_parameter = false;
        } else if (byte == ':') {
            in_sub_parameter = true;
        } else if (byte >= '0' && byte <= '9') {
            if (!in_sub_parameter)
                value = std::min((value < 0 ? 0 : value) * 10 + (byte - '0'), 10000);
        } else {
            return std::nullopt;  // a private marker: mouse and report sequences
        }
    }
    return values;
}

// ESC [ 1 ~ and friends: the VT220 editing keypad and function keys, with rxvt's endings.
std::string numbered_key(int number, int modifier) {
    switch (number) {
    case 1:
    case 7: return pc_key(HOME, modifier);
    case 2: return pc_key(INSERT, modifier);
    case 3: return pc_key(DELETE, modifier);
    case 4:
    case 8: return pc_key(END, modifier);
    case 5: return pc_key(PAGE_UP, modifier);
    case 6: return pc_key(PAGE_DOWN, modifier);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return pc_key(static_cast<PcKey>(F1 + number - 11), modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return pc_key(static_cast<PcKey>(F6 + number - 17), modifier);
    case 23: return pc_key(F11, modifier);
    case 24: return pc_key(F12, modifier);
    default: return "";  // F13 and up, paste brackets, keys no PC had
    }
}

// A letter ending a CSI or SS3 sequence: cursor keys, Home, End, F1-F4.
std::string lettered_key(char final_byte, int modifier) {
    switch (final_byte) {
    case 'A': return pc_key(UP, modifier);
    case 'B': return pc_key(DOWN, modifier);
    case 'C': return pc_key(RIGHT, modifier);
    case 'D': return pc_key(LEFT, modifier);
    case 'H': return pc_key(HOME, modifier);
    case 'F': return pc_key(END, modifier);
    case 'P': return pc_key(F1, modifier);
    case 'Q': return pc_key(F2, modifier);
    case 'R': return pc_key(F3, modifier);
    case 'S': return pc_key(F4, modifier);
    default: return "";
    }
}

std::string csi_key(std::string_view parameter_text, char final_byte) {
    const auto values = parameters(parameter_text);
    if (!values) return "";
    const auto [first, second] = *values;
    switch (final_byte) {
    case '~': return numbered_key(first, second);
    case '^': return numbered_key(first, 1 + CTRL);  // rxvt
    case '$': return numbered_key(first, 1 + SHIFT);
    case '@': return numbered_key(first, 1 + CTRL + SHIFT);
    case 'a': return pc_key(UP, 1 + SHIFT);  // rxvt's shifted cursor keys
    case 'b': return pc_key(DOWN, 1 + SHIFT);
    case 'c': return pc_key(RIGHT, 1 + SHIFT);
    case 'd': return pc_key(LEFT, 1 + SHIFT);
    case 'Z': return extended_key(SCAN_SHIFT_TAB);
    default: return lettered_key(final_byte, second);
    }
}

// The keypad in application mode, and rxvt's Ctrl-cursor keys.
std::string ss3_key(std::string_view parameter_text, char final_byte) {
    int modifier = 1;
    if (!parameter_text.empty()) {
        const auto values = parameters(parameter_text);
        if (!values) return "";
        modifier = (*values)[1] != 1 ? (*values)[1] : (*values)[0];  // "1;5P" or the old "5P"
    }
    if (final_byte >= 'p' && final_byte <= 'y')
        return std::string(1, static_cast<char>('0' + final_byte - 'p'));
    switch (final_byte) {
    case 'j': return "*";
    case 'k': return "+";
    case 'l': return ",";
    case 'm': return "-";
    case 'n': return ".";
    case 'o': return "/";
    case 'X': return "=";
    case 'M': return "\r";
    case 'a': return pc_key(UP, 1 + CTRL);
    case 'b': return pc_key(DOWN, 1 + CTRL);
    case 'c': return pc_key(RIGHT, 1 + CTRL);
    case 'd': return pc_key(LEFT, 1 + CTRL);
    default: return lettered_key(final_byte, modifier);
    }
}

// CSI or SS3 from `at` on: parameters, intermediates, a final byte. A byte that belongs to
// none of them breaks the sequence, which then ends before it.
DecodedKey control_sequence(std::string_view bytes, std::size_t start, bool csi) {
    std::size_t at = start;
    while (at < bytes.size() && is_parameter(bytes[at])) ++at;
    const std::size_t parameters_end = at;
    while (at < bytes.size() && is_intermediate(bytes[at])) ++at;
    if (at == bytes.size()) return incomplete();
    if (!is_final(bytes[at])) return complete(at);
    if (at != parameters_end) return complete(at + 1);  // intermediates: no key sequence
    const std::string_view parameter_text = bytes.substr(start, parameters_end - start);
    return complete(at + 1,
                    csi ? csi_key(parameter_text, bytes[at]) : ss3_key(parameter_text, bytes[at]));
}

// One UTF-8 character at the front; its code page 437 byte when it has one above ASCII.
DecodedKey utf8_character(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || lead > 0xF4) return complete(1);
    for (std::size_t at = 1; at < length; ++at) {
        if (at == bytes.size()) return incomplete();
        if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) return complete(at);
    }
    const auto decoded = cp437::decode_utf8(bytes.substr(0, length));
    if (!decoded) return complete(length);
    const auto byte = cp437::from_unicode(decoded->code_point);
    return complete(length, byte && *byte >= 0x80 ? std::string(1, static_cast<char>(*byte)) : "");
}

DecodedKey plain_byte(std::string_view bytes, bool utf8) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte >= 0x80) {
        if (utf8) return utf8_character(bytes);
        // Another 8-bit locale: read as Latin-1, the commonest.
        const auto glyph = cp437::from_unicode(byte);
        return complete(1,
                        glyph && *glyph >= 0x80 ? std::string(1, static_cast<char>(*glyph)) : "");
    }
    if (byte == 0) return complete(1, extended_key(SCAN_CTRL_AT));
    if (byte == '\n') return complete(1, "\r");
    if (byte == 0x7F) return complete(1, "\b");
    return complete(1, std::string(1, static_cast<char>(byte)));
}

DecodedKey after_escape(std::string_view bytes, bool utf8) {
    if (bytes.size() == 1) return incomplete();
    const char second = bytes[1];
    if (second == ESC) return complete(1, "\x1B");  // ESC pressed twice: the first is a key
    if (second == '[') {
        if (bytes.size() == 2) return incomplete();
        if (bytes[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
            if (bytes.size() == 3) return incomplete();
            if (bytes[3] >= 'A' && bytes[3] <= 'E')
                return complete(4, pc_key(static_cast<PcKey>(F1 + bytes[3] - 'A'), 1));
            return complete(is_final(bytes[3]) ? 4 : 3);
        }
        return control_sequence(bytes, 2, true);
    }
    if (second == 'O') {
        if (bytes.size() == 2) return incomplete();
        return control_sequence(bytes, 2, false);
    }
    const auto byte = static_cast<unsigned char>(second);
    if (byte >= 0x80) {
        // Alt with a character beyond ASCII: swallowed whole.
        if (!utf8) return complete(2);
        const DecodedKey character = utf8_character(bytes.substr(1));
        return character.complete ? complete(1 + character.length) : incomplete();
    }
    if (byte < 0x20 || byte == 0x7F) return complete(2);  // Alt with a control key: no DOS key
    return complete(2, alt_key(second));
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, const std::vector<EntryKey>& entry_keys, bool utf8) {
    if (bytes.empty()) return incomplete();
    bool longer_entry_key = false;
    for (const EntryKey& key : entry_keys) {
        if (bytes.starts_with(key.sequence)) return complete(key.sequence.size(), key.dos_key);
        longer_entry_key = longer_entry_key || std::string_view(key.sequence).starts_with(bytes);
    }
    if (longer_entry_key) return incomplete();
    if (bytes[0] == ESC) return after_escape(bytes, utf8);
    return plain_byte(bytes, utf8);
}

KeyDecoder::KeyDecoder(std::vector<EntryKey> entry_keys, bool utf8)
    : entry_keys_(std::move(entry_keys)), utf8_(utf8) {
    for (const EntryKey& key : entry_keys_) {
        if (!key.sequence.empty())
            entry_key_starts_.set(static_cast<unsigned char>(key.sequence[0]));
    }
}

std::string KeyDecoder::feed(std::uint8_t byte) {
    // The commonest key, a printable byte on its own, is itself: no table to search.
    if (pending_.empty() && byte >= 0x20 && byte < 0x7F && !entry_key_starts_[byte])
        return std::string(1, static_cast<char>(byte));
    pending_ += static_cast<char>(byte);
    std::string key;
    while (!pending_.empty()) {
        DecodedKey decoded = decode_key(pending_, entry_keys_, utf8_);
        if (!decoded.complete) {
            // Keeps swallowing an endless sequence up to its final byte, as one that is no key.
            if (pending_.size() > LONGEST_SEQUENCE)
                pending_ = pending_.starts_with("\x1B[") ? "\x1B[?" : "";
            break;
        }
        key += decoded.dos_key;  // two keys only where an entry key's start turned out to be two
        pending_.erase(0, decoded.length);
    }
    return key;
}

std::string KeyDecoder::expire() {
    std::string key;
    if (pending_ == "\x1B") {
        key = "\x1B";
    } else if (pending_.size() == 2 && pending_[0] == ESC) {
        key = alt_key(pending_[1]);  // ESC O alone was Alt-O
    } else if (pending_.size() == 1) {
        key = plain_byte(pending_, utf8_).dos_key;  // the start of an entry's key, alone
    }
    pending_.clear();
    return key;
}
