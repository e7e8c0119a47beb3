// The cell tests the frame writer makes of each row, four cells a machine word at a time,
// beside a plain cell-by-cell reference that the tests and the benchmarks compare them with.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/text_screen.h"

// The character bits that tell a blank (space or NUL) from every other glyph.
inline constexpr std::uint8_t NOT_BLANK_BITS = 0xFF & ~unsigned{' '};

// A blank shows only its background (and blink).
inline bool blank(const Cell& cell) { return (cell.character & NOT_BLANK_BITS) == 0; }

// Which cells of a row pass a test, cell 0 the row's first.
class RowCells {
public:
    bool operator[](int cell) const { return ((words_[word_of(cell)] >> bit_of(cell)) & 1) != 0; }
    bool all() const { return next(0, false) == SCREEN_COLUMNS; }
    // The first cell from `cell` on that passes (`passing`) or fails the test; SCREEN_COLUMNS
    // when there is none.
    int next(int cell, bool passing) const;
    // Where the run of passing cells that ends the row begins: SCREEN_COLUMNS when the last
    // cell fails, 0 when every cell passes.
    int end_run_start() const;
    bool operator==(const RowCells&) const = default;
    RowCells operator|(const RowCells& other) const;
    // Every cell from `cell` on, and the places past the row's end, which count as passing
    // for the two below.
    static RowCells from(int cell);
    // The cells that start a run of at least `length` passing cells.
    RowCells runs_of(int length) const;

    // Marks `cell` and, with more bits, the cells after it as `bits` has them (bit 0 `cell`).
    // The cells must not cross a word.
    void add(int cell, std::uint64_t bits = 1) { words_[word_of(cell)] |= bits << bit_of(cell); }

private:
    static constexpr int WORD_BITS = 64;
    static int word_of(int cell) { return cell / WORD_BITS; }
    static int bit_of(int cell) { return cell % WORD_BITS; }
    std::array<std::uint64_t, (SCREEN_COLUMNS + WORD_BITS - 1) / WORD_BITS> words_{};
};

// Erasing on black shows these cells the same: blanks (space or NUL) on black.
RowCells erasable_cells(const Cell* row);
// The cells of `wanted` that look on the terminal as `shown` has them: the same cell, or two
// blanks on the same background and blink, whatever their foreground. None when `shown` is
// null (nothing is known of the terminal).
RowCells unchanged_cells(const Cell* shown, const Cell* wanted);
// How many cells an erase on black does not draw, of whole rows.
int cells_to_draw(std::span<const Cell> cells);

// The same, a cell at a time: what the above must give.
namespace reference {
bool erasable(const Cell& cell);
bool looks_the_same(const Cell& shown, const Cell& wanted);
RowCells erasable_cells(const Cell* row);
RowCells unchanged_cells(const Cell* shown, const Cell* wanted);
int cells_to_draw(std::span<const Cell> cells);
}  // namespace reference
