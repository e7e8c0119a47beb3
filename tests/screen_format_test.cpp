#include <gtest/gtest.h>

#include <string>

#include "issue/rules/screen_format.h"
#include "issue/rules/screen_source.h"

namespace {

struct FormatCase {
    const char* name;
    std::string screen;
    // True when the checker must find no fault at all; false when it must find at least one,
    // whichever that is.
    bool keeps_rules;
};

// A failing case is reported by its name, not as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, Check) {
    const FormatCase& c = GetParam();
    const auto faults = check_screen_format(c.screen);
    // The first fault's message is printed for a page that was wrongly refused; the guard avoids
    // indexing an empty list.
    EXPECT_EQ(faults.empty(), c.keeps_rules) << (faults.empty() ? "" : faults[0].message);
}

// A page has to begin with this sequence, so most cases start with it to keep that fault from
// hiding the one they are about.
const std::string CLEAR = "\x1B[2J";

// Several cases sit just past a limit: a move of 255 is accepted and 256 refused, and row 26 and
// column 81 lie one beyond the screen. A position may omit its column but not its row, and a saved
// cursor needs a line feed before the restore.
INSTANTIATE_TEST_SUITE_P(
    Screens, FormatCases,
    ::testing::Values(
        FormatCase{
            "every_sequence_of_the_table",
            CLEAR +
                "\x1B[0;37;40m\x1B[2J\x1B[3;4Hx\x1B[7H\x1B[C\x1B[12C\x1B[D\x1B[255D\x1B[B\x1B[5B\x1B[A\x1B[4A"
                "\x1B[1;5;31;44m\x1B[39m\x1B[s\n\x1B[u\x04\xC9\n",
            true},
        FormatCase{"empty_page", CLEAR, true},
        FormatCase{"must_begin_with_clear", "hello\x1B[2J", false},
        FormatCase{"carriage_return", CLEAR + "a\r\n", false},
        FormatCase{"tab", CLEAR + "a\tb", false}, FormatCase{"backspace", CLEAR + "a\bb", false},
        FormatCase{"bell", CLEAR + "\x07", false}, FormatCase{"form_feed", CLEAR + "\x0C", false},
        FormatCase{"end_of_file_byte", CLEAR + "\x1A", false},
        FormatCase{"delete", CLEAR + "\x7F", false}, FormatCase{"byte_ff", CLEAR + "\xFF", false},
        FormatCase{"erase_line_not_in_table", CLEAR + "\x1B[K", false},
        FormatCase{"home_without_row", CLEAR + "\x1B[H", false},
        FormatCase{"row_26", CLEAR + "\x1B[26;1H", false},
        FormatCase{"column_81", CLEAR + "\x1B[1;81H", false},
        FormatCase{"move_of_256", CLEAR + "\x1B[256C", false},
        FormatCase{"clear_with_two_parameters", CLEAR + "\x1B[2;2J", false},
        FormatCase{"five_sgr_parameters", CLEAR + "\x1B[0;1;5;31;40m", false},
        FormatCase{"underline_parameter", CLEAR + "\x1B[4m", false},
        FormatCase{"bright_background_parameter", CLEAR + "\x1B[100m", false},
        FormatCase{"empty_sgr", CLEAR + "\x1B[m", false},
        FormatCase{"reset_with_empty_parameter", CLEAR + "\x1B[0;m", false},
        FormatCase{"clear_to_end", CLEAR + "\x1B[0J", false},
        FormatCase{"private_mode", CLEAR + "\x1B[?25h", false},
        FormatCase{"escape_without_bracket", CLEAR + "\0337", false},
        FormatCase{"unfinished_sequence", CLEAR + "\x1B[0", false},
        FormatCase{"save_without_line_feed", CLEAR + "\x1B[s\x1B[u", false},
        FormatCase{"restore_alone", CLEAR + "\x1B[u", false},
        FormatCase{"save_with_parameter", CLEAR + "\x1B[1s\n\x1B[u", false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ScreenSource, ConvertsUtf8ToCodePage437) {
    // Each picture character shrinks to one byte, for example é to 0x82, while the escape
    // sequence, blanks and line feed pass through unchanged.
    const ConvertedScreen converted = convert_screen_source("\x1B[2J╔═╗ ♦ é ▓█\n");
    EXPECT_TRUE(converted.faults.empty());
    EXPECT_EQ(converted.bytes, "\x1B[2J\xC9\xCD\xBB \x04 \x82 \xB2\xDB\n");
}

TEST(ScreenSource, NamesLineAndColumnOfEachFault) {
    struct Case {
        std::string source;
        int line, column;
        std::string message_part;
    };
    // Lines and columns count from 1, and the characters of an escape sequence count too: after
    // the four of the clear and "ab", the CR is in column 7. A bad sequence is reported at its
    // ESC, as in "xy" followed by the underline, column 3.
    const Case cases[] = {
        {"\x1B[2J\nab€", 2, 3, "not in code page 437"},
        {"\x1B[2J\nabc\n—", 3, 1, "not in code page 437"},
        {"\x1B[2J\n\tx", 2, 1, "control character"},
        {"\x1B[2Jab\r\n", 1, 7, "control character"},
        {"\x1B[2J\n←", 2, 1, "control byte"},   // would be an ESC
        {"\x1B[2J\n◙", 2, 1, "control byte"},   // would be a LF
        {"\x1B[2J\n ♪", 2, 2, "may not hold"},  // the CR glyph
        {"\x1B[2J\nxy\x1B[4m", 2, 3, "attribute parameter"},
        {"\x1B[2J\n\xC3(", 2, 1, "not valid UTF-8"},
        {"hello", 1, 1, "begins with"},
    };
    for (const Case& c : cases) {
        const ConvertedScreen converted = convert_screen_source(c.source);
        // Stops the test here because the checks below read the first fault.
        ASSERT_FALSE(converted.faults.empty()) << c.source;
        EXPECT_EQ(converted.faults[0].line, c.line) << c.source;
        EXPECT_EQ(converted.faults[0].column, c.column) << c.source;
        EXPECT_NE(converted.faults[0].message.find(c.message_part), std::string::npos)
            << c.source << ": " << converted.faults[0].message;
    }
    EXPECT_EQ(describe_faults("x.screen", {{2, 3, "bad"}}), "x.screen:2:3: bad\n");
}

}  // namespace
