// LINKPAPER_BAUD on the real reader: in tmux the title logo comes in at the line's speed and a
// key finishes it; stream mode is never paced; a value that is not a speed is named once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/screen_stream.h"
#include "content/00_main.h"
#include "tests/temp_dir.h"
#include "tests/tmux_session.h"

namespace {

constexpr char HALF_BLOCK[] = "\u258C";  // the logo's ▌

int count_of(const std::string& text, const std::string& glyph) {
    int count = 0;
    for (std::size_t at = text.find(glyph); at != std::string::npos; at = text.find(glyph, at + 1))
        ++count;
    return count;
}

// How many half blocks the finished logo shows, from the reader's own interpreter.
int logo_half_blocks() {
    TextScreen grid;
    ScreenStream(grid).write(content::main::title_logo_screen);
    int count = 0;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            count += grid.at(row, column).character == 0xDD;
    }
    return count;
}

TEST(LineSpeedReader, LogoComesInAtTheLinesSpeedAndAKeyFinishesIt) {
    const int whole = logo_half_blocks();
    ASSERT_GT(whole, 300);
    TmuxSession tmux("env LINKPAPER_BAUD=2400 " LINKPAPER_BINARY);
    // 5,294 bytes at 240 a second: some 22 seconds for the whole logo.
    ASSERT_TRUE(eventually([&] { return count_of(tmux.plain(), HALF_BLOCK) > 0; }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int early = count_of(tmux.plain(), HALF_BLOCK);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int later = count_of(tmux.plain(), HALF_BLOCK);
    EXPECT_LT(early, later);
    EXPECT_LT(later, whole / 2);

    const auto pressed = std::chrono::steady_clock::now();
    tmux.keys("x");
    EXPECT_TRUE(eventually([&] { return count_of(tmux.plain(), HALF_BLOCK) == whole; }, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(3));
    // The key only finished the logo: typed ahead, it is thrown away, and the logo waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(count_of(tmux.plain(), HALF_BLOCK), whole);
    tmux.keys("x");
    EXPECT_TRUE(tmux.wait_for("Editor in Chief"));
}

TEST(LineSpeedReader, StreamModeIsNeverPaced) {
    // At 300 bits a second the title screens and Page One alone would take five minutes.
    const auto start = std::chrono::steady_clock::now();
    const std::string out =
        run_command("printf 'xxq ' | env LINKPAPER_BAUD=300 " LINKPAPER_BINARY " | wc -c");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GT(std::stoi(out), 8000);
}

TEST(LineSpeedReader, ValueThatIsNoSpeedIsNamedOnceAndIgnored) {
    const struct {
        const char* value;
        int lines;
    } cases[] = {{"fast", 1}, {"1200baud", 1}, {"300000", 1}, {"299", 1},
                 {"0", 0},    {"115200", 0},   {"", 0}};
    for (const auto& test : cases) {
        TempDir dir;
        const std::string command = "printf 'i' | env LINKPAPER_BAUD=" + std::string(test.value) +
                                    " " LINKPAPER_BINARY " /0 >/dev/null 2>" + dir.file("err") +
                                    "; echo $?";
        EXPECT_EQ(run_command(command), "0\n") << test.value;
        const std::string errors = read_file(dir.file("err"));
        EXPECT_EQ(count_of(errors, "\n"), test.lines) << test.value << ": " << errors;
        if (test.lines) {
            EXPECT_NE(errors.find("LINKPAPER_BAUD"), std::string::npos) << errors;
        }
    }
}

}  // namespace
