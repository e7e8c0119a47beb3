// A companion for whoever writes or checks the issue's screens: shows a screen, checks files
// by the build's own rules, and exports the issue as .ans pictures or UTF-8 text. The usage
// text below and tools/linkpaper-screen.1 tell the options.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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
#include "issue/catalogue.h"
#include "issue/rules/screen_layout.h"
#include "issue/rules/screen_unit.h"
#include "issue/style_sheet.h"
#include "terminal/device.h"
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

namespace fs = std::filesystem;

// Past this many, the faults of a file that is perhaps no screen at all are only counted; --check
// lists every one.
constexpr std::size_t FAULTS_SHOWN = 10;

std::optional<std::string> read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return text.str();
}

// The sheet the build applies to a screen of the issue is the STYLE.md beside its unit's
// folder, read afresh so that an edit to it counts at once; any other file is held to the
// issue's sheet as it was built in.
HouseStyle style_for(const fs::path& file) {
    const fs::path beside = fs::absolute(file).parent_path().parent_path() / "STYLE.md";
    const std::optional<std::string> sheet = read_whole(beside);
    return read_house_style(sheet ? *sheet : ISSUE_STYLE_SHEET);
}

// The file as the build checks it in its folder, whose screens before it in file-name order
// number the pages; none when it cannot be read.
std::optional<CheckedScreen> checked_file(const std::string& file) {
    const std::optional<std::string> text = read_whole(file);
    if (!text) {
        std::cerr << file << ": cannot be read\n";
        return std::nullopt;
    }
    const fs::path path(file);
    std::vector<fs::path> before;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(path.parent_path().empty() ? "." : path.parent_path(), error)) {
        const fs::path& other = entry.path();
        if (other.extension() == ".screen" && other.filename() < path.filename())
            before.push_back(other);
    }
    std::sort(before.begin(), before.end());
    const HouseStyle style = style_for(path);
    ScreenUnit unit(&style);
    std::string identifier;
    for (const fs::path& other : before) unit.add_name(other.stem().string(), identifier);
    return unit.add(path.stem().string(), *text);
}

// Reports the faults: every one, or the first few and a count of the rest.
void report_faults(const std::string& file, std::vector<SourceFault> faults, std::size_t shown) {
    const std::size_t rest = faults.size() > shown ? faults.size() - shown : 0;
    faults.resize(faults.size() - rest);
    std::cerr << describe_faults(file, faults);
    if (rest > 0) {
        std::cerr << file << ": " << rest
                  << " more faults; linkpaper-screen --check lists them all\n";
    }
}

