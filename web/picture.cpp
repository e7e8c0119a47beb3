#include "web/picture.h"

#include <algorithm>
#include <bit>

#include "console/palette.h"
#include "web/vga_font.h"

namespace {

// The character generator repeats the eighth column into the ninth only for these, so that
// lines and frames join up across cells.
constexpr std::uint8_t FIRST_LINE_DRAWING = 0xC0;
constexpr std::uint8_t LAST_LINE_DRAWING = 0xDF;

// The VGA's text cursor: scan lines 13 and 14 of the 16.
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;

// An opaque pixel as the canvas stores it: red in the lowest byte.
std::uint32_t pixel_of(int pc_colour) {
    const std::uint32_t rgb = vga_rgb(pc_colour);
    static_assert(std::endian::native == std::endian::little);
    return 0xFF000000U | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// The nine pixels of one scan line of a glyph, leftmost in bit 8.
unsigned glyph_line(std::uint8_t character, int line) {
    const unsigned eight = VGA_FONT[character][static_cast<std::size_t>(line)];
    const bool carried = character >= FIRST_LINE_DRAWING && character <= LAST_LINE_DRAWING;
    return eight << 1 | (carried ? (eight & 1) : 0);
}

// Where scan line `line` of the cell at `row`, `column` starts among the pixels.
std::size_t cell_pixel(int row, int column, int line) {
    const int y = (row - 1) * CELL_HEIGHT + line;
    const int x = (column - 1) * CELL_WIDTH;
    return static_cast<std::size_t>(y) * PICTURE_WIDTH + static_cast<std::size_t>(x);
}

}  // namespace

bool has_blinking_cells(const TextScreen& screen) {
    const auto cells = screen.cells();
    return std::any_of(cells.begin(), cells.end(),
                       [](const Cell& cell) { return blinks(cell.attribute); });
}

void Picture::draw(const TextScreen& screen, bool with_cursor, BlinkPhase phase) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.at(row, column);
            draw_cell(row, column, cell, !blinks(cell.attribute) || phase.characters_shown);
        }
    }
    if (with_cursor && phase.cursor_shown)
        draw_cursor(screen.cursor_row, screen.cursor_column,
                    screen.at(screen.cursor_row, screen.cursor_column));
}

void Picture::draw_cell(int row, int column, const Cell& cell, bool glyph_shown) {
    const std::uint32_t background = pixel_of(background_of(cell.attribute));
    const std::uint32_t foreground = pixel_of(foreground_of(cell.attribute));
    std::uint32_t* line_start = &pixels_[cell_pixel(row, column, 0)];
    for (int line = 0; line < CELL_HEIGHT; ++line, line_start += PICTURE_WIDTH) {
        const unsigned bits = glyph_shown ? glyph_line(cell.character, line) : 0;
        for (int x = 0; x < CELL_WIDTH; ++x)
            line_start[x] = (bits >> (CELL_WIDTH - 1 - x) & 1) ? foreground : background;
    }
}

void Picture::draw_cursor(int row, int column, const Cell& cell) {
    const std::uint32_t foreground = pixel_of(foreground_of(cell.attribute));
    for (int line = CURSOR_FIRST_LINE; line <= CURSOR_LAST_LINE; ++line) {
        std::uint32_t* start = &pixels_[cell_pixel(row, column, line)];
        std::fill(start, start + CELL_WIDTH, foreground);
    }
}
