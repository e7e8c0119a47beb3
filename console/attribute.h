// The attribute byte beside every character of the text screen, its colour numbers, and the
// other colour order (ANSI's and curses') it meets at the terminal.
#pragma once

#include <array>
#include <cstdint>

// Bits 0-3 foreground colour (bit 3 its bright form), bits 4-6 background colour, bit 7 blink.
inline constexpr std::uint8_t FOREGROUND_BITS = 0x0F;
inline constexpr std::uint8_t BRIGHT_BIT = 0x08;
inline constexpr std::uint8_t BASE_COLOUR_BITS = 0x07;
inline constexpr std::uint8_t BACKGROUND_BITS = 0x70;
inline constexpr int BACKGROUND_SHIFT = 4;
inline constexpr std::uint8_t BLINK_BIT = 0x80;

// The PC's colour numbers; 8-15 are the bright forms of 0-7.
inline constexpr int BLACK = 0;
inline constexpr int CYAN = 3;
inline constexpr int RED = 4;
inline constexpr int LIGHT_GREY = 7;

inline constexpr std::uint8_t LIGHT_GREY_ON_BLACK = LIGHT_GREY;

constexpr int foreground_of(int attribute) { return attribute & FOREGROUND_BITS; }
constexpr int background_of(int attribute) {
    return (attribute & BACKGROUND_BITS) >> BACKGROUND_SHIFT;
}
constexpr bool is_bright(int attribute) { return (attribute & BRIGHT_BIT) != 0; }
constexpr bool blinks(int attribute) { return (attribute & BLINK_BIT) != 0; }
// Only the background: what a clear or a scroll leaves behind.
constexpr std::uint8_t background_only(int attribute) {
    return static_cast<std::uint8_t>(attribute & BACKGROUND_BITS);
}
constexpr std::uint8_t without_blink(int attribute) {
    return static_cast<std::uint8_t>(attribute & ~BLINK_BIT);
}

// ANSI and curses number red 1 and blue 4; the PC numbers blue 1 and red 4. Swapping the two
// is its own inverse, so the one table turns either order into the other.
inline constexpr std::array<int, 8> SWAP_COLOUR_ORDER = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int sgr_colour_of(int pc_colour) {
    return SWAP_COLOUR_ORDER[pc_colour & BASE_COLOUR_BITS];
}
constexpr int pc_colour_of(int sgr_colour) {
    return SWAP_COLOUR_ORDER[sgr_colour & BASE_COLOUR_BITS];
}
