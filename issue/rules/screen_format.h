// The rules every screen of the issue keeps, checked when the issue is built and in the tests:
// the byte set, the escape sequences and their parameters, and the start with a clear.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct FormatFault {
    std::size_t offset;  // byte offset of the fault in the screen
    std::string message;
};

// Every fault of one screen's code page 437 bytes, in order; empty when it keeps the rules.
std::vector<FormatFault> check_screen_format(std::string_view screen);
