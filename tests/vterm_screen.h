// A terminal emulator (libvterm) fed the bytes the frame writer sends, and what it shows
// compared with the grid those bytes should draw.
// vterm.h first: term.h defines "lines" and "columns" as macros.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "terminal/palette.h"
#include "console/text_screen.h"

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator(int height, int width)
        : vt(vterm_new(height, width)), screen(vterm_obtain_screen(vt)) {
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
    void write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell seen;
        vterm_screen_get_cell(screen, VTermPos{row, column}, &seen);
        return seen;
    }
    VTermPos cursor() const {
        VTermPos at;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &at);
        return at;
    }
};

// The PC colour an emulator's colour stands for at `depth`; -1 when none does.
inline int pc_colour(const VTermColor& colour, ColourDepth depth, bool background) {
    for (int pc = 0; pc < (background ? 8 : 16); ++pc) {
        if (depth == ColourDepth::TRUECOLOR) {
            const std::uint32_t rgb = static_cast<std::uint32_t>(
                colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
            if (VTERM_COLOR_IS_RGB(&colour) && rgb == vga_rgb(pc)) return pc;
        } else if (VTERM_COLOR_IS_INDEXED(&colour) &&
                   terminal_colour(pc, depth) == colour.indexed.idx) {
            return pc;
        }
    }
    return -1;
}

// The character a cell shows: its code page 437 glyph, or its ASCII stand-in.
inline char32_t shown_glyph(std::uint8_t character, bool unicode) {
    if (character == 0) return U' ';
    return unicode ? cp437::TO_UNICODE[character]
                   : static_cast<char32_t>(cp437::to_ascii(character));
}

// Whether the emulator shows `cell` as the grid has it: the glyph and background, and for
// anything but a blank its foreground and blink; with 8 colours bright is bold.
inline bool shows(const VTermScreenCell& seen, const Cell& cell, ColourDepth depth,
                  bool unicode = true) {
    const char32_t glyph = shown_glyph(cell.character, unicode);
    const char32_t seen_glyph = seen.chars[0] == 0 ? U' ' : seen.chars[0];
    const bool blank = glyph == U' ' || glyph == U'\u00A0';
    int foreground = cell.attribute & 0x0F;
    if (depth == ColourDepth::EIGHT) {
        foreground &= 7;
        if (!blank && seen.attrs.bold != ((cell.attribute & 0x08) != 0)) return false;
    }
    return seen_glyph == glyph && pc_colour(seen.bg, depth, true) == ((cell.attribute >> 4) & 7) &&
           (blank || (pc_colour(seen.fg, depth, false) == foreground &&
                      seen.attrs.blink == ((cell.attribute & 0x80) != 0)));
}
