// The text screen as the VGA drew it in its 80 x 25 text mode: cells of 9 x 16 pixels, 720 x 400
// in all, in the sixteen colours of the PC, with the eighth column of the line-drawing characters
// carried into the ninth, blinking characters and the cursor shown or not as the blink is.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/text_screen.h"

inline constexpr int CELL_WIDTH = 9;
inline constexpr int CELL_HEIGHT = 16;
inline constexpr int PICTURE_WIDTH = SCREEN_COLUMNS * CELL_WIDTH;
inline constexpr int PICTURE_HEIGHT = SCREEN_ROWS * CELL_HEIGHT;

// The VGA's own blink: characters change every 16 frames, the cursor every 8, at 70 frames a
// second.
inline constexpr double VGA_FRAMES_PER_SECOND = 70.086;
inline constexpr int CHARACTER_BLINK_FRAMES = 16;
inline constexpr int CURSOR_BLINK_FRAMES = 8;

struct BlinkPhase {
    bool characters_shown = true;  // blinking characters, as their glyph or as background
    bool cursor_shown = true;
};

// The phase at `frame`, counted in the VGA's frames.
constexpr BlinkPhase blink_phase_at(long frame) {
    return {frame / CHARACTER_BLINK_FRAMES % 2 == 0, frame / CURSOR_BLINK_FRAMES % 2 == 0};
}

// Whether any cell of `screen` blinks.
bool has_blinking_cells(const TextScreen& screen);

class Picture {
public:
    // Draws every cell; the cursor, an underline in its cell's foreground colour, only when
    // `with_cursor`.
    void draw(const TextScreen& screen, bool with_cursor, BlinkPhase phase);
    // Red, green, blue and alpha bytes, row by row, as a canvas's image data holds them.
    std::span<const std::uint8_t> rgba() const {
        return {reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4};
    }

private:
    void draw_cell(int row, int column, const Cell& cell, bool glyph_shown);
    void draw_cursor(int row, int column, const Cell& cell);
    std::array<std::uint32_t, std::size_t{PICTURE_WIDTH} * PICTURE_HEIGHT> pixels_{};
};
