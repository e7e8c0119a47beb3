#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "issue/rules/house_style.h"

namespace {

const char* const SHEET =
    "# A sheet\n"
    "Text outside the blocks is prose: - Nobody Mentioned, colour.\n"
    "```roster\n"
    "Marla Quince | Editor in Chief | Main\n"
    "Gil Ransome | Reviews Editor | S\n"
    "Lachlan Voss | sysop | B A\n"
    "Calvin Ostrander | sysop | E B\n"
    "Opal Tanaka-Crisp | sysop | F E\n"
    "Lorna P. | letter writer | W C\n"
    "Southpaw | handle | Gallery D\n"
    "```\n"
    "```text\n"
    "Not Aname | ignored | -\n"
    "```\n"
    "```numbers\n"
    "804-555-0187 | The Exchange | everywhere\n"
    "555-0122 | a dead line, printed without its area code | W A\n"
    "804-555-0129 | Fall Line Junction, Glen Allen, VA (hub) | F E\n"
    "```\n"
    "```banned\n"
    "colour -> color\n"
    "web site -> (1993)\n"
    "V.34 -> (1994)\n"
    "```\n";

// Parsed on the first call and kept until the process ends, so the reference stays valid for every
// test.
const HouseStyle& style() {
    static const HouseStyle sheet = read_house_style(SHEET);
    return sheet;
}

TEST(HouseStyle, ReadsTheRosterWithRolesAndTheBannedFormsOnly) {
    EXPECT_EQ(style().roster.size(), 7u);
    EXPECT_EQ(style().roster.at("Gil Ransome"), "Reviews Editor");
    EXPECT_EQ(style().roster.count("Not Aname"), 0u);
    EXPECT_EQ(style().banned, (std::vector<std::string>{"colour", "web site", "v.34"}));
    EXPECT_EQ(style().numbers,
              (std::vector<std::string>{"804-555-0187", "555-0122", "804-555-0129"}));
    // What a line end must not cut: names of more than one word, and a board's name and town.
    EXPECT_EQ(style().unbroken,
              (std::vector<std::string>{"Marla Quince", "Gil Ransome", "Lachlan Voss",
                                        "Calvin Ostrander", "Opal Tanaka-Crisp", "Lorna P.",
                                        "Fall Line Junction", "Glen Allen"}));
}

struct StyleCase {
    const char* name;
    std::string source;
    std::vector<std::string> faults;  // "line:column message-start", in order
};

class StyleCases : public ::testing::TestWithParam<StyleCase> {};

// The whole list is compared, so a missing, extra or reordered fault fails the case, and an empty
// list means that nothing may be reported.
TEST_P(StyleCases, Check) {
    const StyleCase& c = GetParam();
    std::vector<std::string> found;
    for (const SourceFault& fault : check_house_style(c.source, style())) {
        // Keeps the message up to its first space, searching from the second character. A message
        // that begins with "web site" in quotes is cut to the opening quote and web, which is why
        // some expected strings have a quote that never closes. A message without a space is kept
        // whole.
        found.push_back(std::to_string(fault.line) + ":" + std::to_string(fault.column) + " " +
                        fault.message.substr(0, fault.message.find(' ', 1)));
    }
    EXPECT_EQ(found, c.faults);
}

// Columns count the bytes of the source, escape sequences included. These four bytes put the text
// after them at column 5, so Colour in "The Colour" is expected at column 9.
const std::string CLEAR = "\x1B[2J";

INSTANTIATE_TEST_SUITE_P(
    Screens, StyleCases,
    ::testing::Values(
        // Banned forms: whole words in any case, phrases too, and never inside a longer word.
        StyleCase{"banned_word_any_case",
                  CLEAR + "The Colour of\nmoney, colour.",
                  {"1:9 \"Colour\"", "2:8 \"colour\""}},
        StyleCase{"banned_word_inside_a_word_is_fine", CLEAR + "discolouration and colours", {}},
        StyleCase{"banned_phrase_and_version",
                  CLEAR + "no web site, and V.34 or v.34bis",
                  {"1:8 \"web", "1:22 \"V.34\""}},
        StyleCase{
            "a_colour_change_does_not_hide_a_word", CLEAR + "col\x1B[1;33mour", {"1:5 \"colour\""}},
        StyleCase{"a_cursor_move_parts_words", CLEAR + "web\x1B[5Csite", {}},
        // Credits: sign-offs, bylines and sysop lines name people on the roster.
        StyleCase{"sign_off_on_the_roster",
                  CLEAR + "\x1B[5;40H- \x1B[1;33mMarla Quince\x1B[0m, Editor in Chief",
                  {}},
        StyleCase{"sign_off_off_the_roster",
                  CLEAR + "text\n  - Hollis Brandt, news desk",
                  {"2:5 \"Hollis"}},
        StyleCase{"byline_opening_a_placed_line",
                  CLEAR + "\x1B[3;10Hby Eliza Marchbanks , Sky Club",
                  {"1:15 \"Eliza"}},
        StyleCase{
            "byline_after_a_cue_word", CLEAR + "a column by Agnes Thibodeaux", {"1:17 \"Agnes"}},
        StyleCase{"column_of", CLEAR + "the humor column of Gus Tremaine", {"1:25 \"Gus"}},
        StyleCase{"by_inside_prose_is_not_a_credit",
                  CLEAR + "Copyright 1993 by Tidewater Link Press",
                  {}},
        StyleCase{"sysop_with_nickname_and_title",
                  CLEAR + "Sysop Lachlan \"Wyrmkeeper\" Voss ∙ sysop Rev. Calvin Ostrander",
                  {}},
        StyleCase{"sysop_off_the_roster", CLEAR + "SYSOP Gus Farrow , Extra class", {"1:11 \"Gus"}},
        StyleCase{"sysop_heading_is_not_a_credit", CLEAR + "A Sysop Keeps a Diary", {}},
        StyleCase{"hyphenated_surname_and_initial",
                  CLEAR + "- Opal Tanaka-Crisp\n- Lorna P., Suffolk\n- Southpaw '93",
                  {}},
        StyleCase{"lower_case_after_a_dash_is_prose", CLEAR + "- mosaic/lp '93\n- 30 -", {}},
        // A staff title after a credited name must be the roster's role for that person.
        StyleCase{"staff_title_agrees", CLEAR + "from Gil Ransome, Reviews Editor", {}},
        StyleCase{"staff_title_disagrees", CLEAR + "from Gil Ransome, Publisher", {"1:10 Gil"}},
        StyleCase{"staff_title_for_a_non_staff_name",
                  CLEAR + "- Lachlan Voss, Copy Editor",
                  {"1:7 Lachlan"}},
        // Telephone numbers: every one printed is on the sheet, with its area code when it has one.
        StyleCase{
            "numbers_on_the_sheet_in_every_form",
            CLEAR +
                "(804) 555-0187, 804-555-0187, (804)555-0187, 1-804-555-0187\n(804)\n555-0187 and 555-0122",
            {"2:1 \"(804)"}},
        StyleCase{"numbers_off_the_sheet",
                  CLEAR + "call (804) 555-0188 or 703-555-0187\nor 555-0199; not 555-01870",
                  {"1:10 804-555-0188", "1:28 703-555-0187", "2:4 555-0199"}},
        // A line end never cuts a name, a board, a town, a number or a time; a cursor move
        // to the next line is the page's layout, not a line end.
        StyleCase{"name_number_and_time_cut_by_a_line_end",
                  CLEAR + "to Marla\nQuince at (804)\n555-0187 by 2:00\na.m. sharp",
                  {"1:8 \"Marla", "2:11 \"(804)", "3:13 \"2:00"}},
        StyleCase{"board_and_town_cut_by_a_line_end",
                  CLEAR + "call Fall Line\nJunction in Glen\nAllen, at 1-800-\n555-0187",
                  {"1:10 \"Fall", "2:13 \"Glen", "3:11 \"1-800-"}},
        StyleCase{"whole_on_their_lines",
                  CLEAR + "Marla Quince\nof Fall Line Junction, (804) 555-0187,\nat 2:00 a.m.\n"
                          "Marla\x1B[2;1HQuince and Glen\x1B[5CAllen",
                  {}},
        StyleCase{"masthead_lines",
                  CLEAR +
                      "\x1B[20C\x1B[1;37mMarla Quince \x1B[0;36m..... Editor in Chief\n"
                      "\x1B[20CGil Ransome ..... Copy Editor\n\x1B[20CIvo Nobody ... Art Editor\n"
                      "Goblin Poker ........ cards",
                  {"2:6 Gil", "3:6 \"Ivo"}}),
    [](const ::testing::TestParamInfo<StyleCase>& test_case) {
        return std::string(test_case.param.name);
    });

}  // namespace
