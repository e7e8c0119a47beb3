#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys.h"
#include "terminal/palette.h"
#include "tests/test_console.h"

namespace {

// Every byte fed alone, then the wait for more runs out: the DOS key bytes that came out.
std::string decode_all(std::string_view bytes, std::vector<EntryKey> entry_keys = {},
                       bool utf8 = true) {
    KeyDecoder decoder(std::move(entry_keys), utf8);
    std::string keys;
    for (char byte : bytes) keys += decoder.feed(static_cast<std::uint8_t>(byte));
    keys += decoder.expire();
    EXPECT_FALSE(decoder.waiting());
    return keys;
}

struct KeyCase {
    std::string_view bytes;
    std::string keys;
};

TEST(TerminalKeys, TypingKeysBecomeTheirDosBytes) {
    const KeyCase cases[] = {
        {"aQ1 ", "aQ1 "},
        {"\r", "\r"},
        {"\n", "\r"},
        {"\x7F", "\b"},
        {"\b", "\b"},
        {"\t", "\t"},
        {"\x13\x11", "\x13\x11"},  // Ctrl-S and Ctrl-Q are keys, not flow control
        {std::string_view("\0", 1), extended_key(3)},  // Ctrl-@
        {"\xC3\xA9", "\x82"},                          // é
        {"\xC3\x87", "\x80"},                          // Ç
        {"\xE2\x82\xAC", ""},                          // € has no code page 437 byte
        {"\xE2\x99\xA6", ""},                          // a picture glyph is no key
        {"\xC3"
         "a",
         "a"},  // a broken character, then a key
        {"\xFF\x80"
         "b",
         "b"},  // bytes that start nothing
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(decode_all(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeys, SequencesOfEveryFamilyBecomePcScanCodes) {
    const KeyCase cases[] = {
        // Cursor keys in normal and application mode, Home and End in their spellings.
        {"\x1B[A\x1B[B\x1B[C\x1B[D",
         extended_key(72) + extended_key(80) + extended_key(77) + extended_key(75)},
        {"\x1BOA\x1BOD", extended_key(72) + extended_key(75)},
        {"\x1B[H\x1B[F\x1BOH\x1BOF\x1B[1~\x1B[4~\x1B[7~\x1B[8~",
         extended_key(71) + extended_key(79) + extended_key(71) + extended_key(79) +
             extended_key(71) + extended_key(79) + extended_key(71) + extended_key(79)},
        {"\x1B[5~\x1B[6~\x1B[2~\x1B[3~",
         extended_key(73) + extended_key(81) + extended_key(82) + extended_key(83)},
        // Function keys: xterm, VT220, the Linux console.
        {"\x1BOP\x1BOQ\x1BOR\x1BOS",
         extended_key(59) + extended_key(60) + extended_key(61) + extended_key(62)},
        {"\x1B[11~\x1B[15~\x1B[17~\x1B[21~\x1B[23~\x1B[24~",
         extended_key(59) + extended_key(63) + extended_key(64) + extended_key(68) +
             extended_key(133) + extended_key(134)},
        {"\x1B[[A\x1B[[E", extended_key(59) + extended_key(63)},
        // Modifiers: Shift, Ctrl and Alt with function keys, Ctrl and Shift with cursor keys.
        {"\x1B[1;2P\x1B[1;5P\x1B[1;3P", extended_key(84) + extended_key(94) + extended_key(104)},
        {"\x1B[15;2~\x1B[21;5~\x1B[24;3~",
         extended_key(88) + extended_key(103) + extended_key(140)},
        {"\x1BO2P", extended_key(84)},  // the older xterm spelling
        {"\x1B[1;5D\x1B[1;5C\x1B[1;5H\x1B[1;5F\x1B[5;5~\x1B[6;5~",
         extended_key(115) + extended_key(116) + extended_key(119) + extended_key(117) +
             extended_key(132) + extended_key(118)},
        {"\x1B[1;2A\x1B[6;2~",
         extended_key(72) + extended_key(81)},  // Shift leaves the grey keys as they are
        {"\x1B[1;7A", extended_key(152)},       // Alt wins over Ctrl
        {"\x1B[5^\x1BOd\x1B[a", extended_key(132) + extended_key(115) + extended_key(72)},  // rxvt
        {"\x1B[Z", extended_key(15)},  // Shift-Tab
        // Alt with letters and digits, and ESC O on its own, which was Alt-O.
        {"\033a\033Z\0331\0330\033-", extended_key(30) + extended_key(44) + extended_key(120) +
                                          extended_key(129) + extended_key(130)},
        {"\x1BO", extended_key(24)},
        // The keypad in application mode gives its characters.
        {"\x1BOp\x1BOy\x1BOk\x1BOM", "09+\r"},
        {"\x1B[1;5", ""},  // a sequence that stopped arriving gives nothing
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(decode_all(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeys, CompleteSequencesThatAreNoPcKeyAreSwallowedWhole) {
    const std::string_view swallowed[] = {
        "\x1B[25~",    // F13
        "\x1B[34;2~",  // F20
        "\x1B[200~",   // paste brackets
        "\x1B[201~",
        "\x1B[I",
        "\x1B[O",         // focus reports
        "\x1B[<0;12;5M",  // a mouse report
        "\x1B[1;17A",     // Super-Up
        "\x1B[E",
        "\x1BOE",      // keypad 5
        "\x1B[97;3u",  // kitty's Alt-a
        "\x1B[?1;2c",  // a device attributes answer
        "\x1B[1 q",    // an intermediate byte
        "\x1B[99999999999999999999999999999999999999999999999999999~",
        "\x1B!",
        "\x1B\r",
        "\x1B\x7F",      // Alt with punctuation, Enter, Backspace
        "\x1B\xC3\xA9",  // Alt-é
        "\x1B[[Z",
    };
    for (std::string_view bytes : swallowed) {
        // Nothing of it comes out, and the next key is whole.
        EXPECT_EQ(decode_all(std::string(bytes) + "x"), "x")
            << testing::PrintToString(std::string(bytes));
    }
}

TEST(TerminalKeys, EscapeIsAKeyOnlyWhenNothingFollowsInTime) {
    KeyDecoder decoder({}, true);
    EXPECT_EQ(decoder.feed(0x1B), "");
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.expire(), "\x1B");
    // ESC twice: the first is a key at once, the second waits.
    EXPECT_EQ(decoder.feed(0x1B), "");
    EXPECT_EQ(decoder.feed(0x1B), "\x1B");
    EXPECT_EQ(decoder.expire(), "\x1B");
    // A function key split over a slow link is still one key while the wait lasts.
    EXPECT_EQ(decoder.feed(0x1B), "");
    EXPECT_EQ(decoder.feed('['), "");
    EXPECT_EQ(decoder.feed('1'), "");
    EXPECT_EQ(decoder.feed('5'), "");
    EXPECT_EQ(decoder.feed('~'), extended_key(63));
    EXPECT_FALSE(decoder.waiting());
    // A sequence broken by a control byte is dropped, and the byte is a key of its own.
    EXPECT_EQ(decoder.feed(0x1B), "");
    EXPECT_EQ(decoder.feed('['), "");
    EXPECT_EQ(decoder.feed('\r'), "\r");
}

TEST(TerminalKeys, TheEntrysOwnKeyStringsComeFirst) {
    const std::vector<EntryKey> entry = {
        {"\x1B[[A", extended_key(59)}, {"\x01@\r", extended_key(60)}, {"\x1BXY", extended_key(83)}};
    EXPECT_EQ(decode_all("\x01@\r", entry), extended_key(60));
    EXPECT_EQ(decode_all("\x1BXY", entry), extended_key(83));
    // The start of one alone, when nothing follows, is the key it would be otherwise.
    EXPECT_EQ(decode_all("\x01", entry), "\x01");
    // A printable byte can start one too.
    const std::vector<EntryKey> printable = {{"q!", extended_key(61)}};
    EXPECT_EQ(decode_all("q!", printable), extended_key(61));
    EXPECT_EQ(decode_all("qa", printable), "qa");
    EXPECT_EQ(decode_all("\x1BX"
                         "a",
                         entry),
              extended_key(45) + "a");  // Alt-X, then a
}

TEST(TerminalKeys, EightBitLocaleReadsLatin1) {
    EXPECT_EQ(decode_all("\xE9", {}, false), "\x82");
    EXPECT_EQ(decode_all("\x85", {}, false), "");
}

TEST(TerminalPalette, PcColoursKeepTheirLookOnEveryDepth) {
    // Fixed xterm colours, never the theme's own 0-15: brown stays brown, dark grey #585858.
    const int expected_256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(terminal_colour(colour, ColourDepth::XTERM_256), expected_256[colour]) << colour;
    }
    // Curses numbers red and blue the other way round.
    EXPECT_EQ(terminal_colour(1, ColourDepth::EIGHT), COLOR_BLUE);
    EXPECT_EQ(terminal_colour(4, ColourDepth::EIGHT), COLOR_RED);
    EXPECT_EQ(terminal_colour(6, ColourDepth::EIGHT), COLOR_YELLOW);
    EXPECT_EQ(terminal_colour(12, ColourDepth::EIGHT), COLOR_RED);  // bright is bold there
    EXPECT_EQ(terminal_colour(12, ColourDepth::SIXTEEN), COLOR_RED + 8);
    EXPECT_EQ(terminal_colour(9, ColourDepth::SIXTEEN), COLOR_BLUE + 8);
}

}  // namespace
