#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/dos_keys.h"
#include "help/help_popup.h"
#include "issue/main_texts.h"
#include "tests/test_console.h"

namespace {

constexpr std::uint8_t BLACK_ON_CYAN = 0x30;

// A screen with something in every cell, so that any cell the box leaves changed shows.
void draw_busy_screen() {
    // 26 does not divide 80, so each row of letters starts two letters further on than the row
    // above, and a row put back one line off would not match.
    std::string text = "\x1B[2J\x1B[1;32;44m";
    for (int i = 0; i < 80 * 24; ++i) text += static_cast<char>('A' + i % 26);
    text += "\x1B[21;30Hrow twenty-one\x1B[5;20H";
    show_formatted(text);
}

std::string utf8_row(const TextScreen& screen, int row) {
    // These 49 columns hold the box with one blank column on each side, which is why the expected
    // title rows begin and end with a space.
    std::string text;
    for (int column = 17; column <= 65; ++column)
        text += cp437::to_utf8(screen.at(row, column).character);
    return text;
}

TEST(HelpPopup, ReturnsTheCodesTheNavigatorUses) {
    struct Case {
        int scan_code;
        std::uint8_t result;
    };
    // The first five codes come back unchanged and the others give 0. F1 is left out because it
    // opens the box and then needs a second key.
    const Case cases[] = {{60, 60}, {71, 71}, {73, 73}, {79, 79}, {81, 81}, {72, 0}, {75, 0},
                          {82, 0},  {83, 0},  {61, 0},  {68, 0},  {133, 0}, {0, 0},  {255, 0}};
    for (const Case& c : cases) {
        TestConsole t;
        draw_busy_screen();
        const TextScreen before = t.screen();
        // The scan code goes in alone, without the 0 that leads an extended key: a caller of the
        // popup has already read that 0.
        t.device.press(std::string(1, static_cast<char>(c.scan_code)));
        EXPECT_EQ(help_popup(HELP_READING), c.result) << c.scan_code;
        EXPECT_EQ(t.screen(), before) << c.scan_code;
    }
}

TEST(HelpPopup, QuietModeReturnsABlankForEveryKeyAndShowsNothing) {
    QuietMode quiet;
    // 59 is in the list because in quiet mode even F1 must not open the box.
    for (int scan_code : {59, 60, 71, 73, 79, 81, 72}) {
        TestConsole t;
        draw_busy_screen();
        const TextScreen before = t.screen();
        t.device.press(std::string(1, static_cast<char>(scan_code)));
        t.device.press("k");
        EXPECT_EQ(help_popup(HELP_PAGE_ONE), ' ');
        EXPECT_EQ(t.screen(), before);
        EXPECT_EQ(t.device.keys_left(), 1u);  // no key was waited for
    }
}

TEST(HelpPopup, F1ShowsTheTextOfItsTypeAndPutsTheScreenBack) {
    struct Case {
        int type;
        const char* text;
        const char* title_row;
    };
    const Case cases[] = {
        {HELP_PAGE_ONE, HELP_TEXT_PAGE_ONE, " ╔═══════ Welcome To LinkPaper Magazine ═══════╗ "},
        {HELP_READING, HELP_TEXT_READING, " ╔══════════════ LinkPaper Help! ══════════════╗ "},
    };
    for (const Case& c : cases) {
        TestConsole t;
        draw_busy_screen();
        const TextScreen before = t.screen();
        t.device.press(std::string(1, static_cast<char>(SCAN_F1)));
        t.device.press("x");
        bool looked = false;
        t.device.on_wait = [&](const TextScreen& shown) {
            // With two keys left the scan code is still unread and there is no box yet; with one
            // left the popup is waiting for the key that closes it. The flag proves that this
            // moment was reached, since a callback that returned early every time would check
            // nothing.
            if (t.device.keys_left() != 1) return;
            looked = true;
            EXPECT_EQ(utf8_row(shown, 5), c.title_row);
            EXPECT_TRUE(shows_help_text(shown, c.text));
            for (int column = 17; column <= 65; ++column)
                ASSERT_EQ(shown.at(21, column), before.at(21, column));
            EXPECT_EQ(shown.cursor_row, 21);
            EXPECT_EQ(shown.cursor_column, 17);
        };
        EXPECT_EQ(help_popup(c.type), SCAN_F1);
        EXPECT_TRUE(looked);
        // Cells are compared one by one because the cursor is not put back: it stood at row 5,
        // column 20 and ends at row 1, column 1. ASSERT stops at the first wrong cell instead of
        // reporting up to 2000.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_EQ(t.screen().at(row, column), before.at(row, column))
                    << row << "," << column;
            }
        }
        EXPECT_EQ(t.console.window, WHOLE_SCREEN);
        EXPECT_EQ(t.screen().cursor_row, 1);
        EXPECT_EQ(t.screen().cursor_column, 1);
        EXPECT_EQ(t.console.attribute, BLACK_ON_CYAN);
        EXPECT_TRUE(t.device.stream().find("LinkPaper Help") ==
                    std::string::npos);  // not in the stream
    }
}

// The box closes on the 0 alone, so the caller's next read gets 81 as if it were an ordinary key.
TEST(HelpPopup, ClosingExtendedKeyLeavesItsScanCodeWaiting) {
    TestConsole t;
    t.device.press(std::string(1, static_cast<char>(SCAN_F1)));
    t.device.press(extended_key(81));
    EXPECT_EQ(help_popup(HELP_READING), SCAN_F1);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_key(), 81);
}

// The popup must not wait with wait_key, which drops keys typed ahead: x would be lost and the
// read would then find the script empty.
TEST(HelpPopup, AKeyTypedWhileTheBoxIsDrawnClosesIt) {
    TestConsole t;
    t.device.press(std::string(1, static_cast<char>(SCAN_F1)));
    t.device.type_ahead("x");
    EXPECT_EQ(help_popup(HELP_READING), SCAN_F1);
    EXPECT_EQ(t.device.keys_left(), 0u);
}

// With no memory to keep the covered cells in, F1 still shows the box and returns as usual, and
// the window is still reset, but the title row stays on the screen.
TEST(HelpPopup, WithoutABufferTheBoxStaysAfterTheKey) {
    TestConsole t;
    t.device.heap_exhausted = true;
    draw_busy_screen();
    t.device.press(std::string(1, static_cast<char>(SCAN_F1)));
    t.device.press("x");
    EXPECT_EQ(help_popup(HELP_PAGE_ONE), SCAN_F1);
    EXPECT_EQ(utf8_row(t.screen(), 5), " ╔═══════ Welcome To LinkPaper Magazine ═══════╗ ");
    EXPECT_EQ(t.console.window, WHOLE_SCREEN);
}

}  // namespace
