// The red-bordered grey box of the save dialog and of the save-unavailable notice.
#pragma once

#include "console/text_screen.h"

inline constexpr Rect DIALOG_FRAME = {12, 5, 55, 15};
inline constexpr Rect DIALOG_PANEL = {13, 6, 54, 14};

// Clears the frame in red and the panel inside it in light grey; the console window is left
// on the panel, black on light grey, its cursor at the panel's top left.
void open_dialog_box();

// The console window on the panel, black on light grey, without clearing it.
void use_dialog_panel();
