/*
 * Checks the exact bytes that screen pages leave in a saved text file. Each named case sends its
 * pages, in order, through write_plain_text into the shared save_file and compares what is read
 * back from disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saving/plain_text_writer.h"
#include "saving/save_file.h"
#include "tests/temp_dir.h"

namespace {

// The file bytes that the pages give, through a real DOS text file.
std::string saved_bytes(const std::vector<std::string>& pages) {
    TempDir dir;
    const std::string path = dir.file("page.txt");
    EXPECT_TRUE(save_file.open(path));
    // The writer is given no file: it writes to save_file, which must be open by now and closed
    // before the bytes are read back.
    for (const std::string& page : pages) write_plain_text(page.c_str());
    EXPECT_TRUE(save_file.close());
    return read_file(path);
}

// The name also becomes part of the GoogleTest test name, so it must be unique and hold only
// letters, digits and underscores.
struct WriterCase {
    const char* name;
    std::vector<std::string> pages;
    std::string file;
};

// A failing case is reported by its name, not as raw bytes.
void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class WriterCases : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterCases, FileBytes) { EXPECT_EQ(saved_bytes(GetParam().pages), GetParam().file); }

// What one line feed in a page becomes: the writer puts a CR before it, and the DOS text file
// stores the line feed itself as CR LF.
const std::string LINE_END = "\r\r\n";
const std::string EIGHTY(80, 'x');

// A lone CR goes in only when an 81st character follows on the same line: 80 and a line feed gain
// none, 160 gain one in the middle. Tab and CR count as one character each, so with 78 more the
// "z" is the 81st. The count starts again with each page, so 50 and 50 run on without a break.
// Escape sequences count for nothing and end at their first letter, which is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Pages, WriterCases,
    ::testing::Values(
        WriterCase{
            "clear_colour_text_reset_lf", {"\x1B[2J\x1B[1;33mHello\x1B[0m\n"}, "Hello" + LINE_END},
        WriterCase{"only_escapes", {"\x1B[2J"}, ""},
        WriterCase{"two_line_feeds", {"\n\n"}, LINE_END + LINE_END},
        WriterCase{"eighty_characters", {EIGHTY + "\n"}, EIGHTY + LINE_END},
        WriterCase{"eighty_on_a_later_line",
                   {"ab\n" + EIGHTY + "\n"},
                   "ab" + LINE_END + EIGHTY + LINE_END},
        WriterCase{"eighty_one_characters", {EIGHTY + "y\n"}, EIGHTY + "\ry" + LINE_END},
        WriterCase{"eighty_one_on_a_later_line",
                   {"a\n" + EIGHTY + "y\n"},
                   "a" + LINE_END + EIGHTY + "\ry" + LINE_END},
        WriterCase{
            "one_hundred_sixty", {EIGHTY + EIGHTY + "\n"}, EIGHTY + "\r" + EIGHTY + LINE_END},
        WriterCase{"escape_then_letter", {"a\x1Bxb"}, "ab"},
        WriterCase{"sgr_removed_whole", {"a\x1B[0;1;33mb"}, "ab"},
        WriterCase{"positioning_joins_text", {"left\x1B[21;65Hright"}, "leftright"},
        WriterCase{"high_bytes_and_escape_inside_sequence", {"a\x1B[\xC9\x1B\xFF;1mb"}, "ab"},
        WriterCase{"ends_inside_sequence", {"abc\x1B[0"}, "abc"},
        WriterCase{"tab_and_cr_copied_and_counted",
                   {"\t\r" + std::string(78, 'x') + "z\n"},
                   "\t\r" + std::string(78, 'x') + "\rz" + LINE_END},
        WriterCase{"graphics_copied_unchanged", {"\xC9\xCD\x04\n"}, "\xC9\xCD\x04" + LINE_END},
        WriterCase{"page_without_final_lf_runs_on",
                   {"\x1B[2Jend of one", "\x1B[2J start of two\n"},
                   "end of one start of two" + LINE_END},
        WriterCase{"column_count_restarts_each_page",
                   {std::string(50, 'a'), std::string(50, 'b')},
                   std::string(50, 'a') + std::string(50, 'b')}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
