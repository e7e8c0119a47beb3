// What every save file shares, on disk or in a browser: the one file of the program, and its
// bytes kept as a DOS text file stores them until the save ends.
#include "saving/save_file.h"

DosTextFile save_file;

void DosTextFile::write(std::string_view bytes) {
    if (way_ == Way::NONE) return;
    for (char byte : bytes) {
        if (byte == '\n') text_ += '\r';
        text_ += byte;
    }
}

std::string file_part(const std::string& path) {
    const std::size_t last_separator = path.find_last_of("/\\:");
    std::string part = last_separator == std::string::npos ? path : path.substr(last_separator + 1);
    return part == "." || part == ".." ? "" : part;
}
