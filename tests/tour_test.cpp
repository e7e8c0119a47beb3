#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "help/help_popup.h"
#include "shell/page_one.h"
#include "tests/test_console.h"
#include "tests/tour.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

// Each page is written exactly once with its LF and the prompt after it, in order.
void expect_article_read_through(const std::string& stream, std::size_t& at, const Article& article,
                                 const std::string& what) {
    for (int page = 0; page < article.page_count; ++page) {
        const std::string shown = std::string(article.pages[page]) + "\n\n   <D>Pgdown";
        const std::size_t found = stream.find(shown, at);
        ASSERT_NE(found, std::string::npos) << what << " page " << page + 1;
        at = found + shown.size();
    }
}

TEST(Tour, EveryPageOfEveryArticleIsShownAndTheProgramEndsWithStatusZero) {
    TestConsole t;
    for (char key : tour_keys()) t.device.press(std::string(1, key));
    const char* arguments[] = {"linkpaper", "/0"};
    EXPECT_EQ(run_linkpaper(2, arguments), 0);
    EXPECT_EQ(t.device.keys_left(), 0u);
    const std::string& stream = t.device.stream();
    std::size_t at = 0;
    int articles = 0, pages = 0;
    auto read_menu = [&](const Section& section, auto& self) -> void {
        for (int i = 0; i < section.item_count; ++i) {
            const MenuItem& item = section.items[i];
            const std::string what = std::string(1, section.section_key) + " " + item.key;
            if (item.kind == ITEM_ARTICLE) {
                expect_article_read_through(stream, at, *item.article, what);
                ++articles;
                pages += item.article->page_count;
            } else if (item.kind == ITEM_SCREEN) {
                const std::size_t found = stream.find(item.screen, at);
                ASSERT_NE(found, std::string::npos) << what;
                at = found;
            } else {
                self(*item.submenu, self);
            }
        }
    };
    for (const Section& section : issue_sections()) {
        if (section.article != nullptr) {
            expect_article_read_through(stream, at, *section.article, std::string(1, section.section_key));
            ++articles;
            pages += section.article->page_count;
        } else {
            read_menu(section, read_menu);
        }
    }
    EXPECT_EQ(articles, 27);
    EXPECT_EQ(pages, 235);
    EXPECT_TRUE(stream.ends_with("\x1B[0;m\n\x1B[0;m\n"));
    // The pages of a section article follow one clear; Page One is written again after each section.
    EXPECT_EQ(occurrences(stream, std::string(find_section('E')->menu_screen) + "\n"), 3u);
}

}  // namespace
