// A scratch directory for a fuzz target's files, removed when the process ends. It is in
// memory where the machine has a memory file system: each save ends with fsync, which on a
// disk would make fuzzing many times slower.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path& scratch_directory() {
    // Never destroyed, so that it is still there when the removal runs at the exit.
    static const std::filesystem::path* const directory = [] {
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path parent =
            std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "linkpaper-fuzz-scratch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_directory(), ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *directory;
}
