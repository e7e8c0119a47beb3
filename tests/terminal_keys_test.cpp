#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "console/terminal_keys.h"
#include "console/terminal_palette.h"
#include "tests/test_console.h"

namespace {

TEST(TerminalKeys, BecomeDosKeyBytes) {
    struct Case {
        int status;
        unsigned key;
        std::string bytes;
    };
    const Case cases[] = {
        {OK, 'a', "a"},
        {OK, 'Q', "Q"},
        {OK, '\r', "\r"},
        {OK, '\n', "\r"},
        {OK, 0x7F, "\b"},
        {OK, 8, "\b"},
        {OK, '\t', "\t"},
        {OK, 27, "\x1B"},
        {OK, 0x00E9, "\x82"},  // é
        {OK, 0x00C7, "\x80"},  // Ç
        {OK, 0x20AC, ""},      // € has no code page 437 byte
        {OK, 0x2666, ""},      // a picture glyph is no key
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(1)), extended_key(59)},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(2)), extended_key(60)},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(10)), extended_key(68)},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(11)), extended_key(133)},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(12)), extended_key(134)},
        {KEY_CODE_YES, KEY_HOME, extended_key(71)},
        {KEY_CODE_YES, KEY_UP, extended_key(72)},
        {KEY_CODE_YES, KEY_PPAGE, extended_key(73)},
        {KEY_CODE_YES, KEY_LEFT, extended_key(75)},
        {KEY_CODE_YES, KEY_RIGHT, extended_key(77)},
        {KEY_CODE_YES, KEY_END, extended_key(79)},
        {KEY_CODE_YES, KEY_DOWN, extended_key(80)},
        {KEY_CODE_YES, KEY_NPAGE, extended_key(81)},
        {KEY_CODE_YES, KEY_IC, extended_key(82)},
        {KEY_CODE_YES, KEY_DC, extended_key(83)},
        {KEY_CODE_YES, KEY_BACKSPACE, "\b"},
        {KEY_CODE_YES, KEY_ENTER, "\r"},
        {KEY_CODE_YES, KEY_RESIZE, ""},
        {KEY_CODE_YES, KEY_MOUSE, ""},
        {ERR, 'a', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_key_bytes(c.status, c.key), c.bytes) << c.status << " " << c.key;
    }
}

TEST(TerminalPalette, PcColoursKeepTheirLookOnEveryDepth) {
    // Fixed xterm colours, never the theme's own 0-15: brown stays brown, dark grey #585858.
    const int expected_256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(terminal_colour(colour, ColourDepth::XTERM_256), expected_256[colour]) << colour;
    }
    // Curses numbers red and blue the other way round.
    EXPECT_EQ(terminal_colour(1, ColourDepth::EIGHT), COLOR_BLUE);
    EXPECT_EQ(terminal_colour(4, ColourDepth::EIGHT), COLOR_RED);
    EXPECT_EQ(terminal_colour(6, ColourDepth::EIGHT), COLOR_YELLOW);
    EXPECT_EQ(terminal_colour(12, ColourDepth::EIGHT), COLOR_RED);  // bright is bold there
    EXPECT_EQ(terminal_colour(12, ColourDepth::SIXTEEN), COLOR_RED + 8);
    EXPECT_EQ(terminal_colour(9, ColourDepth::SIXTEEN), COLOR_BLUE + 8);
}

}  // namespace
