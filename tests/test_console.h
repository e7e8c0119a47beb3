// An in-process console for tests: scripted keys, the captured stream, the cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/dos_keys.h"
#include "help/help_popup.h"
#include "tests/support/scripted_device.h"

struct TestConsole {
    ScriptedDevice device;
    Console console{device};
    ConsoleScope scope{console};

    const TextScreen& screen() const { return console.screen; }
};

// Quiet mode for one test of a part, as the "/0" argument sets it for a whole run.
struct QuietMode {
    QuietMode() { quiet_mode = 1; }
    ~QuietMode() { quiet_mode = 0; }
    QuietMode(const QuietMode&) = delete;
    QuietMode& operator=(const QuietMode&) = delete;
};

// The characters of one row, columns `from` to `to`, as code page 437 bytes.
inline std::string row_text(const TextScreen& screen, int row, int from = 1,
                            int to = SCREEN_COLUMNS) {
    std::string text;
    for (int column = from; column <= to; ++column)
        text += static_cast<char>(screen.at(row, column).character);
    return text;
}

// Whether the help box's rows 4-20 show `text`, black on cyan; row 21 is not the box's.
inline ::testing::AssertionResult shows_help_text(const TextScreen& screen, const char* text) {
    constexpr std::uint8_t BLACK_ON_CYAN = 0x30;
    for (int row = 4; row <= 20; ++row) {
        for (int column = 17; column <= 65; ++column) {
            const std::size_t at =
                static_cast<std::size_t>(row - 4) * 49 + static_cast<std::size_t>(column - 17);
            if (!(screen.at(row, column) ==
                  Cell{static_cast<std::uint8_t>(text[at]), BLACK_ON_CYAN})) {
                return ::testing::AssertionFailure()
                       << "help box cell at row " << row << ", column " << column;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Presses each byte of `text` as one key, in order.
inline void type_text(ScriptedDevice& device, std::string_view text) {
    for (char byte : text) device.press(std::string_view(&byte, 1));
}

// Whether every cell is the same; the cursor is not compared.
inline bool same_cells(const TextScreen& a, const TextScreen& b) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (!(a.at(row, column) == b.at(row, column))) return false;
        }
    }
    return true;
}
