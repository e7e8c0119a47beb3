// The PC's sixteen text colours as the VGA showed them: the one palette every picture of the
// screen is drawn in, on a truecolor terminal and in a browser alike.
#pragma once

#include <array>
#include <cstdint>

// 0xRRGGBB of PC colour 0-15 (0 black, 1 blue, ... 6 brown, 8 dark grey ...).
inline constexpr std::array<std::uint32_t, 16> VGA_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr std::uint32_t vga_rgb(int pc_colour) { return VGA_PALETTE[pc_colour & 15]; }
