// The records the content is made of.
#pragma once

#include <cstdint>

// One whole picture: code page 437 text with escape sequences, NUL-terminated, written whole.
using Screen = const char*;
// A Screen that is one page of an Article.
using Page = Screen;

struct Article {
    const Page* pages;  // page 0 first, exactly page_count entries
    std::int16_t page_count;
};

enum ItemKind { ITEM_ARTICLE, ITEM_SCREEN, ITEM_SUBMENU };

struct Section;

struct MenuItem {
    char key;  // upper case; the lower-case letter selects the same item
    ItemKind kind;
    const Article* article = nullptr;  // ITEM_ARTICLE
    Screen screen = nullptr;           // ITEM_SCREEN
    const Section* submenu = nullptr;  // ITEM_SUBMENU
};

struct Section {
    char section_key;  // its Page One letter; 0 for the gallery sub-menu
    // A menu section has a menu screen and items in key order; a fixed-article section an article.
    Screen menu_screen = nullptr;
    const MenuItem* items = nullptr;
    int item_count = 0;
    const Article* article = nullptr;
};
