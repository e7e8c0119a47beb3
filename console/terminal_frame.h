// Turns the text screen's cells into the bytes a real terminal needs to show them: only the
// cells that changed since the last frame, each attribute change as one precomputed sequence.
#pragma once

#include <array>
#include <string>

#include "console/terminal_palette.h"
#include "console/text_screen.h"

// A string capability of the terminal curses has set up; empty when it has none.
std::string terminfo_string(const char* name);

// What the frame writer needs to know of the terminal, read from its terminfo entry.
struct TerminalCapabilities {
    ColourDepth depth = ColourDepth::EIGHT;
    bool colour = true;
    bool unicode = true;
    // Writing the terminal's bottom-right cell leaves the cursor there (terminfo xenl);
    // otherwise that one cell is left alone, since writing it would scroll the screen.
    bool last_cell_safe = true;
};

class FrameWriter {
public:
    // Reads the sequences of the terminal set up by curses (cup, sgr0, setaf, setab, bold, blink).
    explicit FrameWriter(const TerminalCapabilities& terminal);

    // Appends what takes a terminal of `height` x `width` from `shown` (nothing known when
    // null) to `wanted`, centred in it, and leaves the cursor where the grid has it.
    void append_frame(std::string& out, const TextScreen* shown, const TextScreen& wanted, int height,
                      int width) const;

    // The whole sequence that sets `attribute`, whatever was set before.
    std::string attribute_sequence(std::uint8_t attribute) const;
    void append_cursor_move(std::string& out, int row, int column) const;

private:
    bool bold(int attribute) const;
    int shown_foreground(int attribute) const;
    // Only what differs between the two attributes; everything when `from` is unknown (-1).
    void append_attribute_change(std::string& out, int from, int to) const;
    void append_attribute(std::string& out, int& current, int wanted) const;

    TerminalCapabilities terminal_;
    std::string reset_, bold_, blink_, cursor_address_, erase_line_, erase_below_;
    std::array<std::string, 16> foregrounds_;
    std::array<std::string, 8> backgrounds_;
    std::array<std::string, 256> glyphs_;
};
