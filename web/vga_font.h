// The PC's text-mode glyphs: 256 characters of code page 437, 8 x 16 pixels, one byte a row
// with the leftmost pixel in the top bit. Made at build time from a Debian console font.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t GLYPH_COUNT = 256;
inline constexpr std::size_t GLYPH_ROWS = 16;

using VgaFont = std::array<std::array<std::uint8_t, GLYPH_ROWS>, GLYPH_COUNT>;
extern const VgaFont VGA_FONT;
