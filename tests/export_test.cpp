// Screens exported as .ans files with a SAUCE record, read back by an independent parser and
// by the reader's own interpreter; tests/ansilove_test.cpp shows them in ansilove.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "console/screen_stream.h"
#include "issue/masthead.h"
#include "tests/export_screens.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"
#include "tools/ans_export.h"

namespace {

// The SAUCE fields at their offsets in the record.
struct Sauce {
    std::string id, title, author, group, date, font;
    std::uint32_t file_size;
    int data_type, file_type, columns, rows, flags;
};

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

Sauce parse_sauce(const std::string& record) {
    return {record.substr(0, 7),
            record.substr(7, 35),
            record.substr(42, 20),
            record.substr(62, 20),
            record.substr(82, 8),
            record.substr(106, 22),
            little_endian(record, 90, 4),
            static_cast<std::uint8_t>(record[94]),
            static_cast<std::uint8_t>(record[95]),
            static_cast<int>(little_endian(record, 96, 2)),
            static_cast<int>(little_endian(record, 98, 2)),
            static_cast<std::uint8_t>(record[105])};
}

std::string padded(std::string text, std::size_t width, char pad = ' ') {
    text.resize(width, pad);
    return text;
}

TEST(AnsExport, FileIsCellsEofAndSauceRecordDescribingThem) {
    const TextScreen grid = interpret("\x1B[2J\x1B[1;33;44mblue\x1B[0m\n");
    const std::string file = ans_file(grid, "gallery_a");
    const std::size_t eof = file.find('\x1A');
    ASSERT_EQ(eof, file.size() - 1 - SAUCE_RECORD_SIZE);
    const Sauce sauce = parse_sauce(file.substr(eof + 1));
    EXPECT_EQ(sauce.id, "SAUCE00");
    EXPECT_EQ(sauce.title, padded("gallery_a", 35));
    EXPECT_EQ(sauce.author, padded(MASTHEAD_EDITOR, 20));
    EXPECT_EQ(sauce.group, padded(MASTHEAD_MAGAZINE, 20));
    EXPECT_EQ(sauce.date, "19930601");
    EXPECT_EQ(sauce.file_size, eof);
    EXPECT_EQ(sauce.data_type, 1);
    EXPECT_EQ(sauce.file_type, 1);
    EXPECT_EQ(sauce.columns, 80);
    EXPECT_EQ(sauce.rows, 25);
    EXPECT_EQ(sauce.font, padded("IBM VGA", 22, '\0'));
}

TEST(AnsExport, BlinkFlagFollowsWhetherAnyCellBlinks) {
    const struct {
        const char* screen;
        int flags;
    } cases[] = {
        {"\x1B[2Jsteady", SAUCE_NON_BLINK},
        {"\x1B[2J\x1B[5;31mflash", 0},
        {"\x1B[2J\x1B[21;80H\x1B[0;5m*", 0},  // the last cell a screen may draw in
    };
    for (const auto& test : cases) {
        const std::string file = ans_file(interpret(test.screen), "t");
        EXPECT_EQ(parse_sauce(file.substr(file.size() - SAUCE_RECORD_SIZE)).flags, test.flags)
            << test.screen;
    }
}

TEST(AnsExport, LongTitleIsCutToItsField) {
    const std::string record = sauce_record(std::string(50, 'x'), 1, false);
    ASSERT_EQ(record.size(), SAUCE_RECORD_SIZE);
    EXPECT_EQ(parse_sauce(record).title, std::string(35, 'x'));
    EXPECT_EQ(parse_sauce(record).author, padded(MASTHEAD_EDITOR, 20));
}

// Colours carry from page to page of an article; a menu or any other screen starts afresh.
TEST(AnsExport, LaterPageShowsInTheColoursThePageBeforeLeft) {
    const std::vector<CatalogueScreen> catalogue = {
        {"x_a_01", "\x1B[2J\x1B[1;33;44mfirst", ScreenRole::ARTICLE_PAGE, 0},
        {"x_a_02", "\x1B[2Jsecond", ScreenRole::ARTICLE_PAGE, 1},
        {"x_b", "\x1B[2Jscreen", ScreenRole::SINGLE_SCREEN},
    };
    const std::vector<ShownScreen> shown = shown_screens(catalogue);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].screen, &catalogue[1]);
    EXPECT_EQ(shown[1].grid.at(1, 1), (Cell{'s', 0x1E}));
    EXPECT_EQ(shown[1].grid.at(20, 40), (Cell{' ', 0x10}));
    EXPECT_EQ(shown[2].grid.at(1, 1), (Cell{'s', LIGHT_GREY_ON_BLACK}));
    EXPECT_EQ(shown[2].grid.at(20, 40), (Cell{' ', 0x00}));
}

// The SAUCE author and group are the masthead's: the masthead must keep showing them.
TEST(AnsExport, MastheadShowsTheAuthorAndGroupOfTheRecord) {
    const TextScreen masthead = shown_from_reset(catalogue_screen("title_masthead").screen);
    std::string text;
    for (int row = 1; row <= SCREEN_ROWS; ++row) text += row_text(masthead, row) + "\n";
    EXPECT_NE(text.find(MASTHEAD_EDITOR), std::string::npos) << text;
    EXPECT_NE(text.find(MASTHEAD_MAGAZINE), std::string::npos) << text;
}

TEST(AnsExport, RawKeepsTheScreensOwnBytes) {
    TempDir dir;
    const std::string command =
        std::string(LINKPAPER_SCREEN) + " --raw --export '" + dir.file("raw") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Numbered by the catalogue's order, whatever screens come before.
    const std::vector<CatalogueScreen> catalogue = catalogue_screens();
    for (std::size_t at = 0; at < catalogue.size(); ++at) {
        const std::string& name = catalogue[at].name;
        if (name != "title_logo" && name != "gallery_a") continue;
        char number[24];
        std::snprintf(number, sizeof number, "%03zu_", at + 1);
        EXPECT_EQ(read_file(dir.file("raw/" + (number + name) + ".ans")), catalogue[at].screen)
            << name;
    }
}

// --ans of one source file: the catalogue's name for a screen of the issue, the cells as shown.
TEST(AnsExport, AnsOfAnIssueSourceFileIsItsExport) {
    TempDir dir;
    const std::string out = dir.file("d.ans");
    const std::string command = std::string(LINKPAPER_SCREEN) + " --ans '" + out +
                                "' '" SOURCE_DIR
                                "/issue/content/07_f_gallery/d.screen' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string file = read_file(out);
    const TextScreen grid = shown_from_reset(catalogue_screen("gallery_d").screen);
    EXPECT_EQ(file, ans_file(grid, "gallery_d"));
}

}  // namespace
