// Turns the text screen's cells into the bytes a real terminal needs to show them: only the
// cells that changed since the last frame, each attribute change as one precomputed sequence.
#pragma once

#include <array>
#include <string>

#include "console/text_screen.h"
#include "terminal/description.h"
#include "terminal/row_cells.h"

class FrameWriter {
public:
    // Keeps what it needs of `terminal`, which need not outlive it.
    explicit FrameWriter(const TerminalDescription& terminal);

    // Appends what takes a terminal of `height` x `width` from `shown` (nothing known when
    // null) to `wanted`, centred in it, and leaves the cursor where the grid has it.
    void append_frame(std::string& out, const TextScreen* shown, const TextScreen& wanted,
                      int height, int width) const;

    // The whole sequence that sets `attribute`, whatever was set before.
    std::string attribute_sequence(std::uint8_t attribute) const;
    void append_cursor_move(std::string& out, int row, int column) const {
        terminal_.append_cursor_move(out, row, column);
    }

    // An attribute sequence, and whether it, or its last part, is a plain ANSI one (ESC [,
    // parameters, m) that the next can be joined to; found once, used in every change.
    struct Rendition {
        Rendition() = default;
        explicit Rendition(std::string sequence);
        std::string bytes;
        bool plain = false;
        bool ends_plain = false;
    };

private:
    bool bold(int attribute) const;
    bool reversed(int attribute) const;
    int shown_foreground(int attribute) const;
    // The changed cells alone, from `shown` to `wanted`; `attribute` is the one the terminal
    // has set, -1 when unknown. Stops, and returns false, once `out` has grown to `give_up_at`.
    bool append_changes(std::string& out, const TextScreen* shown, const TextScreen& wanted,
                        int height, int width, int attribute, std::size_t give_up_at) const;
    // The steps of a frame: rows that are blank on black from `first_blank_row` down go in one
    // erase; each row above has its changed cells drawn and its blank end erased.
    struct FrameState;
    int first_blank_row(const TextScreen& wanted) const;
    void move_to(FrameState& frame, int row, int column) const;
    void append_row_changes(FrameState& frame, int row) const;
    // Draws the changed cells of a row before cell `end` (0-based), `unchanged` the cells that
    // look on the terminal as they should, in runs with the unchanged ones between them that
    // are cheaper resent than skipped.
    void append_row_cells(FrameState& frame, int row, const Cell* wanted, const RowCells& unchanged,
                          int end) const;
    // Draws the bottom-right cell of a terminal that would scroll if it were written in place.
    void append_pushed_last_cell(FrameState& frame, int row, const Cell* wanted) const;
    // Draws cells [cell, stop) of a row.
    void append_run(FrameState& frame, const Cell* wanted, int cell, int stop) const;
    void append_erase_below(FrameState& frame, int blank_from) const;
    // Only what differs between the two attributes; everything when `from` is unknown (-1).
    void append_attribute_change(std::string& out, int from, int to) const;
    void append_attribute(std::string& out, int& current, int wanted) const;

    TerminalDescription terminal_;
    Rendition reset_, bold_, blink_, reverse_;
    std::string erase_line_, erase_below_;
    std::array<Rendition, 16> foregrounds_;
    std::array<Rendition, 8> backgrounds_;
    // Every glyph of code page 437 is at most three bytes of UTF-8: a small flat table, read
    // once for each cell drawn.
    struct Glyph {
        char bytes[3];
        std::uint8_t size;
    };
    std::array<Glyph, 256> glyphs_{};
};
