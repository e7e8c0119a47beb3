// The PC's colour text screen: 80 x 25 cells, each a code page 437 byte and an attribute
// byte, and the one cursor that both the screen stream and the console window move.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/attribute.h"

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = LIGHT_GREY_ON_BLACK;
    bool operator==(const Cell&) const = default;
};

// A rectangle of screen cells, 1-based and inclusive, as (left, top, right, bottom).
struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool fits_screen() const {
        return 1 <= left && left <= right && right <= SCREEN_COLUMNS && 1 <= top && top <= bottom &&
               bottom <= SCREEN_ROWS;
    }
};

inline constexpr Rect WHOLE_SCREEN = {1, 1, SCREEN_COLUMNS, SCREEN_ROWS};

class TextScreen {
public:
    // 1-based; column stays within 1-80 and row within 1-25 at all times.
    int cursor_row = 1;
    int cursor_column = 1;

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    Cell& at(int row, int column) { return cells_[index(row, column)]; }
    // Every cell, row by row.
    std::span<const Cell> cells() const { return cells_; }

    void move_cursor(int row, int column);
    void fill(const Rect& area, std::uint8_t attribute);
    // Moves the rows of `area` up by one; the bottom row becomes blanks in `attribute`.
    void scroll_up(const Rect& area, std::uint8_t attribute);

    bool operator==(const TextScreen&) const = default;

private:
    static int index(int row, int column) { return (row - 1) * SCREEN_COLUMNS + (column - 1); }
    std::array<Cell, std::size_t{SCREEN_COLUMNS} * SCREEN_ROWS> cells_{};
};
