#include "issue/rules/screen_source.h"

#include <cstdio>

#include "console/cp437.h"
#include "issue/rules/screen_format.h"

namespace {

struct Position {
    int line;
    int column;
};

std::string hex(char32_t code_point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
    return text;
}

}  // namespace

ConvertedScreen convert_screen_source(std::string_view utf8) {
    ConvertedScreen converted;
    std::vector<Position> positions;  // where each converted byte came from
    Position at{1, 1};
    for (std::size_t offset = 0; offset < utf8.size();) {
        const auto decoded = cp437::decode_utf8(utf8.substr(offset));
        if (!decoded) {
            converted.faults.push_back({at.line, at.column, "not valid UTF-8"});
            ++offset;
            ++at.column;
            continue;
        }
        const char32_t code_point = decoded->code_point;
        offset += decoded->length;
        if (code_point == U'\n' || code_point == U'\x1B') {
            converted.bytes += static_cast<char>(code_point);
            positions.push_back(at);
        } else if (code_point < 0x20 || code_point == 0x7F) {
            converted.faults.push_back(
                {at.line, at.column, "control character " + hex(code_point)});
        } else if (const auto byte = cp437::from_unicode(code_point); !byte) {
            converted.faults.push_back(
                {at.line, at.column, hex(code_point) + " is not in code page 437"});
        } else if (*byte == '\n' || *byte == '\x1B') {
            // Its byte would be read as a line end or an escape, not drawn.
            converted.faults.push_back(
                {at.line, at.column, hex(code_point) + " stands for a control byte"});
        } else {
            converted.bytes += static_cast<char>(*byte);
            positions.push_back(at);
        }
        if (code_point == U'\n') {
            at = {at.line + 1, 1};
        } else {
            ++at.column;
        }
    }
    for (const FormatFault& fault : check_screen_format(converted.bytes)) {
        const Position where = fault.offset < positions.size() ? positions[fault.offset] : at;
        converted.faults.push_back({where.line, where.column, fault.message});
    }
    return converted;
}

std::string describe_faults(std::string_view file_name, const std::vector<SourceFault>& faults) {
    std::string text;
    for (const SourceFault& fault : faults) {
        text += std::string(file_name) + ":" + std::to_string(fault.line) + ":" +
                std::to_string(fault.column) + ": " + fault.message + "\n";
    }
    return text;
}
