#include "terminal/frame.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/attribute.h"
#include "console/cp437.h"
#include "terminal/row_cells.h"

namespace {

std::string rgb_sequence(int selector, std::uint32_t rgb) {
    return "\x1B[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

// A code page 437 glyph as an ANSI-BBS terminal is sent it: its own byte, but for the bytes
// such a terminal takes as controls (NUL, bell, backspace, tab, line feed, form feed, CR,
// ESC), which go as their ASCII stand-ins.
char line_byte(std::uint8_t glyph) {
    constexpr std::uint32_t CONTROLS =
        1u << 0 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13 | 1u << 27;
    if (glyph < 32 && (CONTROLS >> glyph & 1u) != 0) return cp437::to_ascii(glyph);
    return static_cast<char>(glyph);
}

// Unchanged cells between two changes are sent again when that is shorter than a cursor move.
constexpr int LONGEST_GAP_RESENT = 3;

// Whether a whole row looks on the terminal as `shown` has it; most often it is the same to
// the byte, which one compare finds.
bool row_looks_the_same(const Cell* shown, const Cell* wanted) {
    if (shown == nullptr) return false;
    return std::memcmp(shown, wanted, SCREEN_COLUMNS * sizeof(Cell)) == 0 ||
           unchanged_cells(shown, wanted).all();
}

// An ANSI attribute sequence alone: ESC [, parameters, m.
bool plain_rendition(std::string_view sequence) {
    if (sequence.size() < 3 || !sequence.starts_with("\x1B[") || sequence.back() != 'm')
        return false;
    return sequence.substr(2, sequence.size() - 3).find_first_not_of("0123456789;") ==
           std::string_view::npos;
}

// The attribute sequences of one change, appended one after another and joined into one
// where both are plain ANSI ones: "ESC[38;5;87m ESC[48;5;19m" becomes "ESC[38;5;87;48;5;19m".
class JoinedRenditions {
public:
    explicit JoinedRenditions(std::string& out) : out_(out) {}
    void add(const FrameWriter::Rendition& rendition) {
        if (rendition.bytes.empty()) return;
        if (ends_plain_ && rendition.plain) {
            out_.back() = ';';
            out_.append(rendition.bytes, 2);
        } else {
            out_ += rendition.bytes;
        }
        ends_plain_ = rendition.ends_plain;
    }

private:
    std::string& out_;
    bool ends_plain_ = false;  // whether the change so far ends in a plain ANSI sequence
};

// What the terminal must be set to for a cell. A blank shows only its background, and blink,
// which some consoles show as a bright background: it keeps whatever foreground and bold
// are set. `current` is -1 when unknown.
int attribute_for(int current, std::uint8_t wanted, bool shows_only_background) {
    // Without a branch: blanks and glyphs alternate in no order a predictor could learn.
    const int kept = shows_only_background && current >= 0 ? FOREGROUND_BITS : 0;
    return (current & kept) | (wanted & ~kept);
}

// Where the terminal's cursor stands, so that no move is sent to where it already is. Unknown
// (-1) at the start of a frame, and after a glyph in the terminal's last column, which leaves
// the next glyph to wrap.
struct TerminalCursor {
    int row = -1;
    int column = -1;
};

}  // namespace

FrameWriter::Rendition::Rendition(std::string sequence)
    : bytes(std::move(sequence)), plain(plain_rendition(bytes)) {
    const std::size_t last = bytes.rfind('\x1B');
    ends_plain = last != std::string::npos && plain_rendition(std::string_view(bytes).substr(last));
}

FrameWriter::FrameWriter(const TerminalDescription& terminal)
    : terminal_(terminal),
      reset_(terminal.reset),
      bold_(terminal.bold),
      blink_(terminal.blink),
      reverse_(terminal.reverse) {
    // Erasing paints the current background only on terminals with background colour erase.
    if (terminal.back_colour_erase || !terminal.colour) {
        erase_line_ = terminal.erase_line;
        erase_below_ = terminal.erase_below;
    }
    for (int colour = 0; colour < 16 && terminal.colour; ++colour) {
        // The exact VGA colours where the terminal takes 24-bit colour.
        if (terminal.depth == ColourDepth::TRUECOLOR) {
            foregrounds_[colour] = Rendition(rgb_sequence(38, vga_rgb(colour)));
            if (colour < 8) backgrounds_[colour] = Rendition(rgb_sequence(48, vga_rgb(colour)));
            continue;
        }
        const int number = terminal_colour(colour, terminal.depth);
        foregrounds_[colour] =
            Rendition(terminal.colour_sequence(terminal.foreground_format, number));
        if (colour < 8)
            backgrounds_[colour] =
                Rendition(terminal.colour_sequence(terminal.background_format, number));
    }
    for (int byte = 0; byte < 256; ++byte) {
        const auto glyph = static_cast<std::uint8_t>(byte);
        const std::string bytes = terminal.code_page_437 ? std::string(1, line_byte(glyph))
                                  : terminal.unicode     ? std::string(cp437::to_utf8(glyph))
                                                         : std::string(1, cp437::to_ascii(glyph));
        Glyph& entry = glyphs_[byte];
        entry.size = static_cast<std::uint8_t>(std::min(bytes.size(), sizeof entry.bytes));
        std::memcpy(entry.bytes, bytes.data(), entry.size);
    }
}

bool FrameWriter::bold(int attribute) const {
    return terminal_.depth == ColourDepth::EIGHT && is_bright(attribute);
}

bool FrameWriter::reversed(int attribute) const {
    // Without colours, as on the PC's monochrome adapter: a background shows as reverse video.
    return !terminal_.colour && background_of(attribute) != BLACK;
}

int FrameWriter::shown_foreground(int attribute) const {
    // With 8 colours bright is bold: the colour itself is the low three bits.
    return terminal_.depth == ColourDepth::EIGHT ? attribute & BASE_COLOUR_BITS
                                                 : foreground_of(attribute);
}

void FrameWriter::append_attribute_change(std::string& out, int from, int to) const {
    JoinedRenditions change(out);
    const bool blink_off = from >= 0 && blinks(from) && !blinks(to);
    const bool bold_off = from >= 0 && bold(from) && !bold(to);
    const bool reverse_off = from >= 0 && reversed(from) && !reversed(to);
    if (from < 0 || blink_off || bold_off || reverse_off) {
        change.add(reset_);
        if (bold(to)) change.add(bold_);
        if (blinks(to)) change.add(blink_);
        if (reversed(to)) change.add(reverse_);
        change.add(foregrounds_[shown_foreground(to)]);
        change.add(backgrounds_[background_of(to)]);
    } else {
        if (blinks(to) && !blinks(from)) change.add(blink_);
        if (bold(to) && !bold(from)) change.add(bold_);
        if (reversed(to) && !reversed(from)) change.add(reverse_);
        if (shown_foreground(to) != shown_foreground(from))
            change.add(foregrounds_[shown_foreground(to)]);
        if (background_of(to) != background_of(from)) change.add(backgrounds_[background_of(to)]);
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
    const auto needed = static_cast<std::size_t>(cells_to_draw(wanted.cells()));
    if (out.size() - start <= 2 * needed) return;
    // From a cleared screen the other way is the same frame after one more clear: never shorter.
    static const TextScreen cleared;
    if (*shown == cleared) return;
    // The other way is written after the first, given up as soon as it is no shorter, and the
    // longer of the two dropped.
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
    while (blank_from > 1 && erasable_cells(&wanted.at(blank_from - 1, 1)).all()) --blank_from;
    return blank_from;
}

void FrameWriter::move_to(FrameState& frame, int row, int column) const {
    if (frame.cursor.row == row && frame.cursor.column == column) return;
    append_cursor_move(frame.out, row, column);
    frame.cursor = {row, column};
}

void FrameWriter::append_row_changes(FrameState& frame, int row) const {
    const Cell* shown = frame.shown != nullptr ? &frame.shown->at(row, 1) : nullptr;
    const Cell* wanted = &frame.wanted.at(row, 1);
    // Most rows of a page turn that do not change are the same to the byte: one compare.
    if (shown != nullptr && std::memcmp(shown, wanted, SCREEN_COLUMNS * sizeof(Cell)) == 0) return;
    const RowCells unchanged = unchanged_cells(shown, wanted);
    // The blank end of the row (from cell `tail`, 0-based), erased with one sequence when the
    // background is black.
    const int tail = erase_line_.empty() ? SCREEN_COLUMNS : erasable_cells(wanted).end_run_start();
    append_row_cells(frame, row, wanted, unchanged, tail);
    if (unchanged.next(tail, false) < SCREEN_COLUMNS) {
        // An erase paints the current background, and blink on some consoles: both as the
        // blanks have them.
        move_to(frame, frame.top + row - 1, frame.left + tail);
        append_attribute(
            frame.out, frame.attribute,
            attribute_for(frame.attribute, without_blink(wanted[tail].attribute), true));
        frame.out += erase_line_;
    }
}

void FrameWriter::append_row_cells(FrameState& frame, int row, const Cell* wanted,
                                   const RowCells& unchanged, int end) const {
    // On a terminal that scrolls when its bottom-right cell is written, that cell is left to
    // the end of the row.
    const int last_cell = frame.width - frame.left - 1;
    const bool scrolls_at_last_cell =
        frame.top + row == frame.height && !terminal_.last_cell_safe && end > last_cell;
    if (scrolls_at_last_cell) end = last_cell;
    // Cells from `end` on are erased or left alone, so a run stops before them as before
    // unchanged ones. It goes on through a gap of unchanged cells shorter than a cursor move,
    // and stops where a longer one starts.
    const RowCells settled = unchanged | RowCells::from(end);
    const RowCells gap_starts = settled.runs_of(LONGEST_GAP_RESENT + 1);
    for (int cell = settled.next(0, false); cell < end;) {
        const int stop = gap_starts.next(cell, true);
        move_to(frame, frame.top + row - 1, frame.left + cell);
        append_run(frame, wanted, cell, stop);
        // After a glyph in the last column the next one wraps: where the cursor is, is unknown.
        frame.cursor.column = frame.left + stop < frame.width ? frame.left + stop : -1;
        cell = settled.next(stop, false);
    }
    if (scrolls_at_last_cell && !unchanged[last_cell]) append_pushed_last_cell(frame, row, wanted);
}

void FrameWriter::append_pushed_last_cell(FrameState& frame, int row, const Cell* wanted) const {
    // Drawn one column to the left and pushed into place by a character inserted before it,
    // the cursor never passes the last cell; where nothing can be inserted it is left as it is.
    const int cell = frame.width - frame.left - 1;
    if (terminal_.insert_blank.empty() || cell < 1) return;
    const int terminal_row = frame.top + row - 1;
    move_to(frame, terminal_row, frame.left + cell - 1);
    append_run(frame, wanted, cell, cell + 1);
    frame.cursor.column = frame.left + cell;
    move_to(frame, terminal_row, frame.left + cell - 1);
    frame.out += terminal_.insert_blank;
    append_run(frame, wanted, cell - 1, cell);  // the cell before it, into the inserted blank
    frame.cursor.column = frame.left + cell;
}

void FrameWriter::append_run(FrameState& frame, const Cell* wanted, int cell, int stop) const {
    // The glyphs between two attribute changes go into the frame in one append; the attribute
    // stays in a local, which the glyph stores cannot alias.
    // Each glyph is copied as its whole entry, size byte too, which the next one overwrites.
    char glyphs[SCREEN_COLUMNS * sizeof(Glyph::bytes) + sizeof(Glyph::size)];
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
        std::memcpy(glyphs_end, &glyph, sizeof glyph);
        glyphs_end += glyph.size;
    }
    frame.out.append(glyphs, static_cast<std::size_t>(glyphs_end - glyphs));
    frame.attribute = attribute;
}

void FrameWriter::append_erase_below(FrameState& frame, int blank_from) const {
    bool below_changed = false;
    for (int row = blank_from; row <= SCREEN_ROWS && !below_changed; ++row) {
        below_changed = !row_looks_the_same(
            frame.shown != nullptr ? &frame.shown->at(row, 1) : nullptr, &frame.wanted.at(row, 1));
    }
    if (!below_changed) return;
    move_to(frame, frame.top + blank_from - 1, 0);
    append_attribute(frame.out, frame.attribute,
                     attribute_for(frame.attribute,
                                   without_blink(frame.wanted.at(blank_from, 1).attribute), true));
    frame.out += erase_below_;
}
