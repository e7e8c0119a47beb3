// The screens the reader itself shows for a list of keys, to compare a caller's screen with.
#pragma once

#include <string>
#include <vector>

#include "console/dos_keys.h"
#include "shell/page_one.h"
#include "tests/test_console.h"

// A key as the caller's terminal sends it, and as the DOS program reads it.
struct CallerKey {
    std::string line, dos;
};

inline const std::string F1 = extended_key(SCAN_F1), F2 = extended_key(SCAN_F2),
                         HOME = extended_key(SCAN_HOME), PGUP = extended_key(SCAN_PGUP),
                         END = extended_key(SCAN_END), PGDN = extended_key(SCAN_PGDN);

// The screen the reader shows before each key of `keys`, run in this process.
inline std::vector<TextScreen> reader_screens(const std::vector<CallerKey>& keys) {
    TestConsole t;
    std::vector<TextScreen> screens;
    t.device.on_wait = [&](const TextScreen& screen) { screens.push_back(screen); };
    for (const CallerKey& key : keys) t.device.press(key.dos);
    const char* const arguments[] = {"linkpaper"};
    run_linkpaper(1, arguments);
    return screens;
}
