#include "terminal/row_cells.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/attribute.h"

namespace {

// Four cells in one word, each a 16-bit lane, as they lie in the grid.
constexpr int LANES = 4;
static_assert(sizeof(Cell) == 2 && SCREEN_COLUMNS % LANES == 0);
static_assert(std::endian::native == std::endian::little, "lane i of a word is cell i");

std::uint64_t four_cells(const Cell* cells) {
    std::uint64_t word;
    std::memcpy(&word, cells, sizeof word);
    return word;
}

// The same character and attribute bits in each lane.
constexpr std::uint64_t each_cell(std::uint8_t character, std::uint8_t attribute) {
    const Cell cell{character, attribute};
    return std::bit_cast<std::uint64_t>(std::array<Cell, LANES>{cell, cell, cell, cell});
}

// The top bit of each lane that is zero.
std::uint64_t zero_lane_tops(std::uint64_t word) {
    // The low fifteen bits of a lane are added to 0x7FFF without a carry out of it: its top bit
    // is then clear only where the lane was zero.
    constexpr std::uint64_t LOW_BITS = 0x7FFF'7FFF'7FFF'7FFF;
    return ~(((word & LOW_BITS) + LOW_BITS) | word) & ~LOW_BITS;
}

// One bit for each lane of `word` that is zero, lane 0 in bit 0.
unsigned zero_lanes(std::uint64_t word) {
    // Each lane's top bit to bit 48 + lane; the multiply's other products fall below or beyond.
    return static_cast<unsigned>(((zero_lane_tops(word) >> 15) * 0x0001'0002'0004'0008) >> 48);
}

// How many lanes of `word` are zero: the multiply adds the four into the top lane.
int zero_lane_count(std::uint64_t word) {
    return static_cast<int>(((zero_lane_tops(word) >> 15) * 0x0001'0001'0001'0001) >> 48);
}

template <typename FourTest>
RowCells row_cells(FourTest test) {
    RowCells cells;
    for (int cell = 0; cell < SCREEN_COLUMNS; cell += LANES) cells.add(cell, test(cell));
    return cells;
}

constexpr std::uint64_t ERASE_TESTED_BITS = each_cell(NOT_BLANK_BITS, BACKGROUND_BITS);

}  // namespace

int RowCells::next(int cell, bool passing) const {
    for (int word = word_of(cell); cell < SCREEN_COLUMNS; cell = ++word * WORD_BITS) {
        const std::uint64_t looked_for = passing ? words_[word] : ~words_[word];
        const std::uint64_t from_cell = looked_for >> bit_of(cell);
        if (from_cell != 0) return std::min(cell + std::countr_zero(from_cell), SCREEN_COLUMNS);
    }
    return SCREEN_COLUMNS;
}

RowCells RowCells::operator|(const RowCells& other) const {
    RowCells cells;
    for (std::size_t word = 0; word < words_.size(); ++word)
        cells.words_[word] = words_[word] | other.words_[word];
    return cells;
}

RowCells RowCells::from(int cell) {
    RowCells cells;
    for (int word = 0; word < static_cast<int>(cells.words_.size()); ++word) {
        const int first = std::clamp(cell - word * WORD_BITS, 0, WORD_BITS);
        cells.words_[word] = first < WORD_BITS ? ~std::uint64_t{0} << first : 0;
    }
    return cells;
}

RowCells RowCells::runs_of(int length) const {
    // A cell starts such a run where it and the length - 1 after it pass: the bits shifted
    // down one cell at a time, the next word's low bits coming in at the top of each.
    RowCells starts = *this, shifted = *this;
    for (int step = 1; step < length; ++step) {
        for (std::size_t word = 0; word < words_.size(); ++word) {
            const std::uint64_t carried =
                word + 1 < words_.size() ? shifted.words_[word + 1] << (WORD_BITS - 1) : 0;
            shifted.words_[word] = (shifted.words_[word] >> 1) | carried;
            starts.words_[word] &= shifted.words_[word];
        }
    }
    return starts;
}

int RowCells::end_run_start() const {
    for (int word = static_cast<int>(words_.size()) - 1; word >= 0; --word) {
        // The bits beyond the row's last cell count as passing.
        const int cells_in_word = std::min(WORD_BITS, SCREEN_COLUMNS - word * WORD_BITS);
        const std::uint64_t failing =
            ~words_[word] & (~std::uint64_t{0} >> (WORD_BITS - cells_in_word));
        if (failing != 0) return word * WORD_BITS + WORD_BITS - std::countl_zero(failing);
    }
    return 0;
}

RowCells erasable_cells(const Cell* row) {
    return row_cells(
        [row](int cell) { return zero_lanes(four_cells(row + cell) & ERASE_TESTED_BITS); });
}

RowCells unchanged_cells(const Cell* shown, const Cell* wanted) {
    if (shown == nullptr) return {};
    constexpr std::uint64_t characters = each_cell(NOT_BLANK_BITS, 0);
    constexpr std::uint64_t look = each_cell(0, BACKGROUND_BITS | BLINK_BIT);
    return row_cells([shown, wanted](int cell) {
        const std::uint64_t was = four_cells(shown + cell), is = four_cells(wanted + cell);
        const std::uint64_t differ = was ^ is;
        return zero_lanes(differ) |
               (zero_lanes((was | is) & characters) & zero_lanes(differ & look));
    });
}

int cells_to_draw(std::span<const Cell> cells) {
    int erasable = 0;
    for (std::size_t cell = 0; cell < cells.size(); cell += LANES)
        erasable += zero_lane_count(four_cells(&cells[cell]) & ERASE_TESTED_BITS);
    return static_cast<int>(cells.size()) - erasable;
}

namespace reference {

bool erasable(const Cell& cell) { return blank(cell) && background_of(cell.attribute) == BLACK; }

bool looks_the_same(const Cell& shown, const Cell& wanted) {
    return shown == wanted ||
           (blank(shown) && blank(wanted) &&
            ((shown.attribute ^ wanted.attribute) & (BACKGROUND_BITS | BLINK_BIT)) == 0);
}

RowCells erasable_cells(const Cell* row) {
    RowCells cells;
    for (int cell = 0; cell < SCREEN_COLUMNS; ++cell)
        if (erasable(row[cell])) cells.add(cell);
    return cells;
}

RowCells unchanged_cells(const Cell* shown, const Cell* wanted) {
    RowCells cells;
    if (shown == nullptr) return cells;
    for (int cell = 0; cell < SCREEN_COLUMNS; ++cell)
        if (looks_the_same(shown[cell], wanted[cell])) cells.add(cell);
    return cells;
}

int cells_to_draw(std::span<const Cell> cells) {
    return static_cast<int>(std::count_if(cells.begin(), cells.end(),
                                          [](const Cell& cell) { return !erasable(cell); }));
}

}  // namespace reference
