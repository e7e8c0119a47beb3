#include <gtest/gtest.h>

#include <string>

#include "console/dos_keys.h"
#include "help/help_popup.h"
#include "reading/page_navigator.h"
#include "tests/test_console.h"

namespace {

// The current page counts from 0, so the last of 8 pages is 7.
struct Position {
    const char* name;
    std::int16_t current, count;
};
// SINGLE is the first and the last page at once, where paging up and jumping to either end all
// give 0.
constexpr Position FIRST{"first", 0, 8}, MIDDLE{"middle", 4, 8}, LAST{"last", 7, 8},
    SINGLE{"single", 0, 1};

struct NavigatorCase {
    std::string key;
    Position position;
    std::int16_t result;
};

// Spells the key as decimal byte values, because keys can hold zero or unprintable bytes: Escape
// on the first page reads "key 27 at first". Going through unsigned char keeps high bytes from
// turning negative.
std::string describe(const NavigatorCase& c) {
    std::string key;
    for (unsigned char byte : c.key) key += std::to_string(byte) + " ";
    return "key " + key + "at " + c.position.name;
}

std::vector<NavigatorCase> cases() {
    std::vector<NavigatorCase> all;
    const Position positions[] = {FIRST, MIDDLE, LAST, SINGLE};
    for (const Position& p : positions) {
        // Not held to the last page: on page 7 of 8 the answer is 8, equal to the count, which the
        // article reader takes as leaving. Paging up, by contrast, stops at 0.
        const std::int16_t next = static_cast<std::int16_t>(p.current + 1);
        const std::int16_t previous =
            p.current == 0 ? std::int16_t{0} : static_cast<std::int16_t>(p.current - 1);
        const std::int16_t last = static_cast<std::int16_t>(p.count - 1);
        for (const char* key : {"D", "d"}) all.push_back({key, p, next});
        for (const char* key : {"U", "u"}) all.push_back({key, p, previous});
        for (const char* key : {"B", "b"}) all.push_back({key, p, 0});
        for (const char* key : {"L", "l"}) all.push_back({key, p, last});
        all.push_back({"\x1B", p, NAV_QUIT});
        all.push_back({extended_key(SCAN_PGDN), p, next});
        all.push_back({extended_key(SCAN_PGUP), p, previous});
        all.push_back({extended_key(SCAN_HOME), p, 0});
        all.push_back({extended_key(SCAN_END), p, last});
        all.push_back({extended_key(SCAN_F2), p, NAV_SAVE});
    }
    return all;
}

TEST(PageNavigator, EveryKeyAtEveryPosition) {
    for (const NavigatorCase& c : cases()) {
        TestConsole t;
        t.device.press(c.key);
        EXPECT_EQ(page_navigator(c.position.current, c.position.count), c.result) << describe(c);
        EXPECT_EQ(t.device.stream(), navigator_prompt) << describe(c);
    }
}

TEST(PageNavigator, IgnoredKeysWriteNothingAndTheNextKeyCounts) {
    // F10's scan code 0x44 is "D" as a plain byte: only after the 0 of an extended key is it
    // ignored.
    const std::string ignored[] = {"x",
                                   "Z",
                                   "7",
                                   "\r",
                                   " ",
                                   "\x01",
                                   "\x7F",
                                   "\x80",
                                   "\xC4",
                                   "\xFF",
                                   extended_key(0x44),
                                   extended_key(72),
                                   extended_key(82),
                                   extended_key(61),
                                   extended_key(0)};
    for (const std::string& key : ignored) {
        TestConsole t;
        t.device.press(key);
        // From page 2 this gives 3, provided the key before it neither moved the page nor ended
        // the call.
        t.device.press("d");
        EXPECT_EQ(page_navigator(2, 5), 3)
            << static_cast<int>(static_cast<unsigned char>(key.back()));
        EXPECT_EQ(t.device.stream(), navigator_prompt);
    }
}

TEST(PageNavigator, HelpIsShownWithoutWritingThePromptAgainAndItsKeyDoesNotPage) {
    TestConsole t;
    t.device.press(extended_key(SCAN_F1));
    // Had this key also paged, the result would be 1 instead of the last page, 4.
    t.device.press("d");  // closes the box
    t.device.press("l");
    EXPECT_EQ(page_navigator(0, 5), 4);
    EXPECT_EQ(t.device.stream(), navigator_prompt);
}

TEST(PageNavigator, QuietModeTurnsEveryExtendedKeyIntoNothing) {
    // Stays in scope for the whole loop, so each pass runs in quiet mode.
    QuietMode quiet;
    for (int scan : {59, 60, 71, 73, 79, 81}) {
        TestConsole t;
        t.device.press(extended_key(scan));
        // Answers the prompt with 2, one below page 3; a Home or End that still worked would give
        // 0 or 5 instead.
        t.device.press("u");
        EXPECT_EQ(page_navigator(3, 6), 2) << scan;
    }
}

TEST(PageNavigator, KeysTypedAheadAreDropped) {
    TestConsole t;
    // Had this one counted, the result would be 4; only the "b" pressed afterwards may answer,
    // with 0.
    t.device.type_ahead("d");
    t.device.type_ahead(extended_key(SCAN_PGDN));
    t.device.press("b");
    EXPECT_EQ(page_navigator(3, 6), 0);
}

TEST(PageNavigator, PromptIsTheSeventyOneByteLine) {
    EXPECT_EQ(std::string(navigator_prompt),
              "\n   <D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article");
    // A line feed and 70 characters, which fits on one row of 80 columns.
    EXPECT_EQ(std::string(navigator_prompt).size(), 71u);
}

}  // namespace
