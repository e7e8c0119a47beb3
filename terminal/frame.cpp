#include "terminal/frame.h"

#include <algorithm>
#include <bit>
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

// The character bits that tell a blank (space or NUL) from every other glyph.
constexpr std::uint8_t NOT_BLANK_BITS = 0xFF & ~unsigned{' '};

inline bool blank(const Cell& cell) { return (cell.character & NOT_BLANK_BITS) == 0; }

// A row's cells as bits, bit 0 its first column: the tests of a frame are made for eight cells
// at a time, and runs of changed cells are found with shifts and masks.
using RowBits = unsigned __int128;
constexpr RowBits NO_CELLS = 0;
constexpr RowBits ALL_CELLS = (RowBits{1} << SCREEN_COLUMNS) - 1;
constexpr RowBits from_cell(int cell) { return ~RowBits{0} << cell; }

int lowest_cell(RowBits cells) {
    const auto low = static_cast<std::uint64_t>(cells);
    return low != 0 ? std::countr_zero(low)
                    : 64 + std::countr_zero(static_cast<std::uint64_t>(cells >> 64));
}
int highest_cell(RowBits cells) {
    const auto high = static_cast<std::uint64_t>(cells >> 64);
    return high != 0 ? 127 - std::countl_zero(high)
                     : 63 - std::countl_zero(static_cast<std::uint64_t>(cells));
}

// Eight cells as the grid lays them out, character and attribute byte in turn; masks are made
// byte by byte, and a cell's test is whether its 16-bit lane is zero.
using EightCells = std::uint8_t __attribute__((vector_size(16)));
using EightLanes = std::uint16_t __attribute__((vector_size(16)));
using EightTests = std::int16_t __attribute__((vector_size(16)));
using EightFlags = std::int8_t __attribute__((vector_size(8)));
using EightCharacters = std::uint8_t __attribute__((vector_size(8)));
static_assert(sizeof(Cell) == 2 && SCREEN_COLUMNS % 8 == 0);
static_assert(std::endian::native == std::endian::little, "lane i of eight is bit i of a row");

constexpr EightCells each_cell(std::uint8_t character, std::uint8_t attribute) {
    return EightCells{character, attribute, character, attribute, character, attribute,
                      character, attribute, character, attribute, character, attribute,
                      character, attribute, character, attribute};
}

EightCells eight_cells(const Cell* cells) {
    EightCells bytes;
    std::memcpy(&bytes, cells, sizeof bytes);
    return bytes;
}

EightTests zero_cells(EightCells bytes) { return reinterpret_cast<EightLanes>(bytes) == 0; }

// One bit for each of the eight tests, the first lowest.
unsigned test_bits(EightTests tests) {
    const auto flags = __builtin_convertvector(tests, EightFlags);
    std::uint64_t bytes;
    std::memcpy(&bytes, &flags, sizeof bytes);
    return static_cast<unsigned>(((bytes & 0x8040201008040201) * 0x0101010101010101) >> 56);
}

// The row's bits in two words of its own, which shift without a carry between them.
template <typename EightTest>
RowBits row_bits(EightTest test) {
    std::uint64_t low = 0, high = 0;
    for (int cell = 0; cell < 64; cell += 8) low |= std::uint64_t{test_bits(test(cell))} << cell;
    for (int cell = 64; cell < SCREEN_COLUMNS; cell += 8)
        high |= std::uint64_t{test_bits(test(cell))} << (cell - 64);
    return RowBits{high} << 64 | low;
}

// Which of eight cells an erase on black shows the same: blanks on black.
EightTests erasable_eight(const Cell* cells) {
    return zero_cells(eight_cells(cells) & each_cell(NOT_BLANK_BITS, BACKGROUND_BITS));
}

RowBits erasable_cells(const Cell* row) {
    return row_bits([row](int cell) { return erasable_eight(row + cell); });
}

// How many cells of the screen an erase does not draw.
int cells_to_draw(const TextScreen& screen) {
    const std::span<const Cell> cells = screen.cells();
    EightTests erasable{};
    for (std::size_t cell = 0; cell < cells.size(); cell += 8)
        erasable -= erasable_eight(&cells[cell]);
    int count = static_cast<int>(cells.size());
    for (int lane = 0; lane < 8; ++lane) count -= erasable[lane];
    return count;
}

// The cells of `wanted` that look on the terminal as `shown` has them (none when nothing is
// known of it): the same cell, or two blanks on the same background and blink, whatever their
// foreground.
RowBits unchanged_cells(const Cell* shown, const Cell* wanted) {
    if (shown == nullptr) return NO_CELLS;
    return row_bits([shown, wanted](int cell) {
        const EightCells was = eight_cells(shown + cell), is = eight_cells(wanted + cell);
        const EightCells differ = was ^ is;
        const EightTests both_blank = zero_cells((was | is) & each_cell(NOT_BLANK_BITS, 0));
        return zero_cells(differ) |
               (both_blank & zero_cells(differ & each_cell(0, BACKGROUND_BITS | BLINK_BIT)));
    });
}

