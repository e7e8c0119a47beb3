#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "issue/catalogue.h"
#include "issue/rules/screen_format.h"
#include "issue/rules/screen_layout.h"

namespace {

// Screens that may break the layout rule of their kind, and why.
const std::map<std::string, std::string> LAYOUT_EXCEPTIONS = {
    {"h_a_15",
     "the humour column's last page is the clear alone: an empty screen with the prompt on row 2"},
};

// The size is tested first; otherwise the unsigned subtraction would wrap round and compare would
// throw for a text shorter than the ending.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Content, EveryScreenKeepsTheFormatRules) {
    for (const CatalogueScreen& s : catalogue_screens()) {
        const auto faults = check_screen_format(s.screen);
        EXPECT_TRUE(faults.empty()) << s.name << ": " << (faults.empty() ? "" : faults[0].message);
    }
}

TEST(Content, EveryScreenLeavesRoomForWhatFollowsIt) {
    for (const CatalogueScreen& s : catalogue_screens()) {
        const std::string text = s.screen;
        const ScreenLayout layout = measure_layout(text);
        // The exception covers only the layout rule; the format test above still checks the
        // screen.
        if (LAYOUT_EXCEPTIONS.count(s.name)) continue;
        switch (s.role) {
        case ScreenRole::MENU:
        case ScreenRole::ARTICLE_PAGE:
        case ScreenRole::SINGLE_SCREEN:
        case ScreenRole::PAGE_ONE:
            // The paging prompt, or nothing, lands on row 25 and moves nothing.
            EXPECT_EQ(layout.row, 24) << s.name;
            EXPECT_EQ(layout.column, 1) << s.name;
            EXPECT_EQ(layout.scrolls, 0) << s.name;
            EXPECT_LE(layout.lowest_row, 23) << s.name;
            break;
        case ScreenRole::FIXED_ARTICLE_PAGE: {
            // The page parks the cursor on row 21 or 23 and resets the colours. Only the row 21
            // form may add a line feed, which takes it to row 22.
            const bool row_21 =
                ends_with(text, "\x1B[21;1H\x1B[0m") || ends_with(text, "\x1B[21;1H\x1B[0m\n");
            const bool row_23 = ends_with(text, "\x1B[23;1H\x1B[0m");
            EXPECT_TRUE(row_21 || row_23) << s.name;
            // The prompt's own LF must not scroll the page.
            EXPECT_LE(layout.row, 24) << s.name;
            EXPECT_EQ(layout.scrolls, 0) << s.name;
            break;
        }
        case ScreenRole::TITLE: EXPECT_EQ(layout.scrolls, 0) << s.name; break;
        case ScreenRole::CLOSING: EXPECT_LE(layout.scrolls, 2) << s.name; break;
        }
    }
}

TEST(Content, MainAndClosingScreensEndAsTheirCallersNeed) {
    std::map<std::string, std::string> by_name;
    for (const CatalogueScreen& s : catalogue_screens()) by_name[s.name] = s.screen;
    EXPECT_TRUE(by_name["title_logo"].starts_with("\x1B[2J\x1B[40m\x1B[2J"));
    EXPECT_TRUE(ends_with(by_name["title_logo"], "\x1B[0m"));
    // Moving left by 255 exceeds the width of any row here, so the cursor stops in column 1
    // without a line feed.
    EXPECT_TRUE(ends_with(by_name["title_masthead"], "\x1B[0m\x1B[255D"));
    EXPECT_TRUE(ends_with(by_name["page_one"], "\x1B[23;1H\x1B[0m"));
    EXPECT_TRUE(ends_with(by_name["sysops"], "\x1B[0m\n"));
    EXPECT_TRUE(ends_with(by_name["farewell"], "\x1B[0m\x1B[255D"));
    // The poem shows in whatever colours came before it: no sequence but the clear.
    EXPECT_EQ(by_name["poem"].find('\x1B', 1), std::string::npos);
    std::size_t diamonds = 0;
    // Each diamond is a space, a step back and byte 4 drawn over it. The search resumes one byte
    // after the start of a match, so none is counted twice.
    for (std::size_t at = 0;
         (at = by_name["farewell"].find(" \x1B[D\x04", at)) != std::string::npos; ++at)
        ++diamonds;
    EXPECT_EQ(diamonds, 15u);
    EXPECT_NE(by_name["farewell"].find("Please strike a key to return to DOS"), std::string::npos);
}

}  // namespace
