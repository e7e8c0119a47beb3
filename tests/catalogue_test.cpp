/*
 * Checks the issue's catalogue against tables of expected figures: section order, the items of
 * each menu, page counts and text sizes. The tests walk one table with a row per menu and one with
 * a row per item, and reach the contents through find_section and find_item, so the lookups are
 * tested along with the texts. Sizes that go through expect_near leave room for small edits, while
 * keys, kinds and counts must match exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <numeric>
#include <string>

#include "content/00_main.h"
#include "content/12_closing.h"
#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "tests/plain_text.h"

namespace {

// The issue's figures: what each menu holds, and each text's size in bytes.
struct ItemFigure {
    char menu;  // Page One letter; 'G' for the gallery sub-menu
    char key;
    ItemKind kind;
    int pages;
    // For an article, the sum over its pages. The sub-menu row holds 0, which is never handed to
    // expect_near, where it would be a divisor.
    int total_bytes;
};

constexpr ItemFigure ITEM_FIGURES[] = {
    {'E', 'A', ITEM_ARTICLE, 8, 6104},   {'E', 'B', ITEM_ARTICLE, 8, 9000},
    {'V', 'A', ITEM_ARTICLE, 11, 6506},  {'V', 'B', ITEM_ARTICLE, 5, 5130},
    {'V', 'C', ITEM_ARTICLE, 3, 3123},   {'W', 'A', ITEM_ARTICLE, 14, 16217},
    {'W', 'B', ITEM_ARTICLE, 10, 10384}, {'W', 'C', ITEM_ARTICLE, 3, 3386},
    {'F', 'A', ITEM_SUBMENU, 0, 0},      {'F', 'B', ITEM_ARTICLE, 6, 6294},
    {'F', 'C', ITEM_ARTICLE, 22, 22450}, {'F', 'D', ITEM_ARTICLE, 18, 18972},
    {'F', 'E', ITEM_ARTICLE, 14, 13099}, {'G', 'A', ITEM_SCREEN, 1, 1587},
    {'G', 'B', ITEM_SCREEN, 1, 985},     {'G', 'C', ITEM_SCREEN, 1, 4934},
    {'G', 'D', ITEM_SCREEN, 1, 1597},    {'G', 'E', ITEM_SCREEN, 1, 4936},
    {'R', 'A', ITEM_ARTICLE, 7, 7123},   {'R', 'B', ITEM_ARTICLE, 12, 14099},
    {'R', 'C', ITEM_ARTICLE, 27, 21710}, {'R', 'D', ITEM_ARTICLE, 1, 76},
    {'H', 'A', ITEM_ARTICLE, 15, 14285}, {'H', 'B', ITEM_ARTICLE, 18, 15428},
    {'H', 'C', ITEM_ARTICLE, 7, 7425},   {'S', 'A', ITEM_ARTICLE, 9, 9312},
    {'S', 'B', ITEM_ARTICLE, 4, 3655},   {'S', 'C', ITEM_ARTICLE, 1, 70},
    {'S', 'D', ITEM_ARTICLE, 1, 70},     {'S', 'E', ITEM_ARTICLE, 1, 70},
    {'S', 'F', ITEM_ARTICLE, 1, 1306},   {'B', 'A', ITEM_SCREEN, 1, 3231},
    {'B', 'B', ITEM_SCREEN, 1, 2276},    {'B', 'C', ITEM_SCREEN, 1, 2056},
    {'B', 'D', ITEM_SCREEN, 1, 1459},    {'B', 'E', ITEM_SCREEN, 1, 1911},
    {'B', 'F', ITEM_SCREEN, 1, 1859},    {'B', 'G', ITEM_SCREEN, 1, 2147},
    {'B', 'H', ITEM_SCREEN, 1, 4042},    {'B', 'J', ITEM_SCREEN, 1, 1388},
    {'B', 'K', ITEM_SCREEN, 1, 3267},
};

struct MenuFigure {
    char menu;
    int menu_bytes;
};
// Eight of the ten sections have a menu; the ninth row is the gallery, which is reached through
// item A of F.
constexpr MenuFigure MENU_FIGURES[] = {{'E', 757},  {'V', 849},  {'F', 886},
                                       {'G', 1125}, {'S', 818},  {'B', 1549},
                                       {'H', 963},  {'R', 1007}, {'W', 863}};

// The position in this string is the expected index in issue_sections(). A and N are the two
// sections that open an article directly.
constexpr char PAGE_ONE_ORDER[] = "AENVWFRHSB";

// G is no section of its own, so it needs this special case. Any other letter must name a section,
// since the result of the lookup is dereferenced at once.
const Section& menu_of(char menu) { return menu == 'G' ? gallery_section() : *find_section(menu); }

// Counts up to the first zero byte. The cast to int keeps the subtraction in expect_near signed
// when a text is shorter than its figure.
int bytes(Screen screen) { return static_cast<int>(std::strlen(screen)); }

int article_bytes(const Article& article) {
    int total = 0;
    for (int page = 0; page < article.page_count; ++page) total += bytes(article.pages[page]);
    return total;
}

// Within 10 % of the issue's figure; every deviation is printed for the record.
void expect_near(const std::string& what, int actual, int expected) {
    // For a figure of 757, a tenth is 75.7, so sizes from 682 to 832 pass.
    const double deviation = 100.0 * (actual - expected) / expected;
    std::cout << what << ": " << actual << " bytes, figure " << expected << " (" << deviation
              << " %)\n";
    EXPECT_LE(std::abs(deviation), 10.0) << what;
}

TEST(Catalogue, SectionsInPageOneOrderWithTheirKinds) {
    const auto sections = issue_sections();
    ASSERT_EQ(sections.size(), 10u);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].section_key, PAGE_ONE_ORDER[i]);
        const bool fixed = PAGE_ONE_ORDER[i] == 'A' || PAGE_ONE_ORDER[i] == 'N';
        EXPECT_EQ(sections[i].article != nullptr, fixed) << PAGE_ONE_ORDER[i];
        EXPECT_EQ(sections[i].menu_screen == nullptr, fixed) << PAGE_ONE_ORDER[i];
        // Adding 32 turns an ASCII capital into its small letter: 'A' is 65 and 'a' is 97. The
        // addresses are compared, so both cases must lead to the very same Section, not to an
        // equal copy.
        EXPECT_EQ(find_section(static_cast<std::uint8_t>(PAGE_ONE_ORDER[i] + 32)), &sections[i]);
    }
    EXPECT_EQ(find_section('Q'), nullptr);
    EXPECT_EQ(find_section('I'), nullptr);
    EXPECT_EQ(find_section(0), nullptr);
    // 0xC1 is 'A' (0x41) with the top bit set. It must not match, so the lookup may not drop that
    // bit.
    EXPECT_EQ(find_section(0xC1), nullptr);
}

TEST(Catalogue, EveryItemHasItsKindPagesAndSize) {
    int articles = 0, pages = 0, single_screens = 0;
    for (const MenuFigure& menu : MENU_FIGURES) {
        int listed = 0;
        // Each comparison adds 0 or 1; for F the sum is 5. Together with the lookup of each row
        // below, this shows that a menu has neither a missing nor an extra item.
        for (const ItemFigure& figure : ITEM_FIGURES) listed += figure.menu == menu.menu;
        EXPECT_EQ(menu_of(menu.menu).item_count, listed) << menu.menu;
        expect_near(std::string("menu ") + menu.menu, bytes(menu_of(menu.menu).menu_screen),
                    menu.menu_bytes);
    }
    for (const ItemFigure& figure : ITEM_FIGURES) {
        const std::string what = std::string(1, figure.menu) + " item " + figure.key;
        const MenuItem* item =
            find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key));
        // An ASSERT, because the item is dereferenced in the lines below.
        ASSERT_NE(item, nullptr) << what;
        EXPECT_EQ(find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key + 32)), item)
            << what;
        EXPECT_EQ(item->kind, figure.kind) << what;
        if (figure.kind == ITEM_ARTICLE) {
            EXPECT_EQ(item->article->page_count, figure.pages) << what;
            expect_near(what, article_bytes(*item->article), figure.total_bytes);
            ++articles;
            pages += item->article->page_count;
        } else if (figure.kind == ITEM_SCREEN) {
            expect_near(what, bytes(item->screen), figure.total_bytes);
            ++single_screens;
        } else {
            EXPECT_EQ(item->submenu, &gallery_section());
        }
    }
    EXPECT_EQ(articles, 25);
    EXPECT_EQ(pages, 226);
    EXPECT_EQ(single_screens, 15);
    // These letters must stay free as item keys in each menu, the gallery included.
    for (char key : {'I', 'Q', 'R'}) {
        for (const MenuFigure& menu : MENU_FIGURES)
            EXPECT_EQ(find_item(menu_of(menu.menu), key), nullptr);
    }
    EXPECT_EQ(find_item(*find_section('B'), 'I'), nullptr);
    // B has an item G but E stops at B: the lookup must stay within the menu it is given.
    EXPECT_EQ(find_item(*find_section('E'), 'G'), nullptr);
}

// The catalogue's largest page of a menu article is 1,525 bytes (H item C, page 1); no page of
// any menu article may be larger, whatever editing does to the pages around it.
TEST(Catalogue, NoMenuArticlePageAboveTheLargestTheCatalogueGives) {
    constexpr int LARGEST_ARTICLE_PAGE = 1525;
    for (const ItemFigure& figure : ITEM_FIGURES) {
        if (figure.kind != ITEM_ARTICLE) continue;
        const Article& article =
            *find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key))->article;
        for (int page = 0; page < article.page_count; ++page) {
            // This limit has no tolerance, unlike the article totals: a page of 1,526 bytes fails
            // even if its article as a whole is within 10 %.
            EXPECT_LE(bytes(article.pages[page]), LARGEST_ARTICLE_PAGE)
                << figure.menu << " item " << figure.key << " page " << page + 1;
        }
    }
}

TEST(Catalogue, FixedArticlesAndMainScreens) {
    struct Fixed {
        const Article& article;
        std::vector<int> page_bytes;
    };
    const Fixed fixed[] = {{announcements_article, {1415, 2366, 790, 1229, 1372}},
                           {pressrack_news_article, {968, 1669, 2870, 717}}};
    for (const Fixed& f : fixed) {
        // Must hold before the loop, which uses the article's page number as an index into
        // page_bytes.
        ASSERT_EQ(f.article.page_count, static_cast<int>(f.page_bytes.size()));
        for (int page = 0; page < f.article.page_count; ++page) {
            expect_near("fixed page " + std::to_string(page + 1), bytes(f.article.pages[page]),
                        f.page_bytes[page]);
        }
    }
    // The section must point to the article object itself, not to another one with the same pages.
    EXPECT_EQ(find_section('A')->article, &announcements_article);
    EXPECT_EQ(find_section('N')->article, &pressrack_news_article);
    expect_near("title logo", bytes(content::main::title_logo_screen), 5294);
    expect_near("title masthead", bytes(content::main::title_masthead_screen), 1527);
    expect_near("page one", bytes(content::main::page_one_screen), 1969);
    expect_near("poem", bytes(content::closing::poem_screen), 703);
    expect_near("sysops", bytes(content::closing::sysops_screen), 1767);
    expect_near("farewell", bytes(content::closing::farewell_screen), 1115);
    // The help texts are held to their exact length, so even a one-byte edit fails here.
    EXPECT_EQ(std::strlen(HELP_TEXT_PAGE_ONE), 833u);
    EXPECT_EQ(std::strlen(HELP_TEXT_READING), 833u);
}

TEST(Catalogue, TheIssueHas265ScreensOf263Texts) {
    const auto screens = catalogue_screens();
    // The sum is 226 menu article pages, 15 single screens, 9 pages of the two fixed articles, 9
    // menus, and 6 title, Page One and closing screens: 265.
    EXPECT_EQ(screens.size(), 265u);
    std::vector<std::string> texts;
    for (const auto& s : screens) texts.emplace_back(s.screen);
    // std::unique drops only neighbouring duplicates, so the texts are sorted first. The notice
    // shared by items C, D and E of S counts once instead of three times, which gives 265 - 2 =
    // 263.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()) - texts.begin(), 263);
    const int total =
        std::accumulate(screens.begin(), screens.end(), 0,
                        [](int sum, const CatalogueScreen& s) { return sum + bytes(s.screen); });
    expect_near("whole issue", total, 287557);
}

TEST(Catalogue, SoftwareReviewsNoticeIsThreeSeparateArticlesWithOneText) {
    const Section& s = *find_section('S');
    const Article* c = find_item(s, 'C')->article;
    const Article* d = find_item(s, 'D')->article;
    const Article* e = find_item(s, 'E')->article;
    // The pointers must differ although the texts are equal, so letting the three items share one
    // Article would fail. Comparing page 0 is enough for the text, because each of them has a
    // single page.
    EXPECT_NE(c, d);
    EXPECT_NE(d, e);
    EXPECT_STREQ(c->pages[0], d->pages[0]);
    EXPECT_STREQ(d->pages[0], e->pages[0]);
}

TEST(Catalogue, HumourColumnEndsWithAnEmptyPage) {
    const Article& a = *find_item(*find_section('H'), 'A')->article;
    // ESC [2J clears the screen and draws nothing. The page still counts towards the 15 of this
    // article.
    EXPECT_STREQ(a.pages[a.page_count - 1], "\x1B[2J");
}

TEST(Catalogue, MenuScreensListTheirItemsButNotTheHiddenOnes) {
    for (const MenuFigure& menu : MENU_FIGURES) {
        const Section& section = menu_of(menu.menu);
        // Colour sequences could stand between a bracket and its letter and would hide the entry
        // from the search, so they are taken out first.
        const std::string text = without_sequences(section.menu_screen);
        for (int i = 0; i < section.item_count; ++i) {
            const char key = section.items[i].key;
            // These four items can still be found by their key, as the item test above shows, but
            // the menu text must not mention them. The check works both ways: a listed item that
            // vanishes from its screen fails, and so does a hidden one that appears.
            const bool hidden = (menu.menu == 'S' && (key == 'C' || key == 'D' || key == 'E')) ||
                                (menu.menu == 'R' && key == 'D');
            const std::string entry = std::string("[") + key + "]";
            EXPECT_EQ(text.find(entry) != std::string::npos, !hidden) << menu.menu << " " << entry;
        }
    }
}

TEST(Catalogue, PageOneShowsTheVolumeAndDateTheSavedHeaderQuotes) {
    const std::string text = without_sequences(content::main::page_one_screen);
    EXPECT_NE(text.find("Vol. 2 No. 6"), std::string::npos);
    EXPECT_NE(text.find("June 1993"), std::string::npos);
    // The header of saved files repeats the volume and date of Page One in a separate string, so a
    // change to one needs the same change in the other.
    EXPECT_STREQ(SAVE_HEADER, "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\n\n");
}

}  // namespace
