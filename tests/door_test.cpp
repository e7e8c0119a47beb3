// The door as a caller meets it: linkpaper-door on a socket pair, its line read back by a
// code page 437 terminal emulator and compared with the reader's own grid; the idle and time
// limits; hang-ups at every stage; ZMODEM to lrzsz's rz.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "console/dos_keys.h"
#include "door/door_device.h"
#include "door/telnet.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "tests/caller_screen.h"
#include "tests/reader_screens.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

using namespace std::chrono_literals;

TEST(DoorScreens, EveryScreenShowsTheReadersGridExactly) {
    const std::vector<CallerKey> keys = {
        {" ", " "},        {" ", " "},       {"\x1BOP", F1},  {" ", " "},       {"s", "s"},
        {"a", "a"},        {"\x1B[U", PGDN}, {"\x1B[K", END}, {"\x1B[V", PGUP}, {"\x1B[H", HOME},
        {"\x1B[6~", PGDN}, {"\x1BOQ", F2},   {"Z", "Z"},      {"\x7F", "\b"},   {"\x1B", "\x1B"},
        {"r", "r"},        {"i", "i"},
    };
    DoorCall door({});
    const std::vector<std::string> brought = expect_reader_screens(door, keys);
    ASSERT_GT(brought.size(), 6u);
    std::cout << "[ figure ] a page turn (PgDn) over the line: " << brought[6].size() << " bytes\n";
    EXPECT_EQ(door.ended_within(2s), 0);
}

// The reader run in this process on a door device over a socket pair, with `limits`; what
// the caller's screen shows at the end, and how long it ran.
struct LimitedCall {
    CallerScreen caller;
    std::string bytes;
    std::chrono::steady_clock::duration took;
    int status;
};

void call_with(const CallLimits& limits, LimitedCall& call) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const auto start = std::chrono::steady_clock::now();
    {
        CallerLine line(pair[1], pair[1], false);
        DoorDevice device(line, limits);
        Console console(device);
        ConsoleScope scope(console);
        const char* const arguments[] = {"linkpaper-door"};
        call.status = run_linkpaper(1, arguments);
    }
    call.took = std::chrono::steady_clock::now() - start;
    close(pair[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pair[0], buffer, sizeof buffer)) > 0;)
        call.bytes.append(buffer, static_cast<std::size_t>(n));
    close(pair[0]);
    call.caller.feed(call.bytes);
}

TEST(DoorLimits, AnIdleCallerIsWarnedThenSaidGoodbye) {
    CallLimits limits;
    limits.idle = 2s;  // warned half-way, as it is shorter than two minutes
    LimitedCall call;
    call_with(limits, call);
    EXPECT_EQ(call.status, 0);
    EXPECT_GE(call.took, 2s);
    EXPECT_LT(call.took, 3s);
    const std::size_t warning = call.bytes.find(IDLE_WARNING);
    ASSERT_NE(warning, std::string::npos);
    EXPECT_GT(call.bytes.find(IDLE_END), warning);
    EXPECT_TRUE(call.caller.shows(IDLE_END));
}

TEST(DoorLimits, TheBoardsTimeLimitEndsTheCallWithItsNotice) {
    CallLimits limits;
    limits.time_left = 300ms;
    LimitedCall call;
    call_with(limits, call);
    EXPECT_EQ(call.status, 0);
    EXPECT_LT(call.took, 1s);
    EXPECT_TRUE(call.caller.shows(TIME_UP));
    EXPECT_EQ(call.bytes.find(IDLE_WARNING), std::string::npos);
}

}  // namespace