// The checked file with its faults reported, the first few of them; none when it cannot be read.
std::optional<CheckedScreen> read_screen(const std::string& file) {
    std::optional<CheckedScreen> checked = checked_file(file);
    if (checked) report_faults(file, checked->faults, FAULTS_SHOWN);
    return checked;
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
        const std::optional<CheckedScreen> checked = checked_file(file);
        if (!checked) {
            ++faulty;
            continue;
        }
        report_faults(file, checked->faults, SIZE_MAX);
        if (!checked->faults.empty()) ++faulty;
        const ScreenLayout layout = measure_layout(checked->bytes);
        std::cout << file << ": " << checked->bytes.size()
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
        InteractiveTerminal both(*terminal, STDIN_FILENO, STDOUT_FILENO);
        Console console(both.device);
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

// A faulty screen is still shown, for seeing what is wrong, but the status says it is faulty.
int show(const std::string& file, bool colour) {
    const std::optional<CheckedScreen> checked = read_screen(file);
    if (!checked) return 1;
    const int shown = show_cells(colour, [&](Console&) { show_screen(checked->bytes.c_str()); });
    return checked->faults.empty() ? shown : 1;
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

// A faulty screen is not written out.
int write_ans(const std::string& out, const std::string& file, bool raw) {
    const std::optional<CheckedScreen> checked = read_screen(file);
    if (!checked || !checked->faults.empty()) return 1;
    const std::string& bytes = checked->bytes;
    return write_file(out, raw ? bytes : ans_file(shown_from_reset(bytes), title_of(file, bytes)))
               ? 0
               : 1;
}

int print_text(const std::string& file) {
    const std::optional<CheckedScreen> checked = read_screen(file);
    if (!checked || !checked->faults.empty()) return 1;
    std::cout << text_file(utf8_plain_text(checked->bytes.c_str()));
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

enum class Action { SHOW, CHECK, ANS, EXPORT, TEXT, TEXT_ALL, TEST_CARD };

// getopt_long's values for the long options; 'h' stands for --help.
enum Option {
    NO_OPTION,
    COLOUR = 256,
    RAW,
    CHECK,
    ANS,
    EXPORT,
    TEXT,
    TEXT_ALL,
    TEST_CARD,
    VERSION
};

// What each action takes besides its option.
struct ActionForm {
    Action action;
    Option option;
    const char* name;  // its option, as the usage errors name it
    int least_files;
    int most_files;
    const char* files;  // the files it takes, in words
    bool colour;        // --colour goes with it
    bool raw;           // --raw goes with it
};

constexpr ActionForm ACTION_FORMS[] = {
    {Action::SHOW, NO_OPTION, "showing a screen", 1, 1, "one FILE", true, false},
    {Action::CHECK, CHECK, "--check", 1, INT_MAX, "at least one FILE", false, false},
    {Action::ANS, ANS, "--ans", 1, 1, "one FILE", false, true},
    {Action::EXPORT, EXPORT, "--export", 0, 0, "no FILE", false, true},
    {Action::TEXT, TEXT, "--text", 1, 1, "one FILE", false, false},
    {Action::TEXT_ALL, TEXT_ALL, "--text-all", 0, 0, "no FILE", false, false},
    {Action::TEST_CARD, TEST_CARD, "--test-card", 0, 0, "no FILE", true, false},
};

constexpr char USAGE[] =
    "Usage: linkpaper-screen [--colour] FILE\n"
    "  or:  linkpaper-screen --check FILE...\n"
    "  or:  linkpaper-screen [--raw] --ans OUT FILE\n"
    "  or:  linkpaper-screen [--raw] --export DIR\n"
    "  or:  linkpaper-screen --text FILE\n"
    "  or:  linkpaper-screen --text-all DIR\n"
    "  or:  linkpaper-screen --test-card [--colour]\n"
    "Show, check and export the screens of LinkPaper Magazine.\n"
    "\n"
    "  FILE             draw the screen in the terminal until a key; when not on a terminal,\n"
    "                   print its 80 x 25 cells as plain text\n"
    "  --colour         print the cells with ANSI colours\n"
    "  --check FILE...  list every fault the build would find, the size and the layout of each\n"
    "  --ans OUT FILE   write the screen as OUT, an .ans file of the cells the reader shows\n"
    "  --export DIR     write every screen of the issue into DIR as numbered .ans files\n"
    "  --raw            with --ans or --export: the screens' own bytes instead\n"
    "  --text FILE      print the screen as UTF-8 text, as a saved article gives it\n"
    "  --text-all DIR   write every article of the issue into DIR as a UTF-8 text file\n"
    "  --test-card      the 128 colour pairs and the 256 glyphs, for checking a terminal\n"
    "  -h, --help       print this and end\n"
    "      --version    print the version and end\n"
    "  --               end of the options: every argument after it is a FILE\n"
    "\n"
    "Status: 0 on success; 1 when a file has a fault or cannot be read or written; 2 for a\n"
    "command line it does not understand. man linkpaper-screen tells the rest.\n";

struct Invocation {
    const ActionForm* form = &ACTION_FORMS[0];  // showing a screen, until an option names another
    bool colour = false;
    bool raw = false;
    bool help = false;
    bool version = false;
    std::string target;  // OUT of --ans, DIR of --export and --text-all
    std::vector<std::string> files;
};

// Why the command line cannot be run, or "".
std::string usage_fault(const Invocation& call) {
    const ActionForm& form = *call.form;
    const int files = static_cast<int>(call.files.size());
    if (files < form.least_files || files > form.most_files)
        return std::string(form.name) + " takes " + form.files;
    if (call.colour && !form.colour) return "--colour goes with a FILE to show or --test-card";
    if (call.raw && !form.raw) return "--raw goes with --ans or --export";
    return "";
}

// Reads the command line the usual way: options in any order and before or after the files,
// "--" ending them. False, with the reason on standard error, when it is not understood.
bool read_command_line(int argc, char** argv, Invocation& call) {
    static const option OPTIONS[] = {{"colour", no_argument, nullptr, COLOUR},
                                     {"raw", no_argument, nullptr, RAW},
                                     {"check", no_argument, nullptr, CHECK},
                                     {"ans", required_argument, nullptr, ANS},
                                     {"export", required_argument, nullptr, EXPORT},
                                     {"text", no_argument, nullptr, TEXT},
                                     {"text-all", required_argument, nullptr, TEXT_ALL},
                                     {"test-card", no_argument, nullptr, TEST_CARD},
                                     {"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, VERSION},
                                     {nullptr, 0, nullptr, 0}};
    bool understood = true;
    for (int option; (option = getopt_long(argc, argv, "h", OPTIONS, nullptr)) != -1;) {
        if (option == 'h') call.help = true;
        if (option == VERSION) call.version = true;
        if (option == COLOUR) call.colour = true;
        if (option == RAW) call.raw = true;
        if (option == '?') understood = false;  // getopt_long has said why
        for (const ActionForm& form : ACTION_FORMS) {
            if (form.option == NO_OPTION || option != form.option) continue;
            if (call.form->option != NO_OPTION && call.form != &form) {
                std::cerr << "linkpaper-screen: " << call.form->name << " and " << form.name
                          << " cannot be used together\n";
                understood = false;
            }
            call.form = &form;
            if (optarg != nullptr) call.target = optarg;
        }
    }
    call.files.assign(argv + optind, argv + argc);
    if (understood && !call.help && !call.version) {
        const std::string fault = usage_fault(call);
        if (!fault.empty()) std::cerr << "linkpaper-screen: " << fault << "\n";
        understood = fault.empty();
    }
    return understood;
}

int run(const Invocation& call) {
    switch (call.form->action) {
    case Action::SHOW: return show(call.files[0], call.colour);
    case Action::CHECK: return check(call.files);
    case Action::ANS: return write_ans(call.target, call.files[0], call.raw);
    case Action::EXPORT: return export_issue(call.target, call.raw);
    case Action::TEXT: return print_text(call.files[0]);
    case Action::TEXT_ALL: return export_text(call.target);
    case Action::TEST_CARD:
        return show_cells(call.colour, [](Console& console) { draw_test_card(console.screen); });
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Invocation call;
    if (!read_command_line(argc, argv, call)) {
        std::cerr << "Usage: linkpaper-screen [OPTION]... [FILE]...\n"
                     "Try 'linkpaper-screen --help' for more information.\n";
        return 2;
    }
    if (call.help) {
        std::cout << USAGE;
    } else if (call.version) {
        std::cout << "linkpaper-screen " LINKPAPER_VERSION "\n";
    } else {
        return run(call);
    }
    return std::cout.flush() ? 0 : 1;
}
