#include "console/terminal_keys.h"

#include <curses.h>

#include <optional>

#include "console/cp437.h"

namespace {

constexpr char SCAN_F11 = static_cast<char>(133);
constexpr char SCAN_F12 = static_cast<char>(134);

std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

std::string function_key(unsigned key) {
    if (key >= static_cast<unsigned>(KEY_F(1)) && key <= static_cast<unsigned>(KEY_F(10))) {
        return extended(59 + static_cast<int>(key - KEY_F(1)));
    }
    if (key == static_cast<unsigned>(KEY_F(11))) return std::string{'\0', SCAN_F11};
    if (key == static_cast<unsigned>(KEY_F(12))) return std::string{'\0', SCAN_F12};
    switch (key) {
    case KEY_HOME: case KEY_A1: return extended(71);
    case KEY_UP: return extended(72);
    case KEY_PPAGE: case KEY_A3: return extended(73);
    case KEY_LEFT: return extended(75);
    case KEY_RIGHT: return extended(77);
    case KEY_END: case KEY_C1: return extended(79);
    case KEY_DOWN: return extended(80);
    case KEY_NPAGE: case KEY_C3: return extended(81);
    case KEY_IC: return extended(82);
    case KEY_DC: return extended(83);
    case KEY_BACKSPACE: return "\b";
    case KEY_ENTER: return "\r";
    default: return "";  // a resize, a mouse event, keys the PC keyboard did not have
    }
}

}  // namespace

std::string dos_key_bytes(int status, unsigned key) {
    if (status == KEY_CODE_YES) return function_key(key);
    if (status != OK) return "";
    if (key == '\n' || key == '\r') return "\r";
    if (key == 0x7F) return "\b";
    if (key == 0) return extended(3);  // Ctrl-@, which DOS gave as an extended key
    if (key < 0x80) return std::string(1, static_cast<char>(key));
    if (const auto byte = cp437::from_unicode(static_cast<char32_t>(key)); byte && *byte >= 0x80) {
        return std::string(1, static_cast<char>(*byte));
    }
    return "";
}
