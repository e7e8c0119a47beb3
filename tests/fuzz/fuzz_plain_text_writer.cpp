// Arbitrary pages through the plain-text writer: no escape byte and no line longer than 80
// characters reaches the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "saving/plain_text_writer.h"
#include "saving/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);  // up to the first NUL
    char path[] = "/tmp/linkpaper-fuzz-writer-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    close(fd);
    if (!save_file.open(path)) std::abort();
    write_plain_text(page.c_str());
    if (!save_file.close()) std::abort();
    std::FILE* file = std::fopen(path, "rb");
    int column = 0;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == 0x1B) std::abort();
        column = (c == '\r' || c == '\n') ? 0 : column + 1;
        if (column > 80) std::abort();
    }
    std::fclose(file);
    std::remove(path);
    return 0;
}
