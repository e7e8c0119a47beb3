/*
 * Draws the dialog box by clearing the frame and then the smaller panel over it, which leaves the
 * frame's outer cells as the red border.
 */
#include "console/dialog_box.h"

#include "console/attribute.h"
#include "console/console.h"

void open_dialog_box() {
    console_window(DIALOG_FRAME.left, DIALOG_FRAME.top, DIALOG_FRAME.right, DIALOG_FRAME.bottom);
    console_set_background(RED);
    console_clear_window();
    use_dialog_panel();
    console_clear_window();
}

void use_dialog_panel() {
    console_window(DIALOG_PANEL.left, DIALOG_PANEL.top, DIALOG_PANEL.right, DIALOG_PANEL.bottom);
    console_set_foreground(BLACK);
    console_set_background(LIGHT_GREY);
}
