// The frames the terminal device writes, read back through libvterm, a terminal emulator:
// after every frame the emulator's cells must be the grid's, whatever changed between frames.
// vterm.h first: term.h defines "lines" and "columns" as macros.
#include <vterm.h>

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <random>
#include <string>

#include "console/cp437.h"
#include "console/terminal_frame.h"
#include "tools/test_card.h"

namespace {

// The terminfo entry of `name` as the current terminal, for as long as it lives.
struct UseTerminal {
    explicit UseTerminal(const char* name) {
        static const int null_fd = open("/dev/null", O_WRONLY);
        int error = 0;
        EXPECT_EQ(setupterm(const_cast<char*>(name), null_fd, &error), OK) << name;
    }
    ~UseTerminal() { del_curterm(set_curterm(nullptr)); }
};

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator(int height, int width) : vt(vterm_new(height, width)), screen(vterm_obtain_screen(vt)) {
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
};

int pc_colour(const VTermColor& colour, ColourDepth depth, bool background) {
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
    for (int pc = 0; pc < (background ? 8 : 16); ++pc) {
        if (terminal_colour(pc, depth) == colour.indexed.idx) return pc;
    }
    return -1;
}

// Every cell the emulator shows against the grid; the first few differences are reported.
void expect_shown(Emulator& emulator, const TextScreen& grid, ColourDepth depth, int top, int left,
                  const std::string& when) {
    int differences = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            VTermScreenCell seen;
            vterm_screen_get_cell(emulator.screen, VTermPos{top + row - 1, left + column - 1}, &seen);
            const Cell& cell = grid.at(row, column);
            const char32_t glyph = cell.character == 0 ? U' ' : cp437::TO_UNICODE[cell.character];
            const char32_t seen_glyph = seen.chars[0] == 0 ? U' ' : seen.chars[0];
            const bool blank = glyph == U' ' || glyph == U'\u00A0';
            int foreground = cell.attribute & 0x0F;
            if (depth == ColourDepth::EIGHT) {
                foreground &= 7;
                if (!blank && seen.attrs.bold != ((cell.attribute & 0x08) != 0)) ++differences;
            }
            const bool same = seen_glyph == glyph && pc_colour(seen.bg, depth, true) == ((cell.attribute >> 4) & 7) &&
                              (blank || (pc_colour(seen.fg, depth, false) == foreground &&
                                         seen.attrs.blink == ((cell.attribute & 0x80) != 0)));
            if (!same && ++differences <= 3) {
                ADD_FAILURE() << when << ": cell " << row << "," << column << " shows U+" << std::hex
                              << static_cast<unsigned>(seen_glyph) << " want U+" << static_cast<unsigned>(glyph);
            }
        }
    }
    EXPECT_EQ(differences, 0) << when;
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &cursor);
    EXPECT_EQ(cursor.row, top + grid.cursor_row - 1) << when;
    EXPECT_EQ(cursor.col, left + grid.cursor_column - 1) << when;
}

// Changes a few rectangles of the grid: new glyphs and attributes, blank runs, blank rows.
void change_randomly(TextScreen& grid, std::mt19937& random) {
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
        const int top = 1 + static_cast<int>(random() % 25), left = 1 + static_cast<int>(random() % 80);
        const int bottom = std::min(25, top + static_cast<int>(random() % 8));
        const int right = std::min(80, left + static_cast<int>(random() % 40));
        const bool blank = random() % 3 == 0;
        const auto attribute = static_cast<std::uint8_t>(blank && random() % 2 ? 0x07 : random() % 256);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                grid.at(row, column) = Cell{static_cast<std::uint8_t>(blank ? ' ' : random() % 256), attribute};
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
                               {"xterm", ColourDepth::EIGHT, 25, 80}};
    for (const FrameCase& c : cases) {
        const UseTerminal terminal(c.terminal);
        TerminalCapabilities capabilities;
        capabilities.depth = c.depth;
        const FrameWriter frames(capabilities);
        Emulator emulator(c.height, c.width);
        const int top = (c.height - 25) / 2, left = (c.width - 80) / 2;
        std::mt19937 random(1993);
        // As the terminal device starts a screen: a clear on black, which shows a fresh grid.
        emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminfo_string("clear"));
        TextScreen shown;
        TextScreen grid;
        draw_test_card(grid);
        for (int frame = 0; frame < 300; ++frame) {
            std::string bytes;
            frames.append_frame(bytes, &shown, grid, c.height, c.width);
            emulator.write(bytes);
            expect_shown(emulator, grid, c.depth, top, left, std::string(c.terminal) + " frame " + std::to_string(frame));
            if (HasFailure()) return;
            shown = grid;
            change_randomly(grid, random);
        }
    }
}

TEST(TerminalFrames, AnUnchangedGridSendsOnlyTheCursor) {
    const UseTerminal terminal("xterm-256color");
    TerminalCapabilities capabilities;
    capabilities.depth = ColourDepth::XTERM_256;
    const FrameWriter frames(capabilities);
    TextScreen grid;
    draw_test_card(grid);
    std::string bytes;
    frames.append_frame(bytes, &grid, grid, SCREEN_ROWS, SCREEN_COLUMNS);
    EXPECT_EQ(bytes, "\x1B[21;5H");
}

}  // namespace
