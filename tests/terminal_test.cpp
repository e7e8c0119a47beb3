// The real programs in a real terminal (tmux) and in stream mode, read back from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "console/terminal_palette.h"
#include "content/00_main.h"
#include "tests/temp_dir.h"
#include "tools/test_card.h"

namespace {

std::string run_command(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// One cell as tmux reports it.
struct SeenCell {
    std::string glyph = " ";
    int foreground = 0;  // PC colours, 0-15 and 0-7
    int background = 0;
    bool blink = false;
    bool reported = false;  // false for the trailing blanks tmux leaves out
};

int pc_colour_of(int xterm) {
    for (int colour = 0; colour < 16; ++colour) {
        if (terminal_colour(colour, ColourDepth::XTERM_256) == xterm) return colour;
    }
    return -1;
}

// Parses `capture-pane -e -p`: UTF-8 text and the SGR sequences tmux writes.
std::vector<std::vector<SeenCell>> parse_capture(const std::string& capture, int width) {
    std::vector<std::vector<SeenCell>> rows;
    SeenCell pen;
    std::vector<SeenCell> row;
    for (std::size_t at = 0; at < capture.size();) {
        if (capture[at] == '\n') {
            row.resize(static_cast<std::size_t>(width));
            rows.push_back(row);
            row.clear();
            ++at;
        } else if (capture[at] == '\x1B') {
            const std::size_t end = capture.find('m', at);
            std::vector<int> values;
            std::string field;
            for (char c : capture.substr(at + 2, end - at - 2) + ";") {
                if (c == ';') {
                    values.push_back(field.empty() ? 0 : std::stoi(field));
                    field.clear();
                } else {
                    field += c;
                }
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int v = values[i];
                if (v == 0) pen = SeenCell{};
                if (v == 5) pen.blink = true;
                if (v == 39) pen.foreground = 0;
                if (v == 49) pen.background = 0;
                if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
                    (v == 38 ? pen.foreground : pen.background) = pc_colour_of(values[i + 2]);
                    i += 2;
                }
            }
            at = end + 1;
        } else {
            const auto decoded = cp437::decode_utf8(std::string_view(capture).substr(at));
            const std::size_t length = decoded ? decoded->length : 1;
            SeenCell cell = pen;
            cell.glyph = capture.substr(at, length);
            cell.reported = true;
            row.push_back(cell);
            at += length;
        }
    }
    return rows;
}

class Tmux {
public:
    Tmux(int width, int height, const std::string& command, const std::string& term = "tmux-256color")
        : socket_("lptest" + std::to_string(getpid()) + "_" + std::to_string(counter_++)) {
        { std::ofstream(dir_.file("tmux.conf")) << "set -g default-terminal \"" << term << "\"\n"; }
        status_file_ = dir_.file("status");
        // The shell outlives Ctrl-C to report the reader's status; a trap, not an ignored
        // signal, so that the reader starts with Ctrl-C as it would from any shell.
        const std::string wrapped =
            "trap : INT; env LANG=C.UTF-8 " + command + "; echo $? > " + status_file_ + "; echo ENDED; sleep 60";
        tmux("-f " + dir_.file("tmux.conf") + " new-session -d -x " + std::to_string(width) + " -y " +
             std::to_string(height) + " -s t '" + wrapped + "'");
    }
    ~Tmux() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const {
        return run_command("tmux -L " + socket_ + " " + arguments + " 2>&1");
    }
    void keys(const std::string& keys) const { tmux("send-keys -t t " + keys); }
    std::string capture() const { return tmux("capture-pane -e -p -t t"); }
    std::string plain() const { return tmux("capture-pane -p -t t"); }
    std::string format(const std::string& what) const {
        std::string value = tmux("display -p -t t '" + what + "'");
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    // Waits until the pane shows `text`; false after a few seconds.
    bool wait_for(const std::string& text) const {
        for (int i = 0; i < 100; ++i) {
            if (plain().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string status() const { return read_file(status_file_); }
    std::string pane_pid() const { return format("#{pane_pid}"); }

private:
    static inline int counter_ = 0;
    TempDir dir_;
    std::string socket_;
    std::string status_file_;
};

// Waits for Page One; a reader started without "/0" is first taken past its title screens.
void start_at_page_one(const Tmux& tmux, bool quiet = true) {
    if (!quiet) {
        ASSERT_TRUE(tmux.wait_for("\u258C"));
        tmux.keys("x");
        ASSERT_TRUE(tmux.wait_for("Marla Quince"));
        tmux.keys("x");
    }
    ASSERT_TRUE(tmux.wait_for("Announcements"));
}

// The same picture: glyphs, colours and blink cell by cell, however tmux spells the SGR.
bool same_picture(const std::string& a, const std::string& b) {
    const auto first = parse_capture(a, 80);
    const auto second = parse_capture(b, 80);
    if (first.size() != second.size()) return false;
    for (std::size_t row = 0; row < first.size(); ++row) {
        for (std::size_t column = 0; column < 80; ++column) {
            const SeenCell& x = first[row][column];
            const SeenCell& y = second[row][column];
            if (x.glyph != y.glyph || x.background != y.background || x.blink != y.blink) return false;
            if (x.glyph != " " && x.foreground != y.foreground) return false;
        }
    }
    return true;
}

void wait_until_shown(const Tmux& tmux, const std::string& capture) {
    for (int i = 0; i < 100 && !same_picture(tmux.capture(), capture); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// Leaves the screen showing `shows` with ESC, then ends the reader with I: status 0.
void escape_and_instant_quit(const Tmux& tmux, const std::string& shows) {
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for(shows));
    tmux.keys("i");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
    EXPECT_EQ(tmux.status(), "0\n");
}

void expect_grid_shown(const Tmux& tmux, const TextScreen& grid, int width, int top, int left) {
    const auto rows = parse_capture(tmux.capture(), width);
    ASSERT_GE(rows.size(), static_cast<std::size_t>(top + 25));
    int mismatches = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = grid.at(row, column);
            const SeenCell& seen = rows[top + row - 1][left + column - 1];
            const std::string glyph(cp437::to_utf8(cell.character));
            if (!seen.reported) {
                if (glyph != " " && glyph != "\u00A0" && ++mismatches < 5) ADD_FAILURE() << row << "," << column << " missing";
                continue;
            }
            // A blank shows no foreground, so only its background counts.
            const bool blank = glyph == " " || glyph == "\u00A0";
            const bool same = seen.glyph == glyph && (blank || seen.foreground == (cell.attribute & 15)) &&
                              seen.background == ((cell.attribute >> 4) & 7) && seen.blink == ((cell.attribute & 0x80) != 0);
            if (!same && ++mismatches < 5) {
                ADD_FAILURE() << "cell " << row << "," << column << ": saw '" << seen.glyph << "' " << seen.foreground
                              << "/" << seen.background << " want '" << glyph << "' " << (cell.attribute & 15) << "/"
                              << ((cell.attribute >> 4) & 7);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_x}"),
              std::to_string(top + grid.cursor_row - 1) + " " + std::to_string(left + grid.cursor_column - 1));
}

TEST(Terminal, TestCardShowsEveryColourAndGlyphAtTheGridsCells) {
    TextScreen card;
    draw_test_card(card);
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{80, 25}, Size{100, 30}}) {
        Tmux tmux(size.width, size.height, LINKPAPER_SCREEN " --test-card");
        ASSERT_TRUE(tmux.wait_for("blinking"));
        expect_grid_shown(tmux, card, size.width, (size.height - 25) / 2, (size.width - 80) / 2);
        tmux.keys("x");
        ASSERT_TRUE(tmux.wait_for("ENDED"));
        EXPECT_EQ(tmux.status(), "0\n");
        EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    }
}

TEST(Terminal, TooSmallTerminalShowsTheSizeItNeeds) {
    Tmux tmux(60, 20, LINKPAPER_SCREEN " --test-card");
    ASSERT_TRUE(tmux.wait_for("needs a terminal of 80 x 25"));
    EXPECT_NE(tmux.plain().find("This one is 60 x 20"), std::string::npos);
    tmux.tmux("resize-window -t t -x 80 -y 25");
    ASSERT_TRUE(tmux.wait_for("blinking"));
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
}

TEST(Terminal, SigtermGivesTheTerminalBack) {
    Tmux tmux(80, 25, LINKPAPER_BINARY " /0");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
    run_command("pkill -TERM -f '^" LINKPAPER_BINARY " /0'");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
    EXPECT_EQ(tmux.status(), "143\n");
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
}

TEST(Terminal, PageOneHelpAndQuit) {
    Tmux tmux(80, 25, LINKPAPER_BINARY);
    // Keys typed before a screen is drawn are dropped, so each waits for its screen.
    ASSERT_TRUE(tmux.wait_for("\u258C"));  // the logo's half blocks
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("Marla Quince"));  // the masthead
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    const std::string page_one = tmux.capture();
    EXPECT_NE(tmux.plain().find("Press a  [HIGHLIGHTED]  key or [Q] to return to your system"), std::string::npos);
    tmux.keys("F1");
    ASSERT_TRUE(tmux.wait_for("Welcome To LinkPaper Magazine"));
    EXPECT_NE(tmux.plain().find("[I] for INSTANT QUIT"), std::string::npos);
    tmux.keys("z");
    for (int i = 0; i < 50 && tmux.capture() != page_one; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tmux.capture(), page_one);
    tmux.keys("q x x");  // the closing screens keep keys typed ahead
    ASSERT_TRUE(tmux.wait_for("Please strike a key to return to DOS"));
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
    EXPECT_EQ(tmux.status(), "0\n");
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
}

TEST(StreamMode, WritesTheScreenBytesWithCrLfAndEndsAtTheEndOfInput) {
    const std::string output = run_command("printf '' | " LINKPAPER_BINARY " /0; echo \"status $?\"");
    std::string expected;
    for (const char* at = content::main::page_one_screen; *at; ++at) {
        if (*at == '\n') expected += '\r';
        expected += *at;
    }
    EXPECT_EQ(output, expected + "\r\nstatus 0\n");
    // The tour through the whole issue ends with Q: the final reset twice, status 0.
    EXPECT_EQ(run_command(TOUR_KEYS " | " LINKPAPER_BINARY " /0 >/dev/null; echo \"status $?\""), "status 0\n");
    EXPECT_EQ(run_command(TOUR_KEYS " | " LINKPAPER_BINARY " /0 | tail -c 14"), "\x1B[0;m\r\n\x1B[0;m\r\n");
}

}  // namespace

namespace {

TEST(Terminal, ReadingPagingHelpAndTheFixedArticleNotice) {
    Tmux tmux(80, 25, LINKPAPER_BINARY " /0x");  // not quiet: "/0x" is not the option
    start_at_page_one(tmux, false);
    const std::string prompt = "<D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article";
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("[A]"));
    tmux.keys("a");
    ASSERT_TRUE(tmux.wait_for(prompt));
    const std::string page_1 = tmux.plain();
    // The prompt stands on the last row, under the page.
    EXPECT_EQ(tmux.plain().find(prompt), tmux.plain().rfind('\n', tmux.plain().size() - 2) + 4);
    tmux.keys("NPage");
    ASSERT_TRUE(tmux.wait_for("Setup"));  // page 2 of the review is about setting it up
    const std::string page_2 = tmux.plain();
    EXPECT_NE(page_2, page_1);
    tmux.keys("PPage");
    for (int i = 0; i < 50 && tmux.plain() != page_1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tmux.plain(), page_1);
    tmux.keys("End");
    ASSERT_TRUE(tmux.wait_for("Verdict"));
    tmux.keys("Home");
    for (int i = 0; i < 50 && tmux.plain() != page_1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tmux.plain(), page_1);
    tmux.keys("F1");
    ASSERT_TRUE(tmux.wait_for("LinkPaper Help!"));
    tmux.keys("k");
    for (int i = 0; i < 50 && tmux.plain() != page_1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tmux.plain(), page_1);
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("[F]"));
    tmux.keys("r");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    tmux.keys("n");
    ASSERT_TRUE(tmux.wait_for(prompt));
    tmux.keys("F2");
    ASSERT_TRUE(tmux.wait_for("Hit any key to continue. . ."));
    const auto rows = parse_capture(tmux.capture(), 80);
    EXPECT_EQ(rows[7][15].glyph, "S");  // "Sorry." at row 8, column 16
    EXPECT_EQ(rows[7][15].background, 7);
    EXPECT_EQ(rows[4][11].background, 4);  // the red border
    tmux.keys("k");
    ASSERT_TRUE(tmux.wait_for(prompt));
    escape_and_instant_quit(tmux, "Announcements");
}

