// Every page of every article, saved through the plain-text writer, says only words that the
// page shows on the screen: text placed by cursor moves must not run together in the file, and
// the writer's cut after 80 characters must not fall inside a word.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/screen_stream.h"
#include "issue/catalogue.h"
#include "saving/plain_text_writer.h"
#include "tests/test_console.h"

namespace {

// Blanks, line ends, lone CRs, control-byte pictures and the box-drawing, shade and block
// characters and the two bullets stand between words; letters, digits, punctuation and the accented
// letters do not.
bool separates(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return c <= ' ' || c == 0x7F || (c >= 0xB0 && c <= 0xDF) || c == 0xF9 || c == 0xFA || c >= 0xFE;
}

// A run of art such as "/\__/" is not a word: a word holds a letter or a digit.
bool is_word(const std::string& token) {
    for (char c : token) {
        if (('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z') || ('0' <= c && c <= '9')) return true;
    }
    return false;
}

struct Word {
    std::string text;
    std::size_t start;  // where it begins in the text it was taken from
};

std::vector<Word> words_of(const std::string& text) {
    std::vector<Word> words;
    for (std::size_t at = 0; at < text.size();) {
        if (separates(text[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && !separates(text[at])) ++at;
        std::string token = text.substr(start, at - start);
        if (is_word(token)) words.push_back({std::move(token), start});
    }
    return words;
}

// The words the page shows, row by row, drawn by the reader's own interpreter.
std::set<std::string> shown_words(Page page) {
    TextScreen screen;
    ScreenStream(screen).write(page);
    std::set<std::string> shown;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (Word& word : words_of(row_text(screen, row))) shown.insert(std::move(word.text));
    }
    return shown;
}

struct SavedPage {
    std::string name;  // the article and the page, as "v_a_03"
    std::set<std::string> shown;
    std::size_t end;  // where its saved text ends in the article's
};

// One article's saved text, its pages joined as the file joins them, so that a page that ends
// without a line end and runs into the next is caught too: a message for each faulty page.
std::vector<std::string> unshown_words(const std::vector<CatalogueScreen>& pages) {
    std::string saved;
    std::vector<SavedPage> parts;
    for (const CatalogueScreen& page : pages) {
        saved += plain_text(page.screen);
        parts.push_back({page.name, shown_words(page.screen), saved.size()});
    }
    std::vector<std::string> unshown(parts.size());
    std::size_t part = 0;
    for (const Word& word : words_of(saved)) {
        while (word.start >= parts[part].end) ++part;
        if (parts[part].shown.count(word.text) == 0) unshown[part] += " \"" + word.text + "\"";
    }
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!unshown[i].empty()) faults.push_back(parts[i].name + ":" + unshown[i]);
    }
    return faults;
}

TEST(SavedWords, EverySavedPageSaysOnlyWordsItsScreenShows) {
    std::vector<std::vector<CatalogueScreen>> articles;
    for (CatalogueScreen& s : catalogue_screens()) {
        if (s.role != ScreenRole::ARTICLE_PAGE && s.role != ScreenRole::FIXED_ARTICLE_PAGE)
            continue;
        if (s.page == 0) articles.emplace_back();
        articles.back().push_back(std::move(s));
    }
    int pages = 0;
    std::size_t faulty = 0;
    for (const auto& article : articles) {
        const auto faults = unshown_words(article);
        for (const std::string& fault : faults)
            ADD_FAILURE() << "saved words the screen does not show, " << fault;
        faulty += faults.size();
        pages += static_cast<int>(article.size());
    }
    EXPECT_EQ(articles.size(), 27u);
    EXPECT_EQ(pages, 235);
    EXPECT_EQ(faulty, 0u) << "pages with saved words the screen does not show";
}

// The check itself: words fused where a cursor move stood between them, and a word cut by the
// writer's 80-column line, are both found; blanks and line ends around the moves pass.
TEST(SavedWords, FusedAndCutWordsAreFoundAndSeparatedOnesPass) {
    // The screen shows "Marla" on row 2; the saved line, row 1's text and row 2's joined, is
    // cut after "Marl".
    const std::string rule = std::string(70, '-') + " Marla Quince\n";
    const struct {
        std::string page;
        std::size_t faulty;
    } cases[] = {
        {"\x1B[2JSPEED LIMIT 2400?\x1B[3;1HI bought\n", 1},
        {"\x1B[2JSPEED LIMIT 2400? \x1B[3;1HI bought\n", 0},
        {"\x1B[2JSPEED LIMIT 2400?\x1B[3;1H\nI bought\n", 0},
        {"\x1B[2J\x1B[1;33mLook for\x1B[1;50HDelta Aquariids\n", 1},
        {"\x1B[2J\xC9\xCD\x1B[5CWord\x1B[2C\xBB\n", 0},
        {"\x1B[2JHello\x1B[2;1H" + rule, 1},
        {"\x1B[2JHello\n\x1B[2;1H" + rule, 0},
    };
    for (const auto& test : cases) {
        const auto faults =
            unshown_words({{"case_01", test.page.c_str(), ScreenRole::ARTICLE_PAGE}});
        EXPECT_EQ(faults.size(), test.faulty) << test.page;
    }
}

// Two pages of one article: the first ends without a line end, so the saved file runs its
// last word into the second page's first; the fault is the first page's.
TEST(SavedWords, APageRunningIntoTheNextIsFound) {
    const auto faults = unshown_words({{"case_01", "\x1B[2Jthe end", ScreenRole::ARTICLE_PAGE, 0},
                                       {"case_02", "\x1B[2Jstart\n", ScreenRole::ARTICLE_PAGE, 1}});
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "case_01: \"endstart\"");
}

}  // namespace
