/*
 * Runs the article readers on small made-up articles with scripted keys, and once the whole
 * program. Pages and prompts are checked in the device's stream, while the save dialog, its
 * messages and the notice are looked for in the screen's cells, as they do not appear in the
 * stream. Saving goes through the one shared save_file, so the tests that make it fail must put it
 * back, and they work in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/help_popup.h"
#include "issue/main_texts.h"
#include "reading/article_reader.h"
#include "reading/page_navigator.h"
#include "saving/save_dialog.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

const std::string ESC = "\x1B";
const std::string F2 = extended_key(60);
const std::string PROMPT = navigator_prompt;

// A small article of our own: page i reads "page i".
struct Fixture {
    std::vector<std::string> texts;
    std::vector<Page> pages;
    Article article;
    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i)
            texts.push_back("\x1B[2J\x1B[1;36mpage " + std::to_string(i) + "\x1B[0m\nline\n");
        // Pointers are taken only after all the texts are in place, since a growing vector may
        // move its strings. The article points into pages in turn, so a Fixture has to stay alive,
        // and unchanged, while it is read.
        for (const std::string& text : texts) pages.push_back(text.c_str());
        article = {pages.data(), static_cast<std::int16_t>(count)};
    }
    // What the reader writes for one page: its text, a line feed and the prompt.
    std::string shown(int page) const { return texts[page] + "\n" + PROMPT; }
};

class Reader : public ::testing::Test {
protected:
    void press(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) t_.device.press(key);
    }
    TestConsole t_;
};

TEST_F(Reader, OpensWithAClearAndPagesWithTheLetterAndPagingKeys) {
    Fixture f(4);
    // The pages run 0, 1, 2, 1, 3, 0, 3, 2, 0, 0. The "x" draws nothing, but the second "b" draws
    // page 0 again although it is already showing.
    press({"d", "x", "D", extended_key(73), "L", extended_key(71), extended_key(79), "u", "B", "b",
           ESC});
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0) + f.shown(1) + f.shown(2) + f.shown(1) +
                                      f.shown(3) + f.shown(0) + f.shown(3) + f.shown(2) +
                                      f.shown(0) + f.shown(0));
    EXPECT_EQ(t_.device.keys_left(), 0u);
}

TEST_F(Reader, PagingPastTheLastPageLeaves) {
    Fixture f(2);
    // Page Down shows page 1; "d" then asks for page 2, which equals the count, so the reader
    // returns without an Escape.
    press({extended_key(81), "d"});
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0) + f.shown(1));
}

TEST_F(Reader, OnePageArticleLeavesOnTheFirstPageDown) {
    Fixture f(1);
    press({"u", extended_key(73), "b", extended_key(71), "l", extended_key(79), "d"});
    read_article(f.article);
    std::string expected = "\x1B[2J" + f.shown(0);
    // One redraw for each of the six keys that stay on page 0; the "d" after them leaves.
    for (int i = 0; i < 6; ++i) expected += f.shown(0);
    EXPECT_EQ(t_.device.stream(), expected);
}

class SavingReader : public Reader {
protected:
    // save_file outlives the test, so a failure point left set would break saves in later ones.
    void TearDown() override { save_file.fail_writes_from(DosTextFile::NEVER); }
    // Names come in no particular order, which does not matter while at most one file is expected.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path))
            names.push_back(entry.path().filename());
        return names;
    }
    // Also becomes the working directory, so plain names such as "sv" are created and looked up
    // here.
    WorkingTempDir dir_;
};

// The header's line feeds are stored as CR LF, while those in the pages get the writer's extra CR
// as well. Clears and colours are gone.
std::string saved_article(const Fixture& f) {
    std::string text = "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n";
    for (int i = 0; i < static_cast<int>(f.texts.size()); ++i)
        text += "page " + std::to_string(i) + "\r\r\nline\r\r\n";
    return text;
}

TEST_F(SavingReader, F2OnPageSixSavesAllEightPagesAndShowsPageZero) {
    Fixture f(8);
    // "l", "u", "u" go to index 5, the sixth page. Both saves, from there and from page 1, write
    // the article from its start and then show page 0.
    press({"l", "u", "u", F2, "s", "v", "\r", "d", F2, "t", "w", "o", "\r", ESC});
    read_article(f.article);
    EXPECT_EQ(read_file("sv"), saved_article(f));
    EXPECT_EQ(read_file("two"), saved_article(f));
    const std::string& stream = t_.device.stream();
    EXPECT_TRUE(stream.ends_with(f.shown(5) + f.shown(0) + f.shown(1) + f.shown(0))) << stream;
}

TEST_F(SavingReader, EscapeInTheDialogLeavesTheArticle) {
    Fixture f(3);
    // The "a" goes into the file name being typed; Escape then leaves both dialog and article,
    // before a file is made.
    press({F2, "a", ESC});
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path));
}

TEST_F(SavingReader, FailedOpenShowsTheMessageThenLeaves) {
    Fixture f(3);
    // There is no directory "no", so the file cannot be opened. The "k" dismisses the message and
    // no page is drawn after it.
    press({F2, "n", "o", "/", "x", "\r", "k"});
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0));
    EXPECT_EQ(t_.device.keys_left(), 0u);
    EXPECT_EQ(row_text(t_.screen(), 13, 13, 29), "  cannot open no/");
}

TEST_F(SavingReader, FailedWriteIsReportedAndLeaves) {
    Fixture f(3);
    t_.device.press(F2);
    // On Linux this device can be opened but refuses writes for lack of space, so the failure
    // comes after the open.
    type_text(t_.device, "/dev/full\rk");
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0));
    EXPECT_EQ(row_text(t_.screen(), 9, 13, 39), "  could not write /dev/full");
}

// The save file fails at a chosen byte: in the header, in a page, at the very last byte. The
// old file of that name is back before the message shows, and the reader leaves the article;
// one byte more of room and the same save succeeds.
TEST_F(SavingReader, WriteFailingAtAnyByteLeavesTheOldFileAndLeavesTheArticle) {
    Fixture f(3);
    const std::string saved = saved_article(f);
    const std::size_t header = std::string(SAVE_HEADER).size() + 2;  // each LF stored as CR LF
    // 16 bytes, the same for all three pages because their numbers have one digit.
    const std::size_t page = std::string("page 0\r\r\nline\r\r\n").size();
    std::ofstream("sv") << "kept";
    // Offsets count from 0: the first byte, the header's last, page 0's first, the fourth of page
    // 1, and the last of the file.
    for (const std::size_t byte :
         {std::size_t{0}, header - 1, header, header + page + 3, saved.size() - 1}) {
        save_file.fail_writes_from(byte);
        TestConsole t;
        t.device.press(F2);
        type_text(t.device, "sv\rk");
        bool looked = false;
        t.device.on_wait = [&](const TextScreen& screen) {
            // With only the "k" left, the failure message is up and waiting, which is the moment
            // to look at the disk.
            if (t.device.keys_left() != 1) return;
            looked = true;
            EXPECT_EQ(row_text(screen, 9, 13, 32), "  could not write sv") << byte;
            EXPECT_EQ(read_file("sv"), "kept") << byte;
            EXPECT_EQ(files(), std::vector<std::string>{"sv"}) << byte;
        };
        read_article(f.article);
        // Without this the checks in the callback could be skipped unnoticed.
        EXPECT_TRUE(looked) << byte;
        EXPECT_EQ(t.device.stream(), "\x1B[2J" + f.shown(0)) << byte;
        EXPECT_EQ(t.device.keys_left(), 0u) << byte;
    }
    // The failures left nothing behind that would spoil the next save.
    save_file.fail_writes_from(saved.size());
    TestConsole t;
    t.device.press(F2);
    type_text(t.device, "sv\r");
    // Needed here because a save that succeeds goes back to page 0, where a failed one leaves the
    // article.
    t.device.press(ESC);
    read_article(f.article);
    EXPECT_EQ(read_file("sv"), saved);
    EXPECT_TRUE(t.device.stream().ends_with(f.shown(0) + f.shown(0))) << t.device.stream();
}

// Input that ends while the failure is on the screen ends the program there: the save that
// failed leaves no file behind.
TEST_F(SavingReader, ProgramEndingAtTheFailureMessageLeavesNoFile) {
    // Low enough to fall inside the lesson's text, so the save breaks off partway.
    save_file.fail_writes_from(4096);
    TestConsole t;
    type_text(t.device, "  fc");  // past the title screens to Fillers, the MIDI lesson
    t.device.press(F2);
    // Only the file name and Enter: no key is left to dismiss the message, so the program ends
    // while it shows, with status 0.
    type_text(t.device, "fc\r");
    const char* arguments[] = {"linkpaper"};
    EXPECT_EQ(run_linkpaper(1, arguments), 0);
    EXPECT_EQ(row_text(t.screen(), 9, 13, 32), "  could not write fc");
    EXPECT_TRUE(files().empty());
}

TEST_F(Reader, FixedArticleHasNoClearBeforeItsFirstPageAndCannotBeSaved) {
    Fixture f(5);
    press({"d", "d", F2});
    bool looked = false;
    t_.device.on_wait = [&](const TextScreen& screen) {
        // Two keys left, "k" and Escape, means F2 has been taken and the notice is showing.
        if (t_.device.keys_left() != 2) return;
        looked = true;
        // Columns 13 to 54 are 42 cells, the width that padded fills up to; a longer text would
        // make its subtraction wrap around.
        auto panel = [&](int row) { return row_text(screen, row, 13, 54); };
        auto padded = [](std::string s) { return s + std::string(42 - s.size(), ' '); };
        EXPECT_EQ(panel(6), padded(""));
        EXPECT_EQ(panel(8), padded("   Sorry."));
        EXPECT_EQ(panel(9), padded("   Announcement and"));
        EXPECT_EQ(panel(10), padded("   PressRack Information cannot"));
        EXPECT_EQ(panel(11), padded("   be saved to a file."));
        EXPECT_EQ(panel(12), padded(""));
        EXPECT_EQ(panel(13), padded("   Hit any key to continue. . ."));
        EXPECT_EQ(screen.at(8, 16), (Cell{'S', 0x70}));
        // The mask keeps the background colour bits only. The two cells are opposite corners, just
        // outside the panel's text area.
        EXPECT_EQ(screen.at(5, 12).attribute & 0x70, 0x40);
        EXPECT_EQ(screen.at(15, 55).attribute & 0x70, 0x40);
    };
    press({"k", ESC});
    run_fixed_article(f.article);
    EXPECT_TRUE(looked);
    EXPECT_EQ(t_.device.stream(), f.shown(0) + f.shown(1) + f.shown(2) + f.shown(0));
}

TEST_F(Reader, KeyTypedAheadDismissesTheNoticeAtOnce) {
    Fixture f(4);
    t_.device.press(F2);
    // Unlike the page prompt, the notice accepts a key typed ahead. If it were dropped, the Escape
    // would close the notice and nothing would be left to leave the article with.
    t_.device.type_ahead("x");
    t_.device.press(ESC);
    run_fixed_article(f.article);
    EXPECT_EQ(t_.device.stream(), f.shown(0) + f.shown(0));
    EXPECT_EQ(t_.device.keys_left(), 0u);
}

TEST_F(Reader, FixedArticleLeavesPastItsLastPage) {
    Fixture f(4);
    // From page 3, Page Down gives 4, the count, which ends a fixed article too.
    press({"l", extended_key(81)});
    run_fixed_article(f.article);
    EXPECT_EQ(t_.device.stream(), f.shown(0) + f.shown(3));
}

TEST_F(Reader, QuietModeCannotSave) {
    QuietMode quiet;
    Fixture f(2);
    // F2 is ignored, so "d" turns to page 1; with a dialog open it would have been typed into the
    // file name.
    press({F2, "d", ESC});
    read_article(f.article);
    EXPECT_EQ(t_.device.stream(), "\x1B[2J" + f.shown(0) + f.shown(1));
}

}  // namespace