namespace {

const std::vector<std::string> TO_SAVE_DIALOG = {" ", " ", "s", "a", "\x1BOQ"};
// The start of sz's first ZMODEM header, the request for the caller's receiver.
constexpr std::string_view ZMODEM_REQUEST =
    "**\x18"
    "B00";

// Opens the first Software Reviews article, presses F2 and types `typed` once the dialog shows.
void call_to_save_dialog(DoorCall& door, CallerScreen& screen, const std::string& typed) {
    for (const std::string& key : TO_SAVE_DIALOG) {
        door.settle();
        door.send(key);
    }
    ASSERT_TRUE(door.show_until(screen, "Save this article as :"));
    door.send(typed);
    ASSERT_TRUE(door.show_until(screen, typed));
}

bool is_empty(const TempDir& directory) { return std::filesystem::is_empty(directory.path); }

TEST(DoorHangUp, TheDoorEndsAtOnceAndLeavesNoFileWhereverTheCallerDrops) {
    enum class Drop { LINE, SIGNAL };
    struct Case {
        const char* where;
        std::vector<std::string> keys;
        Drop drop;
        std::string_view wait_for;
    };
    const Case cases[] = {
        {"on the title screen", {}, Drop::LINE, ""},
        {"while reading a page", {" ", " ", "s", "a", "\x1B[U"}, Drop::LINE, ""},
        {"in the save dialog", {" ", " ", "s", "a", "\x1BOQ", "NOTES.TXT"}, Drop::LINE, ""},
        {"during the transfer",
         {" ", " ", "s", "a", "\x1BOQ", "NOTES.TXT\r"},
         Drop::LINE,
         ZMODEM_REQUEST},
        {"during the transfer, by SIGHUP",
         {" ", " ", "s", "a", "\x1BOQ", "NOTES.TXT\r"},
         Drop::SIGNAL,
         ZMODEM_REQUEST},
        {"in the save dialog, by SIGHUP",
         {" ", " ", "s", "a", "\x1BOQ", "NOTES"},
         Drop::SIGNAL,
         ""},
    };
    for (const Case& c : cases) {
        const TempDir board;
        DoorCall door({}, -1, board.path.string());
        for (const std::string& key : c.keys) {
            door.settle();
            door.send(key);
        }
        if (c.wait_for.empty())
            door.settle();
        else
            ASSERT_NE(door.read_until(c.wait_for), "") << c.where;
        if (c.drop == Drop::LINE)
            door.hang_up();
        else
            kill(door.pid(), SIGHUP);
        EXPECT_EQ(door.ended_within(1s), 0) << c.where;
        EXPECT_TRUE(is_empty(board)) << c.where;
    }
}

// The file the reader itself saves for the same article under the same name.
std::string reader_saved_article() {
    const WorkingTempDir directory;
    {
        TestConsole t;
        for (const char* key : {" ", " ", "s", "a"}) t.device.press(key);
        t.device.press(F2);
        type_text(t.device, "ART.TXT\r");
        const char* const arguments[] = {"linkpaper"};
        run_linkpaper(1, arguments);
    }
    return read_file(directory.file("ART.TXT"));
}

// lrzsz's rz as the caller's receiver, in `directory`, on the line `fd`; through a telnet
// client's escaping when `telnet`. Its exit status.
int receive_with_rz(int fd, const TempDir& directory, bool telnet) {
    int to_rz[2], from_rz[2];
    if (pipe(to_rz) != 0 || pipe(from_rz) != 0) return -1;
    const pid_t rz = fork();
    if (rz == 0) {
        dup2(telnet ? to_rz[0] : fd, STDIN_FILENO);
        dup2(telnet ? from_rz[1] : fd, STDOUT_FILENO);
        if (chdir(directory.path.c_str()) != 0) _exit(126);
        execlp("rz", "rz", "--quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_rz[0]);
    close(from_rz[1]);
    TelnetLine client;
    for (bool open = telnet; open;) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {from_rz[0], POLLIN, 0}};
        if (poll(waits, 2, 10'000) <= 0) break;
        char bytes[65536];
        if (waits[0].revents != 0) {
            const ssize_t n = read(fd, bytes, sizeof bytes);
            if (n <= 0) break;
            std::string data, answers;
            client.receive(std::string_view(bytes, static_cast<std::size_t>(n)), data, answers,
                           false);
            if (write(to_rz[1], data.data(), data.size()) < 0) break;
        }
        if (waits[1].revents != 0) {
            const ssize_t n = read(from_rz[0], bytes, sizeof bytes);
            open = n > 0;
            std::string escaped;
            TelnetLine::escape(
                std::string_view(bytes, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
                escaped);
            if (write(fd, escaped.data(), escaped.size()) < 0) break;
        }
    }
    close(to_rz[1]);
    close(from_rz[0]);
    int status = 0;
    waitpid(rz, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DoorZmodem, F2SendsTheReadersSavedArticleToTheCallersReceiver) {
    const std::string expected = reader_saved_article();
    ASSERT_GT(expected.size(), 1000u);
    for (const bool telnet : {false, true}) {
        const TempDir board, caller;
        DoorCall door(telnet ? std::vector<std::string>{"--telnet"} : std::vector<std::string>{},
                      -1, board.path.string());
        CallerScreen screen;
        call_to_save_dialog(door, screen, "ART.TXT");
        door.send("\r");
        EXPECT_EQ(receive_with_rz(door.fd(), caller, telnet), 0) << "telnet " << telnet;
        EXPECT_EQ(read_file(caller.file("ART.TXT")), expected) << "telnet " << telnet;
        // Back on the article's first page, with nothing left on the board.
        CallerScreen after;
        EXPECT_TRUE(door.show_until(after, "SOFTWARE REVIEWS")) << "telnet " << telnet;
        EXPECT_TRUE(is_empty(board)) << "telnet " << telnet;
    }
}

TEST(DoorZmodem, ACallerWhoseClientDoesNotAnswerIsToldItCouldNotBeWritten) {
    const TempDir board;
    DoorCall door({}, -1, board.path.string());
    CallerScreen screen;
    call_to_save_dialog(door, screen, "ART.TXT");
    door.send("\r");
    EXPECT_TRUE(door.show_until(screen, "could not write ART.TXT"));
    EXPECT_TRUE(is_empty(board));
}

}  // namespace

namespace {

std::string door32_sys(int comm_type, int handle, int minutes, int emulation) {
    return std::to_string(comm_type) + "\r\n" + std::to_string(handle) +
           "\r\n38400\r\nHarbor Light BBS 2.1\r\n17\r\nMarta Quill\r\nQUILLPEN\r\n50\r\n" +
           std::to_string(minutes) + "\r\n" + std::to_string(emulation) + "\r\n3\r\n";
}

TEST(DoorDropFile, TheBoardsDropFileGivesTheLineTheTimeAndTheEmulation) {
    const TempDir board;
    const std::string drop = board.file("DOOR32.SYS");
    // The title screen, as the reader shows it first.
    const TextScreen title = reader_screens({{" ", " "}}).at(0);
    struct Case {
        const char* what;
        std::string text;
        int socket_fd;
        std::optional<int> status;  // none: the call goes on
        std::string_view notice;    // empty: the title screen is shown
    };
    const Case cases[] = {
        {"the socket the board hands down is the line", door32_sys(2, 5, 30, 1), 5, {}, ""},
        {"a caller without ANSI is told so", door32_sys(2, 5, 30, 0), 5, 0,
         "LinkPaper Magazine needs an ANSI terminal. Please turn ANSI on and call again."},
        {"no time left ends the call at once", door32_sys(0, 0, 0, 1), -1, 0, TIME_UP},
    };
    for (const Case& c : cases) {
        {
            std::ofstream file(drop, std::ios::binary);
            file << c.text;
        }
        DoorCall door({drop}, c.socket_fd, board.path.string());
        CallerScreen screen;
        screen.feed(door.settle());
        if (c.notice.empty())
            expect_shown(screen.emulator, title, ColourDepth::EIGHT, 0, 0, c.what, false);
        else
            EXPECT_TRUE(screen.shows(c.notice)) << c.what;
        EXPECT_EQ(door.ended_within(c.status ? 2s : 0s), c.status) << c.what;
    }
}

// Help and the version go to standard output, the door's line here, with status 0; a wrong
// command line sends nothing there and ends with status 2.
TEST(DoorCommandLine, HelpAndVersionArePrintedAndAWrongCommandLineIsRefused) {
    const struct {
        std::vector<std::string> arguments;
        std::string printed;  // what standard output begins with
        int status;
    } cases[] = {
        {{"--help"}, "usage: linkpaper-door [--telnet]", 0},
        {{"-h"}, "usage: linkpaper-door [--telnet]", 0},
        {{"--telnet", "--help"}, "usage: linkpaper-door [--telnet]", 0},
        {{"--version"}, "linkpaper-door 1.", 0},
        {{"--idle"}, "", 2},
        {{"--idle", "0"}, "", 2},
        {{"--idle", "ten"}, "", 2},
        {{"--modem"}, "", 2},
        {{"--help", "--modem"}, "", 2},
        {{"DOOR32.SYS", "DOOR.SYS"}, "", 2},
    };
    for (const auto& c : cases) {
        DoorCall door(c.arguments);
        const std::string printed = door.settle();
        EXPECT_TRUE(printed.starts_with(c.printed) && printed.empty() == c.printed.empty())
            << c.arguments[0] << ": " << printed;
        EXPECT_EQ(door.ended_within(2s), c.status) << c.arguments[0];
    }
}

// The man page, as its words read: every option the help names, and the terminal a caller needs,
// since a plain telnet in a UTF-8 terminal shows the door's code page 437 as other characters.
TEST(DoorCommandLine, TheManPageNamesEveryOptionAndTheCallersCodePage) {
    std::ifstream file(DOOR_MAN_PAGE);
    std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    std::replace(page.begin(), page.end(), '\n', ' ');
    DoorCall door({"--help"});
    std::istringstream help(door.settle());
    EXPECT_EQ(door.ended_within(2s), 0);
    int options = 0;
    for (std::string word; help >> word;) {
        if (!word.starts_with("-")) continue;
        word = word.substr(0, word.find_first_of(",]"));
        ++options;
        EXPECT_NE(page.find(word), std::string::npos) << word;
    }
    EXPECT_GE(options, 4);
    for (const char* words : {"must show code page 437", "SyncTERM", "NetRunner",
                              "code page 437 font", "telnet client in a UTF-8 terminal"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
}

TEST(DoorDropFile, WhatIsNoDropFileEndsTheDoorBeforeTheCall) {
    const TempDir board;
    for (const std::string& path : {board.file("missing"), board.file("DOOR.SYS")}) {
        std::ofstream(board.file("DOOR.SYS")) << "COM1:\n38400\n";
        DoorCall door({path}, -1, board.path.string());
        EXPECT_EQ(door.settle(), "") << path;
        EXPECT_EQ(door.ended_within(2s), 1) << path;
    }
}

}  // namespace

namespace {

// The most memory a process has held, in KiB (its peak resident set).
long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

// The processor time a process has used, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int at = 3; at <= 15 && fields >> field; ++at) {
        if (at == 14) user = std::stol(field);
        if (at == 15) system = std::stol(field);
    }
    return user + system;
}

TEST(DoorFlood, FloodsEndlessSequencesAndOptionStormsTakeBoundedMemory) {
    for (const bool telnet : {false, true}) {
        DoorCall door(telnet ? std::vector<std::string>{"--telnet"} : std::vector<std::string>{});
        for (const char* title : {" ", " "}) {  // past the title screens, to Page One
            door.settle();
            door.send(title);
        }
        door.settle();
        const long before_flood = peak_kib(door.pid());
        // Keys that do nothing on Page One, an endless sequence, and (over telnet) an endless
        // subnegotiation and a storm of option requests.
        std::string flood(4 << 20, 'x');
        flood += "\x1B[" + std::string(1 << 20, '1') + "m";
        if (telnet) {
            flood += "\xFF\xFA\x18" + std::string(1 << 20, 'y') + "\xFF\xF0";
            for (int i = 0; i < 100000; ++i) flood += "\xFF\xFD\x18\xFF\xFB\x1F";
        }
        std::thread typist([&] { door.send(flood); });
        // What the door answers is read as it comes, so that it never waits on the test.
        while (door.settle(500ms).size() > 0 || cpu_ticks(door.pid()) == 0) {}
        typist.join();
        // Once it has taken everything, I still ends it.
        for (long before = -1; before != cpu_ticks(door.pid());) {
            before = cpu_ticks(door.pid());
            door.settle(300ms);
        }
        const long peak = peak_kib(door.pid());
        door.send("i");
        EXPECT_EQ(door.ended_within(3s), 0) << "telnet " << telnet;
#ifndef SANITIZED_BUILD  // the address sanitizer keeps what is freed a while
        // Nothing of the flood is held: not a megabyte of its parts, not the whole.
        EXPECT_LT(peak - before_flood, 512) << "telnet " << telnet;
#endif
        std::cout << "[ figure ] a flood of " << flood.size() / 1024 << " KiB (telnet " << telnet
                  << ") raised the door's peak memory from " << before_flood << " KiB by "
                  << peak - before_flood << " KiB\n";
    }
}

}  // namespace
