#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "console/dialog_box.h"
#include "issue/main_texts.h"
#include "saving/save_dialog.h"
#include "saving/save_file.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

constexpr std::uint8_t PANEL = 0x70;        // black on light grey
constexpr std::uint8_t SAVING_LINE = 0xF4;  // blinking red on light grey
const std::string ENTER = "\r";
const std::string ESC = "\x1B";
const std::string BACKSPACE = "\b";

// Runs the dialog in a fresh directory with the keys given, one key a string.
class SaveDialog : public ::testing::Test {
protected:
    void TearDown() override {
        save_file.close();
        save_file.fail_call(DosTextFile::NEVER);
    }
    std::int16_t run(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) t_.device.press(key);
        return save_article_dialog();
    }
    // Types `name`, Enter, and then `after`.
    std::int16_t run_typing(const std::string& name, const std::vector<std::string>& after = {}) {
        type_text(t_.device, name + ENTER);
        return run(after);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path))
            names.push_back(entry.path().filename());
        return names;
    }
    std::string panel_row(int screen_row) const {
        return row_text(t_.screen(), screen_row, 13, 54);
    }

    WorkingTempDir dir_;
    TestConsole t_;
};

// The text may have at most 42 characters: the subtraction is unsigned and would wrap round to a
// huge count for a longer one.
std::string padded(const std::string& text) { return text + std::string(42 - text.size(), ' '); }

TEST_F(SaveDialog, TypingWithBackspaceOpensTheNameAndWritesTheHeader) {
    EXPECT_EQ(run({"a", "b", BACKSPACE, "c", ENTER}), SAVE_OPENED);
    EXPECT_TRUE(save_file.is_open());
    EXPECT_STREQ(file_name, "ac");
    // The box: a red border one cell wide around the grey panel.
    EXPECT_EQ(t_.screen().at(5, 12).attribute & 0x70, 0x40);
    // The mask keeps the background bits alone, so the check holds whatever foreground the border
    // cells have. 0x40 is red.
    EXPECT_EQ(t_.screen().at(15, 55).attribute & 0x70, 0x40);
    EXPECT_EQ(t_.screen().at(6, 13).attribute, PANEL);
    EXPECT_EQ(panel_row(8), padded("       Save this article as :"));
    EXPECT_EQ(panel_row(9), padded("       ( ESC to abort )"));
    EXPECT_EQ(panel_row(11), padded("       ac"));
    EXPECT_EQ(panel_row(13), padded("    >>>>>Saving this article<<<<<"));
    EXPECT_EQ(t_.screen().at(13, 17).attribute, SAVING_LINE);
    // After a successful open the window is the whole screen again, whereas an abandoned dialog
    // leaves it on the panel.
    EXPECT_EQ(t_.console.window, WHOLE_SCREEN);
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(read_file("ac"), "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n");
}

TEST_F(SaveDialog, TheEchoShowsTheNameAsItIsKept) {
    struct Case {
        std::vector<std::string> keys;
        const char* kept;
        const char* echo;  // the entry row of the panel
    };
    const Case cases[] = {
        {{"a", "b", BACKSPACE, ENTER}, "a", "       a"},
        {{"a", "b", BACKSPACE, BACKSPACE, "c", ENTER}, "c", "       c"},
        {{"x", "y", "z", BACKSPACE, "w", ENTER}, "xyw", "       xyw"},
        // Backspace on nothing steps back over the last blank of the prompt's indent.
        {{BACKSPACE, "a", ENTER}, "a", "      a"},
    };
    for (const Case& c : cases) {
        // A fresh console for each case keeps the previous echo out of row 11, and the close at
        // the end of the loop body lets the next case open its own file.
        TestConsole t;
        for (const std::string& key : c.keys) t.device.press(key);
        EXPECT_EQ(save_article_dialog(), SAVE_OPENED);
        EXPECT_STREQ(file_name, c.kept);
        EXPECT_EQ(row_text(t.screen(), 11, 13, 54), padded(c.echo)) << c.kept;
        save_file.close();
    }
}

