#include "console/text_screen.h"

#include <algorithm>

void TextScreen::move_cursor(int row, int column) {
    cursor_row = std::clamp(row, 1, SCREEN_ROWS);
    cursor_column = std::clamp(column, 1, SCREEN_COLUMNS);
}

void TextScreen::fill(const Rect& area, std::uint8_t attribute) {
    // One row of blanks, copied to the others: a copy is many times faster than a fill of
    // two-byte cells.
    Cell* const first = &at(area.top, area.left);
    for (int column = 0; column < area.width(); ++column) first[column] = Cell{' ', attribute};
    if (area.width() == SCREEN_COLUMNS) {
        // Whole rows lie end to end: what is filled so far is copied after itself, doubling it,
        // a clear of the screen in five copies.
        const std::ptrdiff_t cells = std::ptrdiff_t{area.height()} * SCREEN_COLUMNS;
        for (std::ptrdiff_t filled = SCREEN_COLUMNS; filled < cells; filled *= 2)
            std::copy(first, first + std::min(filled, cells - filled), first + filled);
        return;
    }
    for (int row = area.top + 1; row <= area.bottom; ++row)
        std::copy(first, first + area.width(), &at(row, area.left));
}

void TextScreen::scroll_up(const Rect& area, std::uint8_t attribute) {
    if (area.width() == SCREEN_COLUMNS) {
        // Whole rows lie end to end: one move.
        std::copy(&at(area.top + 1, 1), &at(area.bottom, SCREEN_COLUMNS) + 1, &at(area.top, 1));
    } else {
        for (int row = area.top; row < area.bottom; ++row) {
            std::copy(&at(row + 1, area.left), &at(row + 1, area.right) + 1, &at(row, area.left));
        }
    }
    fill(Rect{area.left, area.bottom, area.right, area.bottom}, attribute);
}