// Whether eight cells are printable ASCII (space to tilde), all in `attribute`: code page 437
// is ASCII there, so their glyphs are their own bytes in either form a terminal takes.
bool ascii_in(EightCells cells, std::uint8_t attribute) {
    const EightCells offset = cells - each_cell(' ', attribute);
    const auto inside = offset < each_cell('~' - ' ' + 1, 1);
    std::uint64_t halves[2];
    std::memcpy(halves, &inside, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// The character bytes of eight cells, in order.
EightCharacters characters_of(EightCells cells) {
    return __builtin_convertvector(reinterpret_cast<EightLanes>(cells), EightCharacters);
}

// Whether a whole row looks on the terminal as `shown` has it; most often it is the same to
// the byte, which one compare finds.
bool row_looks_the_same(const Cell* shown, const Cell* wanted) {
    if (shown == nullptr) return false;
    return std::memcmp(shown, wanted, SCREEN_COLUMNS * sizeof(Cell)) == 0 ||
           unchanged_cells(shown, wanted) == ALL_CELLS;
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

FrameWriter::Rendition::Rendition(std::string sequence)
    : bytes(std::move(sequence)), plain(plain_rendition(bytes)) {
    const std::size_t last = bytes.rfind('\x1B');
    ends_plain = last != std::string::npos && plain_rendition(std::string_view(bytes).substr(last));
}

FrameWriter::FrameWriter(const TerminalDescription& terminal)
    : terminal_(terminal), reset_(terminal.reset), bold_(terminal.bold), blink_(terminal.blink) {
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
    JoinedRenditions change(out);
    const bool blink_off = from >= 0 && blinks(from) && !blinks(to);
    const bool bold_off = from >= 0 && bold(from) && !bold(to);
    if (from < 0 || blink_off || bold_off) {
        change.add(reset_);
        if (bold(to)) change.add(bold_);
        if (blinks(to)) change.add(blink_);
        change.add(foregrounds_[shown_foreground(to)]);
        change.add(backgrounds_[background_of(to)]);
    } else {
        if (blinks(to) && !blinks(from)) change.add(blink_);
        if (bold(to) && !bold(from)) change.add(bold_);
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
    const auto needed = static_cast<std::size_t>(cells_to_draw(wanted));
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
    while (blank_from > 1 && erasable_cells(&wanted.at(blank_from - 1, 1)) == ALL_CELLS)
        --blank_from;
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
    const RowBits unchanged = unchanged_cells(shown, wanted);
    // The blank end of the row (from cell `tail`, 0-based), erased with one sequence when the
    // background is black.
    int tail = SCREEN_COLUMNS;
    if (!erase_line_.empty()) {
        const RowBits drawn = ~erasable_cells(wanted) & ALL_CELLS;
        tail = drawn == NO_CELLS ? 0 : highest_cell(drawn) + 1;
    }
    append_row_cells(frame, row, wanted, unchanged, tail);
    if ((ALL_CELLS & from_cell(tail) & ~unchanged) != NO_CELLS) {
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
                                   RowBits unchanged, int end) const {
    // The bottom-right cell of a terminal that scrolls when it is written is left as it is.
    if (frame.top + row == frame.height && !terminal_.last_cell_safe)
        end = std::min(end, frame.width - frame.left - 1);
    if (end <= 0) return;
    // Cells from `end` on are erased or left alone, so a run stops before them as before
    // unchanged ones. It goes on through a gap of unchanged cells shorter than a cursor move,
    // and stops where a longer one starts.
    const RowBits settled = unchanged | from_cell(end);
    RowBits gap_starts = settled;
    for (int shift = 1; shift <= LONGEST_GAP_RESENT; ++shift) gap_starts &= settled >> shift;
    for (RowBits changed = ~settled; changed != NO_CELLS;) {
        const int cell = lowest_cell(changed);
        const int stop = lowest_cell(gap_starts & from_cell(cell));
        move_to(frame, frame.top + row - 1, frame.left + cell);
        append_run(frame, wanted, cell, stop);
        // After a glyph in the last column the next one wraps: where the cursor is, is unknown.
        frame.cursor.column = frame.left + stop < frame.width ? frame.left + stop : -1;
        changed &= from_cell(stop);
    }
}

void FrameWriter::append_run(FrameState& frame, const Cell* wanted, int cell, int stop) const {
    // The glyphs between two attribute changes go into the frame in one append; the attribute
    // stays in a local, which the glyph stores cannot alias.
    // Each glyph is copied as its whole entry, size byte too, which the next one overwrites.
    char glyphs[SCREEN_COLUMNS * sizeof(Glyph::bytes) + sizeof(Glyph::size)];
    char* glyphs_end = glyphs;
    int attribute = frame.attribute;
    for (; cell < stop; ++cell) {
        // Running text goes eight cells at a time.
        for (; stop - cell >= 8 && attribute >= 0; cell += 8) {
            const EightCells eight = eight_cells(wanted + cell);
            if (!ascii_in(eight, static_cast<std::uint8_t>(attribute))) break;
            const EightCharacters characters = characters_of(eight);
            std::memcpy(glyphs_end, &characters, sizeof characters);
            glyphs_end += sizeof characters;
        }
        if (cell == stop) break;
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
