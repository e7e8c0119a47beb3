#include "issue/rules/screen_layout.h"

#include "console/screen_stream.h"

ScreenLayout measure_layout(std::string_view screen) {
    TextScreen grid;
    ScreenStream stream(grid);
    stream.write(screen);
    stream.write("\n");
    int lowest_row = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (grid.at(row, column).character != ' ') lowest_row = row;
        }
    }
    return {grid.cursor_row, grid.cursor_column, stream.scroll_count(), lowest_row};
}
