#include "console/text_screen.h"

#include <algorithm>

void TextScreen::move_cursor(int row, int column) {
    cursor_row = std::clamp(row, 1, SCREEN_ROWS);
    cursor_column = std::clamp(column, 1, SCREEN_COLUMNS);
}

void TextScreen::fill(const Rect& area, std::uint8_t attribute) {
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int column = area.left; column <= area.right; ++column) {
            at(row, column) = Cell{' ', attribute};
        }
    }
}

void TextScreen::scroll_up(const Rect& area, std::uint8_t attribute) {
    for (int row = area.top; row < area.bottom; ++row) {
        for (int column = area.left; column <= area.right; ++column) {
            at(row, column) = at(row + 1, column);
        }
    }
    fill(Rect{area.left, area.bottom, area.right, area.bottom}, attribute);
}
