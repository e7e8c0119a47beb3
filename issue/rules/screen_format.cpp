#include "issue/rules/screen_format.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "console/escape_sequences.h"

namespace {

constexpr std::string_view SAVE_LINE_RESTORE = "\x1B[s\n\x1B[u";
constexpr std::string_view FORBIDDEN_BYTES = "\x07\x08\x09\x0C\x0D\x1A\x7F\xFF";

// The parameters of one sequence: each a number, or nothing where two ';' meet.
std::vector<std::optional<int>> split_parameters(std::string_view text) {
    std::vector<std::optional<int>> parameters;
    if (text.empty()) return parameters;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string_view field = text.substr(start, end - start);
        int value = 0;
        if (!field.empty() && field.size() <= 4 &&
            std::from_chars(field.data(), field.data() + field.size(), value).ec == std::errc{}) {
            parameters.emplace_back(value);
        } else {
            parameters.emplace_back(std::nullopt);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return parameters;
}

bool within(const std::optional<int>& value, int low, int high) {
    return value && *value >= low && *value <= high;
}

// Why a complete sequence "ESC [ parameters letter" is not one the screens may use, or "".
// Beyond the forms the interpreter acts on, the screens keep positions on the screen, counts
// below 256, at most four attributes, and no empty parameter.
std::string sequence_fault(std::string_view parameter_text, char letter) {
    const auto parameters = split_parameters(parameter_text);
    const std::size_t count = parameters.size();
    if (sequence_form(letter) == nullptr) {
        return std::string("escape sequence ending in '") + letter + "' is not one the screens use";
    }
    const bool takes_count = takes_parameter_count(letter, static_cast<int>(count));
    switch (letter) {
    case 'J':
        return takes_count && parameters[0] == CLEAR_WHOLE_SCREEN ? "" : "only \"\\e[2J\" clears";
    case 'H':
        if (!takes_count) return "cursor position needs a row, or a row and a column";
        if (!within(parameters[0], 1, 25)) return "cursor row outside 1-25";
        if (count == 2 && !within(parameters[1], 1, 80)) return "cursor column outside 1-80";
        return "";
    case 'A':
    case 'B':
    case 'C':
    case 'D':
        if (takes_count && (count == 0 || within(parameters[0], 1, 255))) return "";
        return "a cursor move takes at most one count from 1 to 255";
    case 's':
    case 'u': return takes_count ? "" : "save and restore take no parameters";
    case 'm':
        if (count < 1 || count > 4) return "attributes take one to four parameters";
        for (const auto& value : parameters) {
            if (!value || !is_sgr_parameter(*value))
                return "attribute parameter outside 0, 1, 5, 30-37, 39, 40-47";
        }
        return "";
    }
    return "";
}

// Why a byte outside a sequence may not stand in a screen, or null.
const char* byte_fault(char byte) {
    if (byte == '\0') return "NUL inside a screen";
    if (FORBIDDEN_BYTES.find(byte) != std::string_view::npos) {
        return "control byte a screen may not hold (CR, TAB, BS, BEL, FF, 0x1A, 0x7F, 0xFF)";
    }
    return nullptr;
}

// The cursor is saved only to come back after one LF: "\e[s", LF, "\e[u", in that order.
void check_save_restore_pair(std::string_view screen, std::size_t at, char letter,
                             std::vector<FormatFault>& faults) {
    if (letter == 's' && screen.substr(at, SAVE_LINE_RESTORE.size()) != SAVE_LINE_RESTORE) {
        faults.push_back({at, "\"\\e[s\" must be followed by a LF and \"\\e[u\""});
    }
    if (letter == 'u' &&
        (at < 4 || screen.substr(at - 4, SAVE_LINE_RESTORE.size()) != SAVE_LINE_RESTORE)) {
        faults.push_back({at, "\"\\e[u\" only restores after \"\\e[s\" and a LF"});
    }
}

// Checks the sequence whose ESC is at `at`; returns the offset of the last byte it takes.
std::size_t check_sequence(std::string_view screen, std::size_t at,
                           std::vector<FormatFault>& faults) {
    if (at + 1 >= screen.size() || screen[at + 1] != SEQUENCE_INTRODUCER) {
        faults.push_back({at, "ESC not followed by '['"});
        return at;
    }
    std::size_t end = at + 2;
    while (end < screen.size() && is_parameter_byte(screen[end])) ++end;
    if (end >= screen.size()) {
        faults.push_back({at, "escape sequence not finished"});
        return screen.size();
    }
    const char letter = screen[end];
    if (!ends_sequence(letter)) {
        faults.push_back({at, "escape sequence holds a byte other than digits and ';'"});
        return end;
    }
    const std::string fault = sequence_fault(screen.substr(at + 2, end - at - 2), letter);
    if (!fault.empty()) faults.push_back({at, fault});
    check_save_restore_pair(screen, at, letter, faults);
    return end;
}

}  // namespace

std::vector<FormatFault> check_screen_format(std::string_view screen) {
    std::vector<FormatFault> faults;
    if (!screen.starts_with(CLEAR_SCREEN)) faults.push_back({0, "a screen begins with \"\\e[2J\""});
    for (std::size_t at = 0; at < screen.size(); ++at) {
        if (screen[at] == ESCAPE) {
            at = check_sequence(screen, at, faults);
        } else if (const char* fault = byte_fault(screen[at])) {
            faults.push_back({at, fault});
        }
    }
    return faults;
}
