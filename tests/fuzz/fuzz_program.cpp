// The whole reader fed an arbitrary key stream through the in-process console: it must end
// with status 0 when the keys run out, leave no file open and no part of a save on disk.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/page_one.h"
#include "tests/fuzz/reader_run.h"
#include "tests/support/scripted_device.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reader_run::set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const int argument_count = reader_run::begin(control);
    // The control byte also chooses which keys are typed ahead.
    ScriptedDevice device;
    for (std::size_t i = 1; i < size; ++i) {
        std::string key(1, static_cast<char>(data[i]));
        if (data[i] == 0 && i + 1 < size) key += static_cast<char>(data[++i]);
        if ((i + control) % 7 == 0) {
            device.type_ahead(key);
        } else {
            device.press(key);
        }
    }
    {
        Console console(device);
        ConsoleScope scope(console);
        if (run_linkpaper(argument_count, reader_run::ARGUMENTS) != 0) std::abort();
    }
    reader_run::end();
    return 0;
}
