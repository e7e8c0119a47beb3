// One unit's screen files as the build takes them, so that the build and the screen companion
// apply the same rules: each file's code page 437 bytes, the name the code sees it by, and every
// fault in file order (code page 437, the format rules, the style sheet, what its file name
// says); and the page tables of the unit's articles.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "issue/rules/house_style.h"
#include "issue/rules/screen_source.h"

struct CheckedScreen {
    std::string identifier;  // "menu_screen", "page_a_01", ...; empty when the name gives none
    std::string bytes;
    std::vector<SourceFault> faults;
};

class ScreenUnit {
public:
    // Without a style sheet its rules are not applied.
    explicit ScreenUnit(const HouseStyle* style) : style_(style) {}

    // Checks one file of the unit, by its name without ".screen" and its UTF-8 text; the files
    // of a unit come in file-name order.
    CheckedScreen add(std::string_view stem, std::string_view utf8);
    // Only what the name says, for a file whose text is not looked at; may add to a page table.
    std::vector<SourceFault> add_name(std::string_view stem, std::string& identifier);

    // Item letter ("" for the unit's fixed article) -> the identifiers of its pages.
    const std::map<std::string, std::vector<std::string>>& article_pages() const {
        return article_pages_;
    }

private:
    const HouseStyle* style_;
    std::map<std::string, std::vector<std::string>> article_pages_;
};
