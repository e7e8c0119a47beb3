#include "console/terminal_frame.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/attribute.h"
#include "console/cp437.h"

namespace {

std::string rgb_sequence(int selector, std::uint32_t rgb) {
    return "\x1B[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

// Unchanged cells between two changes are sent again when that is shorter than a cursor move.
constexpr int LONGEST_GAP_RESENT = 3;

// A cell as one 16-bit word, its character low and its attribute high, so that the tests a
// frame makes of every cell are a mask or two.
inline unsigned word_of(const Cell& cell) { return cell.character | unsigned{cell.attribute} << 8; }
// The character bits that tell a blank (space or NUL) from every other glyph.
constexpr unsigned NOT_BLANK_BITS = 0xFF & ~unsigned{' '};
constexpr unsigned BACKGROUND_WORD_BITS = unsigned{BACKGROUND_BITS} << 8;
// What a blank shows of its attribute: the background, and blink.
constexpr unsigned SHOWN_BY_BLANK_BITS = unsigned{BACKGROUND_BITS | BLINK_BIT} << 8;

inline bool blank(const Cell& cell) { return (word_of(cell) & NOT_BLANK_BITS) == 0; }

// A cell an erase on black shows the same: a blank on black.
inline bool erasable(const Cell& cell) {
    return (word_of(cell) & (NOT_BLANK_BITS | BACKGROUND_WORD_BITS)) == 0;
}

// An ANSI attribute sequence alone: ESC [, parameters, m.
bool plain_rendition(std::string_view sequence) {
    if (sequence.size() < 3 || !sequence.starts_with("\x1B[") || sequence.back() != 'm')
        return false;
    return sequence.substr(2, sequence.size() - 3).find_first_not_of("0123456789;") ==
           std::string_view::npos;
}

// Appends an attribute sequence to the ones of one change (from `change_start` in `out`), joined
// into one sequence where both are plain ANSI ones: "ESC[38;5;87m ESC[48;5;19m" becomes
// "ESC[38;5;87;48;5;19m".
void append_rendition(std::string& out, std::size_t change_start, const std::string& sequence) {
    const std::string_view change = std::string_view(out).substr(change_start);
    const std::size_t last = change.rfind('\x1B');
    if (last != std::string_view::npos && plain_rendition(change.substr(last)) &&
        plain_rendition(sequence)) {
        out.back() = ';';
        out.append(sequence, 2);
        return;
    }
    out += sequence;
}

// Two blanks look the same on the same background (and blink), whatever their foreground.
// Written without branches: in running text, whether two cells match is a coin toss that
// a branch would keep mispredicting.
inline bool looks_same(const Cell& a, const Cell& b) {
    const unsigned differ = word_of(a) ^ word_of(b);
    const bool both_blank = ((word_of(a) | word_of(b)) & NOT_BLANK_BITS) == 0;
    return (differ == 0) | (both_blank & ((differ & SHOWN_BY_BLANK_BITS) == 0));
}

// Whether `count` cells of a row look on the terminal as `shown` has them (nothing is known
// of them when null). Most often they are the same to the byte: one compare.
bool look_the_same(const Cell* shown, const Cell* wanted, int count) {
    if (shown == nullptr) return false;
    if (std::memcmp(shown, wanted, static_cast<std::size_t>(count) * sizeof(Cell)) == 0)
        return true;
    for (int i = 0; i < count; ++i) {
        if (!looks_same(shown[i], wanted[i])) return false;
    }
    return true;
}

// What the terminal must be set to for a cell. A blank shows only its background, and blink,
// which some consoles show as a bright background: it keeps whatever foreground and bold
// are set. `current` is -1 when unknown.
int attribute_for(int current, std::uint8_t wanted, bool shows_only_background) {
    if (!shows_only_background || current < 0) return wanted;
    return (current & FOREGROUND_BITS) | (wanted & (BACKGROUND_BITS | BLINK_BIT));
}

// Where the terminal's cursor stands, so that no move is sent to where it already is. Unknown
// (-1) at the start of a frame, and after a glyph in the terminal's last column, which leaves
// the next glyph to wrap.
struct TerminalCursor {
    int row = -1;
    int column = -1;
};

}  // namespace

FrameWriter::FrameWriter(const TerminalDescription& terminal) : terminal_(terminal) {
    // Erasing paints the current background only on terminals with background colour erase.
    if (terminal.back_colour_erase || !terminal.colour) {
        erase_line_ = terminal.erase_line;
        erase_below_ = terminal.erase_below;
    }
    for (int colour = 0; colour < 16 && terminal.colour; ++colour) {
        // The exact VGA colours where the terminal takes 24-bit colour.
        if (terminal.depth == ColourDepth::TRUECOLOR) {
            foregrounds_[colour] = rgb_sequence(38, vga_rgb(colour));
            if (colour < 8) backgrounds_[colour] = rgb_sequence(48, vga_rgb(colour));
            continue;
        }
        const int number = terminal_colour(colour, terminal.depth);
        foregrounds_[colour] = terminal.colour_sequence(terminal.foreground_format, number);
        if (colour < 8)
            backgrounds_[colour] = terminal.colour_sequence(terminal.background_format, number);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const auto glyph = static_cast<std::uint8_t>(byte);
        const std::string bytes = terminal.unicode ? std::string(cp437::to_utf8(glyph))
                                                   : std::string(1, cp437::to_ascii(glyph));
        Glyph& entry = glyphs_[byte];
        entry.size = static_cast<std::uint8_t>(std::min(bytes.size(), sizeof entry.bytes));
        std::memcpy(entry.bytes, bytes.data(), entry.size);
    }
}

bool FrameWriter::bold(int attribute) const {
    return terminal_.depth == ColourDepth::EIGHT && is_bright(attribute);
}

int FrameWriter::shown_foreground(int attribute) const {
    // With 8 colours bright is bold: the colour itself is the low three bits.
    return terminal_.depth == ColourDepth::EIGHT ? attribute & BASE_COLOUR_BITS
                                                 : foreground_of(attribute);
}

void FrameWriter::append_attribute_change(std::string& out, int from, int to) const {
    const std::size_t start = out.size();
    const bool blink_off = from >= 0 && blinks(from) && !blinks(to);
    const bool bold_off = from >= 0 && bold(from) && !bold(to);
    if (from < 0 || blink_off || bold_off) {
        out += terminal_.reset;
        if (bold(to)) append_rendition(out, start, terminal_.bold);
        if (blinks(to)) append_rendition(out, start, terminal_.blink);
        append_rendition(out, start, foregrounds_[shown_foreground(to)]);
        append_rendition(out, start, backgrounds_[background_of(to)]);
    } else {
        if (blinks(to) && !blinks(from)) append_rendition(out, start, terminal_.blink);
        if (bold(to) && !bold(from)) append_rendition(out, start, terminal_.bold);
        if (shown_foreground(to) != shown_foreground(from))
            append_rendition(out, start, foregrounds_[shown_foreground(to)]);
        if (background_of(to) != background_of(from))
            append_rendition(out, start, backgrounds_[background_of(to)]);
    }
}

void FrameWriter::append_attribute(std::string& out, int& current, int wanted) const {
    if (wanted == current) return;
    append_attribute_change(out, current, wanted);
    current = wanted;
}

std::string FrameWriter::attribute_sequence(std::uint8_t attribute) const {
    std::string out;
    append_attribute_change(out, -1, attribute);
    return out;
}

void FrameWriter::append_frame(std::string& out, const TextScreen* shown, const TextScreen& wanted,
                               int height, int width) const {
    const std::size_t start = out.size();
    append_changes(out, shown, wanted, height, width, -1, std::string::npos);
    // A page that replaces most of the picture can be cheaper drawn again on a cleared screen,
    // as the page itself was; worth a try only when the changes cost more than two bytes for
    // each cell that the cleared screen would still need. Below that, over the pages,
    // the redraw was shorter by a few bytes at most, and rarely: not worth drawing twice.
    if (shown == nullptr) return;
    std::size_t needed = 0;
    for (const Cell& cell : wanted.cells()) needed += !erasable(cell);
    if (out.size() - start <= 2 * needed) return;
    // The other way is written after the first, given up as soon as it is no shorter, and the
    // longer of the two dropped.
    static const TextScreen cleared;
    const std::size_t first_end = out.size();
    const std::size_t no_shorter_at = first_end + (first_end - start);
    append_attribute_change(out, -1, LIGHT_GREY_ON_BLACK);
    out += terminal_.clear;
    if (append_changes(out, &cleared, wanted, height, width, LIGHT_GREY_ON_BLACK, no_shorter_at) &&
        out.size() < no_shorter_at) {
        out.erase(start, first_end - start);
    } else {
        out.resize(first_end);
    }
}

// What one frame has written so far and where it has left the terminal.
struct FrameWriter::FrameState {
    std::string& out;
    const TextScreen* shown;
    const TextScreen& wanted;
    int top, left, height, width;
    int attribute;  // the one the terminal has set, -1 when unknown
    TerminalCursor cursor;
};

bool FrameWriter::append_changes(std::string& out, const TextScreen* shown,
                                 const TextScreen& wanted, int height, int width, int attribute,
                                 std::size_t give_up_at) const {
    FrameState frame{
        out,   shown,     wanted, (height - SCREEN_ROWS) / 2, (width - SCREEN_COLUMNS) / 2, height,
        width, attribute, {}};
    const int blank_from = first_blank_row(wanted);
    for (int row = 1; row < blank_from; ++row) {
        append_row_changes(frame, row);
        if (out.size() >= give_up_at) return false;
    }
    append_erase_below(frame, blank_from);
    move_to(frame, frame.top + wanted.cursor_row - 1, frame.left + wanted.cursor_column - 1);
    return true;
}

int FrameWriter::first_blank_row(const TextScreen& wanted) const {
    int blank_from = SCREEN_ROWS + 1;
    if (erase_below_.empty()) return blank_from;
    auto blank_row = [&](int row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (!erasable(wanted.at(row, column))) return false;
        }
        return true;
    };
    while (blank_from > 1 && blank_row(blank_from - 1)) --blank_from;
    return blank_from;
}

