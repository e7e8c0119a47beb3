// The figures, in one place: what each menu holds and the size of every text in bytes.
// The catalogue test checks the built issue against them and the tour counts its pages with
// them; every total (articles, pages, single screens, screens, texts, bytes) is summed from
// these tables, so adding a screen to the issue means its row here and its menu's new size.
#pragma once

#include <iterator>

#include "issue/records.h"

namespace figures {

struct ItemFigure {
    char menu;  // Page One letter; 'G' for the gallery sub-menu
    char key;
    ItemKind kind;
    int pages;
    int total_bytes;
};

inline constexpr ItemFigure ITEM_FIGURES[] = {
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
    {'H', 'C', ITEM_ARTICLE, 7, 7426},   {'S', 'A', ITEM_ARTICLE, 9, 9312},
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
inline constexpr MenuFigure MENU_FIGURES[] = {{'E', 757},  {'V', 849},  {'F', 886},
                                              {'G', 1125}, {'S', 818},  {'B', 1549},
                                              {'H', 963},  {'R', 1007}, {'W', 863}};

// Items a menu opens although its screen does not list them.
struct MenuKey {
    char menu;
    char key;
};
inline constexpr MenuKey UNLISTED_ITEMS[] = {{'S', 'C'}, {'S', 'D'}, {'S', 'E'}, {'R', 'D'}};

// Items whose text is another item's, copy for copy: S items D and E hold S item C's notice.
inline constexpr MenuKey SAME_TEXT_AS_AN_EARLIER_ITEM[] = {{'S', 'D'}, {'S', 'E'}};

// The pages of the two fixed articles.
inline constexpr int ANNOUNCEMENTS_PAGE_BYTES[] = {1415, 2366, 790, 1229, 1372};
inline constexpr int PRESSRACK_NEWS_PAGE_BYTES[] = {968, 1669, 2870, 717};

// The screens outside the sections, by their catalogue names.
struct ScreenFigure {
    const char* name;
    int bytes;
};
inline constexpr ScreenFigure MAIN_AND_CLOSING_SCREENS[] = {
    {"title_logo", 5294}, {"title_masthead", 1527}, {"page_one", 1969},
    {"poem", 703},        {"sysops", 1767},         {"farewell", 1115},
};

inline constexpr int HELP_TEXT_BYTES = 833;

// The largest page of a menu article (H item C, page 2): no page of one may be larger.
inline constexpr int LARGEST_ARTICLE_PAGE = 1525;

// Totals, counting the fixed articles.
constexpr int article_count() {
    int count = 2;
    for (const ItemFigure& item : ITEM_FIGURES) count += item.kind == ITEM_ARTICLE;
    return count;
}
constexpr int article_page_count() {
    int count = static_cast<int>(std::size(ANNOUNCEMENTS_PAGE_BYTES) +
                                 std::size(PRESSRACK_NEWS_PAGE_BYTES));
    for (const ItemFigure& item : ITEM_FIGURES) count += item.kind == ITEM_ARTICLE ? item.pages : 0;
    return count;
}

}  // namespace figures