TEST_F(SaveDialog, EscapeAbandonsAndCreatesNothing) {
    EXPECT_EQ(run({ESC}), SAVE_ABANDONED);
    EXPECT_TRUE(files().empty());
    // This time a partial name has been typed, which must not create a file either.
    EXPECT_EQ(run({"x", "y", ESC}), SAVE_ABANDONED);
    EXPECT_TRUE(files().empty());
    EXPECT_FALSE(save_file.is_open());
    EXPECT_EQ(t_.console.window, (Rect{13, 6, 54, 14}));
}

TEST_F(SaveDialog, EnterOnNothingMovesTheEchoToTheFirstColumn) {
    // Enter on an empty name does not end the dialog. It returns the echo to column 13 of the same
    // row, and the name typed afterwards is accepted as usual.
    EXPECT_EQ(run({ENTER, "z", ENTER}), SAVE_OPENED);
    EXPECT_STREQ(file_name, "z");
    EXPECT_EQ(t_.screen().at(11, 13).character, 'z');
}

TEST_F(SaveDialog, BackspaceOnNothingOnlyMovesTheCursor) {
    t_.device.press(BACKSPACE);
    t_.device.press(ESC);
    t_.device.on_wait = [&](const TextScreen& screen) {
        // Two keys are queued, so one left means that the backspace has been handled and the
        // dialog is waiting for ESC. The entry begins at column 20 (13 plus seven blanks), hence
        // 19 after one step back.
        if (t_.device.keys_left() == 1) {
            EXPECT_EQ(screen.cursor_column, 19);
        }
    };
    EXPECT_EQ(save_article_dialog(), SAVE_ABANDONED);
    EXPECT_EQ(file_name[0], '\0');
}

TEST_F(SaveDialog, ExtendedKeyAddsItsScanCodeCharacter) {
    // Scan code 75 is the character code of 'K', so the arrow key ends up in the name as that
    // letter.
    EXPECT_EQ(run({extended_key(75), ENTER}), SAVE_OPENED);  // Left arrow
    EXPECT_STREQ(file_name, "K");
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(files(), std::vector<std::string>{"K"});
}

TEST_F(SaveDialog, LongNameWrapsAndTheSavingLineStandsTwoRowsBelowIt) {
    EXPECT_EQ(run_typing(std::string(40, 'n')), SAVE_OPENED);
    // The entry starts at column 20, so 35 letters reach column 54 and the other five continue at
    // column 13 of the next row. That pushes the saving line from row 13 to row 14.
    EXPECT_EQ(row_text(t_.screen(), 11, 20, 54), std::string(35, 'n'));
    EXPECT_EQ(panel_row(12), padded(std::string(5, 'n')));
    EXPECT_EQ(panel_row(14), padded("    >>>>>Saving this article<<<<<"));
}

TEST_F(SaveDialog, AtMostFiftyNineCharactersAreKept) {
    EXPECT_EQ(run_typing(std::string(59, 'm') + "XY"), SAVE_OPENED);
    EXPECT_EQ(std::string(file_name), std::string(59, 'm'));
    EXPECT_EQ(t_.screen().at(12, 36).character,
              'm');  // the 59th: 35 on the first row, 24 on the next
    EXPECT_EQ(t_.screen().at(12, 37).character, ' ');  // the ignored ones are taken back
}

TEST_F(SaveDialog, ExistingFileIsReplaced) {
    { std::ofstream("old") << "previous contents that are longer than the header, by far, really"; }
    // The old text is longer than the header, so a file that was merely overwritten from its start
    // would show a leftover tail in the comparison.
    EXPECT_EQ(run({"o", "l", "d", ENTER}), SAVE_OPENED);
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(read_file("old"), "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n");
}

TEST_F(SaveDialog, MissingDirectoryShowsTheFailureAndWaitsForAKey) {
    EXPECT_EQ(run_typing("nodir/x", {"k"}), SAVE_ABANDONED);
    // No key left over proves that the dialog waited at its message and took the "k".
    EXPECT_EQ(t_.device.keys_left(), 0u);
    EXPECT_EQ(panel_row(12), padded("  Sorry, LinkPaper Magazine"));
    EXPECT_EQ(panel_row(13), padded("  cannot open nodir/x"));
    EXPECT_TRUE(files().empty());
}

