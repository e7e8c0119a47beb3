#include <gtest/gtest.h>

#include <string>

#include "console/dos_keys.h"
#include "content/00_main.h"
#include "content/12_closing.h"
#include "help/help_popup.h"
#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "reading/page_navigator.h"
#include "reading/section_menu.h"
#include "tests/test_console.h"

namespace {

const std::string ESC = "\x1B";
const std::string PROMPT = navigator_prompt;

std::string shown(Screen screen) { return std::string(screen) + "\n"; }
// Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97). This holds only
// for capitals: '1' (49) would become 'Q' (81).
std::string lower(char key) { return std::string(1, static_cast<char>(key + 32)); }

class Menu : public ::testing::Test {
protected:
    // Runs the menu, as if from Page One; returns the exit status if the program ended.
    std::optional<int> run(const Section& section) {
        // Ending the program arrives here as an exception, so the test survives it. An empty
        // result means the menu returned to its caller, which keeps that apart from an exit with
        // status 0.
        try {
            run_section_menu(section);
        } catch (const ProgramEnd& end) {
            return end.status;
        }
        return std::nullopt;
    }
    TestConsole t_;
};

// Opens every item of a menu in turn (lower-case keys), leaving each at once, and
// returns what the visit writes.
std::string visit_every_item(ScriptedDevice& device, const Section& section) {
    // Keys and expected text grow in the same order, so an item's keys must be queued in the pass
    // that adds its text.
    std::string expected = shown(section.menu_screen);
    for (int i = 0; i < section.item_count; ++i) {
        const MenuItem& item = section.items[i];
        device.press(lower(item.key));
        switch (item.kind) {
        case ITEM_ARTICLE:
            device.press(ESC);
            expected += "\x1B[2J" + shown(item.article->pages[0]) + PROMPT;
            break;
        case ITEM_SCREEN:
            device.press("z");
            expected += shown(item.screen);
            break;
        case ITEM_SUBMENU:
            // The nested call ends with the submenu on screen and its keys queued. The Escape
            // queued after it leaves the submenu, and the parent menu is then drawn again below.
            expected += visit_every_item(device, *item.submenu);
            device.press(ESC);
            break;
        }
        expected += shown(section.menu_screen);
    }
    return expected;
}

TEST_F(Menu, EveryItemOfEveryMenuOpensWhatTheCatalogueSays) {
    for (const Section& section : issue_sections()) {
        if (section.menu_screen == nullptr) continue;
        // A new console for each section, so that the stream starts empty and can be compared
        // whole.
        TestConsole t;
        const std::string expected = visit_every_item(t.device, section);
        t.device.press("r");
        EXPECT_EQ(run(section), std::nullopt) << section.section_key;
        EXPECT_EQ(t.device.stream(), expected) << section.section_key;
        EXPECT_EQ(t.device.keys_left(), 0u);
    }
}

TEST_F(Menu, ArticlesAreReadToTheirLastPage) {
    const Section& s = *find_section('S');
    const Article& a = *find_item(s, 'A')->article;
    t_.device.press("a");
    // One press more than there are page turns: with three pages, two presses show pages 1 and 2
    // and the third leaves the article. The Escape that follows is therefore read by the menu.
    for (int i = 0; i < a.page_count; ++i) t_.device.press("d");
    t_.device.press(ESC);
    run(s);
    std::string expected = shown(s.menu_screen) + "\x1B[2J";
    for (int i = 0; i < a.page_count; ++i) expected += shown(a.pages[i]) + PROMPT;
    EXPECT_EQ(t_.device.stream(), expected + shown(s.menu_screen));
}

TEST_F(Menu, EscapeInTheGalleryReturnsToFillersAndEscapeThereReturns) {
    const Section& fillers = *find_section('F');
    t_.device.press("A");
    t_.device.press(ESC);
    t_.device.press(ESC);
    EXPECT_EQ(run(fillers), std::nullopt);
    EXPECT_EQ(t_.device.stream(), shown(fillers.menu_screen) +
                                      shown(gallery_section().menu_screen) +
                                      shown(fillers.menu_screen));
}

TEST_F(Menu, QuitInTheGalleryShowsTheClosingScreensAndEnds) {
    const Section& fillers = *find_section('F');
    // The gallery opens on "a" and "Q" quits; the digits then dismiss the three closing screens,
    // one each.
    for (const char* key : {"a", "Q", "1", "2", "3"}) t_.device.press(key);
    EXPECT_EQ(run(fillers), 0);
    EXPECT_EQ(t_.device.stream(),
              shown(fillers.menu_screen) + shown(gallery_section().menu_screen) +
                  shown(content::closing::poem_screen) + shown(content::closing::sysops_screen) +
                  shown(content::closing::farewell_screen) + "\x1B[0;m\n");
}

TEST_F(Menu, InstantQuitWritesNothingMore) {
    for (char key : {'I', 'i'}) {
        TestConsole t;
        const Section& section = *find_section('H');
        t.device.press(std::string(1, key));
        // Must stay unread: the one key left at the end shows that quitting did not wait for
        // another press.
        t.device.press("a");
        EXPECT_EQ(run(section), 0);
        EXPECT_EQ(t.device.stream(), shown(section.menu_screen));
        EXPECT_EQ(t.device.keys_left(), 1u);
    }
}

TEST_F(Menu, HelpShowsOverTheMenuAndNothingIsWrittenAgain) {
    const Section& section = *find_section('V');
    t_.device.press("x");  // shows nothing: lets the menu be drawn before F1
    t_.device.press(extended_key(SCAN_F1));
    t_.device.press("k");
    t_.device.press("r");
    TextScreen menu_only;
    bool saw_box = false;
    // The keys still queued tell the moment: 4 before "x" is taken, 2 with F1 taken and "k" still
    // due, 1 once "k" has closed the box. The box appears on the screen but not in the stream,
    // hence the look at the cells.
    t_.device.on_wait = [&](const TextScreen& screen) {
        if (t_.device.keys_left() == 4) menu_only = screen;
        if (t_.device.keys_left() == 2) saw_box = shows_help_text(screen, HELP_TEXT_READING);
        if (t_.device.keys_left() == 1) {
            EXPECT_TRUE(same_cells(screen, menu_only));
        }
    };
    run(section);
    EXPECT_TRUE(saw_box);
    EXPECT_EQ(t_.device.stream(), shown(section.menu_screen));
}

TEST_F(Menu, OtherExtendedKeysAndUnknownKeysWriteNothing) {
    const Section& section = *find_section('E');
    // Scan code 81 is also the letter Q, and 0xC5 is E with the high bit set, so a menu that
    // dropped the leading zero or the top bit would take them for letters.
    for (const std::string& key :
         {extended_key(60), extended_key(81), extended_key(72), std::string("G"), std::string("7"),
          std::string("\xC5"), std::string("\r")}) {
        t_.device.press(key);
    }
    t_.device.press("R");
    run(section);
    EXPECT_EQ(t_.device.stream(), shown(section.menu_screen));
}

TEST_F(Menu, SingleScreenEndsOnAnyKeyEvenExtendedWithoutHelp) {
    const Section& ads = *find_section('B');
    t_.device.press("c");
    // A second F1 or another key would be needed if this opened help; here the single press ends
    // the ad and "r" already reaches the menu.
    t_.device.press(extended_key(SCAN_F1));
    t_.device.press("r");
    run(ads);
    EXPECT_EQ(t_.device.stream(),
              shown(ads.menu_screen) + shown(find_item(ads, 'C')->screen) + shown(ads.menu_screen));
}

TEST_F(Menu, SingleScreenIsEndedByAKeyTypedAheadAndMenuKeysTypedAheadAreDropped) {
    const Section& ads = *find_section('B');
    t_.device.press("d");
    t_.device.type_ahead("d");  // the second press of the ad's letter
    t_.device.type_ahead("q");  // dropped by the menu's next read
    t_.device.press("r");
    // An empty result also shows that the "q" was dropped, as quitting would have ended the
    // program.
    EXPECT_EQ(run(ads), std::nullopt);
    EXPECT_EQ(t_.device.stream(),
              shown(ads.menu_screen) + shown(find_item(ads, 'D')->screen) + shown(ads.menu_screen));
}

TEST_F(Menu, UnlistedItemsWorkAllTheSame) {
    const Section& s = *find_section('S');
    // C, D and E all open the same notice. Escape closes the first and third; the second is left
    // by "d", which pages past its only page.
    for (const char* key : {"c", ESC.c_str(), "D", "d", "e", ESC.c_str(), "r"})
        t_.device.press(key);
    run(s);
    const std::string notice = "\x1B[2J" + shown(find_item(s, 'C')->article->pages[0]) + PROMPT;
    EXPECT_EQ(t_.device.stream(), shown(s.menu_screen) + notice + shown(s.menu_screen) + notice +
                                      shown(s.menu_screen) + notice + shown(s.menu_screen));
    TestConsole t;
    const Section& r = *find_section('R');
    t.device.press("d");
    // The first "d" picks item D from the menu, the second is read inside the article and pages
    // past its end.
    t.device.press("d");
    t.device.press("r");
    run(r);
    EXPECT_EQ(t.device.stream(), shown(r.menu_screen) + "\x1B[2J" +
                                     shown(find_item(r, 'D')->article->pages[0]) + PROMPT +
                                     shown(r.menu_screen));
}

}  // namespace
