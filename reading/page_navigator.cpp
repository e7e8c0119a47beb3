#include "reading/page_navigator.h"

#include "console/console.h"
#include "console/dos_keys.h"
#include "console/key_table.h"
#include "help/help_popup.h"

const char navigator_prompt[] =
    "\n   <D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article";

namespace {

enum class Step { QUIT, FIRST, NEXT, LAST, PREVIOUS, EXTENDED, SAVE };

struct KeyStep {
    std::int8_t key;
    Step step;
};

constexpr KeyStep KEY_STEPS[] = {
    {ESC, Step::QUIT},     {'B', Step::FIRST},  {'b', Step::FIRST}, {'D', Step::NEXT},
    {'d', Step::NEXT},     {'L', Step::LAST},   {'l', Step::LAST},  {'U', Step::PREVIOUS},
    {'u', Step::PREVIOUS}, {0, Step::EXTENDED},
};

constexpr KeyStep EXTENDED_STEPS[] = {
    {SCAN_F2, Step::SAVE},  {SCAN_HOME, Step::FIRST}, {SCAN_PGUP, Step::PREVIOUS},
    {SCAN_END, Step::LAST}, {SCAN_PGDN, Step::NEXT},
};

}  // namespace

std::int16_t page_navigator(std::int16_t current_page, std::int16_t page_count) {
    show_formatted(navigator_prompt);
    while (true) {
        const KeyStep* found = find_key(KEY_STEPS, wait_key());
        if (found != nullptr && found->step == Step::EXTENDED) {
            found = find_key(EXTENDED_STEPS, help_popup(HELP_READING));
        }
        // Either lookup may find nothing; the wait then goes on without a new prompt.
        if (found == nullptr) continue;
        switch (found->step) {
        case Step::QUIT: return NAV_QUIT;
        case Step::SAVE: return NAV_SAVE;
        case Step::FIRST: return 0;
        // Not capped at the last page, since the caller takes page_count as the end of the
        // article.
        case Step::NEXT: return static_cast<std::int16_t>(current_page + 1);
        case Step::LAST: return static_cast<std::int16_t>(page_count - 1);
        case Step::PREVIOUS:
            // Page 0 stays at 0: subtracting 1 would give -1, which is NAV_QUIT, and close the
            // article.
            return current_page == 0 ? std::int16_t{0}
                                     : static_cast<std::int16_t>(current_page - 1);
        case Step::EXTENDED: break;
        }
    }
}
