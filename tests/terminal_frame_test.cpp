// The frames the terminal device writes, read back through libvterm, a terminal emulator:
// after every frame the emulator's cells must be the grid's, whatever changed between frames.
#include "tests/vterm_expect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "terminal/frame.h"
#include "tools/test_card.h"

namespace {

TerminalDescription terminal_named(const char* name, ColourDepth depth) {
    static const int null_fd = open("/dev/null", O_WRONLY);
    std::string refusal;
    auto terminal = describe_terminal(name, null_fd, refusal);
    EXPECT_TRUE(terminal) << refusal;
    EXPECT_EQ(terminal->name, name);
    terminal->depth = depth;
    terminal->unicode = true;
    return *terminal;
}

// Changes a few rectangles of the grid: new glyphs and attributes, blank runs, blank rows.
void change_randomly(TextScreen& grid, std::mt19937& random) {
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
        const int top = 1 + static_cast<int>(random() % 25),
                  left = 1 + static_cast<int>(random() % 80);
        const int bottom = std::min(25, top + static_cast<int>(random() % 8));
        const int right = std::min(80, left + static_cast<int>(random() % 40));
        const bool blank = random() % 3 == 0;
        const auto attribute =
            static_cast<std::uint8_t>(blank && random() % 2 ? 0x07 : random() % 256);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                grid.at(row, column) =
                    Cell{static_cast<std::uint8_t>(blank ? ' ' : random() % 256), attribute};
            }
        }
    }
    if (random() % 10 == 0) grid = TextScreen{};  // a page that clears everything
    grid.move_cursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
}

struct FrameCase {
    const char* terminal;
    ColourDepth depth;
    int height, width;
};

TEST(TerminalFrames, EveryFrameShowsTheGridExactly) {
    const FrameCase cases[] = {{"xterm-256color", ColourDepth::XTERM_256, 25, 80},
                               {"xterm-256color", ColourDepth::XTERM_256, 30, 100},
                               {"xterm", ColourDepth::EIGHT, 25, 80},
                               {"xterm-256color", ColourDepth::TRUECOLOR, 25, 80}};
    for (const FrameCase& c : cases) {
        const TerminalDescription terminal = terminal_named(c.terminal, c.depth);
        const FrameWriter frames(terminal);
        Emulator emulator(c.height, c.width);
        const int top = (c.height - 25) / 2, left = (c.width - 80) / 2;
        std::mt19937 random(1993);
        // As the terminal device starts a screen: a clear on black, which shows a fresh grid.
        emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear);
        TextScreen shown;
        TextScreen grid;
        draw_test_card(grid);
        for (int frame = 0; frame < 300; ++frame) {
            std::string bytes;
            frames.append_frame(bytes, &shown, grid, c.height, c.width);
            emulator.write(bytes);
            expect_shown(emulator, grid, c.depth, top, left,
                         std::string(c.terminal) + " frame " + std::to_string(frame));
            if (HasFailure()) return;
            shown = grid;
            change_randomly(grid, random);
        }
    }
}

// Writes `bytes` to the emulator a glyph at a time; whether a glyph went in while the cursor
// stood on the terminal's bottom-right cell, which scrolls the whole picture on a terminal
// that wraps at once after its last column.
bool writes_bottom_right_cell(Emulator& emulator, const std::string& bytes, int height, int width) {
    bool written = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        if (byte == 0x1B && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            length = 2;
            while (at + length < bytes.size() &&
                   (bytes[at + length] < 0x40 || bytes[at + length] > 0x7E))
                ++length;
            ++length;
        } else if (byte == 0x1B) {
            length = 2;
        } else if (byte >= 0x20 && byte != 0x7F) {
            length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            const VTermPos cursor = emulator.cursor();
            written |= cursor.row == height - 1 && cursor.col == width - 1;
        }
        emulator.write(bytes.substr(at, length));
        at += length;
    }
    return written;
}