void FrameWriter::move_to(FrameState& frame, int row, int column) const {
    if (frame.cursor.row == row && frame.cursor.column == column) return;
    append_cursor_move(frame.out, row, column);
    frame.cursor = {row, column};
}

void FrameWriter::append_row_changes(FrameState& frame, int row) const {
    const TextScreen* shown = frame.shown;
    const TextScreen& wanted = frame.wanted;
    // Most rows of a page turn that do not change are the same to the byte: one compare.
    if (shown != nullptr &&
        std::memcmp(&shown->at(row, 1), &wanted.at(row, 1), SCREEN_COLUMNS * sizeof(Cell)) == 0) {
        return;
    }
    // The blank end of the row, erased with one sequence when the background is black.
    int tail = SCREEN_COLUMNS + 1;
    if (!erase_line_.empty()) {
        while (tail > 1 && erasable(wanted.at(row, tail - 1))) --tail;
    }
    append_row_cells(frame, row, tail);
    const bool tail_changed =
        tail <= SCREEN_COLUMNS && !look_the_same(shown != nullptr ? &shown->at(row, tail) : nullptr,
                                                 &wanted.at(row, tail), SCREEN_COLUMNS + 1 - tail);
    if (tail_changed) {
        // An erase paints the current background, and blink on some consoles: both as the
        // blanks have them.
        move_to(frame, frame.top + row - 1, frame.left + tail - 1);
        append_attribute(
            frame.out, frame.attribute,
            attribute_for(frame.attribute, without_blink(wanted.at(row, tail).attribute), true));
        frame.out += erase_line_;
    }
}