TEST(Terminal, SavingAnArticleWritesADosTextFile) {
    TempDir dir;
    Tmux tmux(80, 25, "sh -c \"cd " + dir.path.string() + " && " LINKPAPER_BINARY " /0x\"");
    start_at_page_one(tmux, false);
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("[A]"));
    tmux.keys("a");
    ASSERT_TRUE(tmux.wait_for("<ESC>Quit this article"));
    const std::string page_1 = tmux.plain();
    tmux.keys("NPage");
    ASSERT_TRUE(tmux.wait_for("Setup"));
    tmux.keys("F2");
    ASSERT_TRUE(tmux.wait_for("( ESC to abort )"));
    EXPECT_NE(tmux.plain().find("Save this article as :"), std::string::npos);
    tmux.keys("r e v i e w . t x t");
    ASSERT_TRUE(tmux.wait_for("review.txt"));
    const auto rows = parse_capture(tmux.capture(), 80);
    EXPECT_EQ(rows[10][19].glyph, "r");  // the name from row 11, column 20
    EXPECT_EQ(rows[10][19].background, 7);
    EXPECT_EQ(rows[4][11].background, 4);
    tmux.keys("Enter");
    for (int i = 0; i < 50 && tmux.plain() != page_1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tmux.plain(), page_1);  // back at the first page
    const std::string saved = read_file(dir.file("review.txt"));
    EXPECT_TRUE(saved.starts_with("Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n"));
    EXPECT_NE(saved.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(saved.find('\x1B'), std::string::npos);
    escape_and_instant_quit(tmux, "[F]");
}

}  // namespace