TEST(TerminalFrames, ATerminalThatWrapsAtOnceHasItsBottomRightCellPushedIntoPlace) {
    // Each wraps after its last column at once (no xenl); pcansi cannot insert a character, so
    // there the cell is left as it is.
    for (const char* name : {"ansi", "pcansi", "cons25", "sun"}) {
        const TerminalDescription terminal = terminal_named(name, ColourDepth::EIGHT);
        ASSERT_FALSE(terminal.last_cell_safe) << name;
        const bool pushed = std::string_view(name) != "pcansi";
        EXPECT_EQ(!terminal.insert_blank.empty(), pushed) << name;
        const FrameWriter frames(terminal);
        Emulator emulator(SCREEN_ROWS, SCREEN_COLUMNS);
        emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear);
        std::mt19937 random(25);
        TextScreen shown, grid;
        draw_test_card(grid);
        for (int frame = 0; frame < 100; ++frame) {
            // A glyph of its own in the last two cells, every time.
            grid.at(SCREEN_ROWS, SCREEN_COLUMNS - 1) =
                Cell{static_cast<std::uint8_t>('a' + frame % 26), 0x1E};
            grid.at(SCREEN_ROWS, SCREEN_COLUMNS) =
                Cell{static_cast<std::uint8_t>('A' + frame % 26), 0x4F};
            std::string bytes;
            frames.append_frame(bytes, &shown, grid, SCREEN_ROWS, SCREEN_COLUMNS);
            const std::string when = std::string(name) + " frame " + std::to_string(frame);
            EXPECT_FALSE(writes_bottom_right_cell(emulator, bytes, SCREEN_ROWS, SCREEN_COLUMNS))
                << when;
            if (terminal.colour) {
                expect_shown(emulator, grid, ColourDepth::EIGHT, 0, 0, when, pushed);
            } else {  // sun: no colours to compare, the glyphs at least
                EXPECT_EQ(emulator.cell(SCREEN_ROWS - 1, SCREEN_COLUMNS - 2).chars[0],
                          grid.at(SCREEN_ROWS, SCREEN_COLUMNS - 1).character)
                    << when;
                EXPECT_EQ(emulator.cell(SCREEN_ROWS - 1, SCREEN_COLUMNS - 1).chars[0],
                          grid.at(SCREEN_ROWS, SCREEN_COLUMNS).character)
                    << when;
            }
            if (HasFailure()) return;
            shown = grid;
            change_randomly(grid, random);
        }
    }
}

TEST(TerminalFrames, AnUnchangedGridSendsOnlyTheCursor) {
    const FrameWriter frames(terminal_named("xterm-256color", ColourDepth::XTERM_256));
    TextScreen grid;
    draw_test_card(grid);
    std::string bytes;
    frames.append_frame(bytes, &grid, grid, SCREEN_ROWS, SCREEN_COLUMNS);
    EXPECT_EQ(bytes, "\x1B[21;5H");
}

}  // namespace

namespace {

// A frame from a cleared terminal of `height` x `width`, checked through the emulator.
std::string frame_from_clear(const TerminalDescription& terminal, const FrameWriter& frames,
                             const TextScreen& grid, int height, int width) {
    static const TextScreen cleared;
    std::string bytes;
    frames.append_frame(bytes, &cleared, grid, height, width);
    Emulator emulator(height, width);
    emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear + bytes);
    expect_shown(emulator, grid, ColourDepth::XTERM_256, (height - SCREEN_ROWS) / 2,
                 (width - SCREEN_COLUMNS) / 2, "frame from a clear");
    return bytes;
}

// `bytes`, a frame from `shown` to `grid`, sent after `shown` was drawn from a cleared terminal
// of `height` x `width`: the emulator must then show `grid`.
void expect_frame_over(const TerminalDescription& terminal, const FrameWriter& frames,
                       const TextScreen& shown, const std::string& bytes, const TextScreen& grid,
                       int height, int width, const std::string& when) {
    static const TextScreen cleared;
    std::string before;
    frames.append_frame(before, &cleared, shown, height, width);
    Emulator emulator(height, width);
    emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear + before +
                   bytes);
    expect_shown(emulator, grid, ColourDepth::XTERM_256, (height - SCREEN_ROWS) / 2,
                 (width - SCREEN_COLUMNS) / 2, when);
}

void put(TextScreen& grid, int row, int column, const std::string& text, std::uint8_t attribute) {
    for (char byte : text)
        grid.at(row, column++) = Cell{static_cast<std::uint8_t>(byte), attribute};
}

// Blanks show only their background (and blink): their foreground is never sent, the text after
// them still gets its own, and an erase after coloured text paints the blanks' background.
TEST(TerminalFrames, BlanksTakeNoColourTheyDoNotShow) {
    const TerminalDescription terminal = terminal_named("xterm-256color", ColourDepth::XTERM_256);
    const FrameWriter frames(terminal);
    for (const auto& [height, width] : {std::pair{25, 80}, std::pair{30, 100}}) {
        TextScreen grid[2];
        for (int i = 0; i < 2; ++i) {
            put(grid[i], 3, 1, "AB", 0x1E);                     // yellow on blue
            put(grid[i], 3, 3, "     ", i == 0 ? 0x14 : 0x1E);  // blanks on blue: red, or yellow
            put(grid[i], 3, 8, "C", 0x14);                      // red on blue, after the blanks
            put(grid[i], 3, 9, "  ", 0x04);                     // then blanks on black to the end
            put(grid[i], 5, 1, "*", 0x8F);                      // blinking white
            put(grid[i], 5, 2, "   ", 0x70);                    // blanks on grey, not blinking
            put(grid[i], 5, 5, "x", 0x70);
            put(grid[i], 7, 70, "  ", 0x40);  // blanks on red
            grid[i].move_cursor(7, 72);
        }
        EXPECT_EQ(frame_from_clear(terminal, frames, grid[0], height, width),
                  frame_from_clear(terminal, frames, grid[1], height, width));
        // From one to the other nothing is sent but the cursor: the two look the same.
        std::string bytes;
        frames.append_frame(bytes, &grid[0], grid[1], height, width);
        const int top = (height - SCREEN_ROWS) / 2, left = (width - SCREEN_COLUMNS) / 2;
        EXPECT_EQ(bytes, "\x1B[" + std::to_string(7 + top) + ";" + std::to_string(72 + left) + "H");
    }
}

