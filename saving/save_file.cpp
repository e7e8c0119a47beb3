#include "saving/save_file.h"

#include <sys/stat.h>

DosTextFile save_file;

bool DosTextFile::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = false;
    return file_ != nullptr;
}

void DosTextFile::write(std::string_view bytes) {
    if (file_ == nullptr) return;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        if (at == bytes.size() || bytes[at] == '\n') {
            const std::size_t length = at - start;
            if (length > 0 && std::fwrite(bytes.data() + start, 1, length, file_) != length) failed_ = true;
            if (at < bytes.size() && std::fwrite("\r\n", 1, 2, file_) != 2) failed_ = true;
            start = at + 1;
        }
    }
}

bool DosTextFile::close() {
    if (file_ == nullptr) return !failed_;
    if (std::ferror(file_)) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool DosTextFile::is_regular_file() const {
    struct stat status {};
    return file_ != nullptr && fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
}
