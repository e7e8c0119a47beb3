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

#include "issue/rules/house_style.h"
#include "issue/rules/screen_source.h"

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

// The screens of one unit, in file-name order, and the page tables of its articles.
struct Unit {
    std::vector<Embedded> screens;
    std::map<std::string, std::vector<std::string>>
        article_pages;  // item letter ("" when fixed) -> pages
    bool failed = false;
};

// The code page 437 bytes of one screen file, none when it cannot be read; every fault of it
// is reported and fails the unit.
std::optional<std::string> converted_screen(const fs::path& file,
                                            const std::optional<HouseStyle>& style, Unit& unit) {
    bool unreadable = false;
    const std::string text = read_text(file, unreadable);
    if (unreadable) {
        unit.failed = true;
        return std::nullopt;
    }
    ConvertedScreen converted = convert_screen_source(text);
    if (style) {
        const std::vector<SourceFault> slips = check_house_style(text, *style);
        converted.faults.insert(converted.faults.end(), slips.begin(), slips.end());
    }
    if (!converted.faults.empty()) {
        std::cerr << describe_faults(file.string(), converted.faults);
        unit.failed = true;
    }
    return converted.bytes;
}

// Appends a page to its article's table; pages are numbered from 1 without a gap.
void add_page(Unit& unit, const fs::path& file, const std::string& item, int number,
              const std::string& identifier) {
    auto& pages = unit.article_pages[item];
    if (number != static_cast<int>(pages.size()) + 1) {
        std::cerr << file.string() << ":1:1: page " << pages.size() + 1
                  << (item.empty() ? "" : " of item " + item) << " is missing\n";
        unit.failed = true;
    }
    pages.push_back(identifier);
}

// Gives the screen the name its file's name says, and its place in a page table.
void place_screen(Unit& unit, const fs::path& file, std::string bytes) {
    static const std::regex article_page("^([a-z])_([0-9]{2})$");
    static const std::regex single_screen("^[a-z]$");
    static const std::regex fixed_page("^[0-9]$");
    static const std::regex named_screen("^[a-z][a-z0-9_]*$");
    const std::string stem = file.stem().string();
    std::smatch match;
    std::string identifier;
    if (stem == "menu") {
        identifier = "menu_screen";
    } else if (std::regex_match(stem, match, article_page)) {
        identifier = "page_" + stem;
        add_page(unit, file, match[1].str(), std::stoi(match[2].str()), identifier);
    } else if (std::regex_match(stem, single_screen)) {
        identifier = stem + "_screen";
    } else if (std::regex_match(stem, fixed_page)) {
        identifier = "page_" + stem;
        add_page(unit, file, "", std::stoi(stem), identifier);
    } else if (std::regex_match(stem, named_screen)) {
        identifier = stem;
    } else {
        std::cerr << file.string()
                  << ":1:1: a screen's file name says its role: menu, a_01, a, 1 or a name\n";
        unit.failed = true;
        return;
    }
    unit.screens.push_back({identifier, std::move(bytes)});
}

// Writes the unit's source and header; false when either cannot be written.
bool write_unit(const Unit& unit, const std::string& folder, const char* source_path,
                const char* header_path) {
    const std::string name = unit_namespace(folder);
    std::ofstream header(header_path);
    std::ofstream source(source_path);
    header << "// Generated by screen_embed from issue/content; edit the .screen files instead.\n"
           << "#pragma once\n\n#include \"issue/records.h\"\n\nnamespace content::" << name
           << " {\n\n";
    source << "// Generated by screen_embed from issue/content; edit the .screen files instead.\n"
           << "#include \"content/" << folder << ".h\"\n\nnamespace content::" << name << " {\n\n";
    for (const Embedded& screen : unit.screens) {
        header << "extern const char " << screen.identifier << "[" << screen.bytes.size() + 1
               << "];\n";
        source << "const char " << screen.identifier << "[" << screen.bytes.size() + 1
               << "] =\n    " << literal(screen.bytes) << ";\n\n";
    }
    for (const auto& [item, pages] : unit.article_pages) {
        const std::string table = item.empty() ? "pages" : item + "_pages";
        header << "extern const Page " << table << "[" << pages.size() << "];\n";
        source << "const Page " << table << "[" << pages.size() << "] = {";
        for (const std::string& page : pages) source << page << ", ";
        source << "};\n";
        if (!item.empty()) {
            // A menu article's page count is stored with its table.
            header << "extern const Article " << item << "_article;\n";
            source << "const Article " << item << "_article = {" << table << ", " << pages.size()
                   << "};\n";
        }
    }
    header << "\n}  // namespace content::" << name << "\n";
    source << "\n}  // namespace content::" << name << "\n";
    return header && source;
}

int embed(int argc, char** argv) {
    Unit unit;
    const std::optional<HouseStyle> style = take_house_style(argc, argv, unit.failed);
    if (argc < 4) {
        std::cerr << "usage: screen_embed [--style STYLE.md] UNIT OUT.cpp OUT.h FILE.screen...\n";
        return 2;
    }
    std::vector<fs::path> files(argv + 4, argv + argc);
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (std::optional<std::string> bytes = converted_screen(file, style, unit)) {
            place_screen(unit, file, std::move(*bytes));
        }
    }
    if (unit.failed) return 1;
    return write_unit(unit, argv[1], argv[2], argv[3]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return embed(argc, argv);
    } catch (const std::exception& error) {  // a file system or regex failure: the build stops
        std::cerr << "screen_embed: " << error.what() << "\n";
        return 1;
    }
}