TEST_F(SaveDialog, AFailureMessageScrollingThePanelTouchesNothingBesideIt) {
    // A page under the box in every cell, so that any cell the scroll moved would show.
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            t_.console.screen.at(row, column) =
                Cell{static_cast<std::uint8_t>('A' + (row + column) % 26), 0x1E};
    const TextScreen page = t_.screen();
    const std::string name = "nodir/" + std::string(50, 'q');
    EXPECT_EQ(run_typing(name, {"k"}), SAVE_ABANDONED);
    // "cannot open" and the name take two rows from the panel's last: it has moved up once.
    EXPECT_EQ(panel_row(13), padded("  cannot open nodir/" + std::string(22, 'q')));
    EXPECT_EQ(panel_row(14), padded(std::string(28, 'q')));
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const bool in_frame = DIALOG_FRAME.left <= column && column <= DIALOG_FRAME.right &&
                                  DIALOG_FRAME.top <= row && row <= DIALOG_FRAME.bottom;
            const bool in_panel = DIALOG_PANEL.left <= column && column <= DIALOG_PANEL.right &&
                                  DIALOG_PANEL.top <= row && row <= DIALOG_PANEL.bottom;
            if (!in_frame) {
                EXPECT_EQ(t_.screen().at(row, column), page.at(row, column))
                    << row << "," << column;
            } else if (!in_panel) {  // the red border, beside the scrolled rows too
                const Cell& border = t_.screen().at(row, column);
                EXPECT_EQ(border.character, ' ') << row << "," << column;
                EXPECT_EQ(background_of(border.attribute), RED) << row << "," << column;
            }
        }
    }
}

TEST_F(SaveDialog, AKeyTypedBeforeAFailureIsShownDismissesIt) {
    // The open fails at once for the first; the second opens and its writes fail.
    for (const char* name : {"nodir/x", "/dev/full"}) {
        TestConsole t;
        type_text(t.device, name);
        t.device.press(ENTER);
        t.device.type_ahead("k");
        // The absolute path is the device, which opens and fails later; the relative one fails
        // inside the dialog. The waiting "k" is thus taken by the dialog in one case and by
        // finish_save() in the other.
        const bool opens = name[0] == '/';
        ASSERT_EQ(save_article_dialog(), opens ? SAVE_OPENED : SAVE_ABANDONED) << name;
        if (opens) {
            save_file.write(std::string(100000, 'x'));
            EXPECT_FALSE(finish_save());
        }
        EXPECT_EQ(t.device.keys_left(), 0u) << name;
    }
}

TEST_F(SaveDialog, FifoWithoutAReaderCannotBeOpenedAndNothingWaits) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    alarm(10);  // ends the test if the open waits for a reader
    EXPECT_EQ(run_typing("pipe", {"k"}), SAVE_ABANDONED);
    // Without this the pending alarm would end the whole test program during some later test.
    alarm(0);
    EXPECT_EQ(panel_row(13), padded("  cannot open pipe"));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
}

TEST_F(SaveDialog, DirectoryNameCannotBeOpened) {
    std::filesystem::create_directory("adir");
    EXPECT_EQ(run({"a", "d", "i", "r", ENTER, "k"}), SAVE_ABANDONED);
    EXPECT_EQ(panel_row(13), padded("  cannot open adir"));
    EXPECT_TRUE(std::filesystem::is_directory("adir"));
}

TEST_F(SaveDialog, FormatDirectivesInTheNameAreShownAsTyped) {
    // There is no directory "d", so the open fails and the message has to quote the name. Used as
    // a printf format, the name would be expanded instead of shown.
    EXPECT_EQ(run_typing("d/%s%n%x", {"k"}), SAVE_ABANDONED);
    EXPECT_EQ(panel_row(13), padded("  cannot open d/%s%n%x"));
}

TEST_F(SaveDialog, CodePage437CharactersBecomeUtf8InTheFileName) {
    EXPECT_EQ(run({"\x82", "t", "\x82", ENTER}), SAVE_OPENED);  // é t é
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(files(), std::vector<std::string>{"été"});
}

TEST_F(SaveDialog, ControlBytesAndExtendedKeysBecomeTheirPicturesInTheFileName) {
    // Ctrl-A, TAB, LF and F1's scan code (";") as typed; only ESC, BS and Enter act.
    EXPECT_EQ(run({"\x01", "\t", "\n", extended_key(59), "a", ENTER}), SAVE_OPENED);
    // The name in memory keeps the raw bytes; the conversion to pictures shows up only in the
    // directory entry.
    EXPECT_STREQ(file_name, "\x01\t\n;a");
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(files(), std::vector<std::string>{"☺○◙;a"});
}

