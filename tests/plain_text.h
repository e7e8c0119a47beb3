// A screen's characters without its escape sequences, for tests that look for words in it.
#pragma once

#include <regex>
#include <string>

// A sequence runs from ESC to its first letter, or to the end of the text.
inline std::string without_sequences(const std::string& screen) {
    static const std::regex sequence("\x1B[^A-Za-z]*([A-Za-z]|$)");
    return std::regex_replace(screen, sequence, "");
}
