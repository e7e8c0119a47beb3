// The web edition's picture and keys, apart from the browser.
#include <gtest/gtest.h>

#include <string>

#include "console/palette.h"
#include "web/browser_keys.h"
#include "web/picture.h"
#include "web/vga_font.h"

namespace {

// 0xRRGGBB of one pixel of the picture, x and y from its top left.
std::uint32_t pixel(const Picture& picture, int x, int y) {
    const auto* rgba =
        &picture
             .rgba()[(static_cast<std::size_t>(y) * PICTURE_WIDTH + static_cast<std::size_t>(x)) *
                     4];
    EXPECT_EQ(rgba[3], 0xFF);
    return static_cast<std::uint32_t>(rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
}

// The nine pixels of scan line `line` of the cell at `row`, `column`, as 1 for the foreground.
unsigned cell_line(const Picture& picture, int row, int column, int line,
                   std::uint32_t foreground) {
    unsigned bits = 0;
    for (int x = 0; x < CELL_WIDTH; ++x)
        bits = bits << 1 | (pixel(picture, (column - 1) * CELL_WIDTH + x,
                                  (row - 1) * CELL_HEIGHT + line) == foreground);
    return bits;
}

TEST(WebPicture, EachCellIsItsGlyphInItsColoursWithTheLineDrawingCarriedIntoTheNinthColumn) {
    TextScreen screen;
    screen.at(1, 1) = {'A', 0x1E};     // yellow on blue
    screen.at(25, 80) = {0xC4, 0x4F};  // a line, white on red, in the last cell
    screen.at(12, 40) = {0xB3, 0x07};  // a vertical line of 0xB0-0xBF: not carried
    screen.at(12, 41) = {0xDB, 0x70};  // the full block, black on light grey: carried
    Picture picture;
    picture.draw(screen, false, {});
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        const unsigned a = VGA_FONT['A'][static_cast<std::size_t>(line)];
        EXPECT_EQ(cell_line(picture, 1, 1, line, vga_rgb(14)), a << 1) << line;
        const unsigned dash = VGA_FONT[0xC4][static_cast<std::size_t>(line)];
        EXPECT_EQ(cell_line(picture, 25, 80, line, vga_rgb(15)), dash << 1 | (dash & 1)) << line;
        const unsigned bar = VGA_FONT[0xB3][static_cast<std::size_t>(line)];
        EXPECT_EQ(cell_line(picture, 12, 40, line, vga_rgb(7)), bar << 1) << line;
        EXPECT_EQ(cell_line(picture, 12, 41, line, vga_rgb(7)), 0u) << line;  // ninth column too
    }
    EXPECT_EQ(pixel(picture, 8, 0), vga_rgb(1));  // the ninth column of 'A': background
    EXPECT_EQ(pixel(picture, 100, 100), vga_rgb(0));
}

TEST(WebPicture, BlinkingCellsAndTheCursorShowAsThePhaseSays) {
    TextScreen screen;
    screen.at(3, 5) = {'X', 0x84 | 0x20};  // blinking red on green
    screen.at(3, 6) = {'Y', 0x24};
    screen.move_cursor(10, 20);
    screen.at(10, 20) = {' ', 0x1E};
    EXPECT_TRUE(has_blinking_cells(screen));
    Picture shown, hidden;
    shown.draw(screen, true, {true, true});
    hidden.draw(screen, true, {false, false});
    const auto x_line = [](const Picture& p, int line) {
        return cell_line(p, 3, 5, line, vga_rgb(4));
    };
    unsigned ink = 0;
    for (int line = 0; line < CELL_HEIGHT; ++line) {
        ink |= x_line(shown, line);
        EXPECT_EQ(x_line(hidden, line), 0u);
        EXPECT_EQ(cell_line(shown, 3, 6, line, vga_rgb(4)),
                  cell_line(hidden, 3, 6, line, vga_rgb(4)));
        const bool cursor_line = line == 13 || line == 14;
        EXPECT_EQ(cell_line(shown, 10, 20, line, vga_rgb(14)), cursor_line ? 0x1FFu : 0u) << line;
        EXPECT_EQ(cell_line(hidden, 10, 20, line, vga_rgb(14)), 0u) << line;
    }
    EXPECT_NE(ink, 0u);
    Picture without_cursor;
    without_cursor.draw(screen, false, {true, true});
    EXPECT_EQ(cell_line(without_cursor, 10, 20, 13, vga_rgb(14)), 0u);
    EXPECT_FALSE(has_blinking_cells(TextScreen{}));
}

TEST(WebPicture, TheBlinkFollowsTheVgaFrames) {
    EXPECT_TRUE(blink_phase_at(0).characters_shown);
    EXPECT_TRUE(blink_phase_at(15).characters_shown);
    EXPECT_FALSE(blink_phase_at(16).characters_shown);
    EXPECT_TRUE(blink_phase_at(32).characters_shown);
    EXPECT_TRUE(blink_phase_at(7).cursor_shown);
    EXPECT_FALSE(blink_phase_at(8).cursor_shown);
    // About 2.2 changes of the characters a second, as on the PC's screen.
    EXPECT_NEAR(VGA_FRAMES_PER_SECOND / CHARACTER_BLINK_FRAMES, 4.38, 0.01);
}

struct KeyCase {
    const char* key;
    int modifiers;
    std::string dos_key;
};

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeys, BecomeTheDosKeyOrStayTheBrowsers) {
    EXPECT_EQ(dos_key_of(GetParam().key, GetParam().modifiers), GetParam().dos_key);
}

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(KeyCase{"a", 0, "a"}, KeyCase{"Q", KEY_SHIFT, "Q"}, KeyCase{" ", 0, " "},
                      KeyCase{"Enter", 0, "\r"}, KeyCase{"Backspace", 0, "\b"},
                      KeyCase{"Escape", 0, "\x1B"}, KeyCase{"F1", 0, ext(59)},
                      KeyCase{"F2", 0, ext(60)}, KeyCase{"PageUp", 0, ext(73)},
                      KeyCase{"PageDown", KEY_SHIFT, ext(81)}, KeyCase{"Home", 0, ext(71)},
                      KeyCase{"End", 0, ext(79)}, KeyCase{"ArrowLeft", 0, ext(75)},
                      KeyCase{"é", 0, "\x82"},
                      KeyCase{"@", KEY_CTRL | KEY_ALT | KEY_ALT_GRAPH, "@"},
                      // The browser's own: shortcuts, other function keys, what the PC lacks.
                      KeyCase{"r", KEY_CTRL, ""}, KeyCase{"PageDown", KEY_CTRL, ""},
                      KeyCase{"d", KEY_ALT, ""}, KeyCase{"c", KEY_META, ""}, KeyCase{"F5", 0, ""},
                      KeyCase{"F12", 0, ""}, KeyCase{"Tab", 0, ""}, KeyCase{"Shift", KEY_SHIFT, ""},
                      KeyCase{"€", 0, ""}, KeyCase{"Unidentified", 0, ""}, KeyCase{"ab", 0, ""}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

}  // namespace
