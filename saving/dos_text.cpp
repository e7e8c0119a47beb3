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
