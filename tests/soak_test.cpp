#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "help/help_popup.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Random keys from a fixed seed through the whole reader, many times. Enter and F2 come only
// inside save sequences of known names, so every file on disk must be one of those names.
TEST(Soak, RandomKeyStreamsThroughTheWholeReader) {
    WorkingTempDir dir;
    const std::set<std::string> names = {"s1.txt", "s2.txt", "notes", "x"};
    const std::string extended_scans = "\x3B\x47\x48\x49\x4B\x4D\x4F\x50\x51\x52\x53\x44\x85";
    std::mt19937 random(1993);
    const int descriptors = open_descriptors();
    for (int run = 0; run < 300; ++run) {
        TestConsole t;
        const int length = 20 + static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            const auto choice = static_cast<unsigned>(random() % 100);
            std::string key;
            if (choice < 8) {
                key = std::string{'\0', extended_scans[random() % extended_scans.size()]};
            } else if (choice < 10) {
                // F2, a name, Enter: saves when an article is open, types into nothing otherwise.
                t.device.press(extended_key(60));
                auto name = names.begin();
                std::advance(name, static_cast<long>(random() % names.size()));
                type_text(t.device, *name);
                key = "\r";
            } else if (choice < 80) {
                key = std::string(1, "abcdefghjklmnoprstuvwxABDEFHLNRSUVW\x1B\x08 "[random() % 38]);
            } else if (choice < 82) {
                key = std::string(1, "qQiI"[random() % 4]);
            } else {
                do key = std::string(1, static_cast<char>(random() % 256));
                while (key[0] == '\0' || key[0] == '\r' || key[0] == '\n');
            }
            if (random() % 10 == 0) {
                t.device.type_ahead(key);
            } else {
                t.device.press(key);
            }
        }
        const char* arguments[] = {"linkpaper", "/0"};
        ASSERT_EQ(run_linkpaper(run % 3 == 0 ? 2 : 1, arguments), 0) << "run " << run;
        save_file.close();
        ASSERT_EQ(open_descriptors(), descriptors) << "run " << run;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            ASSERT_TRUE(names.count(entry.path().filename().string()))
                << entry.path() << " in run " << run;
        }
    }
    // The streams did reach the save dialog and save articles.
    EXPECT_FALSE(std::filesystem::is_empty(dir.path));
}

}  // namespace
