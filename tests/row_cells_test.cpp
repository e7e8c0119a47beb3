// The frame writer's row tests, four cells a word at a time, against their cell-by-cell
// reference: on every row of every screen of the issue, as each follows the one before it,
// and on random grids made of the cells where the two forms could part (blanks and NULs in
// every attribute, cells differing only in foreground, background or blink).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/screen_stream.h"
#include "issue/catalogue.h"
#include "terminal/row_cells.h"

namespace {

void expect_same_tests(const TextScreen* shown, const TextScreen& wanted, const std::string& what) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const Cell* was = shown != nullptr ? &shown->at(row, 1) : nullptr;
        const Cell* is = &wanted.at(row, 1);
        EXPECT_EQ(unchanged_cells(was, is), reference::unchanged_cells(was, is))
            << what << ", row " << row;
        EXPECT_EQ(erasable_cells(is), reference::erasable_cells(is)) << what << ", row " << row;
    }
    EXPECT_EQ(cells_to_draw(wanted.cells()), reference::cells_to_draw(wanted.cells())) << what;
}

TEST(RowCells, WordTestsMatchTheReferenceOnEveryScreenOfTheIssue) {
    std::vector<TextScreen> screens;
    std::vector<std::string> names;
    for (const CatalogueScreen& screen : catalogue_screens()) {
        ScreenStream(screens.emplace_back()).write(std::string(screen.screen) + "\n");
        names.push_back(screen.name);
    }
    ASSERT_GT(screens.size(), 200u);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        expect_same_tests(nullptr, screens[i], names[i]);
        expect_same_tests(&screens[i], screens[i], names[i] + " over itself");
        if (i > 0)
            expect_same_tests(&screens[i - 1], screens[i], names[i] + " after " + names[i - 1]);
    }
}

// A cell drawn mostly from the few that the tests tell apart.
Cell random_cell(std::mt19937& random) {
    static const std::uint8_t characters[] = {' ', 0, 'A', 0xDB, 0x20 | 0x80, 0x7F};
    const auto character = random() % 4 != 0 ? characters[random() % std::size(characters)]
                                             : static_cast<std::uint8_t>(random());
    return Cell{character, static_cast<std::uint8_t>(random())};
}

// `cell` with one of its attribute's parts, or its character, changed at random.
Cell nearly(Cell cell, std::mt19937& random) {
    static const std::uint8_t flips[] = {FOREGROUND_BITS, BRIGHT_BIT, BACKGROUND_BITS, 0x10,
                                         BLINK_BIT};
    switch (random() % 4) {
    case 0: return cell;
    case 1: cell.character = cell.character == ' ' ? 0 : ' '; return cell;
    default: cell.attribute ^= flips[random() % std::size(flips)]; return cell;
    }
}

TEST(RowCells, WordTestsMatchTheReferenceOnRandomGrids) {
    std::mt19937 random(1993);
    for (int round = 0; round < 2000; ++round) {
        TextScreen shown, wanted;
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                shown.at(row, column) = random_cell(random);
                wanted.at(row, column) = nearly(shown.at(row, column), random);
            }
        }
        expect_same_tests(&shown, wanted, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

TEST(RowCells, RunsAreFoundAcrossBothWordsOfARow) {
    struct Case {
        std::vector<int> passing;
        int from;
        int next_passing, next_failing, end_run_start;
    };
    const Case cases[] = {
        {{}, 0, SCREEN_COLUMNS, 0, SCREEN_COLUMNS},  {{79}, 0, 79, 0, 79},
        {{63, 64, 65}, 64, 64, 66, SCREEN_COLUMNS},  {{0, 1, 2}, 1, 1, 3, SCREEN_COLUMNS},
        {{5}, 6, SCREEN_COLUMNS, 6, SCREEN_COLUMNS},
    };
    for (const Case& test : cases) {
        RowCells cells;
        for (int cell : test.passing) cells.add(cell);
        EXPECT_EQ(cells.next(test.from, true), test.next_passing) << test.from;
        EXPECT_EQ(cells.next(test.from, false), test.next_failing) << test.from;
        EXPECT_EQ(cells.end_run_start(), test.end_run_start) << test.from;
    }
    // Runs of four across the words' border, and into the places past the row's end.
    RowCells border;
    for (int cell : {10, 11, 12, 62, 63, 64, 65}) border.add(cell);
    const RowCells runs = border.runs_of(4);
    EXPECT_EQ(runs.next(0, true), 62);
    EXPECT_EQ(runs.next(63, true), SCREEN_COLUMNS);
    const RowCells to_the_end = (border | RowCells::from(78)).runs_of(4);
    EXPECT_EQ(to_the_end.next(63, true), 78);
    EXPECT_TRUE(to_the_end[79]);
    RowCells every;
    for (int cell = 0; cell < SCREEN_COLUMNS; ++cell) every.add(cell);
    EXPECT_EQ(RowCells::from(0).next(0, false), SCREEN_COLUMNS);
    EXPECT_TRUE(every.all());
    EXPECT_EQ(every.next(0, false), SCREEN_COLUMNS);
    EXPECT_EQ(every.end_run_start(), 0);
    for (int cell = 60; cell < SCREEN_COLUMNS; ++cell) {
        RowCells tail;
        for (int passing = cell; passing < SCREEN_COLUMNS; ++passing) tail.add(passing);
        EXPECT_EQ(tail.end_run_start(), cell);
        EXPECT_FALSE(tail.all());
    }
}

}  // namespace
