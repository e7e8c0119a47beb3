#include "issue/rules/screen_unit.h"

#include <algorithm>
#include <regex>

namespace {

// Appends a page to its article's table; pages are numbered from 1 without a gap.
void add_page(std::vector<std::string>& pages, const std::string& item, int number,
              const std::string& identifier, std::vector<SourceFault>& faults) {
    if (number != static_cast<int>(pages.size()) + 1) {
        faults.push_back({1, 1,
                          "page " + std::to_string(pages.size() + 1) +
                              (item.empty() ? "" : " of item " + item) + " is missing"});
    }
    pages.push_back(identifier);
}

}  // namespace

std::vector<SourceFault> ScreenUnit::add_name(std::string_view stem_view, std::string& identifier) {
    static const std::regex article_page("^([a-z])_([0-9]{2})$");
    static const std::regex single_screen("^[a-z]$");
    static const std::regex fixed_page("^[0-9]$");
    static const std::regex named_screen("^[a-z][a-z0-9_]*$");
    const std::string stem(stem_view);
    std::vector<SourceFault> faults;
    std::smatch match;
    identifier.clear();
    if (stem == "menu") {
        identifier = "menu_screen";
    } else if (std::regex_match(stem, match, article_page)) {
        identifier = "page_" + stem;
        add_page(article_pages_[match[1].str()], match[1].str(), std::stoi(match[2].str()),
                 identifier, faults);
    } else if (std::regex_match(stem, single_screen)) {
        identifier = stem + "_screen";
    } else if (std::regex_match(stem, fixed_page)) {
        identifier = "page_" + stem;
        add_page(article_pages_[""], "", std::stoi(stem), identifier, faults);
    } else if (std::regex_match(stem, named_screen)) {
        identifier = stem;
    } else {
        faults.push_back({1, 1, "a screen's file name says its role: menu, a_01, a, 1 or a name"});
    }
    return faults;
}

CheckedScreen ScreenUnit::add(std::string_view stem, std::string_view utf8) {
    ConvertedScreen converted = convert_screen_source(utf8);
    CheckedScreen checked{"", std::move(converted.bytes), std::move(converted.faults)};
    if (style_ != nullptr) {
        const std::vector<SourceFault> slips = check_house_style(utf8, *style_);
        checked.faults.insert(checked.faults.end(), slips.begin(), slips.end());
    }
    const std::vector<SourceFault> naming = add_name(stem, checked.identifier);
    checked.faults.insert(checked.faults.begin(), naming.begin(), naming.end());
    std::stable_sort(checked.faults.begin(), checked.faults.end(),
                     [](const SourceFault& a, const SourceFault& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return checked;
}
