// The save file in a browser: the page has no file system of its own, so a save is kept in
// memory and handed to the browser as a download under the typed name once it is complete.
// Drive and directories in the name are the browser's to choose: only the last part is kept.
#include <emscripten.h>

#include "saving/save_file.h"

namespace {

EM_JS(void, offer_download, (const char* name, const char* bytes, std::size_t size),
      { linkpaper.offerDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size)); });

}  // namespace

bool DosTextFile::open(const std::string& path) {
    name_ = file_part(path);
    text_.clear();
    way_ = name_.empty() ? Way::NONE : Way::STREAM;
    return is_open();
}

bool DosTextFile::close() {
    if (!is_open()) return true;
    way_ = Way::NONE;
    const bool whole = text_.size() <= size_limit_;
    if (whole) offer_download(name_.c_str(), text_.data(), text_.size());
    text_.clear();
    return whole;
}
