/*
 * Runs the whole program in-process against a scripted console and compares the bytes it wrote
 * with the content screens, in order. Each test queues its keys first and then calls run, which
 * returns when the program ends. Where a test must look at a moment in between, it sets on_wait,
 * which fires before a key is taken, and uses keys_left() as a clock: the number of keys still
 * queued tells which wait this is. Adding or removing a scripted key therefore shifts the counts
 * those hooks compare with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/00_main.h"
#include "content/12_closing.h"
#include "help/help_popup.h"
#include "issue/main_texts.h"
#include "shell/page_one.h"
#include "tests/test_console.h"

namespace {

using content::closing::farewell_screen;
using content::closing::poem_screen;
using content::closing::sysops_screen;
using content::main::page_one_screen;
using content::main::title_logo_screen;
using content::main::title_masthead_screen;

// The program ends each screen with a line feed of its own, which the content text lacks.
std::string shown(Screen screen) { return std::string(screen) + "\n"; }
const std::string RESET_LINE = "\x1B[0;m\n";

class Shell : public ::testing::Test {
protected:
    // Puts the program name in front, so {"/0"} arrives as argument 1 of a count of 2. The vector
    // is taken by value, which leaves the caller's list as it was.
    int run(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "linkpaper");
        return run_linkpaper(static_cast<int>(arguments.size()), arguments.data());
    }
    TestConsole t_;
};

TEST_F(Shell, OnlyExactSlashZeroFirstIsQuiet) {
    struct Case {
        std::vector<const char*> arguments;
        bool quiet;
    };
    const Case cases[] = {{{"/0"}, true},       {{"/0", "x"}, true}, {{}, false},
                          {{"/0x"}, false},     {{"/O"}, false},     {{"-0"}, false},
                          {{"x", "/0"}, false}, {{"/"}, false}};
    // In this order a run after a quiet one shows whether the quiet run's state outlived it.
    for (const Case& c : cases) {
        TestConsole t;
        // The logo and the masthead each wait for a key, and quiet mode skips both; the "i" then
        // quits from Page One.
        if (!c.quiet) {
            t.device.press("a");
            t.device.press("b");
        }
        t.device.press("i");
        EXPECT_EQ(run(c.arguments), 0);
        const std::string expected =
            c.quiet
                ? shown(page_one_screen)
                : shown(title_logo_screen) + shown(title_masthead_screen) + shown(page_one_screen);
        EXPECT_EQ(t.device.stream(), expected) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

TEST_F(Shell, KeysTypedWhileAScreenIsWrittenAreDropped) {
    t_.device.type_ahead("i");          // during the logo: must not quit
    t_.device.press(extended_key(59));  // dismisses the logo; its scan code is dropped
    t_.device.type_ahead("q");
    t_.device.press("x");       // dismisses the masthead
    t_.device.type_ahead("e");  // during Page One: must not open a section
    t_.device.press("i");
    // What was on the screen when each pressed key was taken: the logo, then the masthead.
    std::string shown_when_f1_taken, shown_when_x_taken;
    t_.device.on_wait = [&](const TextScreen&) {
        // Six keys are queued. Once the typed-ahead "i" is dropped, five are left and F1 is at the
        // front; with F1 and "q" gone as well, three are left and "x" is next.
        if (t_.device.keys_left() == 5) shown_when_f1_taken = t_.device.stream();
        if (t_.device.keys_left() == 3) shown_when_x_taken = t_.device.stream();
    };
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(shown_when_f1_taken, shown(title_logo_screen));
    EXPECT_EQ(shown_when_x_taken, shown(title_logo_screen) + shown(title_masthead_screen));
    EXPECT_EQ(t_.device.stream(),
              shown(title_logo_screen) + shown(title_masthead_screen) + shown(page_one_screen));
}

TEST_F(Shell, QuitShowsTheClosingScreensAndEndsWithTwoResets) {
    for (const char* key : {"Q", "q"}) {
        TestConsole t;
        for (const char* k : {key, "1", "2", "3"}) t.device.press(k);
        EXPECT_EQ(run({"/0", "ignored"}), 0);
        EXPECT_EQ(t.device.stream(),
                  shown(page_one_screen) + shown(farewell_screen) + RESET_LINE + RESET_LINE);
        EXPECT_EQ(t.device.keys_left(), 2u);  // quiet mode: only the farewell waits for a key
    }
    TestConsole t;
    // "a" and "b" pass the title screens, "q" quits, and the poem, the SysOps screen and the
    // farewell take one of the digits each, so none is left over.
    for (const char* k : {"a", "b", "q", "1", "2", "3"}) t.device.press(k);
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(t.device.stream(), shown(title_logo_screen) + shown(title_masthead_screen) +
                                     shown(page_one_screen) + shown(poem_screen) +
                                     shown(sysops_screen) + shown(farewell_screen) + RESET_LINE +
                                     RESET_LINE);
    EXPECT_EQ(t.device.keys_left(), 0u);
}

TEST_F(Shell, ExtendedKeyAtThePoemDismissesThePoemAndTheSysOpsScreen) {
    for (const char* k : {"a", "b", "q"}) t_.device.press(k);
    // This key is two bytes, 0 and 59. The closing screens do not drop waiting bytes as the title
    // screens do, so the 0 closes the poem and the 59 the SysOps screen.
    t_.device.press(extended_key(59));
    bool farewell_waited = false;
    t_.device.on_wait = [&](const TextScreen&) {
        // Only "z" is left, so this is the wait at the farewell.
        if (t_.device.keys_left() == 1)
            farewell_waited = t_.device.stream().ends_with(shown(farewell_screen));
    };
    t_.device.press("z");
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(farewell_waited);
    EXPECT_EQ(t_.device.keys_left(), 0u);
}

TEST_F(Shell, KeysTypedAfterQuitEachDismissOneClosingScreen) {
    // However many of the three keys were typed ahead, each closes one screen and none is lost.
    for (int typed_ahead = 0; typed_ahead <= 3; ++typed_ahead) {
        TestConsole t;
        for (const char* k : {"a", "b", "q"}) t.device.press(k);
        for (int key = 0; key < 3; ++key) {
            // With typed_ahead at 2, the keys are two typed-ahead "x" and then a pressed "z".
            if (key < typed_ahead) {
                t.device.type_ahead("x");
            } else {
                t.device.press("z");
            }
        }
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(t.device.keys_left(), 0u) << typed_ahead;
        EXPECT_TRUE(t.device.stream().ends_with(shown(poem_screen) + shown(sysops_screen) +
                                                shown(farewell_screen) + RESET_LINE + RESET_LINE))
            << typed_ahead;
    }
}

TEST_F(Shell, InstantQuitWritesNothingMore) {
    t_.device.press("I");
    // Left in the script so that a closing screen would have a key to take; neither such a screen
    // nor a reset line may appear.
    t_.device.press("x");
    EXPECT_EQ(run({"/0"}), 0);
    EXPECT_EQ(t_.device.stream(), shown(page_one_screen));
}

TEST_F(Shell, HelpOverPageOnePutsEveryCellBackWithoutARedraw) {
    t_.device.press("a");
    t_.device.press("b");
    t_.device.press("x");
    t_.device.press(extended_key(59));
    t_.device.press("e");  // closes the box, selects nothing
    t_.device.press("i");
    TextScreen page_one;
    bool box_checked = false;
    t_.device.on_wait = [&](const TextScreen& screen) {
        // Of six keys, four are left at the first wait on Page One, before "x", which changes
        // nothing. Two are left while the box is open, since both bytes of F1 are gone, and one
        // after "e" has closed it.
        if (t_.device.keys_left() == 4) page_one = screen;
        if (t_.device.keys_left() == 2) {
            // Shows that the hook really met the open box; otherwise the checks inside it could be
            // skipped unnoticed.
            box_checked = true;
            EXPECT_TRUE(shows_help_text(screen, HELP_TEXT_PAGE_ONE));
            for (int column = 17; column <= 65; ++column)
                ASSERT_EQ(screen.at(21, column), page_one.at(21, column));
        }
        if (t_.device.keys_left() == 1) {
            EXPECT_TRUE(same_cells(screen, page_one));
        }
    };
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(box_checked);
    // The box leaves no bytes in the stream, so Page One is still the last thing written.
    EXPECT_TRUE(
        t_.device.stream().ends_with(shown(title_masthead_screen) + shown(page_one_screen)));
}

TEST_F(Shell, OtherExtendedKeysAndQuietF1ChangeNothing) {
    // Scan code 81 equals the letter 'Q', which quits when typed as an ordinary key, so a second
    // byte read on its own would add the farewell to the stream.
    for (const std::string& key :
         {extended_key(60), extended_key(81), extended_key(72), std::string("\r"),
          std::string("\x1B"), std::string("9"), std::string("\xC1"), std::string("z")}) {
        t_.device.press(key);
    }
    t_.device.press(extended_key(59));
    t_.device.press("i");
    EXPECT_EQ(run({"/0"}), 0);  // quiet: F1 too shows nothing and reads no key
    EXPECT_EQ(t_.device.stream(), shown(page_one_screen));
    EXPECT_EQ(t_.device.keys_left(), 0u);
}

TEST_F(Shell, ReturningFromASectionWritesPageOneAgain) {
    for (const char* k : {"e", "r", "A", "\x1B", "n", "l", "d", "i"}) t_.device.press(k);
    EXPECT_EQ(run({"/0"}), 0);
    const std::string& stream = t_.device.stream();
    std::size_t count = 0;
    // Stepping one past each match keeps find from returning the same one again.
    for (std::size_t at = 0; (at = stream.find(page_one_screen, at)) != std::string::npos; ++at)
        ++count;
    // The first showing and three returns from sections.
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(stream.ends_with(shown(page_one_screen)));
}

}  // namespace