namespace {

TEST(TerminalEvents, ResizeStormsGiveBackTheWholeScreenBoxesIncluded) {
    Tmux tmux(80, 25, LINKPAPER_BINARY " /0x");
    start_at_page_one(tmux, false);
    struct Stop {
        const char* keys;
        const char* shows;
    };
    // Keys typed before a screen is drawn are dropped, so each key waits for its screen.
    const Stop stops[] = {{"s", "[A]"}, {"a", "<ESC>Quit"}, {"F1", "LinkPaper Help!"}, {"F2", "( ESC to abort )"}};
    for (const Stop& stop : stops) {
        if (std::string(stop.keys) == "F2") {
            tmux.keys("k");  // closes the help box
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        tmux.keys(stop.keys);
        ASSERT_TRUE(tmux.wait_for(stop.shows));
        const std::string before = tmux.capture();
        for (int i = 0; i < 12; ++i) {
            tmux.tmux("resize-window -t t -x " + std::to_string(50 + i * 7) + " -y " + std::to_string(15 + i * 2));
        }
        tmux.tmux("resize-window -t t -x 80 -y 25");
        wait_until_shown(tmux, before);
        EXPECT_TRUE(same_picture(tmux.capture(), before)) << stop.keys;
    }
    escape_and_instant_quit(tmux, "[A]");
}

TEST(TerminalEvents, SignalsAtEveryScreenRestoreTheTerminalAndEndWithTheSignal) {
    struct Step {
        const char* key;
        const char* shows;
    };
    using Screen = std::vector<Step>;
    const Screen screens[] = {{},
                              {{"w", "[C]"}},
                              {{"w", "[C]"}, {"a", "<ESC>Quit"}},
                              {{"F1", "Welcome To"}},
                              {{"v", "[C]"}, {"a", "<ESC>Quit"}, {"F2", "( ESC to abort )"}},
                              {{"q", "Night Carrier"}}};
    struct Signal {
        const char* how;
        const char* status;
    };
    const Signal signals[] = {{"C-c", "130\n"}, {"TERM", "143\n"}, {"HUP", "129\n"}};
    for (const Screen& screen : screens) {
        for (const Signal& signal : signals) {
            Tmux tmux(80, 25, LINKPAPER_BINARY " /0x");
            start_at_page_one(tmux, false);
            std::string where = "Page One";
            for (const Step& step : screen) {
                tmux.keys(step.key);
                ASSERT_TRUE(tmux.wait_for(step.shows)) << step.key;
                where = step.shows;
            }
            if (std::string(signal.how) == "C-c") {
                tmux.keys("C-c");
            } else {
                run_command(std::string("pkill -") + signal.how + " -f '^" LINKPAPER_BINARY " /0x'");
            }
            ASSERT_TRUE(tmux.wait_for("ENDED")) << where << " " << signal.how;
            EXPECT_EQ(tmux.status(), signal.status) << where << " " << signal.how;
            EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
            EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
        }
    }
}

TEST(TerminalEvents, CrashSignalGivesTheTerminalBack) {
    for (const char* crash : {"SEGV", "ABRT"}) {
        Tmux tmux(80, 25, LINKPAPER_BINARY " /0 crash-test");
        start_at_page_one(tmux);
        run_command(std::string("pkill -") + crash + " -f '^" LINKPAPER_BINARY " /0 crash-test'");
        ASSERT_TRUE(tmux.wait_for("ENDED")) << crash;
        EXPECT_EQ(tmux.format("#{alternate_on}"), "0") << crash;
        EXPECT_EQ(tmux.format("#{cursor_flag}"), "1") << crash;
    }
}

TEST(TerminalEvents, ClosingThePaneEndsTheProcess) {
    Tmux tmux(80, 25, LINKPAPER_BINARY " /0 closing-pane-test");
    start_at_page_one(tmux);
    tmux.tmux("kill-pane -t t");
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = run_command("pgrep -f 'closing-pane-test' | grep -v $$ || true").empty();
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone);
}

TEST(TerminalEvents, SuspendAndResumeBringTheScreenBack) {
    Tmux tmux(80, 25, "bash --norc --noprofile -i");
    tmux.keys("'" LINKPAPER_BINARY " /0' Enter");
    start_at_page_one(tmux);
    const std::string page_one = tmux.capture();
    tmux.keys("C-z");
    ASSERT_TRUE(tmux.wait_for("Stopped"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    tmux.keys("fg Enter");
    wait_until_shown(tmux, page_one);
    EXPECT_TRUE(same_picture(tmux.capture(), page_one));
    tmux.keys("i");
    tmux.keys("exit Enter");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
}

TEST(TerminalEvents, EightColourTerminalUsesBoldForBrightColours) {
    Tmux tmux(80, 25, LINKPAPER_SCREEN " --test-card", "xterm");
    ASSERT_TRUE(tmux.wait_for("blinking"));
    const std::string capture = tmux.capture();
    EXPECT_EQ(capture.find("38;5;"), std::string::npos);
    const auto rows = parse_capture(capture, 80);
    EXPECT_EQ(rows[0][0].glyph, "A");
    EXPECT_NE(capture.find("\x1B[1m"), std::string::npos);  // bright foregrounds
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
    EXPECT_EQ(tmux.status(), "0\n");
}

TEST(TerminalEvents, LocaleWithoutUtf8DrawsPlainAsciiStandIns) {
    Tmux tmux(80, 25, "env LANG=C LC_ALL=C " LINKPAPER_SCREEN " --test-card");
    ASSERT_TRUE(tmux.wait_for("blinking"));
    const std::string plain = tmux.plain();
    for (unsigned char c : plain) EXPECT_LT(c, 0x80);
    EXPECT_NE(plain.find("++++-++++++++=++"), std::string::npos);  // box drawing as + - =
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("ENDED"));
}

TEST(StreamMode, InputEndingAnywhereEndsCleanly) {
    const char* inputs[] = {
        "\\000",                          // in the middle of an extended key on Page One
        "s\\000",                         // in a menu
        "sa\\000",                        // in the navigator
        "sa\\000\\074ab",                 // inside the save dialog
        "sa\\000\\073",                   // inside the help box
        "n\\000\\074",                    // at the save-unavailable notice
        "q",                              // at the farewell
    };
    for (const char* input : inputs) {
        const std::string output =
            run_command(std::string("printf '") + input + "' | " LINKPAPER_BINARY " >/dev/null; echo \"status $?\"");
        EXPECT_EQ(output, "status 0\n") << input;
    }
}

}  // namespace