TEST_F(SaveDialog, WriteFailureIsReportedAndLeavesNoClaimOfASave) {
    ASSERT_EQ(run_typing("/dev/full", {"k"}), SAVE_OPENED);
    save_file.write(std::string(100000, 'x'));
    EXPECT_FALSE(finish_save());
    EXPECT_EQ(t_.device.keys_left(), 0u);
    // The panel has been wiped: its top row is blank and the message takes rows 8 and 9, where the
    // prompt stood. A failed open instead reports below the entry, on rows 12 and 13.
    EXPECT_EQ(panel_row(6), padded(""));
    EXPECT_EQ(panel_row(8), padded("  Sorry, LinkPaper Magazine"));
    EXPECT_EQ(panel_row(9), padded("  could not write /dev/full"));
    EXPECT_EQ(t_.screen().at(9, 15).attribute, PANEL);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // a device is never removed
}

TEST_F(SaveDialog, AFailedSaveLeavesTheNextOneUnharmed) {
    ASSERT_EQ(run_typing("/dev/full", {"k"}), SAVE_OPENED);
    save_file.write(std::string(100000, 'x'));
    EXPECT_FALSE(finish_save());
    // The same console and the same global file serve again, so an error state left over from the
    // device would make this save fail.
    ASSERT_EQ(run_typing("next"), SAVE_OPENED);
    save_file.write("page\n");
    EXPECT_TRUE(finish_save());
    EXPECT_EQ(read_file("next"),
              "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\npage\r\n");
}

// A failure at any call that stores the save or names it, in each way a file is saved: the box
// says so, and the directory holds no file that it did not hold before. A file replaced is as
// it was until the rename has replaced it; a file written in place is left empty, its old
// contents gone.
TEST_F(SaveDialog, AFailureAtAnyCallOfASaveIsReportedAndLeavesNoNewFile) {
    const std::string saved =
        "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\npage\r\n";
    struct Case {
        const char* name;
        std::size_t calls;
    };
    const Case cases[] = {
        {"fresh", 4},   // write, sync, link, sync the directory
        {"old", 5},     // write, sync, link under a temporary name, rename, sync the directory
        {"linked", 3},  // it has a second name, so in place: empty, write, sync
    };
    for (const Case& c : cases) {
        for (std::size_t call = 0;; ++call) {
            std::filesystem::remove("fresh");
            std::filesystem::remove("linked");
            std::filesystem::remove("second");
            { std::ofstream("old") << "kept"; }
            { std::ofstream("linked") << "kept"; }
            std::filesystem::create_hard_link("linked", "second");
            save_file.fail_call(call);
            TestConsole t;
            type_text(t.device, c.name + ENTER + "k");
            ASSERT_EQ(save_article_dialog(), SAVE_OPENED);
            save_file.write("page\n");
            if (finish_save()) {
                EXPECT_EQ(call, c.calls) << c.name;
                EXPECT_EQ(read_file(c.name), saved) << c.name;
                break;
            }
            ASSERT_LT(call, c.calls) << c.name;
            EXPECT_EQ(row_text(t.screen(), 9, 13, 54),
                      padded("  could not write " + std::string(c.name)))
                << c.name << ", call " << call;
            std::vector<std::string> names = files();
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"linked", "old", "second"}))
                << c.name << ", call " << call;
            const bool renamed = c.name == std::string("old") && call + 1 == c.calls;
            EXPECT_EQ(read_file("old"), renamed ? saved : "kept") << c.name << ", call " << call;
            EXPECT_EQ(read_file("linked"), c.name == std::string("linked") ? "" : "kept")
                << c.name << ", call " << call;
        }
    }
}

TEST_F(SaveDialog, ReadOnlyDirectoryCannotBeWritten) {
    // Permission bits do not stop root, so the open would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    std::filesystem::create_directory("ro");
    std::filesystem::permissions(
        "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(run_typing("ro/x", {"k"}), SAVE_ABANDONED);
    EXPECT_EQ(panel_row(13), padded("  cannot open ro/x"));
}

}  // namespace
