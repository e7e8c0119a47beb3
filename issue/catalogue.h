// The whole issue: its ten sections, their menus and items, and the gallery sub-menu.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "issue/records.h"

inline constexpr std::int16_t ANNOUNCEMENTS_PAGE_COUNT = 5;
inline constexpr std::int16_t PRESSRACK_NEWS_PAGE_COUNT = 4;

extern const Article announcements_article;
extern const Article pressrack_news_article;

// The ten sections in Page One's order (A, E, N, V, W, F, R, H, S, B).
std::span<const Section> issue_sections();
const Section& gallery_section();

// The section of a Page One letter, in either case; null for any other byte.
const Section* find_section(std::uint8_t key);
// The item of a menu letter, in either case; null when the menu has none.
const MenuItem* find_item(const Section& section, std::uint8_t key);

// Every screen the program writes, in catalogue order, with what it is and a name for it.
enum class ScreenRole {
    TITLE,
    PAGE_ONE,
    MENU,
    ARTICLE_PAGE,
    FIXED_ARTICLE_PAGE,
    SINGLE_SCREEN,
    CLOSING
};
struct CatalogueScreen {
    std::string name;  // e.g. "page_one", "s_menu", "s_a_03", "gallery_c"
    Screen screen;
    ScreenRole role;
    int page = 0;  // its index in its article; 0 for a screen that is not a page
};
std::vector<CatalogueScreen> catalogue_screens();
