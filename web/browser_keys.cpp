#include "web/browser_keys.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/dos_keys.h"

namespace {

// A key that is one byte, or 0 and a scan code.
struct NamedKey {
    std::string_view name;
    std::uint8_t byte;       // 0: an extended key
    std::uint8_t scan_code;  // its scan code
};

// The event names of the keys with no character of their own that the reader answers. Shift
// leaves them as they are, as it did on the PC's grey keys.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", '\r', 0},          {"Backspace", '\b', 0},
    {"Escape", ESC, 0},          {"F1", 0, SCAN_F1},
    {"F2", 0, SCAN_F2},          {"Home", 0, SCAN_HOME},
    {"ArrowUp", 0, SCAN_UP},     {"PageUp", 0, SCAN_PGUP},
    {"ArrowLeft", 0, SCAN_LEFT}, {"ArrowRight", 0, SCAN_RIGHT},
    {"End", 0, SCAN_END},        {"ArrowDown", 0, SCAN_DOWN},
    {"PageDown", 0, SCAN_PGDN},  {"Insert", 0, SCAN_INSERT},
    {"Delete", 0, SCAN_DELETE},
};

}  // namespace

std::string dos_key_of(std::string_view key, int modifiers) {
    const bool shortcut =
        (modifiers & (KEY_CTRL | KEY_ALT | KEY_META)) != 0 && (modifiers & KEY_ALT_GRAPH) == 0;
    if (shortcut) return "";
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.name != key) continue;
        if (named.byte != 0) return std::string(1, static_cast<char>(named.byte));
        return std::string{'\0', static_cast<char>(named.scan_code)};
    }
    // A typed character: its code page 437 byte, if the PC had one.
    const auto decoded = cp437::decode_utf8(key);
    if (!decoded || decoded->length != key.size() || decoded->code_point < 0x20) return "";
    if (decoded->code_point < 0x80) return std::string(1, static_cast<char>(decoded->code_point));
    const auto byte = cp437::from_unicode(decoded->code_point);
    return byte ? std::string(1, static_cast<char>(*byte)) : "";
}
