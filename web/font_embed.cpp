// Build step: turns a PSF1 console font of 256 glyphs of 8 x 16 into the PC glyph table the web
// edition draws with. Fails, naming the glyph, unless every one of the 256 is there in code page
// 437 order: the font's Unicode table must give each position the character code page 437 has
// there, and only the blank characters may be blank.
//
//   font_embed FONT.psf OUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "web/vga_font.h"

namespace {

constexpr std::uint8_t PSF1_MAGIC[] = {0x36, 0x04};
constexpr std::uint8_t PSF1_MODE_512 = 0x01;
constexpr std::uint8_t PSF1_MODE_HAS_TABLE = 0x02;
constexpr std::size_t HEADER = 4;
constexpr std::uint16_t END_OF_GLYPH = 0xFFFF;
constexpr std::uint16_t START_OF_SEQUENCE = 0xFFFE;

int fail(const std::string& why) {
    std::cerr << "font_embed: " << why << '\n';
    return 1;
}

std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The code points the font's Unicode table gives each glyph; sequences are skipped.
std::vector<std::set<char32_t>> unicode_table(const std::vector<std::uint8_t>& font,
                                              std::size_t start) {
    std::vector<std::set<char32_t>> table(1);
    bool in_sequence = false;
    for (std::size_t at = start; at + 1 < font.size() && table.size() <= GLYPH_COUNT; at += 2) {
        const auto value = static_cast<std::uint16_t>(font[at] | font[at + 1] << 8);
        if (value == END_OF_GLYPH) {
            table.emplace_back();
            in_sequence = false;
        } else if (value == START_OF_SEQUENCE) {
            in_sequence = true;
        } else if (!in_sequence) {
            table.back().insert(value);
        }
    }
    table.pop_back();
    return table;
}

bool blank(const std::uint8_t* glyph) {
    for (std::size_t row = 0; row < GLYPH_ROWS; ++row)
        if (glyph[row] != 0) return false;
    return true;
}

// The characters a PC drew as nothing: NUL, the space and the no-break space.
bool drawn_blank(int byte) { return byte == 0x00 || byte == 0x20 || byte == 0xFF; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: font_embed FONT.psf OUT.cpp");
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> font{std::istreambuf_iterator<char>(in), {}};
    if (font.size() < HEADER || font[0] != PSF1_MAGIC[0] || font[1] != PSF1_MAGIC[1])
        return fail(std::string(argv[1]) + " is not a PSF1 font");
    const std::uint8_t mode = font[2];
    if (font[3] != GLYPH_ROWS) return fail("the glyphs are not 16 rows high");
    const std::size_t glyphs = (mode & PSF1_MODE_512) ? 512 : 256;
    if (font.size() < HEADER + glyphs * GLYPH_ROWS) return fail("the font is cut short");
    if (!(mode & PSF1_MODE_HAS_TABLE)) return fail("the font has no Unicode table");
    const auto table = unicode_table(font, HEADER + glyphs * GLYPH_ROWS);
    for (int byte = 0; byte < static_cast<int>(GLYPH_COUNT); ++byte) {
        const std::uint8_t* glyph = &font[HEADER + static_cast<std::size_t>(byte) * GLYPH_ROWS];
        const bool in_order = static_cast<std::size_t>(byte) < table.size() &&
                              (byte == 0 || table[static_cast<std::size_t>(byte)].contains(
                                                cp437::TO_UNICODE[static_cast<std::size_t>(byte)]));
        if (!in_order || blank(glyph) != drawn_blank(byte))
            return fail("glyph " + hex(static_cast<unsigned>(byte)) +
                        " of code page 437 is missing");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Made by font_embed from " << argv[1] << "; do not edit.\n"
        << "#include \"web/vga_font.h\"\n\nconst VgaFont VGA_FONT = {{\n";
    for (std::size_t byte = 0; byte < GLYPH_COUNT; ++byte) {
        out << "    {";
        for (std::size_t row = 0; row < GLYPH_ROWS; ++row)
            out << (row ? "," : "") << static_cast<int>(font[HEADER + byte * GLYPH_ROWS + row]);
        out << "},\n";
    }
    out << "}};\n";
    return out ? 0 : fail(std::string("cannot write ") + argv[2]);
}
