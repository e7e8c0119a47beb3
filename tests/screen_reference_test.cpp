// The screen-stream interpreter against a second, deliberately plain model of the same rules,
// written from the rules rather than from the interpreter: every screen of the issue in the
// order a reader meets them, and a long random stream of the sequences the screens may use.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "console/screen_stream.h"
#include "issue/catalogue.h"

namespace {

// The defaults are a blank in light grey on black, the state of a screen before anything is
// written.
struct ModelCell {
    unsigned char character = ' ';
    int attribute = 0x07;
};

// Keeps the whole picture as plain data: 25 rows of 80 cells, the cursor, the current colours and
// one saved position. The cursor counts from 1 and the arrays from 0, hence the "- 1" at each
// access.
class ReferenceModel {
public:
    void write(const std::string& bytes) {
        static const std::regex sequence("^\x1B\\[([0-9;]*)([A-Za-z])");
        for (std::size_t at = 0; at < bytes.size();) {
            std::smatch match;
            // A sequence must fit into these 40 bytes to be recognised; the longest random one,
            // four two-digit parameters, takes 14. An ESC that starts no complete sequence falls
            // through and is drawn as a character.
            const std::string rest = bytes.substr(at, 40);
            if (bytes[at] == '\x1B' && std::regex_search(rest, match, sequence)) {
                apply(match[1].str(), match[2].str()[0]);
                at += static_cast<std::size_t>(match.length(0));
            } else if (bytes[at] == '\n') {
                new_line();
                ++at;
            } else {
                put(static_cast<unsigned char>(bytes[at++]));
            }
        }
    }

    std::array<std::array<ModelCell, 80>, 25> cells{};
    int row = 1, column = 1;

    // The PC's colour bits are ANSI's in reverse order: blue-green-red against red-green-blue.
    static int pc_colour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }
    // Packs the state into a PC attribute byte. After 1;5;31;44 the red foreground gives 4, bright
    // 8, the blue background 1 << 4 = 16 and blink 128, together 156 or 0x9C.
    int attribute() const {
        return pc_colour(foreground_) | (bright_ ? 8 : 0) | (pc_colour(background_) << 4) |
               (blink_ ? 128 : 0);
    }

private:
    int foreground_ = 7, background_ = 0;
    bool bright_ = false, blink_ = false;
    // Starting at 1,1 means that a restore without an earlier save goes to the top left corner.
    int saved_row_ = 1, saved_column_ = 1;

    static int clamp(int value, int low, int high) {
        return value < low ? low : value > high ? high : value;
    }

    void put(unsigned char character) {
        cells[row - 1][column - 1] = {character, attribute()};
        // The wrap happens as soon as column 80 is filled, not when the next character arrives. A
        // line feed straight after 80 characters therefore leaves an empty row.
        if (++column > 80) new_line();
    }
    void new_line() {
        column = 1;
        // Above the bottom row only the cursor moves. On row 25 it stays there, the top row is
        // lost and the others move up by one.
        if (++row <= 25) return;
        row = 25;
        for (int r = 0; r < 24; ++r) cells[r] = cells[r + 1];
        // The new row takes over the current background but neither foreground, brightness nor
        // blink: 0x9C becomes 0x10.
        for (ModelCell& cell : cells[24]) cell = {' ', attribute() & 0x70};
    }
    void apply(const std::string& text, char letter) {
        std::vector<int> numbers;
        if (!text.empty()) {
            std::size_t start = 0;
            // Splits at semicolons and counts an empty field as 0, so ";5" gives 0 and 5, and "0;"
            // gives 0 and 0. No text at all leaves the list empty, which the cases below tell
            // apart from a single 0.
            while (true) {
                const std::size_t end = text.find(';', start);
                const std::string field =
                    text.substr(start, end == std::string::npos ? end : end - start);
                numbers.push_back(field.empty() ? 0 : std::stoi(field));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        // For the cursor moves, a missing count and a count of 0 both mean one step.
        const int count = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
        const bool at_most_one = numbers.size() <= 1;
        switch (letter) {
        case 'J':
            // Other forms, such as a parameter of 1, are ignored and leave the cursor alone as
            // well. The cleared cells get the current background, not black.
            if (numbers == std::vector<int>{2}) {
                for (auto& line : cells) line.fill({' ', attribute() & 0x70});
                row = column = 1;
            }
            break;
        case 'H':
            // Without parameters, or with more than two, the cursor stays where it is. Out of
            // range values are pulled to the edge: ";5" gives row 1, column 5.
            if (numbers.size() == 1 || numbers.size() == 2) {
                row = clamp(numbers[0], 1, 25);
                column = numbers.size() == 2 ? clamp(numbers[1], 1, 80) : 1;
            }
            break;
        case 'A':
            // The moves stop at the edge and never scroll; a second parameter makes the whole
            // sequence void.
            if (at_most_one) row = clamp(row - count, 1, 25);
            break;
        case 'B':
            if (at_most_one) row = clamp(row + count, 1, 25);
            break;
        case 'C':
            if (at_most_one) column = clamp(column + count, 1, 80);
            break;
        case 'D':
            if (at_most_one) column = clamp(column - count, 1, 80);
            break;
        case 's':
            // Only the position is saved, so colours set between save and restore stay in force.
            if (numbers.empty()) saved_row_ = row, saved_column_ = column;
            break;
        case 'u':
            if (numbers.empty()) row = saved_row_, column = saved_column_;
            break;
        case 'm':
            if (numbers.empty()) numbers.push_back(0);
            // Parameters act from left to right: "0;1" ends up bright, while "1;0" ends up reset.
            // Numbers without a line here change nothing, and 39 restores the foreground but keeps
            // brightness.
            for (int n : numbers) {
                if (n == 0) foreground_ = 7, background_ = 0, bright_ = blink_ = false;
                if (n == 1) bright_ = true;
                if (n == 5) blink_ = true;
                if (n == 39) foreground_ = 7;
                if (n >= 30 && n <= 37) foreground_ = n - 30;
                if (n >= 40 && n <= 47) background_ = n - 40;
            }
            break;
        }
    }
};

::testing::AssertionResult same_picture(const TextScreen& screen, const ScreenStream& stream,
                                        const ReferenceModel& model) {
    // Returns at the first differing cell, so that the message names one place instead of flooding
    // the output.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = screen.at(row, column);
            const ModelCell& expected = model.cells[row - 1][column - 1];
            if (cell.character != expected.character || cell.attribute != expected.attribute) {
                return ::testing::AssertionFailure()
                       << "row " << row << ", column " << column << ": '" << cell.character
                       << "' in " << int{cell.attribute} << " instead of '" << expected.character
                       << "' in " << expected.attribute;
            }
        }
    }
    // A wrong cursor or colour may leave no trace in the picture until the next write, so both are
    // compared too.
    if (screen.cursor_row != model.row || screen.cursor_column != model.column) {
        return ::testing::AssertionFailure()
               << "cursor at " << screen.cursor_row << "," << screen.cursor_column << " instead of "
               << model.row << "," << model.column;
    }
    if (stream.attribute() != model.attribute())
        return ::testing::AssertionFailure() << "attribute differs";
    return ::testing::AssertionSuccess();
}

