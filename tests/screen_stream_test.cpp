/*
 * Feeds byte strings to a ScreenStream that draws on a TextScreen, then checks the resulting
 * cells, cursor, current attribute and scroll count. Rows and columns count from 1 on a grid of 25
 * by 80. The StreamCase table covers rules that show in the cursor and attribute alone; the
 * separate tests look at cells, wrapping and scrolling. Two of them run long pseudo-random streams
 * from fixed seeds: one compares writes cut at different places with a single whole write, the
 * other checks that the cursor keeps its bounds.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "console/screen_stream.h"

namespace {

// One table row: the bytes go to a fresh stream in one write. A fresh screen starts at row 1,
// column 1 with attribute 0x07, so right_default_one ends in column 2.
struct StreamCase {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string bytes;
    int row, column;         // expected cursor
    // The low four bits hold the foreground, with 0x08 for bright; 0x70 holds the background and
    // 0x80 blinking. Colours are not numbered as in the sequences: 5;31;44 gives 0x80 + 0x10 +
    // 0x04 = 0x94, red being 4 and blue 1.
    std::uint8_t attribute;  // expected current attribute
};

// A failing case is reported by its name, not as raw bytes.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class StreamCases : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamCases, LeavesCursorAndAttribute) {
    const StreamCase& c = GetParam();
    TextScreen screen;
    ScreenStream stream(screen);
    stream.write(c.bytes);
    EXPECT_EQ(screen.cursor_row, c.row);
    EXPECT_EQ(screen.cursor_column, c.column);
    EXPECT_EQ(stream.attribute(), c.attribute);
}

// Lets the table reach the parameter limit from both sides: 15 times "0;" plus "31m" is 16
// parameters and sets 0x04, while 16 times makes 17 and the whole sequence is ignored.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// An unknown SGR number voids its whole sequence: after 31, the sequence 4;32 leaves 0x04 and does
// not turn the text green, 0x02. Ignored sequences are still swallowed up to their closing letter.
// The row with eighty characters shows the wrap happening at once: the 80th x moves the cursor to
// row 2, the line feed to row 3, and z leaves it in column 2. In "\0337x" the octal escape takes
// three digits, so the bytes are escape, 7 and x.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StreamCases,
    ::testing::Values(
        StreamCase{"clear_homes", "abc\n\x1B[5;9Hxy\x1B[2J", 1, 1, 0x07},
        StreamCase{"row_only", "\x1B[6H", 6, 1, 0x07},
        StreamCase{"row_and_column", "\x1B[12;40H", 12, 40, 0x07},
        StreamCase{"position_clamped", "\x1B[99;200H", 25, 80, 0x07},
        StreamCase{"left_255_to_column_1", "\x1B[3;57H\x1B[255D", 3, 1, 0x07},
        StreamCase{"down_stops_at_25", "\x1B[25;4H\x1B[B", 25, 4, 0x07},
        StreamCase{"up_stops_at_1", "\x1B[2;4H\x1B[4A", 1, 4, 0x07},
        StreamCase{"right_default_one", "\x1B[C", 1, 2, 0x07},
        StreamCase{"right_stops_at_80", "\x1B[72C\x1B[72C", 1, 80, 0x07},
        StreamCase{"down_n", "\x1B[3B", 4, 1, 0x07},
        StreamCase{"save_lf_restore", "\x1B[7;33H\x1B[s\n\x1B[u", 7, 33, 0x07},
        StreamCase{"restore_on_row_24", "\x1B[24;10H\x1B[s\n\x1B[u", 24, 10, 0x07},
        StreamCase{"eighty_then_lf_skips_a_row", std::string(80, 'x') + "\nz", 3, 2, 0x07},
        StreamCase{"lf_is_cr_lf", "\x1B[3;30Hab\n", 4, 1, 0x07},
        StreamCase{"diamond_moves_one", "\x04", 1, 2, 0x07},
        StreamCase{"dark_grey_then_yellow_keeps_bright", "\x1B[1;30m\x1B[33m", 1, 1, 0x0E},
        StreamCase{"dark_grey", "\x1B[1;30m", 1, 1, 0x08},
        StreamCase{"empty_parameter_resets", "\x1B[1;5;31;44m\x1B[0;m", 1, 1, 0x07},
        StreamCase{"no_parameter_resets", "\x1B[1;5;31;44m\x1B[m", 1, 1, 0x07},
        StreamCase{"colour_mapping_red_on_blue_blinking", "\x1B[5;31;44m", 1, 1, 0x94},
        StreamCase{"cyan_on_brown", "\x1B[36;43m", 1, 1, 0x63},
        StreamCase{"default_foreground", "\x1B[1;32;39m", 1, 1, 0x0F},
        StreamCase{"unknown_sgr_changes_nothing", "\x1B[31m\x1B[4;32m", 1, 1, 0x04},
        StreamCase{"unknown_letter_consumed", "\x1B[5;5Hab\x1B[2Kc", 5, 8, 0x07},
        StreamCase{"private_sequence_consumed_whole", "\x1B[?25hq", 1, 2, 0x07},
        StreamCase{"escape_without_bracket_consumed_to_letter", "\0337x", 1, 1, 0x07},
        StreamCase{"huge_numbers_do_not_overflow", "\x1B[99999999999999;99999999999999H", 25, 80,
                   0x07},
        StreamCase{"many_parameters", "\x1B[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31m", 1, 1,
                   0x07},
        StreamCase{"home_without_row_is_not_in_table", "\x1B[4;4H\x1B[H", 4, 4, 0x07},
        StreamCase{"clear_only_with_parameter_2", "\x1B[5;5Hab\x1B[1J\x1B[Jc", 5, 8, 0x07},
        StreamCase{"row_alone_goes_to_column_1", "\x1B[3;30H\x1B[7H", 7, 1, 0x07},
        StreamCase{"zero_count_moves_one", "\x1B[5;5H\x1B[0C\x1B[0B", 6, 6, 0x07},
        StreamCase{"moves_with_two_counts_change_nothing",
                   "\x1B[5;5H\x1B[2;2A\x1B[1;1C\x1B[2;2B\x1B[1;1D", 5, 5, 0x07},
        StreamCase{"save_with_a_parameter_changes_nothing", "\x1B[3;3H\x1B[s\x1B[9;9H\x1B[1s\x1B[u",
                   3, 3, 0x07},
        StreamCase{"restore_with_a_parameter_changes_nothing", "\x1B[3;3H\x1B[s\x1B[9;9H\x1B[1u", 9,
                   9, 0x07},
        StreamCase{"sgr_38_and_48_change_nothing", "\x1B[31m\x1B[38;44m\x1B[48;32m", 1, 1, 0x04},
        StreamCase{"seventeen_parameters_change_nothing", "\x1B[" + repeated("0;", 16) + "31m", 1,
                   1, 0x07},
        StreamCase{"sixteen_parameters_apply", "\x1B[" + repeated("0;", 15) + "31m", 1, 1, 0x04},
        StreamCase{"clear_with_two_parameters_changes_nothing", "\x1B[5;5H\x1B[2;0Jc", 5, 6, 0x07},
        StreamCase{"colon_in_parameters_consumed_whole", "\x1B[5;5H\x1B[1:2Hz", 5, 6, 0x07},
        StreamCase{"at_sign_does_not_end_a_sequence", "\x1B[@z", 1, 1, 0x07}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ScreenStream, ClearPaintsCurrentBackground) {
    TextScreen screen;
    ScreenStream stream(screen);
    // 37 on 44 makes the current attribute 0x17, but a cleared cell keeps just the background,
    // 0x10.
    stream.write("text\x1B[0;37;44m\x1B[2J");
    for (int row : {1, 13, 25}) {
        for (int column : {1, 40, 80}) {
            EXPECT_EQ(screen.at(row, column), (Cell{' ', 0x10}));
        }
    }
}

TEST(ScreenStream, DrawsInCurrentAttributeAndWrapsAtOnce) {
    TextScreen screen;
    ScreenStream stream(screen);
    stream.write("\x1B[1;33m\x1B[2;79HAB");
    EXPECT_EQ(screen.at(2, 79), (Cell{'A', 0x0E}));
    EXPECT_EQ(screen.at(2, 80), (Cell{'B', 0x0E}));
    EXPECT_EQ(screen.cursor_row, 3);
    EXPECT_EQ(screen.cursor_column, 1);
}

TEST(ScreenStream, ScrollsAtRow25AndKeepsCursorThere) {
    TextScreen screen;
    ScreenStream stream(screen);
    // The line feed on row 25 scrolls the grid by one, so "bottom" is found on row 24 while the
    // cursor stays on 25. 1;33;44 is bright yellow on blue, 0x1E.
    stream.write("top\x1B[1;33;44m\x1B[25;1Hbottom\n");
    EXPECT_EQ(screen.at(24, 1), (Cell{'b', 0x1E}));
    EXPECT_EQ(screen.at(25, 1), (Cell{' ', 0x10}));  // the new row in the background alone
    EXPECT_EQ(screen.at(1, 1).character, ' ');       // "top" moved off the screen
    EXPECT_EQ(screen.cursor_row, 25);
    EXPECT_EQ(stream.scroll_count(), 1);
}

TEST(ScreenStream, DrawingRow25Column80Scrolls) {
    TextScreen screen;
    ScreenStream stream(screen);
    stream.write("\x1B[25;80H*");
    EXPECT_EQ(screen.at(24, 80).character, '*');
    EXPECT_EQ(screen.cursor_row, 25);
    EXPECT_EQ(screen.cursor_column, 1);
}

TEST(ScreenStream, ControlPicturesAreDrawnNotActedOn) {
    TextScreen screen;
    ScreenStream stream(screen);
    // Eleven control codes, each drawn as one character, take the cursor from column 1 to 12; the
    // second, 0x04, lies in column 2.
    stream.write(std::string("\x02\x04\x06\x0F\x10\x12\x15\x18\x19\x1D\x1E"));
    EXPECT_EQ(screen.cursor_column, 12);
    EXPECT_EQ(screen.at(1, 2).character, 0x04);
}

TEST(ScreenStream, SequenceSplitAcrossWrites) {
    TextScreen screen;
    ScreenStream stream(screen);
    // The cuts fall inside the numbers 10 and 20, so the stream has to carry a half-read parameter
    // from one write to the next.
    stream.write("\x1B[1");
    stream.write("0;2");
    stream.write("0H");
    EXPECT_EQ(screen.cursor_row, 10);
    EXPECT_EQ(screen.cursor_column, 20);
}

// Whole sequences and text runs are taken in one go when they are in hand; cut anywhere,
// the same bytes must draw the same cells, cursor, attribute and scrolls.
TEST(ScreenStream, AnyCutOfTheBytesDrawsTheSame) {
    const char* pieces[] = {"\x1B[2J",     "\x1B[0;1;33;44m", "\x1B[5m",     "\x1B[0m",
                            "\x1B[12;70H", "\x1B[25;1H",      "\x1B[7C",     "\x1B[255D",
                            "\x1B[3B",     "\x1B[s\n\x1B[u",  "\n",          "\n\n\n",
                            "\x1B[?7h",    "\0337",           "\x04\xDB\xB0"};
    std::uint32_t state = 1993;
    auto next = [&state](std::uint32_t below) {
        // Unsigned arithmetic wraps by definition. The low eight bits are shifted out below
        // because in a generator of this kind they repeat after short periods.
        state = state * 1103515245 + 12345;
        return (state >> 8) % below;
    };
    std::string bytes;
    while (bytes.size() < 60000) {
        if (next(3) == 0) {
            bytes += pieces[next(std::size(pieces))];
        } else {
            // Text runs up to two rows long, so that some wrap in the middle and at row 25.
            for (std::uint32_t length = next(170); length > 0; --length)
                bytes += static_cast<char>('A' + next(26));
        }
    }
    TextScreen whole_screen;
    ScreenStream whole(whole_screen);
    whole.write(bytes);
    // Without a scroll the comparisons below would leave that path untested.
    ASSERT_GT(whole.scroll_count(), 0);
    for (std::uint32_t longest : {1u, 2u, 7u, 90u}) {
        TextScreen cut_screen;
        ScreenStream cut(cut_screen);
        for (std::size_t at = 0; at < bytes.size();) {
            // next(1) is 0, so the first round writes single bytes; the minimum keeps the last
            // piece inside the string.
            const std::size_t length = std::min<std::size_t>(1 + next(longest), bytes.size() - at);
            cut.write(std::string_view(bytes).substr(at, length));
            at += length;
        }
        EXPECT_TRUE(cut_screen == whole_screen) << "pieces up to " << longest << " bytes";
        EXPECT_EQ(cut.attribute(), whole.attribute());
        EXPECT_EQ(cut.scroll_count(), whole.scroll_count());
    }
}

TEST(ScreenStream, EmptyPageLeavesCursorOnRow2) {
    TextScreen screen;
    ScreenStream stream(screen);
    stream.write("\x1B[2J\n");
    EXPECT_EQ(screen.cursor_row, 2);
    EXPECT_EQ(screen.cursor_column, 1);
}

TEST(ScreenStream, ArbitraryBytesStayInsideTheGrid) {
    // A fixed pseudo-random stream of every byte value, with many escapes: nothing may
    // crash, and the cursor stays on the screen throughout.
    TextScreen screen;
    ScreenStream stream(screen);
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245 + 12345;
        char byte = static_cast<char>(state >> 16);
        if ((state >> 8) % 7 == 0) byte = '\x1B';
        // Tested after the escape, so '[' wins when the number divides by both 7 and 11, as 77
        // does.
        if ((state >> 8) % 11 == 0) byte = '[';
        stream.write(std::string_view(&byte, 1));
        ASSERT_TRUE(screen.cursor_row >= 1 && screen.cursor_row <= 25);
        ASSERT_TRUE(screen.cursor_column >= 1 && screen.cursor_column <= 80);
    }
}

}  // namespace
