// The caller's line: the telnet layer and the drop files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/dos_keys.h"
#include "door/caller_keys.h"
#include "door/drop_file.h"
#include "door/telnet.h"
#include "terminal/description.h"
#include "terminal/keys.h"
#include "tests/test_console.h"

namespace {

using namespace telnet;

std::string command(std::uint8_t verb, std::uint8_t option) {
    return {char(IAC), char(verb), char(option)};
}

struct Received {
    std::string data, answers;
};

// `bytes` given to a fresh line in one piece and byte by byte: both must come out the same.
Received receive(const std::string& bytes, bool keys = true) {
    TelnetLine whole, split;
    Received at_once, byte_by_byte;
    whole.receive(bytes, at_once.data, at_once.answers, keys);
    for (char byte : bytes)
        split.receive(std::string(1, byte), byte_by_byte.data, byte_by_byte.answers, keys);
    EXPECT_EQ(at_once.data, byte_by_byte.data);
    EXPECT_EQ(at_once.answers, byte_by_byte.answers);
    return at_once;
}

TEST(Telnet, GreetingOffersEchoSuppressGoAheadAndBinaryBothWays) {
    EXPECT_EQ(TelnetLine::greeting(),
              command(WILL, OPTION_ECHO) + command(WILL, OPTION_SUPPRESS_GO_AHEAD) +
                  command(WILL, OPTION_BINARY) + command(DO, OPTION_BINARY));
}

TEST(Telnet, OptionsAreAgreedOnceAndTheRestRefused) {
    const int TERMINAL_TYPE = 24, WINDOW_SIZE = 31, LINEMODE = 34;
    struct Case {
        const char* what;
        std::string from_client, answers;
    };
    const Case cases[] = {
        {"agreement to the server's offers needs no answer",
         command(DO, OPTION_ECHO) + command(DO, OPTION_SUPPRESS_GO_AHEAD) +
             command(DO, OPTION_BINARY) + command(WILL, OPTION_BINARY),
         ""},
        {"options the door has no use for are refused",
         command(WILL, TERMINAL_TYPE) + command(WILL, WINDOW_SIZE) + command(DO, LINEMODE),
         command(DONT, TERMINAL_TYPE) + command(DONT, WINDOW_SIZE) + command(WONT, LINEMODE)},
        {"a refusal of an offer is not answered",
         command(DONT, OPTION_ECHO) + command(WONT, OPTION_BINARY), ""},
        {"a request for what is on is not answered",
         command(DO, OPTION_ECHO) + command(DO, OPTION_ECHO), ""},
        {"turning off what was agreed is agreed",
         command(DO, OPTION_ECHO) + command(DONT, OPTION_ECHO), command(WONT, OPTION_ECHO)},
        {"an option turned off and asked for again is agreed again",
         command(DO, OPTION_ECHO) + command(DONT, OPTION_ECHO) + command(DO, OPTION_ECHO),
         command(WONT, OPTION_ECHO) + command(WILL, OPTION_ECHO)},
        {"a refusal of what was never on is not answered", command(WONT, LINEMODE), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(receive(c.from_client).answers, c.answers) << c.what;
}

TEST(Telnet, TheOptionsInForceFollowTheNegotiation) {
    TelnetLine line;
    std::string data, answers;
    line.receive(command(DO, OPTION_ECHO) + command(DONT, OPTION_SUPPRESS_GO_AHEAD) +
                     command(WILL, OPTION_BINARY) + command(DO, 24),
                 data, answers);
    EXPECT_TRUE(line.server_does(OPTION_ECHO));
    EXPECT_FALSE(line.server_does(OPTION_SUPPRESS_GO_AHEAD));
    EXPECT_FALSE(line.server_does(OPTION_BINARY));  // offered, not yet agreed
    EXPECT_TRUE(line.client_does(OPTION_BINARY));
    EXPECT_FALSE(line.server_does(24));
}

TEST(Telnet, AnOptionStormGetsAFewAnswersAndNoMore) {
    std::string storm;
    for (int i = 0; i < 10000; ++i)
        storm += command(DO, 24) + command(WILL, 31) + command(DO, OPTION_ECHO) +
                 command(DONT, OPTION_ECHO);
    const Received received = receive(storm);
    EXPECT_TRUE(received.data.empty());
    EXPECT_LE(received.answers.size(), 4u * 3 * 3);
    EXPECT_GE(received.answers.size(), 3u * 3);  // each was answered at first
}

TEST(Telnet, CommandsAreTakenOutOfTheData) {
    const std::string SB_WINDOW_SIZE("\xFF\xFA\x1F\x00\x50\xFF\xFF\x00\x19\xFF\xF0", 11);
    struct Case {
        const char* what;
        std::string from_client, data;
    };
    const Case cases[] = {
        {"IAC IAC is one 0xFF byte",
         "a\xFF\xFF"
         "b",
         "a\xFF"
         "b"},
        {"NOP, go-ahead, are-you-there and break vanish",
         "a\xFF\xF1\xFF\xF9\xFF\xF6\xFF\xF3"
         "b",
         "ab"},
        {"a subnegotiation vanishes whole, 0xFF inside it too", "a" + SB_WINDOW_SIZE + "b", "ab"},
        {"an option in the middle of keys", "x" + command(DO, OPTION_ECHO) + "y", "xy"},
        {"a subnegotiation broken by another command ends there",
         std::string("\xFF\xFA\x18zz\xFF\xFB\x18q", 9), "q"},
    };
    for (const Case& c : cases) EXPECT_EQ(receive(c.from_client).data, c.data) << c.what;
}

TEST(Telnet, EnterArrivesAsOneCarriageReturn) {
    const std::string CR_NUL("\r\0", 2);
    EXPECT_EQ(receive("a" + CR_NUL + "b\r\nc\rd").data, "a\rb\rc\rd");
    EXPECT_EQ(receive(CR_NUL + CR_NUL).data, "\r\r");
    EXPECT_EQ(receive("\r\xFF\xF1\n").data, "\r");  // a command between does not part them
    // In a transfer every byte is data.
    EXPECT_EQ(receive("a" + CR_NUL + "\r\n", false).data, "a" + CR_NUL + "\r\n");
}

TEST(Telnet, OutputDoublesEveryIac) {
    std::string out;
    TelnetLine::escape(
        "\xFF"
        "a\xFF\xFF",
        out);
    EXPECT_EQ(out,
              "\xFF\xFF"
              "a\xFF\xFF\xFF\xFF");
}

TEST(CallerKeys, AnsiBbsAndVtFormsBecomeDosKeys) {
    const TerminalDescription caller = ansi_bbs_terminal();
    struct Case {
        std::string bytes, keys;
    };
    const Case cases[] = {
        {"\x1B[H", extended_key(SCAN_HOME)},
        {"\x1B[K", extended_key(SCAN_END)},
        {"\x1B[V", extended_key(SCAN_PGUP)},
        {"\x1B[U", extended_key(SCAN_PGDN)},
        {"\x1BOP", extended_key(SCAN_F1)},
        {"\x1BOQ", extended_key(SCAN_F2)},
        {"\x7F\b", "\b\b"},
        {"\x1B[5~\x1B[6~", extended_key(SCAN_PGUP) + extended_key(SCAN_PGDN)},
        {"\x1B[A\x1B[F", extended_key(SCAN_UP) + extended_key(SCAN_END)},
        {"q\r", "q\r"},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder(caller.keys, false);
        std::string keys;
        for (char byte : c.bytes) keys += decoder.feed(static_cast<std::uint8_t>(byte));
        EXPECT_FALSE(decoder.waiting());
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
    }
}

// The caller's key source on a socket pair: a sequence the network parts is still one key
// when its rest comes later than a local terminal's wait allows, a code page 437 byte is its
// own key, and a lone ESC is the ESC key once the caller's wait is over.
TEST(CallerKeys, APartedSequenceIsOneKeyCodePage437IsItselfAndALoneEscWaitsTheCallersDelay) {
    using Clock = std::chrono::steady_clock;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const TerminalDescription terminal = ansi_bbs_terminal();
    // Longer than a local terminal's wait, shorter than a caller's.
    constexpr std::chrono::milliseconds GAP{250};
    static_assert(KEY_SEQUENCE_DELAY_MS < GAP.count() && GAP < CALLER_KEY_SEQUENCE_DELAY);
    {
        CallerLine line(pair[1], pair[1], false);
        CallerKeys keys(line, terminal);
        const auto keys_of = [&](const std::string& first, const std::string& rest) {
            EXPECT_EQ(write(pair[0], first.data(), first.size()), ssize_t(first.size()));
            std::thread later([&] {
                std::this_thread::sleep_for(GAP);
                EXPECT_EQ(write(pair[0], rest.data(), rest.size()), ssize_t(rest.size()));
            });
            std::string taken;
            for (const Clock::time_point until = Clock::now() + 2 * CALLER_KEY_SEQUENCE_DELAY;
                 Clock::now() < until;)
                while (keys.wait_for_key(10)) taken += static_cast<char>(keys.take_key());
            later.join();
            return taken;
        };
        EXPECT_EQ(keys_of("\x1B[", "U"), extended_key(SCAN_PGDN));
        EXPECT_EQ(keys_of("\x82", "\x9C"), "\x82\x9C");  // e acute and the pound sign

        EXPECT_EQ(write(pair[0], "\x1B", 1), 1);
        const Clock::time_point sent = Clock::now();
        bool came = false;
        for (const Clock::time_point until = sent + 2 * CALLER_KEY_SEQUENCE_DELAY;
             !came && Clock::now() < until;)
            came = keys.wait_for_key(10);
        EXPECT_GE(Clock::now() - sent, CALLER_KEY_SEQUENCE_DELAY);
        EXPECT_TRUE(came && keys.take_key() == 0x1B);
    }
    close(pair[0]);
    close(pair[1]);
}

std::string door32(const std::string& comm, const std::string& handle, const std::string& minutes,
                   const std::string& emulation) {
    return comm + "\r\n" + handle +
           "\r\n38400\r\nHarbor Light BBS 2.1\r\n17\r\nMarta Quill\r\n"
           "QUILLPEN\r\n50\r\n" +
           minutes + "\r\n" + emulation + "\r\n3\r\n";
}

std::string door_sys(const std::string& minutes, const std::string& graphics) {
    std::string text =
        "COM0:\n38400\n8\n1\n38400\nY\nN\nY\nY\nMarta Quill\nNorfolk, VA\n"
        "757 555-0142\n757 555-0199\nSECRET\n50\n12\n06/14/93\n3600\n" +
        minutes + "\n" + graphics + "\n";
    for (int line = 21; line <= 52; ++line) text += "0\n";
    return text;
}

TEST(DropFile, BothFormsGiveTheLineTheTimeAndTheEmulation) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<int> socket;
        int minutes;
        bool ansi;
    };
    const Case cases[] = {
        {"DOOR32.SYS over telnet: the socket is the line", door32("2", "7", "45", "1"), 7, 45,
         true},
        {"DOOR32.SYS local: standard input and output", door32("0", "0", "10", "1"), {}, 10, true},
        {"DOOR32.SYS in plain ASCII", door32("2", "5", "10", "0"), 5, 10, false},
        {"DOOR32.SYS with Avatar, which includes ANSI", door32("1", "0", "3", "2"), {}, 3, true},
        {"DOOR.SYS with ANSI graphics", door_sys("44", "GR"), {}, 44, true},
        {"DOOR.SYS without graphics", door_sys("44", "NG"), {}, 44, false},
        {"DOOR.SYS with LF line ends and spaces", door_sys(" 9 ", "GR"), {}, 9, true},
    };
    for (const Case& c : cases) {
        std::string complaint;
        const auto drop = parse_drop_file(c.text, complaint);
        ASSERT_TRUE(drop) << c.what << ": " << complaint;
        EXPECT_EQ(drop->socket, c.socket) << c.what;
        EXPECT_EQ(drop->minutes_left, c.minutes) << c.what;
        EXPECT_EQ(drop->ansi, c.ansi) << c.what;
    }
}

TEST(DropFile, WhatIsNeitherFormIsRefusedWithTheReason) {
    const std::string huge_line(1 << 20, '9');
    struct Case {
        std::string text, complaint;
    };
    const Case cases[] = {
        {"", "the drop file is empty"},
        {"2\r\n7\r\n", "DOOR32.SYS ends at line 2 of 11"},
        {door32("2", "seven", "45", "1"), "DOOR32.SYS: a number is not a number"},
        {door32("2", "-1", "45", "1"), "DOOR32.SYS: no socket handle"},
        {door32("2", huge_line, "45", "1"), "DOOR32.SYS ends at line 2 of 11"},
        {"COM1:\n38400\n", "DOOR.SYS ends at line 2 of 52"},
        {door_sys("lots", "GR"), "DOOR.SYS: line 19 is not the minutes left"},
    };
    for (const Case& c : cases) {
        std::string complaint;
        EXPECT_FALSE(parse_drop_file(c.text, complaint)) << c.complaint;
        EXPECT_EQ(complaint, c.complaint);
    }
}

TEST(DropFile, OnlyTheFirstPartOfAHugeFileIsRead) {
    // A long line is cut, and what follows it read as the next line.
    std::string complaint;
    const auto long_name = parse_drop_file(
        door32("2", "7", "45", "1").replace(40, 0, std::string(60000, 'M')), complaint);
    ASSERT_TRUE(long_name) << complaint;
    EXPECT_EQ(long_name->minutes_left, 45);

    // A drop file made of endless short lines: the answer comes from its first 52 lines.
    std::string text = door_sys("44", "GR");
    text += std::string(8 << 20, '\n');
    const auto drop = parse_drop_file(text, complaint);
    ASSERT_TRUE(drop) << complaint;
    EXPECT_EQ(drop->minutes_left, 44);
}

}  // namespace
