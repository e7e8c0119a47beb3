// The real programs in a real terminal (tmux) and in stream mode, read back from outside.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/dialog_box.h"
#include "content/00_main.h"
#include "tests/temp_dir.h"
#include "tests/tmux_session.h"
#include "tools/test_card.h"

namespace {

const std::string PROMPT = "<D>Pgdown  <U>PgUp  <B>Begin  <L>Last Page   <ESC>Quit this article";

// Waits for Page One; a reader started without "/0" is first taken past its title screens.
void start_at_page_one(const TmuxSession& tmux, bool quiet = true) {
    if (!quiet) {
        ASSERT_TRUE(tmux.wait_for("\u258C"));  // the logo's half blocks
        tmux.keys("x");
        ASSERT_TRUE(tmux.wait_for("Marla Quince"));  // the masthead
        tmux.keys("x");
    }
    ASSERT_TRUE(tmux.wait_for("Announcements"));
}

void expect_grid_shown(const TmuxSession& tmux, const TextScreen& grid, int width, int top,
                       int left) {
    const auto rows = tmux.cells(width);
    ASSERT_GE(rows.size(), static_cast<std::size_t>(top + 25));
    int mismatches = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = grid.at(row, column);
            const SeenCell& seen = rows[top + row - 1][left + column - 1];
            const std::string glyph(cp437::to_utf8(cell.character));
            // A blank shows no foreground, so only its background counts.
            const bool blank = glyph == " " || glyph == "\u00A0";
            if (!seen.reported) {
                if (!blank && ++mismatches < 5) ADD_FAILURE() << row << "," << column << " missing";
                continue;
            }
            const bool same = seen.glyph == glyph &&
                              (blank || seen.foreground == (cell.attribute & 15)) &&
                              seen.background == ((cell.attribute >> 4) & 7) &&
                              seen.blink == ((cell.attribute & 0x80) != 0);
            if (!same && ++mismatches < 5) {
                ADD_FAILURE() << "cell " << row << "," << column << ": saw '" << seen.glyph << "' "
                              << seen.foreground << "/" << seen.background << " want '" << glyph
                              << "' " << (cell.attribute & 15) << "/"
                              << ((cell.attribute >> 4) & 7);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(tmux.format("#{cursor_y} #{cursor_x}"),
              std::to_string(top + grid.cursor_row - 1) + " " +
                  std::to_string(left + grid.cursor_column - 1));
}

TEST(Terminal, TestCardShowsEveryColourAndGlyphAtTheGridsCells) {
    TextScreen card;
    draw_test_card(card);
    struct Case {
        int width, height;
        const char* environment;
    };
    // 256 colours at two sizes, and the exact VGA colours where the terminal says it takes them.
    for (const Case c :
         {Case{80, 25, ""}, Case{100, 30, ""}, Case{80, 25, "COLORTERM=truecolor "}}) {
        TmuxSession tmux(std::string("env ") + c.environment + LINKPAPER_SCREEN " --test-card",
                         c.width, c.height);
        ASSERT_TRUE(tmux.wait_for("blinking"));
        expect_grid_shown(tmux, card, c.width, (c.height - 25) / 2, (c.width - 80) / 2);
        EXPECT_EQ(tmux.capture().find("38;2;") != std::string::npos, *c.environment != '\0')
            << c.environment;
        tmux.keys("x");
        EXPECT_EQ(tmux.status(), "0");
        EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    }
}

TEST(Terminal, EveryTerminalDescriptionDrawsPageOneOrIsRefused) {
    // The picture on a terminal tmux describes fully is the one every other description must give.
    std::string reference;
    {
        TmuxSession tmux(LINKPAPER_BINARY " /0");
        start_at_page_one(tmux);
        reference = tmux.plain();
    }
    struct Case {
        const char* environment;
        const char* after_the_end;  // what standard error says once the terminal is back
    };
    const Case drawn[] = {
        {"-u TERM", "linkpaper: TERM is not set; drew for \"xterm\""},
        {"TERM=no-such-terminal",
         "linkpaper: no terminfo entry for TERM \"no-such-terminal\"; drew for \"xterm\""},
        {"TERM=vt100", ""},
        {"TERM=vt220", ""},
        {"TERM=linux", ""},
        {"TERM=xterm", ""},
        {"TERM=xterm-256color", ""},
        {"TERM=screen", ""},
        {"TERM=tmux-256color", ""},
    };
    for (const Case& c : drawn) {
        TmuxSession tmux(std::string("env ") + c.environment + " " LINKPAPER_BINARY " /0");
        ASSERT_TRUE(tmux.wait_for("Announcements")) << c.environment;
        EXPECT_TRUE(eventually([&] { return tmux.plain() == reference; }, 5))
            << c.environment << "\n"
            << tmux.plain();
        EXPECT_EQ(tmux.plain().find("$<"), std::string::npos)
            << c.environment;  // padding is never text
        tmux.keys("s");        // and keys work
        EXPECT_TRUE(tmux.wait_for(SOFTWARE_REVIEWS_MENU)) << c.environment;
        tmux.keys("i");
        EXPECT_EQ(tmux.status(), "0") << c.environment;
        const std::string after = tmux.plain();
        EXPECT_EQ(after.find("Announcements"), std::string::npos)
            << c.environment;  // the shell's screen is back
        // The note is said once, and only where TERM was not usable.
        EXPECT_EQ(after.find("linkpaper:"),
                  *c.after_the_end ? after.find(c.after_the_end) : std::string::npos)
            << after;
        if (*c.after_the_end != '\0') {
            EXPECT_NE(after.find(c.after_the_end), std::string::npos) << after;
            EXPECT_EQ(after.find("linkpaper:", after.find(c.after_the_end) + 1), std::string::npos)
                << after;
        }
    }
    // A terminal that cannot place the cursor is refused before anything is drawn.
    TmuxSession dumb("env TERM=dumb " LINKPAPER_BINARY " /0");
    EXPECT_EQ(dumb.status(), "1");
    EXPECT_NE(dumb.plain().find(
                  "linkpaper: the terminal \"dumb\" cannot move the cursor or clear the screen"),
              std::string::npos);
    EXPECT_EQ(dumb.plain().find("\x1B"), std::string::npos);
}

TEST(Terminal, WithoutAnAlternateScreenTheShellGoesOnBelowThePicture) {
    for (const char* term : {"linux", "vt100", "vt220", "ansi"}) {
        // With 25 rows the picture moves up to make room, and again as the shell's line ends.
        for (const int height : {30, 25}) {
            const std::string what = std::string(term) + " 80 x " + std::to_string(height);
            TmuxSession tmux(std::string("env TERM=") + term + " " LINKPAPER_BINARY " /0", 80,
                             height);
            ASSERT_TRUE(tmux.wait_for("Announcements")) << what;
            tmux.keys("i");
            ASSERT_EQ(tmux.status(), "0") << what;
            std::vector<std::string> lines;
            std::istringstream plain(tmux.plain());
            for (std::string line; std::getline(plain, line);) lines.push_back(line);
            const auto line_of = [&](const std::string& text) {
                for (std::size_t i = 0; i < lines.size(); ++i)
                    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
                return -1;
            };
            // The shell's next words start the line under the picture, which stays above them:
            // the instruction is the picture's row 22 of 25.
            const int ended = line_of("ENDED");
            EXPECT_EQ(ended, height == 30 ? 27 : 23) << what << "\n" << tmux.plain();
            EXPECT_EQ(ended - line_of("HIGHLIGHTED"), 4) << what << "\n" << tmux.plain();
            if (ended >= 0) {
                EXPECT_EQ(lines[static_cast<std::size_t>(ended)].rfind("ENDED", 0), 0u) << what;
            }
        }
    }
}

TEST(Terminal, PageOneHelpAndQuit) {
    TmuxSession tmux(LINKPAPER_BINARY);
    // Keys typed before a screen is drawn are dropped, so each waits for its screen.
    start_at_page_one(tmux, false);
    const std::string page_one = tmux.capture();
    EXPECT_NE(tmux.plain().find("Press a  [HIGHLIGHTED]  key or [Q] to return to your system"),
              std::string::npos);
    tmux.keys("F1");
    ASSERT_TRUE(tmux.wait_for("Welcome To LinkPaper Magazine"));
    EXPECT_NE(tmux.plain().find("[I] for INSTANT QUIT"), std::string::npos);
    tmux.keys("z");
    // The same picture; a blank's foreground, which nothing shows, may differ.
    EXPECT_TRUE(tmux.wait_until_shown(page_one));
    tmux.keys("q x x");  // the closing screens keep keys typed ahead
    ASSERT_TRUE(tmux.wait_for("Please strike a key to return to DOS"));
    tmux.keys("x");
    EXPECT_EQ(tmux.status(), "0");
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
}

// The shell gets back the terminal's modes exactly as it had them, after I and after Q through
// the closing screens.
TEST(Terminal, TheModesAreGivenBackAsTheyWereAfterIAndAfterQ) {
    const std::vector<std::string> ways_out[] = {{"i"}, {"q", "x"}};
    for (const std::vector<std::string>& keys : ways_out) {
        const TempDir dir;
        TmuxSession tmux("sh -c \"stty -g > " + dir.file("before") +
                         "; " LINKPAPER_BINARY " /0; stty -g > " + dir.file("after") + "\"");
        start_at_page_one(tmux);
        tmux.keys(keys[0]);
        if (keys.size() > 1) {
            ASSERT_TRUE(tmux.wait_for("Please strike a key to return to DOS"));
            tmux.keys(keys[1]);
        }
        EXPECT_EQ(tmux.status(), "0") << keys[0];
        const std::string before = read_file(dir.file("before"));
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(dir.file("after")), before) << keys[0];
    }
}

TEST(Terminal, ReadingPagingHelpAndTheFixedArticleNotice) {
    TmuxSession tmux(LINKPAPER_BINARY " /0x");  // not quiet: "/0x" is not the option
    start_at_page_one(tmux, false);
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for(SOFTWARE_REVIEWS_MENU));
    tmux.keys("a");
    ASSERT_TRUE(tmux.wait_for(PROMPT));
    const std::string page_1 = tmux.plain();
    // The prompt stands on the last row, under the page.
    EXPECT_EQ(page_1.find(PROMPT), page_1.rfind('\n', page_1.size() - 2) + 4);
    tmux.keys("NPage");
    ASSERT_TRUE(tmux.wait_for("Setup"));  // page 2 of the review is about setting it up
    EXPECT_NE(tmux.plain(), page_1);
    const auto back_at_page_1 = [&] { return tmux.plain() == page_1; };
    tmux.keys("PPage");
    EXPECT_TRUE(eventually(back_at_page_1));
    tmux.keys("End");
    ASSERT_TRUE(tmux.wait_for("Verdict"));
    tmux.keys("Home");
    EXPECT_TRUE(eventually(back_at_page_1));
    tmux.keys("F1");
    ASSERT_TRUE(tmux.wait_for("LinkPaper Help!"));
    tmux.keys("k");
    EXPECT_TRUE(eventually(back_at_page_1));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("[F]"));
    tmux.keys("r");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    tmux.keys("n");
    ASSERT_TRUE(tmux.wait_for(PROMPT));
    tmux.keys("F2");
    ASSERT_TRUE(tmux.wait_for("Hit any key to continue. . ."));
    const auto rows = tmux.cells();
    EXPECT_EQ(rows[7][15].glyph, "S");  // "Sorry." at row 8, column 16
    EXPECT_EQ(rows[7][15].background, 7);
    EXPECT_EQ(rows[4][11].background, 4);  // the red border
    tmux.keys("k");
    ASSERT_TRUE(tmux.wait_for(PROMPT));
    escape_and_instant_quit(tmux, "Announcements");
}

