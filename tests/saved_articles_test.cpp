/*
 * Saves the issue's menu articles through the real reader and compares each file with an
 * expectation computed separately from the page data. The test walks the menus recursively, plays
 * one whole reading session per article with keys queued beforehand, and then reads the file back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "help/help_popup.h"
#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "reading/article_reader.h"
#include "tests/plain_text.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"

namespace {

// The saved bytes of one page, as the file holds them, worked out another way: drop the sequences
// with a regular expression, then cut each line into runs of 80 joined by a lone CR.
std::string expected_plain_text(const std::string& page) {
    const std::string text = without_sequences(page);
    std::string out;
    std::size_t start = 0;
    // The bound includes the end of the text, so a page ending in a line feed gets one last empty
    // run. "a\nb" gives "a", CR CR LF, "b", with no ending after the last line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        // A line of 170 characters becomes runs of 80, 80 and 10 with a CR between them.
        for (std::size_t run = 0; run < line.size(); run += 80)
            out += (run ? "\r" : "") + line.substr(run, 80);
        if (end == text.size()) break;
        out += "\r\r\n";
        start = end + 1;
    }
    return out;
}

TEST(SavedArticles, EveryArticleOfTheIssueSavesAsTheWriterRulesSay) {
    WorkingTempDir dir;
    int saved = 0;
    // A lambda cannot name itself, so it receives itself as an argument to descend into submenus.
    auto save_all = [&](const Section& section, auto& self) -> void {
        for (int i = 0; i < section.item_count; ++i) {
            const MenuItem& item = section.items[i];
            if (item.kind == ITEM_SUBMENU) self(*item.submenu, self);
            if (item.kind != ITEM_ARTICLE) continue;
            const std::string name = std::string(1, section.section_key) + item.key;
            TestConsole t;
            t.device.press(
                std::string(item.article->page_count > 1 ? "l" : "u"));  // save from the last page
            t.device.press(extended_key(60));
            type_text(t.device, name);
            t.device.press("\r");
            t.device.press("\x1B");
            read_article(*item.article);
            std::string expected = "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\r\n\r\n";
            for (int page = 0; page < item.article->page_count; ++page) {
                expected += expected_plain_text(item.article->pages[page]);
            }
            EXPECT_EQ(read_file(name), expected) << name;
            ++saved;
        }
    };
    for (const Section& section : issue_sections()) {
        if (section.article == nullptr) save_all(section, save_all);
    }
    // The count keeps the test from passing when the walk skips articles.
    EXPECT_EQ(saved, 25);
}

}  // namespace