// A change of foreground and background together is one sequence where both are ANSI ones.
TEST(TerminalFrames, BoldOnlyWhereColoursCannotShowBrightnessAndBlinkOnBlanksToo) {
    struct Case {
        const char* name;
        ColourDepth depth;
        bool bold;  // bright foregrounds as bold: only with 8 colours
    };
    for (const Case c : {Case{"xterm-256color", ColourDepth::XTERM_256, false},
                         Case{"xterm-256color", ColourDepth::SIXTEEN, false},
                         Case{"xterm-256color", ColourDepth::TRUECOLOR, false},
                         Case{"xterm", ColourDepth::EIGHT, true}}) {
        const TerminalDescription terminal = terminal_named(c.name, c.depth);
        const FrameWriter frames(terminal);
        // A bright word, then a blinking bar as the save shows it: blanks around its word.
        TextScreen still, blinking;
        for (TextScreen* grid : {&still, &blinking}) {
            put(*grid, 3, 10, "Bright", 0x0E);
            put(*grid, 5, 20, "     Saving     ", grid == &still ? 0x4F : 0xCF);
        }
        Emulator emulator(SCREEN_ROWS, SCREEN_COLUMNS);
        emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear);
        std::string bytes;
        frames.append_frame(bytes, nullptr, still, SCREEN_ROWS, SCREEN_COLUMNS);
        // From the still bar to the blinking one: only blink changes, on the blanks too.
        frames.append_frame(bytes, &still, blinking, SCREEN_ROWS, SCREEN_COLUMNS);
        emulator.write(bytes);
        const std::string what =
            c.name + std::string(" at ") + std::to_string(static_cast<int>(c.depth));
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const VTermScreenCell seen = emulator.cell(row - 1, column - 1);
                const Cell& cell = blinking.at(row, column);
                const std::string where =
                    what + ", cell " + std::to_string(row) + "," + std::to_string(column);
                EXPECT_EQ(seen.attrs.blink != 0, blinks(cell.attribute)) << where;
                // Where colours show brightness, bold would only thicken the glyphs; with 8 a
                // blank may keep the bold it shows nothing of.
                if (!c.bold || cell.character != ' ') {
                    EXPECT_EQ(seen.attrs.bold != 0, c.bold && is_bright(cell.attribute)) << where;
                }
            }
        }
        if (HasFailure()) return;
    }
}

TEST(TerminalFrames, OutsideUtf8EveryGlyphGoesOutAsPrintableAscii) {
    TerminalDescription terminal = terminal_named("xterm-256color", ColourDepth::XTERM_256);
    terminal.unicode = false;
    const FrameWriter frames(terminal);
    TextScreen grid;
    for (int byte = 0; byte < 256; ++byte)
        grid.at(3 + byte / 64, 9 + byte % 64) = Cell{static_cast<std::uint8_t>(byte), 0x1F};
    std::string bytes;
    frames.append_frame(bytes, nullptr, grid, SCREEN_ROWS, SCREEN_COLUMNS);
    // What is left once the escape sequences are taken out: ESC [, parameters and a final
    // byte, or ESC, intermediate bytes and a final one (the character set's ESC ( B).
    std::string glyphs;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\x1B') {
            glyphs += bytes[at];
        } else if (bytes[++at] == '[') {
            while (bytes[++at] < 0x40) {}
        } else {
            while (bytes[at] < 0x30) ++at;
        }
    }
    EXPECT_GE(glyphs.size(), 256u);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_TRUE(glyphs[i] >= 0x20 && glyphs[i] <= 0x7E)
            << "byte " << i << " of the glyphs is 0x" << std::hex << (glyphs[i] & 0xFF);
    }
}

