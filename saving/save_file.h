// The file an article is saved into: a DOS text file, in which every LF written is stored as
// CR LF and every other byte unchanged. A failed write is remembered until the close reports it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class DosTextFile {
public:
    ~DosTextFile() { close(); }

    // Creates the file, or empties it if it exists. False when it cannot be opened.
    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    void write(std::string_view bytes);
    // True when every write and the close itself succeeded since the open.
    bool close();
    // Whether the open file is a regular file (not a device such as /dev/full).
    bool is_regular_file() const;

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

extern DosTextFile save_file;