TEST(ScreenReference, EveryScreenOfTheIssueDrawsAsTheModelDrawsIt) {
    // One stream through all of them, as a reader's session carries colours and cursor along.
    TextScreen screen;
    ScreenStream stream(screen);
    ReferenceModel model;
    for (const CatalogueScreen& s : catalogue_screens()) {
        const std::string shown = std::string(s.screen) + "\n";
        stream.write(shown);
        model.write(shown);
        // The state carries over from screen to screen, so after one difference the later
        // comparisons would mean little; the test stops there.
        ASSERT_TRUE(same_picture(screen, stream, model)) << s.name;
    }
}

TEST(ScreenReference, RandomStreamsOfTheScreensSequencesDrawAsTheModelDrawsThem) {
    // Counts and positions reach past the screen's edges and parameters are left empty, so the
    // bounds and defaults are exercised as often as the plain cases.
    const std::vector<std::string> fixed = {"\x1B[2J",   "\x1B[s",  "\x1B[u",         "\x1B[m",
                                            "\x1B[0;m",  "\x1B[1J", "\x1B[s\n\x1B[u", "\n",
                                            "\x1B[1;2s", "\x1B[3u", "\x1B[;5H"};
    const char letters[] = "ABCDH";
    // The fixed seed lets a failure be found again by its step number.
    std::mt19937 random(6);
    TextScreen screen;
    ScreenStream stream(screen);
    ReferenceModel model;
    for (int step = 0; step < 20000; ++step) {
        std::string piece;
        // Cases 0 to 2 get one sixth of the steps each; the attribute sequences in the default
        // case get the remaining half.
        switch (random() % 6) {
        case 0: piece = fixed[random() % fixed.size()]; break;
        case 1:
            // Up to 90 characters, more than a row holds, so that wrapping and scrolling occur.
            // The codes run from 0x20 to 0xFE and thus never form an ESC or a line feed.
            piece = std::string(1 + random() % 90, static_cast<char>(0x20 + random() % 0xDF));
            break;
        case 2: {
            const int count = static_cast<int>(random() % 4);
            piece = "\x1B[";
            for (int i = 0; i < count; ++i) {
                if (i) piece += ';';
                // About one parameter in five stays empty; the rest run from 0 to 99, past both
                // row 25 and column 80.
                if (random() % 5) piece += std::to_string(random() % 100);
            }
            // The remainder stays below 5 to leave out the terminating zero of the letters array.
            piece += letters[random() % 5];
            break;
        }
        default: {
            const int count = 1 + static_cast<int>(random() % 4);
            const int values[] = {0,  1,  5,  30, 31, 32, 33, 34, 35, 36,
                                  37, 39, 40, 41, 42, 43, 44, 45, 46, 47};
            piece = "\x1B[";
            for (int i = 0; i < count; ++i)
                piece += (i ? ";" : "") + std::to_string(values[random() % 20]);
            piece += 'm';
        }
        }
        stream.write(piece);
        model.write(piece);
        // Comparing after every piece ties a difference to the sequence that caused it.
        ASSERT_TRUE(same_picture(screen, stream, model)) << "step " << step;
    }
}

}  // namespace
