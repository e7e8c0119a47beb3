// The save file in a browser: the page has no file system of its own, so a save is kept in
// memory and handed to the browser as a download under the typed name once it is complete.
// Drive and directories in the name are the browser's to choose: only the last part is kept.
#include <emscripten.h>

#include "saving/save_file.h"

DosTextFile save_file;

namespace {

EM_JS(void, offer_download, (const char* name, const char* bytes, std::size_t size),
      { linkpaper.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size)); });

// The one save in progress.
std::string saved_bytes;

}  // namespace

DosTextFile::~DosTextFile() = default;

bool DosTextFile::open(const std::string& path) {
    const std::size_t last_separator = path.find_last_of("/\\:");
    name_ = last_separator == std::string::npos ? path : path.substr(last_separator + 1);
    saved_bytes.clear();
    failed_ = false;
    written_ = 0;
    fd_ = name_.empty() ? -1 : 0;
    return is_open();
}

void DosTextFile::write(std::string_view bytes) {
    if (!is_open() || failed_) return;
    std::string stored;
    for (char byte : bytes) {
        if (byte == '\n') stored += '\r';
        stored += byte;
    }
    store(stored);
}

void DosTextFile::store(std::string_view bytes) {
    const std::string_view taken = bytes.substr(0, size_limit_ - written_);
    saved_bytes += taken;
    written_ += taken.size();
    if (taken.size() < bytes.size()) failed_ = true;
}

bool DosTextFile::close() {
    if (!is_open()) return !failed_;
    fd_ = -1;
    if (!failed_) offer_download(name_.c_str(), saved_bytes.data(), saved_bytes.size());
    saved_bytes.clear();
    return !failed_;
}
