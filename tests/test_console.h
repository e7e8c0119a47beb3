// An in-process console for tests: scripted keys, the captured stream, the cells.
#pragma once

#include <string>

#include "console/console.h"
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
inline std::string row_text(const TextScreen& screen, int row, int from = 1, int to = SCREEN_COLUMNS) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(screen.at(row, column).character);
    return text;
}

// An extended key: 0 and its scan code.
inline std::string extended_key(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// Whether every cell is the same; the cursor is not compared.
inline bool same_cells(const TextScreen& a, const TextScreen& b) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (!(a.at(row, column) == b.at(row, column))) return false;
        }
    }
    return true;
}