void FrameWriter::append_row_cells(FrameState& frame, int row, int tail) const {
    const Cell* wanted = &frame.wanted.at(row, 1);
    const Cell* shown = frame.shown != nullptr ? &frame.shown->at(row, 1) : nullptr;
    // Cells [0, end) of the row; the bottom-right cell of a terminal that scrolls when it is
    // written is left as it is.
    int end = tail - 1;
    if (frame.top + row == frame.height && !terminal_.last_cell_safe)
        end = std::min(end, frame.width - frame.left - 1);
    for (int cell = 0; cell < end;) {
        if (shown != nullptr && looks_same(shown[cell], wanted[cell])) {
            ++cell;
            continue;
        }
        move_to(frame, frame.top + row - 1, frame.left + cell);
        cell = append_run(frame, wanted, shown, cell, end);
        // After a glyph in the last column the next one wraps: where the cursor is, is unknown.
        frame.cursor.column = frame.left + cell < frame.width ? frame.left + cell : -1;
    }
}

int FrameWriter::append_run(FrameState& frame, const Cell* wanted, const Cell* shown, int cell,
                            int end) const {
    // Where the run stops: at the first unchanged cell past the longest gap worth resending.
    int stop = cell;
    for (int gap = 0; stop < end; ++stop) {
        gap = shown != nullptr && looks_same(shown[stop], wanted[stop]) ? gap + 1 : 0;
        if (gap > LONGEST_GAP_RESENT) break;
    }
    // The glyphs between two attribute changes go into the frame in one append; the attribute
    // stays in a local, which the glyph stores cannot alias.
    char glyphs[SCREEN_COLUMNS * sizeof(Glyph::bytes)];
    char* glyphs_end = glyphs;
    int attribute = frame.attribute;
    for (; cell < stop; ++cell) {
        const Cell wanted_cell = wanted[cell];
        const int wanted_attribute =
            attribute_for(attribute, wanted_cell.attribute, blank(wanted_cell));
        if (wanted_attribute != attribute) {
            frame.out.append(glyphs, static_cast<std::size_t>(glyphs_end - glyphs));
            glyphs_end = glyphs;
            append_attribute(frame.out, attribute, wanted_attribute);
        }
        const Glyph& glyph = glyphs_[wanted_cell.character];
        std::memcpy(glyphs_end, glyph.bytes, sizeof glyph.bytes);
        glyphs_end += glyph.size;
    }
    frame.out.append(glyphs, static_cast<std::size_t>(glyphs_end - glyphs));
    frame.attribute = attribute;
    return stop;
}

void FrameWriter::append_erase_below(FrameState& frame, int blank_from) const {
    bool below_changed = false;
    for (int row = blank_from; row <= SCREEN_ROWS && !below_changed; ++row) {
        below_changed = !look_the_same(frame.shown != nullptr ? &frame.shown->at(row, 1) : nullptr,
                                       &frame.wanted.at(row, 1), SCREEN_COLUMNS);
    }
    if (!below_changed) return;
    move_to(frame, frame.top + blank_from - 1, 0);
    append_attribute(frame.out, frame.attribute,
                     attribute_for(frame.attribute,
                                   without_blink(frame.wanted.at(blank_from, 1).attribute), true));
    frame.out += erase_below_;
}
