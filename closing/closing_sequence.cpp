#include "closing/closing_sequence.h"

#include "console/console.h"
#include "console/escape_sequences.h"
#include "content/12_closing.h"
#include "help/help_popup.h"

void closing_sequence() {
    // Keys already waiting are not dropped: each dismisses one screen as soon as it is drawn.
    if (!quiet_mode) {
        show_screen(content::closing::poem_screen);
        console_read_key();
        show_screen(content::closing::sysops_screen);
        console_read_key();
    }
    show_screen(content::closing::farewell_screen);
    console_read_key();
    show_screen(FINAL_RESET);
}
