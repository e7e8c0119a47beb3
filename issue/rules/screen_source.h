// Screen source files: UTF-8 text holding the real ESC and LF bytes, as authors write them.
// Converting one gives its code page 437 bytes and every fault, each with line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SourceFault {
    int line;
    int column;  // in characters, from 1
    std::string message;
};

struct ConvertedScreen {
    std::string bytes;                // code page 437
    std::vector<SourceFault> faults;  // characters code page 437 lacks, and broken format rules
};

ConvertedScreen convert_screen_source(std::string_view utf8);

// "file:line:column: message" for each fault.
std::string describe_faults(std::string_view file_name, const std::vector<SourceFault>& faults);
