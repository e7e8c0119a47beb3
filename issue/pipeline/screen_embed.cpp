// Build step: converts one unit's screen source files to code page 437 and writes them as
// C++ byte arrays, with a page table for each article, so the program needs no files.
// Any fault of any file fails the build with its file, line and column; with --style, so does
// anything the style sheet forbids.
//
//   screen_embed [--style STYLE.md] UNIT OUT.cpp OUT.h FILE.screen...
//
// File names give each screen its role: "menu" is the menu screen, "a_01" page 1 of item A,
// "a" the single screen of item A, "1" page 1 of the unit's fixed article, any other name a
// screen of that name.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "issue/house_style.h"
#include "issue/screen_source.h"

namespace fs = std::filesystem;

namespace {

struct Embedded {
    std::string identifier;
    std::string bytes;
};

std::string literal(const std::string& bytes) {
    std::string text = "\"";
    int on_line = 0;
    for (unsigned char byte : bytes) {
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            text += octal;
        }
        if (byte == '\n' || ++on_line > 100) {
            text += "\"\n    \"";
            on_line = 0;
        }
    }
    return text + "\"";
}

std::string read_text(const fs::path& file, bool& failed) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << file.string() << ": cannot be read\n";
        failed = true;
    }
    return text.str();
}

// The sheet named by a leading "--style FILE", taken off the arguments; none without it.
std::optional<HouseStyle> take_house_style(int& argc, char**& argv, bool& failed) {
    if (argc < 3 || std::string(argv[1]) != "--style") return std::nullopt;
    HouseStyle style = read_house_style(read_text(argv[2], failed));
    argv += 2;
    argc -= 2;
    return style;
}

std::string unit_namespace(const std::string& unit) {
    // "02_e_editors_corner" -> "e_editors_corner": the number only orders the folders.
    static const std::regex numbered("^[0-9]+_(.*)$");
    std::smatch match;
    return std::regex_match(unit, match, numbered) ? match[1].str() : unit;
}

}  // namespace

int main(int argc, char** argv) {
    bool failed = false;
    const std::optional<HouseStyle> style = take_house_style(argc, argv, failed);
    if (argc < 4) {
        std::cerr << "usage: screen_embed UNIT OUT.cpp OUT.h FILE.screen...\n";
        return 2;
    }
    const std::string unit = unit_namespace(argv[1]);
    std::vector<fs::path> files(argv + 4, argv + argc);
    std::sort(files.begin(), files.end());

    static const std::regex article_page("^([a-z])_([0-9]{2})$");
    static const std::regex single_screen("^[a-z]$");
    static const std::regex fixed_page("^[0-9]$");
    static const std::regex named_screen("^[a-z][a-z0-9_]*$");

    std::vector<Embedded> screens;
    std::map<std::string, std::vector<std::string>> article_pages;  // table name -> pages
    for (const fs::path& file : files) {
        bool unreadable = false;
        const std::string text = read_text(file, unreadable);
        if (unreadable) {
            failed = true;
            continue;
        }
        ConvertedScreen converted = convert_screen_source(text);
        if (style) {
            const std::vector<SourceFault> slips = check_house_style(text, *style);
            converted.faults.insert(converted.faults.end(), slips.begin(), slips.end());
        }
        if (!converted.faults.empty()) {
            std::cerr << describe_faults(file.string(), converted.faults);
            failed = true;
        }
        const std::string stem = file.stem().string();
        std::smatch match;
        std::string identifier;
        if (stem == "menu") {
            identifier = "menu_screen";
        } else if (std::regex_match(stem, match, article_page)) {
            identifier = "page_" + stem;
            auto& pages = article_pages[match[1].str()];
            if (std::stoi(match[2].str()) != static_cast<int>(pages.size()) + 1) {
                std::cerr << file.string() << ":1:1: page " << pages.size() + 1 << " of item "
                          << match[1].str() << " is missing\n";
                failed = true;
            }
            pages.push_back(identifier);
        } else if (std::regex_match(stem, single_screen)) {
            identifier = stem + "_screen";
        } else if (std::regex_match(stem, fixed_page)) {
            identifier = "page_" + stem;
            auto& pages = article_pages[""];
            if (std::stoi(stem) != static_cast<int>(pages.size()) + 1) {
                std::cerr << file.string() << ":1:1: page " << pages.size() + 1 << " is missing\n";
                failed = true;
            }
            pages.push_back(identifier);
        } else if (std::regex_match(stem, named_screen)) {
            identifier = stem;
        } else {
            std::cerr << file.string() << ":1:1: a screen's file name says its role: menu, a_01, a, 1 or a name\n";
            failed = true;
            continue;
        }
        screens.push_back({identifier, converted.bytes});
    }
    if (failed) return 1;

    std::ofstream header(argv[3]);
    std::ofstream source(argv[2]);
    header << "// Generated by screen_embed from issue/content; edit the .screen files instead.\n"
           << "#pragma once\n\n#include \"issue/records.h\"\n\nnamespace content::" << unit << " {\n\n";
    source << "// Generated by screen_embed from issue/content; edit the .screen files instead.\n"
           << "#include \"content/" << argv[1] << ".h\"\n\nnamespace content::" << unit << " {\n\n";
    for (const Embedded& screen : screens) {
        header << "extern const char " << screen.identifier << "[" << screen.bytes.size() + 1 << "];\n";
        source << "const char " << screen.identifier << "[" << screen.bytes.size() + 1
               << "] =\n    " << literal(screen.bytes) << ";\n\n";
    }
    for (const auto& [item, pages] : article_pages) {
        const std::string table = item.empty() ? "pages" : item + "_pages";
        header << "extern const Page " << table << "[" << pages.size() << "];\n";
        source << "const Page " << table << "[" << pages.size() << "] = {";
        for (const std::string& page : pages) source << page << ", ";
        source << "};\n";
        if (!item.empty()) {
            // A menu article's page count is stored with its table.
            header << "extern const Article " << item << "_article;\n";
            source << "const Article " << item << "_article = {" << table << ", " << pages.size() << "};\n";
        }
    }
    header << "\n}  // namespace content::" << unit << "\n";
    source << "\n}  // namespace content::" << unit << "\n";
    return header && source ? 0 : 1;
}
