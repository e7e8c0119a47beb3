#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <numeric>
#include <span>
#include <string>

#include "content/00_main.h"
#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "tests/issue_figures.h"
#include "tests/plain_text.h"

namespace {

using namespace figures;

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
    for (const MenuFigure& menu : MENU_FIGURES) {
        int listed = 0;
        for (const ItemFigure& figure : ITEM_FIGURES) listed += figure.menu == menu.menu;
        EXPECT_EQ(menu_of(menu.menu).item_count, listed) << menu.menu;
        expect_near(std::string("menu ") + menu.menu, bytes(menu_of(menu.menu).menu_screen),
                    menu.menu_bytes);
    }
    for (const ItemFigure& figure : ITEM_FIGURES) {
        const std::string what = std::string(1, figure.menu) + " item " + figure.key;
        const MenuItem* item =
            find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key));
        ASSERT_NE(item, nullptr) << what;
        EXPECT_EQ(find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key + 32)), item)
            << what;
        EXPECT_EQ(item->kind, figure.kind) << what;
        if (figure.kind == ITEM_ARTICLE) {
            EXPECT_EQ(item->article->page_count, figure.pages) << what;
            expect_near(what, article_bytes(*item->article), figure.total_bytes);
        } else if (figure.kind == ITEM_SCREEN) {
            expect_near(what, bytes(item->screen), figure.total_bytes);
        } else {
            EXPECT_EQ(item->submenu, &gallery_section());
        }
    }
    for (char key : {'I', 'Q', 'R'}) {
        for (const MenuFigure& menu : MENU_FIGURES)
            EXPECT_EQ(find_item(menu_of(menu.menu), key), nullptr);
    }
    EXPECT_EQ(find_item(*find_section('B'), 'I'), nullptr);
    EXPECT_EQ(find_item(*find_section('E'), 'G'), nullptr);
}

// No page of any menu article may be larger than the largest the figures give, whatever
// editing does to the pages around it.
TEST(Catalogue, NoMenuArticlePageAboveTheLargestTheCatalogueGives) {
    for (const ItemFigure& figure : ITEM_FIGURES) {
        if (figure.kind != ITEM_ARTICLE) continue;
        const Article& article =
            *find_item(menu_of(figure.menu), static_cast<std::uint8_t>(figure.key))->article;
        for (int page = 0; page < article.page_count; ++page) {
            EXPECT_LE(bytes(article.pages[page]), LARGEST_ARTICLE_PAGE)
                << figure.menu << " item " << figure.key << " page " << page + 1;
        }
    }
}

TEST(Catalogue, FixedArticlesAndMainScreens) {
    struct Fixed {
        const Article& article;
        std::span<const int> page_bytes;
    };
    const Fixed fixed[] = {{announcements_article, ANNOUNCEMENTS_PAGE_BYTES},
                           {pressrack_news_article, PRESSRACK_NEWS_PAGE_BYTES}};
    for (const Fixed& f : fixed) {
        ASSERT_EQ(f.article.page_count, static_cast<int>(f.page_bytes.size()));
        for (int page = 0; page < f.article.page_count; ++page) {
            expect_near("fixed page " + std::to_string(page + 1), bytes(f.article.pages[page]),
                        f.page_bytes[static_cast<std::size_t>(page)]);
        }
    }
    EXPECT_EQ(find_section('A')->article, &announcements_article);
    EXPECT_EQ(find_section('N')->article, &pressrack_news_article);
    const std::vector<CatalogueScreen> screens = catalogue_screens();
    for (const ScreenFigure& figure : MAIN_AND_CLOSING_SCREENS) {
        const auto named =
            std::find_if(screens.begin(), screens.end(),
                         [&](const CatalogueScreen& s) { return s.name == figure.name; });
        ASSERT_NE(named, screens.end()) << figure.name;
        expect_near(figure.name, bytes(named->screen), figure.bytes);
    }
    EXPECT_EQ(std::strlen(HELP_TEXT_PAGE_ONE), static_cast<std::size_t>(HELP_TEXT_BYTES));
    EXPECT_EQ(std::strlen(HELP_TEXT_READING), static_cast<std::size_t>(HELP_TEXT_BYTES));
}

// Every screen the figures list, and no other: as many screens, as many different texts, and
// about as many bytes.
TEST(Catalogue, TheIssueHoldsTheScreensAndTextsOfItsFigures) {
    int expected_screens = static_cast<int>(std::size(MAIN_AND_CLOSING_SCREENS));
    int expected_bytes = 0;
    for (const ScreenFigure& figure : MAIN_AND_CLOSING_SCREENS) expected_bytes += figure.bytes;
    for (const MenuFigure& menu : MENU_FIGURES) {
        ++expected_screens;
        expected_bytes += menu.menu_bytes;
    }
    for (const ItemFigure& item : ITEM_FIGURES) {
        expected_screens += item.pages;
        expected_bytes += item.total_bytes;
    }
    for (std::span<const int> fixed : {std::span<const int>(ANNOUNCEMENTS_PAGE_BYTES),
                                       std::span<const int>(PRESSRACK_NEWS_PAGE_BYTES)}) {
        expected_screens += static_cast<int>(fixed.size());
        expected_bytes += std::accumulate(fixed.begin(), fixed.end(), 0);
    }
    const auto screens = catalogue_screens();
    EXPECT_EQ(static_cast<int>(screens.size()), expected_screens);
    std::vector<std::string> texts;
    for (const auto& s : screens) texts.emplace_back(s.screen);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()) - texts.begin(),
              expected_screens - static_cast<int>(std::size(SAME_TEXT_AS_AN_EARLIER_ITEM)));
    const int total =
        std::accumulate(screens.begin(), screens.end(), 0,
                        [](int sum, const CatalogueScreen& s) { return sum + bytes(s.screen); });
    expect_near("whole issue", total, expected_bytes);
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
        const std::string text = without_sequences(section.menu_screen);
        for (int i = 0; i < section.item_count; ++i) {
            const char key = section.items[i].key;
            const bool hidden = std::any_of(
                std::begin(UNLISTED_ITEMS), std::end(UNLISTED_ITEMS), [&](const MenuKey& unlisted) {
                    return unlisted.menu == menu.menu && unlisted.key == key;
                });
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