// The cells of `box` (1-based, inclusive) shown in reverse video, and those outside it.
std::pair<int, int> reversed_inside_and_outside(const TmuxSession& tmux, const Rect& box) {
    int inside = 0, outside = 0;
    const auto rows = tmux.cells();
    for (int row = 1; row <= SCREEN_ROWS && row <= static_cast<int>(rows.size()); ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (!rows[row - 1][column - 1].reverse) continue;
            const bool in_box = box.left <= column && column <= box.right && box.top <= row &&
                                row <= box.bottom;
            ++(in_box ? inside : outside);
        }
    }
    return {inside, outside};
}

TEST(Terminal, WithoutColoursEveryBoxShowsInReverseVideo) {
    const Rect help_box = {17, 4, 65, 20};  // its text fills rows 4-20
    const auto cells_of = [](const Rect& box) { return box.width() * box.height(); };
    for (const char* term : {"vt100", "vt220"}) {
        // Not quiet: there F1 and F2 show nothing.
        TmuxSession tmux(std::string("env TERM=") + term + " " LINKPAPER_BINARY);
        start_at_page_one(tmux, false);
        EXPECT_EQ(reversed_inside_and_outside(tmux, help_box), std::pair(0, 0)) << term;
        tmux.keys("F1");
        ASSERT_TRUE(tmux.wait_for("Welcome To LinkPaper Magazine")) << term;
        EXPECT_TRUE(eventually([&] {
            return reversed_inside_and_outside(tmux, help_box) == std::pair(cells_of(help_box), 0);
        })) << term << ": " << reversed_inside_and_outside(tmux, help_box).first;
        tmux.keys("x");
        EXPECT_TRUE(eventually(
            [&] { return reversed_inside_and_outside(tmux, help_box) == std::pair(0, 0); }));
        tmux.keys("n");
        ASSERT_TRUE(tmux.wait_for(PROMPT)) << term;
        tmux.keys("F2");
        ASSERT_TRUE(tmux.wait_for("Hit any key to continue. . .")) << term;
        // The red frame and the grey panel are both backgrounds: the whole box is lit.
        EXPECT_TRUE(eventually([&] {
            return reversed_inside_and_outside(tmux, DIALOG_FRAME) ==
                   std::pair(cells_of(DIALOG_FRAME), 0);
        })) << term;
        tmux.keys("k");
        ASSERT_TRUE(tmux.wait_for(PROMPT));
        escape_and_instant_quit(tmux, "Announcements");
    }
}

