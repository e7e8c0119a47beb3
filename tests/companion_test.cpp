// The screen companion as a shell user meets it: its command line, its --check against the
// build's own step, and output that ends as text files do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs `command` through the shell in `dir`, its standard input empty.
Outcome run(const TempDir& dir, const std::string& command) {
    const std::string full = "cd '" + dir.path.string() + "' && " + command + " </dev/null >'" +
                             dir.file("stdout") + "' 2>'" + dir.file("stderr") + "'";
    const int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.file("stdout")),
            read_file(dir.file("stderr"))};
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr char GOOD[] = "\x1B[2J\x1B[1;33mA good line\x1B[0m\n";

TEST(Companion, CommandLinesFollowTheUsualHabits) {
    const struct {
        const char* arguments;
        int status;
        const char* out;  // found in standard output
        const char* err;  // found in standard error; "" for none at all
    } cases[] = {
        {"--help", 0, "Usage: linkpaper-screen [--colour] FILE", ""},
        {"-h", 0, "--check FILE...", ""},
        {"--version", 0, "linkpaper-screen 1.0\n", ""},
        {"good.screen --help", 0, "Usage:", ""},
        {"--check good.screen", 0, "good.screen: 27 bytes", ""},
        {"good.screen --check", 0, "good.screen: 27 bytes", ""},
        {"--text good.screen", 0, "A good line\n", ""},
        {"good.screen --text", 0, "A good line\n", ""},
        {"good.screen --colour", 0, "\x1B[0;93;40mA", ""},
        {"--test-card --colour", 0, "\x1B[0;30;40mAAAA", ""},
        {"--colour --test-card", 0, "\x1B[0;30;40mAAAA", ""},
        {"good.screen --ans out.ans", 0, "", ""},
        {"--ans out.ans --raw good.screen", 0, "", ""},
        // Taken as a file, whose name the build would refuse: shown all the same.
        {"-- -dash.screen", 1, "A good line", "-dash.screen:1:1: a screen's file name says"},
        {"--check -- -dash.screen good.screen", 1, "-dash.screen: 27 bytes", "-dash.screen:1:1:"},
        {"", 2, "", "linkpaper-screen: showing a screen takes one FILE\nUsage: linkpaper-screen"},
        {"--check", 2, "", "--check takes at least one FILE\nUsage: linkpaper-screen"},
        {"--text", 2, "", "--text takes one FILE\nUsage: linkpaper-screen"},
        {"--colour", 2, "", "showing a screen takes one FILE\nUsage: linkpaper-screen"},
        {"good.screen good.screen", 2, "", "showing a screen takes one FILE"},
        {"--text-all", 2, "", "option '--text-all' requires an argument"},
        {"--ans out.ans", 2, "", "--ans takes one FILE"},
        {"--export dir good.screen", 2, "", "--export takes no FILE"},
        {"--check --colour good.screen", 2, "", "--colour goes with a FILE to show or --test-card"},
        {"--raw good.screen", 2, "", "--raw goes with --ans or --export"},
        {"--text --check good.screen", 2, "", "--text and --check cannot be used together"},
        {"--bogus good.screen", 2, "", "unrecognized option '--bogus'"},
        {"-x good.screen", 2, "", "invalid option -- 'x'"},
        {"missing.screen", 1, "", "missing.screen: cannot be read\n"},
        {"--check missing.screen", 1, "", "missing.screen: cannot be read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        write(dir.file("good.screen"), GOOD);
        write(dir.file("-dash.screen"), GOOD);
        const Outcome result = run(dir, std::string(LINKPAPER_SCREEN " ") + c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        if (*c.out == '\0' && c.status != 0) {
            EXPECT_EQ(result.out, "");
        }
        if (*c.err == '\0') {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
        if (c.status == 2) {
            EXPECT_NE(result.err.find("Try 'linkpaper-screen --help'"), std::string::npos);
        }
    }
}

// Each file's faults, "file:line:column: message", come in the order of their places.
void expect_in_file_order(const std::string& faults) {
    std::istringstream lines(faults);
    std::string previous_file;
    std::pair<int, int> previous{0, 0};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        const std::pair<int, int> at{std::atoi(line.c_str() + first + 1),
                                     std::atoi(line.c_str() + second + 1)};
        if (line.substr(0, first) == previous_file) {
            EXPECT_LE(previous, at) << line;
        }
        previous_file = line.substr(0, first);
        previous = at;
    }
}

// Every fault the build's own step reports for a unit, --check reports with the same message,
// file, line and column, in file order: the style sheet's roster and banned words, the format
// rules, code page 437, the file's name and the numbering of the pages. A unit's folder beside
// a STYLE.md is held to that sheet, as the build holds the units to
// issue/content/STYLE.md; any other file to the sheet.
TEST(Companion, CheckReportsWhatTheBuildReportsInFileOrder) {
    const struct {
        const char* what;
        bool faulty;         // under the sheet
        bool faulty_beside;  // under the fixture's sheet beside the unit's folder
        std::vector<std::pair<std::string, std::string>> files;  // name, text; in the build's order
    } units[] = {
        {"a credit off the roster",
         true,
         true,
         {{"a.screen", "\x1B[2J\x1B[0mby Nemo Unlisted, somewhere\n"}}},
        {"a credit only the fixture's roster has",
         true,
         false,
         {{"a.screen", "\x1B[2J\x1B[0mby Ada Listed, somewhere\n"}}},
        {"banned words and format faults on one line",
         true,
         true,
         {{"a.screen", "\x1B[2J\x1B[4mThe centre, in grey \xE2\x80\x9Cquoted\xE2\x80\x9D\n"}}},
        {"a page missing and a name with no role",
         true,
         true,
         {{"Bad-Name.screen", GOOD}, {"a_01.screen", GOOD}, {"a_03.screen", GOOD}}},
        {"a clean unit",
         false,
         false,
         {{"menu.screen", GOOD}, {"1.screen", GOOD}, {"2.screen", GOOD}}},
    };
    for (const auto& unit : units) {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(unit.what) + (beside ? ", beside a sheet" : ""));
            TempDir dir;
            std::string sheet = SOURCE_DIR "/issue/content/STYLE.md";
            std::string folder = dir.path.string();
            if (beside) {
                folder = dir.file("content/99_unit");
                std::filesystem::create_directories(folder);
                sheet = dir.file("content/STYLE.md");
                write(sheet, read_file(SOURCE_DIR "/tests/fixtures/off_style/STYLE.md"));
            }
            std::string names;
            for (const auto& [name, text] : unit.files) {
                write(folder + "/" + name, text);
                names += " '" + folder + "/" + name + "'";
            }
            const Outcome build =
                run(dir, SCREEN_EMBED " --style '" + sheet + "' 99_unit x.cpp x.h" + names);
            const Outcome check = run(dir, LINKPAPER_SCREEN " --check" + names);
            EXPECT_EQ(check.err, build.err);
            EXPECT_EQ(check.status, build.status);
            EXPECT_EQ(build.err.empty(), !(beside ? unit.faulty_beside : unit.faulty)) << build.err;
            expect_in_file_order(check.err);
        }
    }
}

