// Whether a terminal emulator shows a grid exactly, for GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/vterm_screen.h"

// Every cell the emulator shows against the grid; the first few differences are reported.
// `last_cell_drawn` false: the bottom-right cell is left out, for a terminal that would scroll
// when it is written and so never has it drawn.
inline void expect_shown(Emulator& emulator, const TextScreen& grid, ColourDepth depth, int top,
                         int left, const std::string& when, bool last_cell_drawn = true) {
    int differences = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (!last_cell_drawn && row == SCREEN_ROWS && column == SCREEN_COLUMNS) continue;
            const VTermScreenCell seen = emulator.cell(top + row - 1, left + column - 1);
            const Cell& cell = grid.at(row, column);
            if (!shows(seen, cell, depth) && ++differences <= 3) {
                ADD_FAILURE() << when << ": cell " << row << "," << column << " shows U+"
                              << std::hex << static_cast<unsigned>(seen.chars[0]) << " want U+"
                              << static_cast<unsigned>(shown_glyph(cell.character, true));
            }
        }
    }
    EXPECT_EQ(differences, 0) << when;
    EXPECT_EQ(emulator.cursor().row, top + grid.cursor_row - 1) << when;
    EXPECT_EQ(emulator.cursor().col, left + grid.cursor_column - 1) << when;
}
