// What the browser tests compare the canvas with, from the reader itself:
//   expected_screen [ARGUMENT] < KEYS   the screen after the DOS key bytes KEYS, the reader run
//                                       in-process with each key pressed while it waits
//   expected_screen --stream < BYTES    the screen that the reader's stream-mode output draws
//   expected_screen --articles          the keys from Page One to each savable article
// A screen is printed as "CCAA" (character, attribute) for each cell, row by row, then a line
// "cursor ROW COLUMN BOX", BOX 1 while a console box is the window.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "issue/catalogue.h"
#include "shell/page_one.h"
#include "tests/support/scripted_device.h"

namespace {

void print(const TextScreen& screen, bool box) {
    std::string out;
    char cell[8];
    for (const Cell& each : screen.cells()) {
        std::snprintf(cell, sizeof cell, "%02X%02X", each.character, each.attribute);
        out += cell;
    }
    std::cout << out << "\ncursor " << screen.cursor_row << ' ' << screen.cursor_column << ' '
              << (box ? 1 : 0) << '\n';
}

std::string standard_input() {
    std::cin >> std::noskipws;
    return {std::istream_iterator<char>(std::cin), {}};
}

void run_with_keys(int argc, char** argv) {
    ScriptedDevice device;
    const std::string keys = standard_input();
    for (std::size_t at = 0; at < keys.size(); ++at) {
        const bool extended = keys[at] == '\0' && at + 1 < keys.size();
        device.press(std::string_view(keys).substr(at, extended ? 2 : 1));
        if (extended) ++at;
    }
    Console console(device);
    const ConsoleScope scope(console);
    run_linkpaper(argc, argv);
    print(console.screen, !(console.window == WHOLE_SCREEN));
}

// Stream mode wrote each LF as CR LF; the interpreter takes the program's own LF.
void draw_stream() {
    std::string bytes = standard_input();
    std::string program_bytes;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (!(bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n'))
            program_bytes += bytes[at];
    }
    TextScreen screen;
    ScreenStream(screen).write(program_bytes);
    print(screen, false);
}

void print_articles(const Section& section, const std::string& keys) {
    for (int i = 0; i < section.item_count; ++i) {
        const MenuItem& item = section.items[i];
        const std::string item_keys = keys + static_cast<char>(item.key - 'A' + 'a');
        if (item.kind == ITEM_SUBMENU) print_articles(*item.submenu, item_keys);
        if (item.kind == ITEM_ARTICLE) std::cout << item_keys << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--stream") {
        draw_stream();
    } else if (first == "--articles") {
        for (const Section& section : issue_sections()) {
            if (section.article == nullptr)
                print_articles(section,
                               std::string(1, static_cast<char>(section.section_key - 'A' + 'a')));
        }
    } else {
        run_with_keys(argc, argv);
    }
    return 0;
}
