// What happens to the reader in a real terminal (tmux) besides reading: signals, stops and
// resumes, resizes, keys no PC had, a closed pane, keys from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/tmux_session.h"

namespace {

const std::string PROMPT = "<ESC>Quit this article";

struct Step {
    const char* keys;
    const char* shows;
};

// Takes a reader started without "/0" (so that F1, F2 and the paging keys work) past its title
// screens.
void past_the_title_screens(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for("\u258C"));  // the logo's half blocks
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("Marla Quince"));  // the masthead
    tmux.keys("x");
}

// Walks from Page One through `steps`, each key once its screen is there.
void walk(const TmuxSession& tmux, const std::vector<Step>& steps) {
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    for (const Step& step : steps) {
        tmux.keys(step.keys);
        ASSERT_TRUE(tmux.wait_for(step.shows)) << step.keys;
    }
}

void expect_terminal_given_back(const TmuxSession& tmux, const std::string& when) {
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0") << when;
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1") << when;
    EXPECT_EQ(tmux.format("#{keypad_flag}"), "0") << when;
    EXPECT_EQ(tmux.plain().find("Announcements"), std::string::npos) << when;
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The sanitizer reports these itself, as faults, when it is there.
bool is_fault(int number) { return number == SIGSEGV || number == SIGBUS || number == SIGFPE; }

const std::vector<Step> PAGE_ONE = {};
const std::vector<Step> MENU = {{"w", "[C]"}};
const std::vector<Step> ARTICLE = {{"s", "[F]"}, {"a", "<ESC>Quit"}};
const std::vector<Step> HELP = {{"F1", "Welcome To"}};
const std::vector<Step> SAVE_DIALOG = {
    {"s", "[F]"}, {"a", "<ESC>Quit"}, {"F2", "( ESC to abort )"}};
const std::vector<Step> CLOSING = {{"q", "Night Carrier"}};

TEST(TerminalSignals, EverySignalThatEndsTheReaderGivesTheTerminalBackFirst) {
    struct Signal {
        int number;
        const char* name;
    };
    // Ctrl-C and Ctrl-\ come from the keyboard; the rest are sent to the reader's pid.
    const Signal every[] = {{SIGINT, "C-c"},   {SIGQUIT, "C-\\"},        {SIGTERM, "TERM"},
                            {SIGHUP, "HUP"},   {SIGUSR1, "USR1"},        {SIGUSR2, "USR2"},
                            {SIGALRM, "ALRM"}, {SIGPIPE, "PIPE"},        {SIGXCPU, "XCPU"},
                            {SIGXFSZ, "XFSZ"}, {SIGVTALRM, "VTALRM"},    {SIGPROF, "PROF"},
                            {SIGSEGV, "SEGV"}, {SIGABRT, "ABRT"},        {SIGBUS, "BUS"},
                            {SIGFPE, "FPE"},   {SIGRTMIN + 1, "RTMIN+1"}};
    const Signal common[] = {
        {SIGINT, "C-c"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGQUIT, "C-\\"}};
    struct Where {
        const std::vector<Step>* steps;
        const char* name;
    };
    const Where places[] = {{&PAGE_ONE, "Page One"},       {&MENU, "menu"},
                            {&ARTICLE, "article"},         {&HELP, "help box"},
                            {&SAVE_DIALOG, "save dialog"}, {&CLOSING, "closing"}};
    for (const Where& where : places) {
        const bool at_page_one = where.steps == &PAGE_ONE;
        for (const Signal& signal :
             at_page_one ? std::vector<Signal>(std::begin(every), std::end(every))
                         : std::vector<Signal>(std::begin(common), std::end(common))) {
            const std::string when = std::string(where.name) + ", " + signal.name;
            TmuxSession tmux(LINKPAPER_BINARY " /0x");
            past_the_title_screens(tmux);
            walk(tmux, *where.steps);
            if (signal.number == SIGINT) {
                tmux.keys("C-c");
            } else if (signal.number == SIGQUIT) {
                tmux.bytes("1c");
            } else {
                tmux.signal_command(signal.number);
            }
            if (SANITIZED && is_fault(signal.number)) {
                // The sanitizer's handler comes after the terminal is back: its report shows.
                EXPECT_EQ(tmux.status(), "1") << when;
                EXPECT_NE(tmux.plain().find("AddressSanitizer"), std::string::npos) << when;
            } else {
                EXPECT_EQ(tmux.status(), std::to_string(128 + signal.number)) << when;
            }
            expect_terminal_given_back(tmux, when);
        }
    }
}

TEST(TerminalSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    // As under nohup, or after trap '' in a shell.
    TmuxSession tmux(
        "env --ignore-signal=HUP --ignore-signal=USR1 --ignore-signal=PIPE " LINKPAPER_BINARY
        " /0");
    walk(tmux, MENU);
    const std::string menu = tmux.capture();
    for (int number : {SIGHUP, SIGUSR1, SIGPIPE}) tmux.signal_command(number);
    tmux.keys("r");  // the reader lives on and reads its keys
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    tmux.keys("w");
    EXPECT_TRUE(tmux.wait_until_shown(menu));
    tmux.keys("i");
    EXPECT_EQ(tmux.status(), "0");
}

TEST(TerminalSignals, CtrlCEndsABlockedOpenOfASaveFile) {
    // A FIFO nobody reads, typed as the save name: opening it may wait for ever.
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    TmuxSession tmux("sh -c \"cd " + dir.path.string() + " && exec " LINKPAPER_BINARY " /0x\"");
    past_the_title_screens(tmux);
    walk(tmux, SAVE_DIALOG);
    tmux.keys("p i p e Enter");
    // Whether the open waits for a partner (the kernel's name for it) or fails, Ctrl-C must end it.
    const pid_t reader = tmux.command_pid();
    EXPECT_TRUE(eventually([&] {
        std::ifstream channel("/proc/" + std::to_string(reader) + "/wchan");
        std::string waiting_in;
        channel >> waiting_in;
        return waiting_in == "wait_for_partner" ||
               tmux.plain().find("cannot open") != std::string::npos;
    }));
    tmux.keys("C-c");
    EXPECT_EQ(tmux.status(), "130");
    expect_terminal_given_back(tmux, "blocked open");
}

// A child of the test, ended and waited for whatever the test's outcome.
struct ChildProcess {
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    bool wait_for_end() {
        ended = ended || eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        return ended;
    }
    ~ChildProcess() {
        if (pid > 0 && !ended && waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(TerminalSignals, CtrlCEndsAWriteToAStalledTerminal) {
    // A terminal nobody reads: the reader's frames fill it until a write waits.
    int terminal = -1;
    winsize size{25, 80, 0, 0};
    ChildProcess reader;
    reader.pid = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(reader.pid, 0);
    if (reader.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execl(LINKPAPER_BINARY, LINKPAPER_BINARY, "/0x", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto writing = [&] {
        std::ifstream call("/proc/" + std::to_string(reader.pid) + "/syscall");
        long number = -1;
        return call >> number && number == SYS_write;
    };
    const auto stuck_writing = [&] {
        return eventually(writing, 0.02) && !eventually([&] { return !writing(); }, 0.2);
    };
    // Keys that turn pages, one at a time so that each is drawn, until the reader is stuck.
    const std::string keys = "xxsa" + std::string(2000, 'd');
    bool stuck = false;
    for (std::size_t at = 0; at < keys.size() && !stuck; ++at) {
        ASSERT_EQ(write(terminal, &keys[at], 1), 1);
        stuck = stuck_writing();
    }
    ASSERT_TRUE(stuck);
    kill(reader.pid, SIGINT);
    ASSERT_TRUE(reader.wait_for_end());
    EXPECT_TRUE(WIFSIGNALED(reader.status) && WTERMSIG(reader.status) == SIGINT) << reader.status;
    termios modes{};
    ASSERT_EQ(tcgetattr(terminal, &modes), 0);
    // The modes are given back, though the screen's bytes could not be.
    EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
    close(terminal);
}

using TmuxStep = std::function<void(const TmuxSession&)>;

// Starts the reader from the pane's interactive shell, opens an article and stops the reader
// with `stop`: the article's first page as it was shown.
std::string stopped_in_an_article(const TmuxSession& tmux, const TmuxStep& stop) {
    tmux.keys("'" LINKPAPER_BINARY " /0x' Enter");
    past_the_title_screens(tmux);
    walk(tmux, ARTICLE);
    const std::string page_1 = tmux.capture();
    stop(tmux);
    EXPECT_TRUE(tmux.wait_for("Stopped"));
    return page_1;
}

// fg brings the whole picture back, and the first cursor key pages on at once instead of
// leaving the article or waiting for Enter; then the reader and the shell end.
void fg_brings_back(const TmuxSession& tmux, const std::string& page_1) {
    tmux.keys("fg Enter");
    EXPECT_TRUE(tmux.wait_until_shown(page_1)) << tmux.plain();
    EXPECT_EQ(tmux.format("#{alternate_on} #{keypad_flag}"), "1 1");
    tmux.keys("NPage");
    EXPECT_TRUE(tmux.wait_for("Setup"));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("[F]"));
    tmux.keys("i");
    tmux.keys("exit Enter");
    EXPECT_EQ(tmux.status(), "0");
}

TEST(TerminalJobControl, StopAndResumePutTheWholeTerminalBackBeforeAnyKey) {
    TmuxSession tmux("bash --norc --noprofile -i");
    const std::string page_1 =
        stopped_in_an_article(tmux, [](const TmuxSession& shell) { shell.keys("C-z"); });
    expect_terminal_given_back(tmux, "stopped");
    fg_brings_back(tmux, page_1);
}

// The reader that the pane's interactive shell started.
void signal_reader(const TmuxSession& tmux, int number) {
    TmuxSession::signal_process(TmuxSession::child_of(tmux.command_pid()), number);
}

// Resumed in the background (by `resume_in_background` after `stop`), the reader leaves the
// terminal to the shell: it neither draws nor takes the modes nor reads the shell's keys.
void resumed_in_the_background_then_fg(const TmuxStep& stop, const TmuxStep& resume_in_background) {
    TmuxSession tmux("bash --norc --noprofile -i");
    const std::string page_1 = stopped_in_an_article(tmux, stop);
    resume_in_background(tmux);
    // Nothing drawn over the shell's lines. (After SIGSTOP, which no program can catch, the
    // picture from before the stop is still on the screen around them.)
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(tmux.plain().find("Stopped"), std::string::npos) << tmux.plain();
    // The keys typed reach the shell.
    tmux.keys("'echo shell-$((6*7))' Enter");
    ASSERT_TRUE(tmux.wait_for("shell-42"));
    // The shell's modes for its commands are its own, not the reader's.
    tmux.keys("clear Enter");
    tmux.keys("'stty -a' Enter");
    ASSERT_TRUE(tmux.wait_for("icanon")) << tmux.plain();
    EXPECT_NE(tmux.plain().find(" icanon"), std::string::npos) << tmux.plain();
    EXPECT_NE(tmux.plain().find(" echo "), std::string::npos) << tmux.plain();
    tmux.keys("clear Enter");
    fg_brings_back(tmux, page_1);
}

TEST(TerminalJobControl, CtrlZThenBgLeavesTheTerminalToTheShellUntilFg) {
    resumed_in_the_background_then_fg([](const TmuxSession& tmux) { tmux.keys("C-z"); },
                                      [](const TmuxSession& tmux) { tmux.keys("bg Enter"); });
}

TEST(TerminalJobControl, KillStopThenContLeavesTheTerminalToTheShellUntilFg) {
    resumed_in_the_background_then_fg(
        [](const TmuxSession& tmux) { signal_reader(tmux, SIGSTOP); },
        [](const TmuxSession& tmux) { signal_reader(tmux, SIGCONT); });
}

TEST(TerminalJobControl, CtrlZWithoutJobControlLeavesTheTerminalAsItIs) {
    // exec makes the reader the session's leader: no shell is there to resume it.
    TmuxSession tmux("sh -c \"exec " LINKPAPER_BINARY " /0x\"");
    past_the_title_screens(tmux);
    walk(tmux, ARTICLE);
    const std::string page_1 = tmux.capture();
    tmux.keys("C-z");
    tmux.keys("NPage");
    EXPECT_TRUE(tmux.wait_for("Setup"));
    EXPECT_EQ(tmux.format("#{alternate_on} #{keypad_flag}"), "1 1");
    tmux.keys("PPage");
    EXPECT_TRUE(tmux.wait_until_shown(page_1));
    escape_and_instant_quit(tmux, "[F]");
}

TEST(TerminalKeys, SequencesThatAreNoPcKeyChangeNothingAnywhere) {
    // Raw, as a terminal whose description does not match would send them.
    const std::string swallowed[] = {
        "1b 5b 32 35 7e",                       // F13
        "1b 5b 32 30 30 7e 1b 5b 32 30 31 7e",  // paste brackets
        "1b 5b 49 1b 5b 4f",                    // focus in and out
        "1b 5b 3c 30 3b 31 32 3b 35 4d",        // a mouse click
        "1b 5b 31 3b 31 37 41",                 // Super-Up
        "1b 5b 39 37 3b 33 75",                 // kitty's Alt-a
        "1b 5b 3f 36 32 3b 63",                 // a terminal's answer to a question never asked
        "1b 4f 45 1b 5b 45",                    // keypad 5
        "1b 21 1b 0d",                          // Alt with punctuation, with Enter
        "1b 5b 31 3b 35",                       // a sequence that stops
        "1b 5b 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 7e",
    };
    // PC keys a menu or an article has no use for: still no ESC that would leave them.
    const std::string unused_pc_keys[] = {
        "1b 61 1b 64 1b 31",                       // Alt-a, Alt-d, Alt-1
        "1b 5b 31 3b 35 41 1b 5b 36 3b 35 7e",     // Ctrl-Up, Ctrl-PgDn
        "1b 5b 31 3b 32 50 1b 5b 31 35 3b 35 7e",  // Shift-F1, Ctrl-F5
        "1b 5b 31 3b 33 44",                       // Alt-Left
    };
    struct Where {
        const std::vector<Step>* steps;
        bool extended_keys_are_text;  // the save dialog takes any extended key as its character
    };
    for (const Where where :
         {Where{&ARTICLE, false}, Where{&MENU, false}, Where{&SAVE_DIALOG, true}}) {
        TmuxSession tmux(LINKPAPER_BINARY " /0x");
        past_the_title_screens(tmux);
        walk(tmux, *where.steps);
        const std::string before = tmux.capture();
        for (const std::string& bytes : swallowed) tmux.bytes(bytes);
        if (!where.extended_keys_are_text) {
            for (const std::string& bytes : unused_pc_keys) tmux.bytes(bytes);
        }
        // A key of its own after them all shows they were read: in the dialog it is typed.
        tmux.keys(where.extended_keys_are_text ? "z" : "F1");
        ASSERT_TRUE(
            tmux.wait_for(where.extended_keys_are_text ? "( ESC to abort )" : "LinkPaper Help!"));
        if (where.extended_keys_are_text) {
            ASSERT_TRUE(eventually(
                [&] { return tmux.cells()[10][19].glyph == "z"; }));  // the name starts at 11,20
            tmux.keys("BSpace");
        } else {
            tmux.keys("x");
        }
        EXPECT_TRUE(tmux.wait_until_shown(before)) << tmux.plain();
        escape_and_instant_quit(tmux, where.steps == &MENU ? "Announcements" : "[F]");
    }
}

TEST(TerminalKeys, AFunctionKeySplitOverASlowLinkIsStillOneKeyAndFlowControlIsOff) {
    TmuxSession tmux(LINKPAPER_BINARY " /0x");
    past_the_title_screens(tmux);
    walk(tmux, ARTICLE);
    // PgDn's ESC first, the rest a moment later, as over a slow link.
    tmux.tmux("send-keys -t t -H 1b \\; run-shell 'sleep 0.03' \\; send-keys -t t -H 5b 36 7e");
    EXPECT_TRUE(tmux.wait_for("Setup"));
    // Ctrl-S would freeze the display under flow control; here it is a key like any other.
    tmux.bytes("13");
    // The navigator drops keys typed ahead of its read, so PgUp may land while Ctrl-S is still
    // being read: press it until it is taken. A frozen display would never show the page change.
    EXPECT_TRUE(eventually([&] {
        tmux.keys("PPage");
        return eventually([&] { return tmux.plain().find("Setup") == std::string::npos; }, 0.5);
    }));
    ASSERT_NE(tmux.plain().find(PROMPT), std::string::npos);
    escape_and_instant_quit(tmux, "[F]");  // a lone ESC still leaves the article
}

// A key and an ESC typed together: the ESC, still held by the key decoder for the rest of its
// sequence when the navigator drops the keys typed ahead, is dropped with them.
TEST(TerminalKeys, AnEscTypedTogetherWithAKeyIsDroppedWithTheKeysTypedAhead) {
    struct Together {
        const char* bytes;
        const char* shows;  // what the first key brings
    };
    for (const Together together : {Together{"64 1b", "Setup"},                   // d ESC
                                    Together{"1b 5b 36 7e 1b", "Setup"},          // PgDn ESC
                                    Together{"1b 1b", SOFTWARE_REVIEWS_MENU}}) {  // ESC ESC
        TmuxSession tmux(LINKPAPER_BINARY " /0x");
        past_the_title_screens(tmux);
        walk(tmux, ARTICLE);
        tmux.bytes(together.bytes);
        ASSERT_TRUE(tmux.wait_for(together.shows)) << together.bytes;
        // Well past the time an ESC waits for the rest of its sequence.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_NE(tmux.plain().find(together.shows), std::string::npos) << together.bytes;
        if (together.shows == SOFTWARE_REVIEWS_MENU) {
            tmux.keys("i");
            EXPECT_EQ(tmux.status(), "0");
        } else {
            escape_and_instant_quit(tmux, "[F]");
        }
    }
}

TEST(TerminalEvents, ResizeStormsGiveBackTheWholeScreenBoxesIncluded) {
    TmuxSession tmux(LINKPAPER_BINARY " /0x");
    past_the_title_screens(tmux);
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    const Step stops[] = {
        {"s", "[A]"}, {"a", "<ESC>Quit"}, {"F1", "LinkPaper Help!"}, {"F2", "( ESC to abort )"}};
    for (const Step& stop : stops) {
        if (std::string(stop.keys) == "F2") {
            tmux.keys("k");  // closes the help box
            ASSERT_TRUE(eventually(
                [&] { return tmux.plain().find("LinkPaper Help!") == std::string::npos; }));
        }
        tmux.keys(stop.keys);
        ASSERT_TRUE(tmux.wait_for(stop.shows));
        const std::string before = tmux.capture();
        for (int i = 0; i < 12; ++i) {
            tmux.tmux("resize-window -t t -x " + std::to_string(50 + i * 7) + " -y " +
                      std::to_string(15 + i * 2));
        }
        tmux.tmux("resize-window -t t -x 80 -y 25");
        EXPECT_TRUE(tmux.wait_until_shown(before)) << stop.keys;
    }
    escape_and_instant_quit(tmux, SOFTWARE_REVIEWS_MENU);
}

TEST(TerminalEvents, KeysTypedAtTheSizeNoticeAreDropped) {
    TmuxSession tmux(LINKPAPER_BINARY " /0", 60, 20);
    ASSERT_TRUE(tmux.wait_for("needs a terminal of 80 x 25"));
    EXPECT_NE(tmux.plain().find("This one is 60 x 20"), std::string::npos);
    // Q would run the closing screens unseen.
    tmux.keys("q");
    tmux.keys("s");
    tmux.tmux("resize-window -t t -x 80 -y 25");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    tmux.keys("i");
    EXPECT_EQ(tmux.status(), "0");
}

// The pane's words, each run of blanks and line ends made one blank.
std::string words_shown(const TmuxSession& tmux) {
    std::istringstream text(tmux.plain());
    std::string words, word;
    while (text >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST(TerminalEvents, TheSizeNoticeWrapsItsWordsAndSaysHowToLeave) {
    const std::string leave = "To leave: Ctrl-C, or I where I quits.";
    struct Case {
        int width, height;
        bool all_of_it;  // 10 x 5 holds only how to leave
    };
    for (const Case c : {Case{80, 24, true}, Case{10, 24, true}, Case{23, 12, true},
                         Case{10, 5, false}}) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        TmuxSession tmux(LINKPAPER_BINARY " /0", c.width, c.height);
        ASSERT_TRUE(tmux.wait_for("quits.")) << size << "\n" << tmux.plain();
        const std::string whole = "LinkPaper Magazine needs a terminal of 80 x 25. This one is " +
                                  size + ": please make it larger. " + leave;
        EXPECT_TRUE(eventually([&] { return words_shown(tmux) == (c.all_of_it ? whole : leave); }))
            << size << "\n" << tmux.plain();
        // Under the notice I quits, as on Page One.
        tmux.keys("i");
        EXPECT_EQ(tmux.status(), "0") << size;
    }
    TmuxSession tmux(LINKPAPER_BINARY " /0", 80, 24);
    ASSERT_TRUE(tmux.wait_for("quits."));
    tmux.keys("C-c");
    EXPECT_EQ(tmux.status(), "130");
}

TEST(TerminalEvents, TheSavingLineShowsWhileTheArticleIsWritten) {
    // The save goes to a FIFO the test reads only once it has seen the line.
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("slow").c_str(), 0600), 0);
    const int reader = open(dir.file("slow").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);  // smaller than any article
    TmuxSession tmux("sh -c \"cd " + dir.path.string() + " && exec " LINKPAPER_BINARY " /0x\"");
    past_the_title_screens(tmux);
    walk(tmux, SAVE_DIALOG);
    tmux.keys("s l o w Enter");
    EXPECT_TRUE(tmux.wait_for(">>>>>Saving this article<<<<<"));
    std::string saved;
    EXPECT_TRUE(eventually([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(reader, buffer, sizeof buffer)) > 0)
            saved.append(buffer, static_cast<std::size_t>(n));
        return n == 0 && !saved.empty();  // the writer has closed it
    }));
    close(reader);
    EXPECT_TRUE(saved.starts_with("Saved from LinkPaper Magazine"));
    EXPECT_TRUE(tmux.wait_for(PROMPT));
    escape_and_instant_quit(tmux, "[F]");
}

TEST(TerminalEvents, ClosingThePaneEndsTheProcess) {
    TmuxSession tmux(LINKPAPER_BINARY " /0");
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    const pid_t reader = tmux.command_pid();
    ASSERT_GT(reader, 0);
    tmux.tmux("kill-pane -t t");
    // Gone, or a zombie that only waits for its parent to notice.
    EXPECT_TRUE(eventually([&] {
        std::ifstream stat("/proc/" + std::to_string(reader) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    }));
}

TEST(TerminalInput, KeysFromAPipeDriveTheReaderOnTheTerminal) {
    TempDir dir;
    const std::string keys = dir.file("keys");
    ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
    TmuxSession tmux(LINKPAPER_BINARY " < " + keys);
    const int writer = open(keys.c_str(), O_WRONLY);  // waits for the reader's shell to open it
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(tmux.wait_for("\u258C"));
    ASSERT_EQ(write(writer, "x", 1), 1);
    ASSERT_TRUE(tmux.wait_for("Marla Quince"));
    ASSERT_EQ(write(writer, "x", 1), 1);
    ASSERT_TRUE(tmux.wait_for("Announcements"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");
    ASSERT_EQ(write(writer, "s", 1), 1);
    ASSERT_TRUE(tmux.wait_for(SOFTWARE_REVIEWS_MENU));
    // An extended key as its two DOS bytes: F1.
    ASSERT_EQ(write(writer, "\0\x3B", 2), 2);
    ASSERT_TRUE(tmux.wait_for("LinkPaper Help!"));
    close(writer);  // the end of the keys ends the reader
    EXPECT_EQ(tmux.status(), "0");
    expect_terminal_given_back(tmux, "end of keys");
}

// The picture goes to a file, the keys come from the terminal: they are taken as on the
// terminal device (no echo, no Enter, function keys decoded) and the modes given back after.
TEST(TerminalInput, KeysTypedWhileThePictureGoesToAFileAreDecodedWithoutEcho) {
    const TempDir dir;
    const std::string out = dir.file("out.ans");
    // Not quiet, so that the paging keys work.
    TmuxSession tmux("sh -c \"stty -g > " + dir.file("before") + "; " LINKPAPER_BINARY " /0x > " +
                     out + "; stty -g > " + dir.file("after") + "\"");
    const auto written = [&](const std::string& text) {
        return eventually([&] { return read_file(out).find(text) != std::string::npos; });
    };
    ASSERT_TRUE(written("\x1B[2J"));  // the logo
    tmux.keys("x");
    ASSERT_TRUE(written("Editor in Chief"));  // the masthead
    tmux.keys("x");
    ASSERT_TRUE(written("to return to your system"));  // Page One
    tmux.keys("s");
    const std::string menu_text = "used for weeks before we say a word";  // Software Reviews
    ASSERT_TRUE(written(menu_text));
    tmux.keys("a");
    ASSERT_TRUE(written(PROMPT));
    // PgDn's ESC is no key "back" of its own.
    tmux.keys("NPage");
    ASSERT_TRUE(written("Setup"));
    const std::string shown = tmux.plain();
    EXPECT_EQ(shown.find_first_not_of(" \n"), std::string::npos) << shown;  // nothing echoed
    tmux.keys("Escape");
    ASSERT_TRUE(eventually([&] {  // the menu again
        const std::string written_out = read_file(out);
        return written_out.find(menu_text) != written_out.rfind(menu_text);
    }));
    tmux.keys("i");
    EXPECT_EQ(tmux.status(), "0");
    EXPECT_EQ(read_file(dir.file("after")), read_file(dir.file("before")));
}

TEST(TerminalInput, BytesPipedIntoTheReaderOnATerminalAreNoMojibake) {
    TmuxSession tmux("sh -c \"printf xx | " LINKPAPER_BINARY "\"");
    EXPECT_EQ(tmux.status(), "0");
    const std::string plain = tmux.plain();
    EXPECT_EQ(plain.find("\xEF\xBF\xBD"), std::string::npos) << plain;  // no replacement characters
    for (unsigned char c : plain) EXPECT_LT(c, 0x80) << plain;
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
}

}  // namespace