TEST(TerminalFrames, ColoursThatChangeTogetherGoInOneSequence) {
    for (const ColourDepth depth :
         {ColourDepth::XTERM_256, ColourDepth::TRUECOLOR, ColourDepth::EIGHT}) {
        const TerminalDescription terminal =
            terminal_named(depth == ColourDepth::EIGHT ? "xterm" : "xterm-256color", depth);
        const FrameWriter frames(terminal);
        TextScreen grid;
        put(grid, 4, 10, "A", 0x07);
        put(grid, 4, 11, "B", 0x1E);  // yellow on blue
        grid.move_cursor(4, 12);
        std::string bytes;
        static const TextScreen cleared;
        frames.append_frame(bytes, &cleared, grid, SCREEN_ROWS, SCREEN_COLUMNS);
        const std::string between =
            bytes.substr(bytes.find('A') + 1, bytes.find('B') - bytes.find('A') - 1);
        EXPECT_EQ(std::count(between.begin(), between.end(), '\x1B'), 1) << between;
        Emulator emulator(SCREEN_ROWS, SCREEN_COLUMNS);
        emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear + bytes);
        expect_shown(emulator, grid, depth, 0, 0, "two colours at once");
    }
}

// No move is sent to where the cursor already stands: after the last glyph of the frame, or
// before an erase that follows the row's last glyph.
TEST(TerminalFrames, NoMoveToWhereTheCursorStands) {
    const TerminalDescription terminal = terminal_named("xterm-256color", ColourDepth::XTERM_256);
    const FrameWriter frames(terminal);
    TextScreen shown;
    put(shown, 24, 1, "old prompt text", 0x07);
    TextScreen grid;
    put(grid, 24, 1, "Prompt", 0x07);
    grid.move_cursor(24, 7);
    std::string bytes;
    frames.append_frame(bytes, &shown, grid, SCREEN_ROWS, SCREEN_COLUMNS);
    // One move to the row, the text, one erase of the rest; the cursor is then where it belongs.
    EXPECT_EQ(bytes,
              "\x1B[24;1H" + frames.attribute_sequence(0x07) + "Prompt" + terminal.erase_line);
    expect_frame_over(terminal, frames, shown, bytes, grid, SCREEN_ROWS, SCREEN_COLUMNS,
                      "prompt over a longer one");
    // A glyph in the terminal's last column leaves the cursor to wrap: the move is sent.
    TextScreen edge;
    put(edge, 10, 80, "E", 0x07);
    edge.move_cursor(11, 1);
    frame_from_clear(terminal, frames, edge, SCREEN_ROWS, SCREEN_COLUMNS);
}

// A run of changed cells takes along an unchanged gap shorter than a cursor move, and ends
// at its last changed cell: nothing unchanged is sent after it.
TEST(TerminalFrames, RunsEndAtTheirLastChangedCell) {
    const TerminalDescription terminal = terminal_named("xterm-256color", ColourDepth::XTERM_256);
    const FrameWriter frames(terminal);
    TextScreen shown;
    put(shown, 6, 1, "abcdefghijklmnop", 0x07);
    TextScreen grid = shown;
    put(grid, 6, 3, "C", 0x07);
    put(grid, 6, 6, "F", 0x07);   // two unchanged cells after C: resent
    put(grid, 6, 14, "N", 0x07);  // seven after F: a move
    grid.move_cursor(6, 15);
    std::string bytes;
    frames.append_frame(bytes, &shown, grid, SCREEN_ROWS, SCREEN_COLUMNS);
    EXPECT_EQ(bytes, "\x1B[6;3H" + frames.attribute_sequence(0x07) + "CdeF\x1B[6;14HN");
    expect_frame_over(terminal, frames, shown, bytes, grid, SCREEN_ROWS, SCREEN_COLUMNS,
                      "runs in a row");
}

}  // namespace

namespace {

// A page that replaces most of the picture is drawn again on a cleared screen, as the page
// itself was, when that is shorter than its changes; a small change never clears.
TEST(TerminalFrames, APageReplacingThePictureIsDrawnOnAClearedScreen) {
    const TerminalDescription terminal = terminal_named("xterm-256color", ColourDepth::XTERM_256);
    const FrameWriter frames(terminal);
    TextScreen shown;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            shown.at(row, column) =
                Cell{static_cast<std::uint8_t>('a' + (row + column) % 26), 0x1E};
        }
    }
    TextScreen box;
    for (int row = 8; row <= 12; ++row) put(box, row, 20, std::string(30, '\xB1'), 0x4F);
    box.move_cursor(24, 1);
    const std::string clear = frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear;
    for (const auto& [height, width] : {std::pair{25, 80}, std::pair{30, 100}}) {
        std::string bytes;
        frames.append_frame(bytes, &shown, box, height, width);
        EXPECT_TRUE(bytes.starts_with(clear)) << height << " x " << width;
        expect_frame_over(terminal, frames, shown, bytes, box, height, width,
                          "box over a full screen");
    }
    TextScreen one_more = shown;
    put(one_more, 5, 5, "XYZ", 0x1E);
    std::string bytes;
    frames.append_frame(bytes, &shown, one_more, SCREEN_ROWS, SCREEN_COLUMNS);
    EXPECT_EQ(bytes.find(terminal.clear), std::string::npos);
}

}  // namespace
