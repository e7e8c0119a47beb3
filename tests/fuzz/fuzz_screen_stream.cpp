// Arbitrary bytes through the screen-stream interpreter: the cursor never leaves the grid, and
// the bytes cut in two draw exactly what they draw taken one at a time.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/screen_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TextScreen screen;
    ScreenStream stream(screen);
    // Split in two so that sequences cut between writes are covered too.
    const std::size_t half = size / 2;
    stream.write(std::string_view(reinterpret_cast<const char*>(data), half));
    stream.write(std::string_view(reinterpret_cast<const char*>(data) + half, size - half));
    if (screen.cursor_row < 1 || screen.cursor_row > SCREEN_ROWS || screen.cursor_column < 1 ||
        screen.cursor_column > SCREEN_COLUMNS) {
        std::abort();
    }
    TextScreen byte_screen;
    ScreenStream bytes(byte_screen);
    for (std::size_t i = 0; i < size; ++i)
        bytes.write(std::string_view(reinterpret_cast<const char*>(data) + i, 1));
    if (!(byte_screen == screen) || bytes.attribute() != stream.attribute() ||
        bytes.scroll_count() != stream.scroll_count()) {
        std::abort();
    }
    return 0;
}
