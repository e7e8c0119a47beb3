// Arbitrary bytes as the keys of the stream device, the console used when standard input is
// not a terminal: every run ends with status 0 when the bytes run out, leaving no file open
// and no part of a save on disk.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "console/stream_device.h"
#include "shell/page_one.h"
#include "tests/fuzz/reader_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reader_run::set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int argument_count = reader_run::begin(data[0]);
    const int keys = memfd_create("keys", MFD_CLOEXEC);
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (keys < 0 || output < 0) std::abort();
    if (write(keys, data + 1, size - 1) != static_cast<ssize_t>(size - 1) ||
        lseek(keys, 0, SEEK_SET) != 0)
        std::abort();
    {
        DosByteKeys key_source(keys);
        StreamDevice device(key_source, output);
        Console console(device);
        ConsoleScope scope(console);
        if (run_linkpaper(argument_count, reader_run::ARGUMENTS) != 0) std::abort();
    }
    close(keys);
    close(output);
    reader_run::end();
    return 0;
}
