/*
 * Drives the console functions on a test console and checks the cells, cursor, window and
 * attribute they leave behind. The functions take no console argument, so a test builds its
 * TestConsole before the first call, and the calls act on that one. Mind the order of coordinates:
 * rectangles are given as left, top, right, bottom, but cells are read as row, then column.
 */
#include <gtest/gtest.h>

#include "tests/test_console.h"

namespace {

TEST(ConsoleWindow, TakenOnlyInsideTheScreen) {
    struct Case {
        Rect requested;
        bool taken;
    };
    // Columns run from 1 to 80 and rows from 1 to 25, both ends included. A window of one cell is
    // allowed, but left may not exceed right, nor top bottom.
    const Case cases[] = {
        {{12, 5, 55, 15}, true}, {{1, 1, 80, 25}, true},  {{80, 25, 80, 25}, true},
        {{0, 1, 10, 10}, false}, {{1, 1, 81, 25}, false}, {{1, 1, 80, 26}, false},
        {{10, 5, 9, 6}, false},  {{5, 10, 6, 9}, false},
    };
    for (const Case& c : cases) {
        TestConsole t;
        // The cursor is parked away from the corners used, so the test can tell a taken window,
        // which homes it, from a refused one, which leaves it alone.
        t.console.screen.move_cursor(20, 70);
        console_window(c.requested.left, c.requested.top, c.requested.right, c.requested.bottom);
        EXPECT_EQ(t.console.window, c.taken ? c.requested : WHOLE_SCREEN);
        EXPECT_EQ(t.screen().cursor_row, c.taken ? c.requested.top : 20);
        EXPECT_EQ(t.screen().cursor_column, c.taken ? c.requested.left : 70);
    }
}

TEST(ConsoleWindow, ForegroundAndBackgroundMasks) {
    TestConsole t;
    console_set_background(7);
    console_set_foreground(132);  // blinking red
    // 132 is 0x84, the blink bit and red; with background 7 as 0x70 this gives 0xF4.
    EXPECT_EQ(t.console.attribute, 0xF4);
    console_set_background(12);  // only the low three bits count
    // 12 & 7 is 4, so only the background bits change, to 0x40; blink and red stay.
    EXPECT_EQ(t.console.attribute, 0xC4);
    console_set_foreground(0);
    // Setting the foreground replaces the blink bit too, so 0 turns blinking off.
    EXPECT_EQ(t.console.attribute, 0x40);
    console_set_background(9);  // bright blue's bit 3 does not become the blink bit
    EXPECT_EQ(t.console.attribute, 0x10);
}

TEST(ConsoleWindow, ClearPaintsWindowOnlyAndHomes) {
    TestConsole t;
    console_window(13, 6, 54, 14);
    console_set_foreground(0);
    console_set_background(7);
    console_write("moves the cursor");
    console_clear_window();
    // Two opposite corners of the window, then the nearest cells above and to the right of it,
    // which must keep the attribute 0x07.
    EXPECT_EQ(t.screen().at(6, 13), (Cell{' ', 0x70}));
    EXPECT_EQ(t.screen().at(14, 54), (Cell{' ', 0x70}));
    EXPECT_EQ(t.screen().at(5, 13), (Cell{' ', 0x07}));
    EXPECT_EQ(t.screen().at(6, 55), (Cell{' ', 0x07}));
    EXPECT_EQ(t.screen().cursor_row, 6);
    EXPECT_EQ(t.screen().cursor_column, 13);
}

TEST(ConsoleWindow, WriteHandlesLineFeedCarriageReturnAndBackspace) {
    TestConsole t;
    console_window(11, 3, 20, 6);
    console_write("ab\ncd");  // LF goes down only
    EXPECT_EQ(row_text(t.screen(), 3, 11, 12), "ab");
    // "ab" leaves the cursor in column 13, and the line feed keeps that column.
    EXPECT_EQ(row_text(t.screen(), 4, 13, 14), "cd");
    console_write("\rX");
    EXPECT_EQ(t.screen().at(4, 11).character, 'X');
    console_write("\b\b");  // stops at the left column and erases nothing
    // X left the cursor in column 12: the first backspace moves it to 11, and the second has no
    // effect.
    EXPECT_EQ(t.screen().cursor_column, 11);
    console_write("Y");
    EXPECT_EQ(t.screen().at(4, 11).character, 'Y');
    EXPECT_EQ(t.screen().at(4, 13).character, 'c');
}

TEST(ConsoleWindow, WrapsAtRightAndScrollsAtBottom) {
    TestConsole t;
    console_window(1, 1, 5, 2);
    console_set_background(1);
    console_write("12345");
    // The wrap comes with the fifth character itself, not with the one after it.
    EXPECT_EQ(t.screen().cursor_row, 2);
    EXPECT_EQ(t.screen().cursor_column, 1);
    console_write("67890");  // fills the last cell: the window moves up at once
    EXPECT_EQ(row_text(t.screen(), 1, 1, 5), "67890");
    // The row scrolled in takes the current attribute: background 1 and foreground 7 make 0x17.
    EXPECT_EQ(t.screen().at(2, 1), (Cell{' ', 0x17}));
    EXPECT_EQ(t.screen().at(1, 6).character, ' ');  // outside the window untouched
    EXPECT_EQ(t.screen().cursor_row, 2);
    EXPECT_EQ(t.screen().cursor_column, 1);
}

TEST(ConsoleWindow, FormattedWriteFillsConversionWithArgumentVerbatim) {
    TestConsole t;
    console_window(1, 1, 80, 25);
    console_write_formatted("name %s!", "%s%n%x");
    EXPECT_EQ(row_text(t.screen(), 1, 1, 13), "name %s%n%x! ");
}

TEST(ConsoleWindow, SaveAndRestoreRoundTripAndRefuseBadRectangles) {
    TestConsole t;
    show_formatted("\x1B[1;31mhello\x1B[4;17Hbox corner");
    // 49 columns by 18 rows, so room for 882 cells; the full screen of 2,000 refused at the end
    // does not fit.
    CellBuffer buffer = console_obtain_buffer(cell_bytes(Rect{17, 4, 65, 21}));
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(console_save_rect(17, 4, 65, 21, buffer));
    const TextScreen before = t.screen();
    console_window(17, 4, 65, 21);
    console_set_background(3);
    console_clear_window();
    console_restore_rect(17, 4, 65, 21, buffer);
    EXPECT_EQ(t.screen().at(4, 17), before.at(4, 17));
    // Compares the whole screen, so a restore that wrote outside its rectangle would fail too.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(t.screen().at(row, column), before.at(row, column)) << row << "," << column;
        }
    }
    EXPECT_FALSE(console_save_rect(17, 4, 81, 21, buffer));
    EXPECT_FALSE(console_save_rect(17, 4, 65, 26, buffer));
    EXPECT_FALSE(console_save_rect(30, 4, 29, 21, buffer));
    EXPECT_FALSE(console_save_rect(1, 1, 80, 25, buffer));  // larger than the buffer
}

TEST(ConsoleWindow, EchoedKeyIsWrittenLikeConsoleWrite) {
    TestConsole t;
    t.device.press("k");
    t.device.press("\r");
    console_window(13, 6, 54, 14);
    // Two line feeds go from row 6 to row 8, the return goes to column 13, and seven spaces lead
    // to column 20, where the key is echoed.
    console_write("\n\r\n\r       ");
    EXPECT_EQ(console_read_key_echo(), 'k');
    EXPECT_EQ(t.screen().at(8, 20).character, 'k');
    EXPECT_EQ(console_read_key_echo(), '\r');
    EXPECT_EQ(t.screen().cursor_column, 13);
}

TEST(ConsoleWindow, ScreenStreamAndWindowShareTheCursor) {
    TestConsole t;
    console_window(13, 6, 54, 14);
    show_formatted("Z");
    EXPECT_EQ(t.screen().at(6, 13).character, 'Z');
    EXPECT_EQ(t.screen().cursor_column, 14);
}

}  // namespace
