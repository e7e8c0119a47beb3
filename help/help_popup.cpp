#include "help/help_popup.h"

#include <string_view>

#include "console/attribute.h"
#include "console/console.h"
#include "console/dos_keys.h"
#include "issue/main_texts.h"

std::int16_t quiet_mode = 0;

namespace {

constexpr Rect HELP_BOX = {17, 4, 65, 21};
constexpr std::uint8_t BLANK = ' ';

constexpr std::uint8_t PASSED_BACK[] = {SCAN_F2, SCAN_HOME, SCAN_PGUP, SCAN_END, SCAN_PGDN};

void show_help_box(int type) {
    console_set_foreground(BLACK);
    console_set_background(CYAN);
    // The cells under the box must be saved before console_write covers them.
    CellBuffer saved = console_obtain_buffer(cell_bytes(HELP_BOX));
    if (saved)
        console_save_rect(HELP_BOX.left, HELP_BOX.top, HELP_BOX.right, HELP_BOX.bottom, saved);
    console_window(HELP_BOX.left, HELP_BOX.top, HELP_BOX.right, HELP_BOX.bottom);
    // The text fills rows 4-20 exactly; row 21 keeps what it showed.
    console_write(std::string_view(type == HELP_PAGE_ONE ? HELP_TEXT_PAGE_ONE : HELP_TEXT_READING,
                                   HELP_TEXT_SIZE));
    console_read_key();
    // Without a buffer the box stays until the caller's next screen is drawn over it.
    if (saved)
        console_restore_rect(HELP_BOX.left, HELP_BOX.top, HELP_BOX.right, HELP_BOX.bottom, saved);
    console_window(WHOLE_SCREEN.left, WHOLE_SCREEN.top, WHOLE_SCREEN.right, WHOLE_SCREEN.bottom);
}

}  // namespace

std::uint8_t help_popup(int type) {
    // Read even in quiet mode, or the scan code would stay behind and reach the key loop as a key
    // of its own.
    const std::uint8_t scan_code = console_read_key();
    if (quiet_mode) return BLANK;
    if (scan_code == SCAN_F1) {
        show_help_box(type);
        return SCAN_F1;
    }
    for (std::uint8_t passed : PASSED_BACK) {
        if (scan_code == passed) return scan_code;
    }
    return 0;
}
