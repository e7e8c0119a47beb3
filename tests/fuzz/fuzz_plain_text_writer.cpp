// Arbitrary pages through the plain-text writer: no escape byte and no line longer than 80
// characters reaches the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "saving/plain_text_writer.h"
#include "saving/save_file.h"
#include "tests/fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);  // up to the first NUL
    const std::string path = scratch_directory() / "page";
    if (!save_file.open(path)) std::abort();
    write_plain_text(page.c_str());
    if (!save_file.close()) std::abort();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int column = 0;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == 0x1B) std::abort();
        column = (c == '\r' || c == '\n') ? 0 : column + 1;
        if (column > 80) std::abort();
    }
    std::fclose(file);
    return 0;
}
