#include "terminal/palette.h"

#include <array>

#include "console/attribute.h"

namespace {

constexpr std::array<int, 6> CUBE_LEVELS = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

std::uint32_t xterm_rgb(int colour) {
    if (colour >= 232) {
        const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(colour - 232);
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = colour - 16;
    return static_cast<std::uint32_t>(CUBE_LEVELS[cube / 36] << 16 |
                                      CUBE_LEVELS[cube / 6 % 6] << 8 | CUBE_LEVELS[cube % 6]);
}

long distance(std::uint32_t a, std::uint32_t b) {
    long total = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long difference =
            static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        total += difference * difference;
    }
    return total;
}

}  // namespace

int nearest_xterm256(std::uint32_t rgb) {
    int best = 16;
    for (int colour = 17; colour < 256; ++colour) {
        if (distance(xterm_rgb(colour), rgb) < distance(xterm_rgb(best), rgb)) best = colour;
    }
    return best;
}

int terminal_colour(int pc_colour, ColourDepth depth) {
    switch (depth) {
    case ColourDepth::XTERM_256: {
        static const std::array<int, 16> nearest = [] {
            std::array<int, 16> colours{};
            for (int colour = 0; colour < 16; ++colour)
                colours[colour] = nearest_xterm256(VGA_PALETTE[colour]);
            return colours;
        }();
        return nearest[pc_colour & 15];
    }
    case ColourDepth::SIXTEEN: return sgr_colour_of(pc_colour) + (pc_colour & BRIGHT_BIT);
    case ColourDepth::EIGHT:
    case ColourDepth::TRUECOLOR: break;
    }
    return sgr_colour_of(pc_colour);
}
