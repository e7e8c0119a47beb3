// Random grids written by the frame writer, frame after frame, for random terminal sizes,
// entries and colour depths, read back through a terminal emulator: after every frame the
// emulator shows exactly the grid, and its cursor stands where the grid's does.
#include "tests/vterm_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "terminal/frame.h"

namespace {

// Each entry with every colour depth the terminal device may choose for it.
struct Setting {
    const char* entry;
    ColourDepth depth;
};
constexpr std::array<Setting, 8> SETTINGS = {
    {{"xterm-256color", ColourDepth::XTERM_256},
     {"xterm-256color", ColourDepth::SIXTEEN},
     {"xterm-256color", ColourDepth::EIGHT},
     {"xterm-256color", ColourDepth::TRUECOLOR},
     {"xterm", ColourDepth::EIGHT},
     {"xterm", ColourDepth::TRUECOLOR},
     {"screen", ColourDepth::EIGHT},  // no background erase
     {"screen", ColourDepth::TRUECOLOR}}};
std::array<std::optional<TerminalDescription>, SETTINGS.size()> descriptions;

constexpr int MOST_FRAMES = 32;

// Takes bytes from the input; zeros once it has run out.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next() { return size > 0 ? (--size, *data++) : 0; }
};

// One change to the grid: a run of cells in one row, most often blanks, or a clear.
void change(TextScreen& grid, Input& input) {
    const std::uint8_t kind = input.next();
    if (kind % 16 == 0) {
        grid = TextScreen{};
        return;
    }
    const int row = 1 + input.next() % SCREEN_ROWS;
    const int column = 1 + input.next() % SCREEN_COLUMNS;
    const int length = 1 + input.next() % SCREEN_COLUMNS;
    const std::uint8_t character = kind % 4 == 1 ? ' ' : input.next();
    const std::uint8_t attribute = input.next();
    for (int at = column; at < column + length && at <= SCREEN_COLUMNS; ++at)
        grid.at(row, at) = Cell{character, attribute};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        std::string refusal;
        descriptions[i] = describe_terminal(SETTINGS[i].entry, null_fd, refusal);
        if (!descriptions[i] || descriptions[i]->name != SETTINGS[i].entry) std::abort();
        descriptions[i]->depth = SETTINGS[i].depth;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input{data, size};
    // The first byte: the setting, then what a terminal may lack or the locale may not give.
    const std::uint8_t setup = input.next();
    TerminalDescription terminal = *descriptions[setup % SETTINGS.size()];
    if (setup & 0x08) terminal.back_colour_erase = false;
    if (setup & 0x10) terminal.last_cell_safe = false;
    terminal.unicode = (setup & 0x20) == 0;
    const bool first_frame_blind = (setup & 0x40) != 0;
    const FrameWriter frames(terminal);
    const int height = SCREEN_ROWS + input.next() % 16;
    const int width = SCREEN_COLUMNS + input.next() % 48;
    const int top = (height - SCREEN_ROWS) / 2, left = (width - SCREEN_COLUMNS) / 2;
    Emulator emulator(height, width);
    // As the terminal device starts: a clear on black, which shows a fresh grid.
    emulator.write(frames.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal.clear);
    TextScreen shown, grid;
    for (int frame = 0; frame < MOST_FRAMES && input.size > 0; ++frame) {
        for (int changes = 1 + input.next() % 8; changes > 0; --changes) change(grid, input);
        grid.move_cursor(1 + input.next() % SCREEN_ROWS, 1 + input.next() % SCREEN_COLUMNS);
        std::string bytes;
        frames.append_frame(bytes, frame == 0 && first_frame_blind ? nullptr : &shown, grid, height,
                            width);
        emulator.write(bytes);
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                // Without a safe last cell, nor a way to push a glyph into it, the terminal's
                // bottom-right cell is never written.
                if (!terminal.last_cell_safe && terminal.insert_blank.empty() &&
                    top + row == height && left + column == width)
                    continue;
                const VTermScreenCell seen = emulator.cell(top + row - 1, left + column - 1);
                if (!shows(seen, grid.at(row, column), terminal.depth, terminal.unicode))
                    std::abort();
            }
        }
        const VTermPos cursor = emulator.cursor();
        if (cursor.row != top + grid.cursor_row - 1 || cursor.col != left + grid.cursor_column - 1)
            std::abort();
        shown = grid;
    }
    return 0;
}
