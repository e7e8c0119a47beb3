// A companion for whoever writes or checks the issue's screens.
//
//   linkpaper-screen FILE.screen          draw it in the terminal until a key; when not on a
//                                         terminal, print the 80 x 25 grid as plain text
//   linkpaper-screen --colour FILE        print the grid with ANSI colours
//   linkpaper-screen --ans OUT FILE       write the screen as the reader shows it: a code page
//                                         437 .ans file of all 80 x 25 cells with a SAUCE record
//   linkpaper-screen --check FILE...      list every fault, the layout and the size of each
//   linkpaper-screen --export DIR         write every screen of the issue, in catalogue order,
//                                         as numbered .ans files of the same kind
//   --raw, with --ans or --export         write the screens' own bytes instead
//   linkpaper-screen --text FILE          print the screen as UTF-8 text, as a save would give it
//   linkpaper-screen --text-all DIR       write every article of the issue as NAME.txt, the same
//   way linkpaper-screen --test-card          the 128 colour pairs and 256 glyphs, as above
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/attribute.h"
#include "console/console.h"
#include "console/cp437.h"
#include "terminal/device.h"
#include "issue/catalogue.h"
#include "issue/rules/screen_layout.h"
#include "issue/rules/screen_source.h"
#include "tools/ans_export.h"
#include "tools/test_card.h"
#include "tools/text_export.h"

namespace {

// Draws into the cells alone, for printing them: nothing is shown and no key is read.
class OffscreenDevice : public ConsoleDevice {
public:
    void write_stream(std::string_view) override {}
    bool key_ready() override { return false; }
    std::uint8_t read_key(const TextScreen&) override { end_program(0); }
};

bool read_source(const std::string& file, ConvertedScreen& converted) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file << ": cannot be read\n";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    converted = convert_screen_source(text.str());
    std::cerr << describe_faults(file, converted.faults);
    return true;
}

void print_grid(const TextScreen& screen, bool colour) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        std::string line;
        int last_attribute = -1;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.at(row, column);
            if (colour && cell.attribute != last_attribute) {
                const int foreground = sgr_colour_of(cell.attribute);
                const int background = sgr_colour_of(background_of(cell.attribute));
                line += "\x1B[0;" +
                        std::to_string((is_bright(cell.attribute) ? 90 : 30) + foreground) + ";" +
                        std::to_string(40 + background) + (blinks(cell.attribute) ? ";5m" : "m");
                last_attribute = cell.attribute;
            }
            line += cp437::to_utf8(cell.character);
        }
        if (colour) {
            line += "\x1B[0m";
        } else {
            line.erase(line.find_last_not_of(' ') + 1);
        }
        std::cout << line << "\n";
    }
    std::cout << "cursor: row " << screen.cursor_row << ", column " << screen.cursor_column << "\n";
}

int check(const std::vector<std::string>& files) {
    int faulty = 0;
    for (const std::string& file : files) {
        ConvertedScreen converted;
        if (!read_source(file, converted)) {
            ++faulty;
            continue;
        }
        if (!converted.faults.empty()) ++faulty;
        const ScreenLayout layout = measure_layout(converted.bytes);
        std::cout << file << ": " << converted.bytes.size()
                  << " bytes; after the screen and its LF the cursor is at row " << layout.row
                  << ", column " << layout.column << "; lowest row drawn " << layout.lowest_row
                  << (layout.scrolls ? "; SCROLLS " + std::to_string(layout.scrolls) + " time(s)"
                                     : "")
                  << "\n";
    }
    return faulty == 0 ? 0 : 1;
}

// Draws into the cells with `draw`; shows them in the terminal until a key, or prints them.
template <typename Draw>
int show_cells(bool colour, Draw draw) {
    std::string refusal;
    std::optional<TerminalDescription> terminal;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !colour) {
        std::setlocale(LC_ALL, "");
        terminal = describe_terminal(std::getenv("TERM"), STDOUT_FILENO, refusal);
        if (!terminal) std::cerr << refusal << "\n";
    }
    if (terminal) {
        TerminalDevice device(*terminal, STDIN_FILENO, STDOUT_FILENO,
                              TerminalDevice::Keys::FROM_TERMINAL);
        Console console(device);
        ConsoleScope scope(console);
        draw(console);
        console_read_key();
        return 0;
    }
    OffscreenDevice device;
    Console console(device);
    ConsoleScope scope(console);
    draw(console);
    print_grid(console.screen, colour);
    return 0;
}

int show(const std::string& file, bool colour) {
    ConvertedScreen converted;
    if (!read_source(file, converted)) return 1;
    return show_cells(colour, [&](Console&) { show_screen(converted.bytes.c_str()); });
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) std::cerr << path << ": cannot be written\n";
    return static_cast<bool>(out);
}

int export_issue(const std::string& directory, bool raw) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::vector<CatalogueScreen> catalogue = catalogue_screens();
    int number = 0;
    for (const ShownScreen& shown : shown_screens(catalogue)) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%03d_", ++number);
        const CatalogueScreen& screen = *shown.screen;
        const std::string path = directory + "/" + prefix + screen.name + ".ans";
        if (!write_file(path, raw ? std::string(screen.screen) : ans_file(shown.grid, screen.name)))
            return 1;
    }
    return 0;
}

// The catalogue's name for a screen of the issue; the file's own name for any other.
std::string title_of(const std::string& file, const std::string& bytes) {
    for (const CatalogueScreen& screen : catalogue_screens()) {
        if (bytes == screen.screen) return screen.name;
    }
    return std::filesystem::path(file).stem().string();
}

int write_ans(const std::string& out, const std::string& file, bool raw) {
    ConvertedScreen converted;
    if (!read_source(file, converted)) return 1;
    const std::string title = title_of(file, converted.bytes);
    return write_file(out,
                      raw ? converted.bytes : ans_file(shown_from_reset(converted.bytes), title))
               ? 0
               : 1;
}

int print_text(const std::string& file) {
    ConvertedScreen converted;
    if (!read_source(file, converted)) return 1;
    std::cout << utf8_plain_text(converted.bytes.c_str());
    return std::cout ? 0 : 1;
}

int export_text(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    for (const ArticleText& article : article_texts()) {
        if (!write_file(directory + "/" + article.name + ".txt", article.text)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool raw = std::erase(arguments, "--raw") > 0;
    if (raw && (arguments.empty() || (arguments[0] != "--ans" && arguments[0] != "--export")))
        arguments.clear();
    if (arguments.size() >= 2 && arguments[0] == "--check") {
        return check({arguments.begin() + 1, arguments.end()});
    }
    if (arguments.size() == 2 && arguments[0] == "--colour") return show(arguments[1], true);
    if (arguments.size() == 3 && arguments[0] == "--ans")
        return write_ans(arguments[1], arguments[2], raw);
    if (arguments.size() == 2 && arguments[0] == "--export") return export_issue(arguments[1], raw);
    if (arguments.size() == 2 && arguments[0] == "--text") return print_text(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "--text-all") return export_text(arguments[1]);
    if (arguments.size() >= 1 && arguments[0] == "--test-card") {
        return show_cells(arguments.size() == 2 && arguments[1] == "--colour",
                          [](Console& console) { draw_test_card(console.screen); });
    }
    if (arguments.size() == 1) return show(arguments[0], false);
    std::cerr
        << "usage: linkpaper-screen [--colour] FILE | [--raw] --ans OUT FILE | --check FILE... |"
           " [--raw] --export DIR | --text FILE | --text-all DIR | --test-card [--colour]\n";
    return 2;
}
