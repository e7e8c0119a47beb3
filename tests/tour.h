// The keys of a tour through the whole issue from Page One: every section, every article to
// its last page, every single screen and the gallery, back each time, then Q and the closing
// screens. Quiet mode is assumed (no title screens).
#pragma once

#include <string>

#include "issue/catalogue.h"

inline std::string lower_key(char key) {
    return std::string(1, static_cast<char>(key - 'A' + 'a'));
}

inline std::string tour_of_article(const Article& article) {
    return std::string(article.page_count, 'd');
}

inline std::string tour_of_menu(const Section& section) {
    std::string keys;
    for (int i = 0; i < section.item_count; ++i) {
        const MenuItem& item = section.items[i];
        keys += lower_key(item.key);
        if (item.kind == ITEM_ARTICLE) keys += tour_of_article(*item.article);
        if (item.kind == ITEM_SCREEN) keys += " ";
        if (item.kind == ITEM_SUBMENU) keys += tour_of_menu(*item.submenu);
    }
    return keys + "r";
}

inline std::string tour_keys() {
    std::string keys;
    for (const Section& section : issue_sections()) {
        keys += lower_key(section.section_key);
        keys +=
            section.article != nullptr ? tour_of_article(*section.article) : tour_of_menu(section);
    }
    return keys + "q ";  // Q, then the one closing screen of quiet mode
}
