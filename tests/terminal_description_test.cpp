#include "terminal/description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

std::optional<TerminalDescription> describe(const char* term, std::string* refusal = nullptr) {
    // Opened once on the first call and shared by the later ones. A null term stands for an unset
    // TERM.
    static const int null_fd = open("/dev/null", O_WRONLY);
    std::string ignored;
    return describe_terminal(term, null_fd, refusal != nullptr ? *refusal : ignored);
}

TEST(TerminalDescription, AnUnusableTermFallsBackAndSaysSo) {
    const auto unset = describe(nullptr);
    ASSERT_TRUE(unset);
    EXPECT_EQ(unset->name, "xterm");
    EXPECT_EQ(unset->fallback_note, "linkpaper: TERM is not set; drew for \"xterm\"\n");
    const auto unknown = describe("no-such-terminal");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->fallback_note,
              "linkpaper: no terminfo entry for TERM \"no-such-terminal\"; drew for \"xterm\"\n");
    const auto known = describe("vt220");
    ASSERT_TRUE(known);
    EXPECT_EQ(known->name, "vt220");
    EXPECT_EQ(known->fallback_note, "");
}

TEST(TerminalDescription, ATerminalThatCannotPlaceTheCursorIsRefused) {
    std::string refusal;
    // "dumb" does have an entry, so there is no fallback to xterm: the result is empty and the
    // reason goes into refusal.
    EXPECT_FALSE(describe("dumb", &refusal));
    EXPECT_EQ(refusal,
              "linkpaper: the terminal \"dumb\" cannot move the cursor or clear the screen");
}

TEST(TerminalDescription, PaddingNeverReachesTheScreenAsText) {
    // vt100 pads its cursor moves and clear with $<5> and $<50>; it has flow control, so
    // terminfo's rules drop the delays.
    const auto vt100 = describe("vt100");
    ASSERT_TRUE(vt100);
    EXPECT_NE(vt100->move_format.find("$<"), std::string::npos);
    EXPECT_FALSE(vt100->ansi_cursor_address);
    std::string move;
    // Positions are passed counting from 0 and sent counting from 1, so 4 and 9 become 5 and 10.
    vt100->append_cursor_move(move, 4, 9);
    EXPECT_EQ(move, "\x1B[5;10H");
    EXPECT_EQ(vt100->clear.find("$<"), std::string::npos);
    EXPECT_EQ(vt100->clear, "\x1B[H\x1B[J");
    // xterm's moves are formatted without terminfo, and come out the same.
    const auto xterm = describe("xterm");
    ASSERT_TRUE(xterm);
    EXPECT_TRUE(xterm->ansi_cursor_address);
    move.clear();
    xterm->append_cursor_move(move, 199, 599);
    EXPECT_EQ(move, "\x1B[200;600H");
}

TEST(TerminalDescription, TrueColourWhenTheTerminalSaysItTakesIt) {
    TempDir dir;
    // An entry with the RGB flag, compiled into a terminfo directory of the test's own.
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before tic reads it.
        std::ofstream(dir.file("rgb.src"))
            << "lptest-rgb|test terminal with 24-bit colour,\n\tRGB, use=xterm-256color,\n";
    }
    ASSERT_EQ(std::system(("tic -x -o " + dir.path.string() + " " + dir.file("rgb.src")).c_str()),
              0);
    // Terminfo looks in this directory first and still finds the other names in the system's own
    // places.
    setenv("TERMINFO", dir.path.c_str(), 1);
    struct Case {
        const char* term;
        const char* colorterm;
        ColourDepth depth;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, ColourDepth::XTERM_256},
        {"xterm-256color", "truecolor", ColourDepth::TRUECOLOR},
        {"xterm-256color", "24bit", ColourDepth::TRUECOLOR},
        {"xterm-256color", "yes", ColourDepth::XTERM_256},
        {"lptest-rgb", nullptr, ColourDepth::TRUECOLOR},
        {"xterm", nullptr, ColourDepth::EIGHT},
        {"vt100", "truecolor", ColourDepth::EIGHT},  // no colour at all stays without
    };
    for (const Case& c : cases) {
        if (c.colorterm != nullptr) {
            setenv("COLORTERM", c.colorterm, 1);
        } else {
            // Removes a value left by the previous case or inherited from the shell that runs the
            // tests.
            unsetenv("COLORTERM");
        }
        const auto terminal = describe(c.term);
        ASSERT_TRUE(terminal) << c.term;
        EXPECT_EQ(terminal->depth, c.depth) << c.term << " " << (c.colorterm ? c.colorterm : "");
    }
    unsetenv("COLORTERM");
    // The directory is deleted when dir goes, so later tests must not be pointed at it.
    unsetenv("TERMINFO");
}

TEST(TerminalDescription, TheEntrysKeyStringsAreKeptWithTheirDosKeys) {
    const auto linux_console = describe("linux");
    ASSERT_TRUE(linux_console);
    bool f1 = false;
    // Searches the whole list, so the test does not depend on the order of the keys.
    for (const EntryKey& key : linux_console->keys)
        f1 = f1 || (key.sequence == "\x1B[[A" && key.dos_key == extended_key(59));
    EXPECT_TRUE(f1);
}

}  // namespace
