// The red-bordered grey box shared by the save dialog and the save-unavailable notice.
#pragma once

#include "console/text_screen.h"

inline constexpr Rect DIALOG_FRAME = {12, 5, 55, 15};
inline constexpr Rect DIALOG_PANEL = {13, 6, 54, 14};
