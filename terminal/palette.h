// The PC's sixteen text colours as the real terminal can show them.
#pragma once

#include <cstdint>

#include "console/palette.h"

enum class ColourDepth { EIGHT, SIXTEEN, XTERM_256, TRUECOLOR };

// The terminal colour number for PC colour 0-15 (0 black, 1 blue, ... 6 brown, 8 dark grey ...).
// With 256 colours, the nearest of the fixed colours 16-255 to the VGA palette, so the theme's
// own first sixteen never change the PC's look; with 16, the terminal's own colours 0-15;
// with 8, colours 0-7 (bright shown as bold by the caller). With 24-bit colour the caller
// sends vga_rgb instead.
int terminal_colour(int pc_colour, ColourDepth depth);

// The xterm colour from 16 to 255 nearest to a 0xRRGGBB colour.
int nearest_xterm256(std::uint32_t rgb);
