#include "web/browser_keys.h"

#include <cstdint>

#include "console/cp437.h"

namespace {

// A key that is 0 and a scan code, or one byte.
struct NamedKey {
    std::string_view name;
    std::uint8_t scan_code;  // 0: the key is `byte` alone
    std::uint8_t byte;
};

// The event names of the keys with no character of their own that the reader answers. Shift
// leaves them as they are, as it did on the PC's grey keys.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", 0, '\r'},           {"Backspace", 0, '\b'},        {"Escape", 0, '\x1B'},
    {"F1", 59, 0},         {"F2", 60, 0},          {"Home", 71, 0},
    {"ArrowUp", 72, 0},    {"PageUp", 73, 0},      {"ArrowLeft", 75, 0},
    {"ArrowRight", 77, 0}, {"End", 79, 0},         {"ArrowDown", 80, 0},
    {"PageDown", 81, 0},   {"Insert", 82, 0},      {"Delete", 83, 0},
};

}  // namespace

std::string dos_key_of(std::string_view key, int modifiers) {
    const bool shortcut = (modifiers & (KEY_CTRL | KEY_ALT | KEY_META)) != 0 &&
                          (modifiers & KEY_ALT_GRAPH) == 0;
    if (shortcut) return "";
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.name != key) continue;
        if (named.scan_code == 0) return std::string(1, static_cast<char>(named.byte));
        return std::string{'\0', static_cast<char>(named.scan_code)};
    }
    // A typed character: its code page 437 byte, if the PC had one.
    const auto decoded = cp437::decode_utf8(key);
    if (!decoded || decoded->length != key.size() || decoded->code_point < 0x20) return "";
    if (decoded->code_point < 0x80) return std::string(1, static_cast<char>(decoded->code_point));
    const auto byte = cp437::from_unicode(decoded->code_point);
    return byte ? std::string(1, static_cast<char>(*byte)) : "";
}
