// Exported .ans files shown by ansilove, pixel for pixel as the cells they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/export_screens.h"
#include "tests/temp_dir.h"
#include "tools/ans_export.h"

namespace {

// The exporter's own run, each file shown by ansilove, against ansilove's picture of the same
// cells written by the simplest writer there is: each cell placed, coloured and drawn alone.
std::string cell_by_cell(const TextScreen& grid) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string ans;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = grid.at(row, column);
            ans += "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1B[0";
            if (cell.attribute & 0x08) ans += ";1";
            if (cell.attribute & 0x80) ans += ";5";
            ans += ";" + std::to_string(30 + ansi[cell.attribute & 7]) + ";" +
                   std::to_string(40 + ansi[(cell.attribute >> 4) & 7]) + "m";
            ans += static_cast<char>(cell.character);
        }
    }
    return ans;
}

std::string ansilove_png(const std::string& ans_path) {
    const std::string png = ans_path + ".png";
    const std::string command =
        std::string(ANSILOVE) + " -q -o '" + png + "' '" + ans_path + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(png);
}

std::string ansilove_png_of(const TempDir& dir, const std::string& name, const std::string& ans) {
    const std::string path = dir.file(name);
    {
        std::ofstream out(path, std::ios::binary);
        out << ans;
    }
    return ansilove_png(path);
}

// A picture whose background comes from a clear, with a row of black blanks, text in column 80
// and a glyph in the bottom-right cell, written after a viewer was left with other colours, a
// saved position and text: every cell is drawn over, with no clear, line feed or wrap that
// viewers treat differently.
TEST(AnsExport, CellsCoverWhateverTheViewerShowedBefore) {
    TextScreen grid = interpret("\x1B[2J\x1B[42m\x1B[2J\x1B[5;1;35mblinks\x1B[0m\x1B[7;1H" +
                                std::string(80, ' ') + "\x1B[0;44m\x1B[12;76Hedge!\x1B[24;1H" +
                                std::string(79, '#') + "\x1B[0;31m\x04");
    grid.at(25, 80) = Cell{0x04, 0x3E};
    ASSERT_EQ(grid.at(24, 80), (Cell{0x04, 0x04}));
    const std::string cells = ans_cells(grid);
    EXPECT_EQ(cells.find('\n'), std::string::npos);
    EXPECT_EQ(cells.find("2J"), std::string::npos);

    TempDir dir;
    const std::string expected = ansilove_png_of(dir, "reference.ans", cell_by_cell(grid));
    ASSERT_FALSE(expected.empty());
    const std::string dirt = "\x1B[1;5;33;41m\x1B[7;9Hleft over\x1B[s\x1B[25;70Hbottom line";
    EXPECT_TRUE(ansilove_png_of(dir, "exported.ans", dirt + ans_file(grid, "t")) == expected);
}

TEST(AnsExport, AnsiloveShowsEachExportedScreenAsItsCellsPixelForPixel) {
    TempDir dir;
    const std::string command =
        std::string(LINKPAPER_SCREEN) + " --export '" + dir.file("ans") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, std::string> exported;  // catalogue name -> file
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("ans"))) {
        const std::string file = entry.path().filename().string();
        exported[file.substr(4, file.size() - 8)] = entry.path().string();
    }
    EXPECT_EQ(exported.size(), catalogue_screens().size());

    // The four that clear after choosing a background, the logo, Page One, a blinking page.
    for (const char* name :
         {"gallery_a", "gallery_b", "gallery_d", "b_c", "title_logo", "page_one", "a_01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(exported.contains(name));
        const TextScreen grid = shown_from_reset(catalogue_screen(name).screen);
        const std::string expected =
            ansilove_png_of(dir, std::string(name) + "_reference.ans", cell_by_cell(grid));
        ASSERT_FALSE(expected.empty());
        // Equal PNG bytes from the same encoder are equal pixels.
        EXPECT_TRUE(ansilove_png(exported[name]) == expected);
    }
}

}  // namespace
