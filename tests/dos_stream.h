// The program's bytes as DOS wrote them to a file or pipe: each LF as CR LF. Written a byte
// at a time, apart from the stream device's own way, so that it can check that one.
#pragma once

#include <string>

inline std::string with_cr_lf(const std::string& bytes) {
    std::string out;
    for (char byte : bytes) {
        if (byte == '\n') out += '\r';
        out += byte;
    }
    return out;
}
