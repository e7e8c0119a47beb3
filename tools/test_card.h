// A test card for checking a terminal: every one of the 16 x 8 colour pairs and every one of
// the 256 glyphs, put straight into the cells.
#pragma once

#include "console/text_screen.h"

inline void draw_test_card(TextScreen& screen) {
    // Rows 1-8: background 0-7; columns 1-64: foreground 0-15, four cells each.
    for (int background = 0; background < 8; ++background) {
        for (int column = 1; column <= 64; ++column) {
            const int foreground = (column - 1) / 4;
            screen.at(background + 1, column) =
                Cell{static_cast<std::uint8_t>('A' + foreground),
                     static_cast<std::uint8_t>(background << 4 | foreground)};
        }
        screen.at(background + 1, 65) = Cell{'|', LIGHT_GREY_ON_BLACK};
    }
    // Rows 10-17: the glyphs 0-255, 32 a row, each row closed by a bar; row 19 blinks.
    for (int byte = 0; byte < 256; ++byte) {
        screen.at(10 + byte / 32, 1 + byte % 32) =
            Cell{static_cast<std::uint8_t>(byte), LIGHT_GREY_ON_BLACK};
    }
    for (int row = 10; row < 18; ++row) screen.at(row, 33) = Cell{'|', LIGHT_GREY_ON_BLACK};
    const char blinking[] = "blinking";
    for (int i = 0; blinking[i]; ++i)
        screen.at(19, 1 + i) = Cell{static_cast<std::uint8_t>(blinking[i]), 0x8E};
    screen.move_cursor(21, 5);
}