TEST(Terminal, SavingAnArticleWritesADosTextFile) {
    TempDir dir;
    TmuxSession tmux("sh -c \"cd " + dir.path.string() + " && " LINKPAPER_BINARY " /0x\"");
    start_at_page_one(tmux, false);
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for(SOFTWARE_REVIEWS_MENU));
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
    const auto rows = tmux.cells();
    EXPECT_EQ(rows[10][19].glyph, "r");  // the name from row 11, column 20
    EXPECT_EQ(rows[10][19].background, 7);
    EXPECT_EQ(rows[4][11].background, 4);
    tmux.keys("Enter");
    EXPECT_TRUE(eventually([&] { return tmux.plain() == page_1; }));  // back at the first page
    const std::string saved = read_file(dir.file("review.txt"));
    EXPECT_TRUE(
        saved.starts_with("Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n"));
    EXPECT_NE(saved.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(saved.find('\x1B'), std::string::npos);
    escape_and_instant_quit(tmux, "[F]");
}

TEST(Terminal, EightColourTerminalUsesBoldForBrightColours) {
    TmuxSession tmux(LINKPAPER_SCREEN " --test-card", 80, 25, "xterm");
    ASSERT_TRUE(tmux.wait_for("blinking"));
    const std::string capture = tmux.capture();
    EXPECT_EQ(capture.find("38;5;"), std::string::npos);
    EXPECT_EQ(tmux.cells()[0][0].glyph, "A");
    EXPECT_NE(capture.find("\x1B[1m"), std::string::npos);  // bright foregrounds
    tmux.keys("x");
    EXPECT_EQ(tmux.status(), "0");
}

