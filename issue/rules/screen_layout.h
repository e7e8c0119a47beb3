// Where a screen leaves the cursor and which rows it uses, found by drawing it.
#pragma once

#include <string_view>

struct ScreenLayout {
    // The cursor after the screen and the one LF that follows every screen.
    int row;
    int column;
    int scrolls;     // times the whole screen moved up
    int lowest_row;  // the lowest row holding a character other than a blank (0: none)
};

// Draws `screen` on a fresh text screen, as the program writes it.
ScreenLayout measure_layout(std::string_view screen);
