// What the reader knows of the real terminal, read once from its terminfo entry: the strings
// that set it up, give it back and draw on it, already padded as terminfo asks, and the few
// facts the frame writer and the key decoder need.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminal/palette.h"

// A key string of the entry and the DOS key it stands for (one byte, or 0 and a scan code).
struct EntryKey {
    std::string sequence;
    std::string dos_key;
};

struct TerminalDescription {
    std::string name;  // the terminfo entry in use
    // Said on standard error once the terminal is given back, when TERM was not usable.
    std::string fallback_note;

    // Padded, ready to send; empty when the terminal lacks them.
    std::string clear, reset, bold, blink, reverse, erase_line, erase_below;
    std::string enter_alternate, leave_alternate, keypad_on, keypad_off, show_cursor, hide_cursor;
    // Parametrised: through append_cursor_move and colour_sequence.
    std::string move_format, foreground_format, background_format;

    ColourDepth depth = ColourDepth::EIGHT;
    bool colour = false;
    bool unicode = true;  // the locale's character set is UTF-8
    // The terminal shows code page 437 bytes themselves (an ANSI-BBS terminal), the picture
    // glyphs below 0x20 too, except the bytes it takes as controls.
    bool code_page_437 = false;
    bool back_colour_erase = false;
    // Writing the bottom-right cell leaves the cursor there instead of scrolling (terminfo xenl).
    bool last_cell_safe = false;
    // Inserts one blank at the cursor, moving the rest of the line right; empty when it cannot.
    std::string insert_blank;
    // cup is the ANSI form, so a move is formatted here instead of through tiparm.
    bool ansi_cursor_address = false;
    std::vector<EntryKey> keys;

    void append_cursor_move(std::string& out, int row, int column) const;
    // The padded sequence of a colour capability for one colour number.
    std::string colour_sequence(const std::string& capability, int number) const;
};

// A caller's ANSI-BBS terminal: code page 437, ANSI.SYS's cursor addressing, erase and
// colours (bright as bold, blink as blink), no terminfo; its keys include the BBS forms of
// Home, End, PgUp and PgDn.
TerminalDescription ansi_bbs_terminal();

// Reads the entry named `term` (TERM's value, or null when unset), set up for output on `fd`.
// An unset or unknown TERM falls back to a widely compatible entry. Nothing when the
// terminal cannot address the cursor or clear the screen: `refusal` then says why.
std::optional<TerminalDescription> describe_terminal(const char* term, int fd,
                                                     std::string& refusal);
