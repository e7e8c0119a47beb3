// The whole reader fed an arbitrary key stream through the in-process console. It must end
// with status 0 when the keys run out, with no file left open.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scripted_device.h"
#include "help/help_popup.h"
#include "saving/save_file.h"
#include "shell/page_one.h"

namespace {

std::filesystem::path work_directory;

int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/linkpaper-fuzz-program-XXXXXX";
    work_directory = mkdtemp(pattern);
    std::filesystem::current_path(work_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int descriptors = open_descriptors();
    quiet_mode = 0;
    // The first byte chooses quiet mode and which keys are typed ahead.
    const std::uint8_t control = data[0];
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
    Console console(device);
    ConsoleScope scope(console);
    const char* quiet[] = {"linkpaper", "/0"};
    if (run_linkpaper(control & 1 ? 2 : 1, quiet) != 0) std::abort();
    save_file.close();
    if (open_descriptors() != descriptors) std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(work_directory)) {
        std::filesystem::remove_all(entry.path());
    }
    return 0;
}
