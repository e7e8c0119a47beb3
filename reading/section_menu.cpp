#include "reading/section_menu.h"

#include "closing/closing_sequence.h"
#include "console/console.h"
#include "console/dos_keys.h"
#include "console/key_table.h"
#include "help/help_popup.h"
#include "issue/catalogue.h"
#include "reading/article_reader.h"

namespace {

enum class MenuAction { HELP, LEAVE, INSTANT_QUIT, QUIT };

struct MenuKey {
    std::int8_t key;
    MenuAction action;
};

constexpr MenuKey FIXED_KEYS[] = {
    {0, MenuAction::HELP},    {ESC, MenuAction::LEAVE},        {'R', MenuAction::LEAVE},
    {'r', MenuAction::LEAVE}, {'I', MenuAction::INSTANT_QUIT}, {'i', MenuAction::INSTANT_QUIT},
    {'Q', MenuAction::QUIT},  {'q', MenuAction::QUIT},
};

void run_item(const MenuItem& item) {
    switch (item.kind) {
    case ITEM_ARTICLE: read_article(*item.article); break;
    case ITEM_SCREEN:
        show_screen(item.screen);
        // Waiting keys are not dropped here: a key typed during the drawing ends the screen.
        console_read_key();
        break;
    // Leaving the sub-menu returns here, and the outer menu is then drawn again.
    case ITEM_SUBMENU: run_section_menu(*item.submenu); break;
    }
}

}  // namespace

void run_section_menu(const Section& section) {
    while (true) {
        show_screen(section.menu_screen);
        // Stays in this inner loop while keys match nothing, so the menu is not redrawn for them.
        while (true) {
            const std::uint8_t byte = wait_key();
            if (const MenuKey* fixed = find_key(FIXED_KEYS, byte)) {
                switch (fixed->action) {
                // The continue goes back to the inner loop's wait, and keeps control from running
                // into LEAVE.
                case MenuAction::HELP: help_popup(HELP_READING); continue;
                case MenuAction::LEAVE: return;
                // Relies on end_program not returning; control would otherwise run on into the
                // closing screens of QUIT.
                case MenuAction::INSTANT_QUIT: end_program(0);
                case MenuAction::QUIT: closing_sequence(); end_program(0);
                }
            }
            if (const MenuItem* item = find_item(section, byte)) {
                run_item(*item);
                break;  // the menu screen is written again after every item
            }
        }
    }
}