TEST(Terminal, LocaleWithoutUtf8DrawsPlainAsciiStandIns) {
    TmuxSession tmux("env LANG=C LC_ALL=C " LINKPAPER_SCREEN " --test-card");
    ASSERT_TRUE(tmux.wait_for("blinking"));
    const std::string plain = tmux.plain();
    for (unsigned char c : plain) EXPECT_LT(c, 0x80);
    EXPECT_NE(plain.find("++++-++++++++=++"), std::string::npos);  // box drawing as + - =
    tmux.keys("x");
    EXPECT_EQ(tmux.status(), "0");
}

TEST(StreamMode, WritesTheScreenBytesWithCrLfAndEndsAtTheEndOfInput) {
    const std::string output =
        run_command("printf '' | " LINKPAPER_BINARY " /0; echo \"status $?\"");
    std::string expected;
    for (const char* at = content::main::page_one_screen; *at; ++at) {
        if (*at == '\n') expected += '\r';
        expected += *at;
    }
    EXPECT_EQ(output, expected + "\r\nstatus 0\n");
    // The tour through the whole issue ends with Q: the final reset twice, status 0.
    EXPECT_EQ(run_command(TOUR_KEYS " | " LINKPAPER_BINARY " /0 >/dev/null; echo \"status $?\""),
              "status 0\n");
    EXPECT_EQ(run_command(TOUR_KEYS " | " LINKPAPER_BINARY " /0 | tail -c 14"),
              "\x1B[0;m\r\n\x1B[0;m\r\n");
}

TEST(StreamMode, InputEndingAnywhereEndsCleanly) {
    const char* inputs[] = {
        "\\000",           // in the middle of an extended key on Page One
        "s\\000",          // in a menu
        "sa\\000",         // in the navigator
        "sa\\000\\074ab",  // inside the save dialog
        "sa\\000\\073",    // inside the help box
        "n\\000\\074",     // at the save-unavailable notice
        "q",               // at the farewell
    };
    for (const char* input : inputs) {
        const std::string output =
            run_command(std::string("printf '") + input +
                        "' | " LINKPAPER_BINARY " >/dev/null; echo \"status $?\"");
        EXPECT_EQ(output, "status 0\n") << input;
    }
}

TEST(StreamMode, AReaderOfTheOutputThatGoesAwayEndsTheReaderWithStatusZero) {
    // head takes 100 bytes and leaves: the tour's keys, and keys that never end, which once
    // spun for ever on an output that took nothing more. The last keys come once head has
    // gone, and Page One answers "Z" with nothing to write, so only a look at the output finds
    // it gone. timeout ends such a spin.
    for (const char* keys : {TOUR_KEYS, "yes sd", "sh -c \"sleep 1; exec yes Z\""}) {
        const std::string status =
            run_command(std::string("bash -c 'timeout 20 ") + keys +
                        " | timeout 20 " LINKPAPER_BINARY
                        " /0 | head -c 100 >/dev/null; echo ${PIPESTATUS[1]}'");
        EXPECT_EQ(status, "0\n") << keys;
    }
}

}  // namespace