// Text output is made of whole lines; a file that is no screen at all gives a few faults and
// a count of the rest, no text, and status 1.
TEST(Companion, TextEndsWithALineFeedAndABinaryStopsSoon) {
    TempDir dir;
    write(dir.file("open.screen"), "\x1B[2J\x1B[1;33mNo line feed after me");
    const Outcome text = run(dir, LINKPAPER_SCREEN " --text open.screen");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "No line feed after me\n");

    std::string binary;
    for (int i = 0; i < 20000; ++i)
        binary += static_cast<char>(1 + i % 8);  // control bytes, none LF or ESC
    write(dir.file("binary.screen"), binary);
    const Outcome faulty = run(dir, LINKPAPER_SCREEN " --text binary.screen");
    EXPECT_EQ(faulty.status, 1);
    EXPECT_EQ(faulty.out, "");
    EXPECT_EQ(std::count(faulty.err.begin(), faulty.err.end(), '\n'), 11) << faulty.err;
    EXPECT_NE(faulty.err.find("binary.screen: 19991 more faults; linkpaper-screen --check lists"),
              std::string::npos)
        << faulty.err;
    const Outcome all = run(dir, LINKPAPER_SCREEN " --check binary.screen");
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(std::count(all.err.begin(), all.err.end(), '\n'), 20001);  // and the missing clear
}

}  // namespace
