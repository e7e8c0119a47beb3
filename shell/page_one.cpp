#include "shell/page_one.h"

#include <cstdint>
#include <string_view>

#include "closing/closing_sequence.h"
#include "console/console.h"
#include "console/escape_sequences.h"
#include "console/key_table.h"
#include "content/00_main.h"
#include "help/help_popup.h"
#include "issue/catalogue.h"
#include "reading/article_reader.h"
#include "reading/section_menu.h"

namespace {

constexpr std::string_view QUIET_OPTION = "/0";

enum class PageOneAction { HELP, SECTION, INSTANT_QUIT, QUIT };

struct PageOneKey {
    std::int8_t key;
    PageOneAction action;
};

// Keys stand in ascending byte order, and each letter is listed in both cases because the byte is
// looked up just as it was read.
constexpr PageOneKey page_one_keys[] = {
    {0, PageOneAction::HELP},           {'A', PageOneAction::SECTION},
    {'B', PageOneAction::SECTION},      {'E', PageOneAction::SECTION},
    {'F', PageOneAction::SECTION},      {'H', PageOneAction::SECTION},
    {'I', PageOneAction::INSTANT_QUIT}, {'N', PageOneAction::SECTION},
    {'Q', PageOneAction::QUIT},         {'R', PageOneAction::SECTION},
    {'S', PageOneAction::SECTION},      {'V', PageOneAction::SECTION},
    {'W', PageOneAction::SECTION},      {'a', PageOneAction::SECTION},
    {'b', PageOneAction::SECTION},      {'e', PageOneAction::SECTION},
    {'f', PageOneAction::SECTION},      {'h', PageOneAction::SECTION},
    {'i', PageOneAction::INSTANT_QUIT}, {'n', PageOneAction::SECTION},
    {'q', PageOneAction::QUIT},         {'r', PageOneAction::SECTION},
    {'s', PageOneAction::SECTION},      {'v', PageOneAction::SECTION},
    {'w', PageOneAction::SECTION},
};
// One entry for key 0 and twelve letters in two cases: 1 + 2 * 12 = 25.
static_assert(std::size(page_one_keys) == 25);

// Whether `key` opened a section; a key of the table that the catalogue does not know is
// taken as any other key that is not there.
bool open_section(std::uint8_t key) {
    const Section* section = find_section(key);
    if (section == nullptr) return false;
    if (section->article != nullptr) {
        run_fixed_article(*section->article);
    } else {
        run_section_menu(*section);
    }
    return true;
}

[[noreturn]] void page_one_loop() {
    show_screen(content::main::page_one_screen);
    while (true) {
        const std::uint8_t byte = wait_key();
        const PageOneKey* found = find_key(page_one_keys, byte);
        if (found == nullptr) continue;
        switch (found->action) {
        case PageOneAction::HELP:
            help_popup(HELP_PAGE_ONE);  // puts back what it covered: no redraw
            break;
        case PageOneAction::SECTION:
            if (open_section(byte)) show_screen(content::main::page_one_screen);
            break;
        case PageOneAction::INSTANT_QUIT: end_program(0);
        case PageOneAction::QUIT:
            closing_sequence();
            // Twice on purpose: the closing sequence has just written this reset and its line
            // feed, and Page One writes them once more, so that a Q from here ends the output
            // with the pair twice (a Q from a menu, once).
            show_screen(FINAL_RESET);
            end_program(0);
        }
    }
}

// The program-wide state of one run: set from the arguments as the run starts and cleared as
// it ends, so that every run in the same process starts as the first one did.
class RunState {
public:
    explicit RunState(bool quiet) { quiet_mode = quiet ? 1 : 0; }
    ~RunState() { quiet_mode = 0; }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
};

}  // namespace

int run_linkpaper(int argc, const char* const* argv) {
    // The count is tested first, so argv[1] is read only when it was given. Comparing with a
    // string_view compares the text, not the pointers.
    const RunState run(argc > 1 && argv[1] == QUIET_OPTION);
    try {
        if (!quiet_mode) {
            show_screen(content::main::title_logo_screen);
            wait_key();
            show_screen(content::main::title_masthead_screen);
            wait_key();
        }
        page_one_loop();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}
