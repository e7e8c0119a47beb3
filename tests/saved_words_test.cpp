// Every page of every article, saved through the plain-text writer, says only words that the
// page shows on the screen: text placed by cursor moves must not run together in the file, the
// writer's cut after 80 characters must not fall inside a word, and no page runs into the next.
#include <gtest/gtest.h>

#include <cctype>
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

TextScreen drawn(Screen screen_text) {
    TextScreen screen;
    ScreenStream(screen).write(screen_text);
    return screen;
}

// The words the page shows, row by row, drawn by the reader's own interpreter.
std::set<std::string> shown_words(Page page) {
    const TextScreen screen = drawn(page);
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

// Whether the saved text runs a page's last line into the next page's first: the file keeps
// nothing between two pages, so a page that ends without a line end needs one before its last
// cursor move. A blank that begins the next page parts no lines: its first line still goes on
// the row of this page's last.
bool runs_on(const std::string& saved, const std::string& next) {
    auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    return !saved.empty() && !next.empty() && !blank(saved.back());
}

// One article's saved text, its pages joined as the file joins them: a message for each page
// whose saved words the screen does not show, or that runs into the next page.
std::vector<std::string> saved_faults(const std::vector<CatalogueScreen>& pages) {
    std::string saved;
    std::vector<std::string> texts;
    std::vector<SavedPage> parts;
    for (const CatalogueScreen& page : pages) {
        texts.push_back(plain_text(page.screen));
        saved += texts.back();
        parts.push_back({page.name, shown_words(page.screen), saved.size()});
    }
    std::vector<std::string> faults(parts.size());
    std::size_t part = 0;
    for (const Word& word : words_of(saved)) {
        while (word.start >= parts[part].end) ++part;
        if (parts[part].shown.count(word.text) == 0) faults[part] += " \"" + word.text + "\"";
    }
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!faults[i].empty()) faults[i] = " saved words the screen does not show:" + faults[i];
        if (i + 1 < parts.size() && runs_on(texts[i], texts[i + 1]))
            faults[i] += " runs into the next page";
        if (!faults[i].empty()) messages.push_back(parts[i].name + ":" + faults[i]);
    }
    return messages;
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
        const auto faults = saved_faults(article);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        faulty += faults.size();
        pages += static_cast<int>(article.size());
    }
    EXPECT_EQ(articles.size(), 27u);
    EXPECT_EQ(pages, 235);
    EXPECT_EQ(faulty, 0u) << "pages whose saved text does not read as the screen";
}

// The screen wraps a character drawn in column 80 to the next row at once: text that reaches
// the edge must end its line before a word does, or the word shows cut in two on the screen.
TEST(Content, NoScreenCutsAWordAtItsRightEdge) {
    auto letter = [](std::uint8_t c) { return std::isalnum(c) != 0; };
    for (const CatalogueScreen& s : catalogue_screens()) {
        const TextScreen screen = drawn(s.screen);
        for (int row = 1; row < SCREEN_ROWS; ++row) {
            EXPECT_FALSE(letter(screen.at(row, SCREEN_COLUMNS).character) &&
                         letter(screen.at(row + 1, 1).character))
                << s.name << ", row " << row << ": " << row_text(screen, row, 60)
                << row_text(screen, row + 1, 1, 10);
        }
    }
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
            saved_faults({{"case_01", test.page.c_str(), ScreenRole::ARTICLE_PAGE}});
        EXPECT_EQ(faults.size(), test.faulty) << test.page;
    }
}

// Two pages of one article: a first page that ends without a line end runs its last line into
// the second page's first, fusing words or not; the fault is the first page's.
TEST(SavedWords, APageRunningIntoTheNextIsFound) {
    const std::string start = "\x1B[2Jstart\n";
    const std::string header = "\x1B[2J\xB0\xB1\xB2 SECTION\n";
    const struct {
        std::string first, second;
        std::vector<std::string> faults;
    } cases[] = {
        {"\x1B[2Jthe end",
         start,
         {"case_01: saved words the screen does not show: \"endstart\" runs into the next page"}},
        {"\x1B[2Jthe end.\x1B[23;1H\x1B[0m", header, {"case_01: runs into the next page"}},
        {"\x1B[2Jthe end.\x1B[23;1H\x1B[0m", "\x1B[2J \xB0 SECTION\n", {"case_01: runs into the next page"}},
        {"\x1B[2Jthe end.\n\x1B[23;1H\x1B[0m", header, {}},
        {"\x1B[2Jthe end. ", start, {}},
    };
    for (const auto& test : cases) {
        const auto faults =
            saved_faults({{"case_01", test.first.c_str(), ScreenRole::ARTICLE_PAGE, 0},
                          {"case_02", test.second.c_str(), ScreenRole::ARTICLE_PAGE, 1}});
        EXPECT_EQ(faults, test.faults) << test.first;
    }
}

}  // namespace
