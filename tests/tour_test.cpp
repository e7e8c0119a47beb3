#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "console/stream_device.h"
#include "help/help_popup.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "tests/dos_stream.h"
#include "tests/issue_figures.h"
#include "tests/temp_dir.h"
#include "tests/test_console.h"
#include "tests/tour.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++count;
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
    type_text(t.device, tour_keys());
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
            expect_article_read_through(stream, at, *section.article,
                                        std::string(1, section.section_key));
            ++articles;
            pages += section.article->page_count;
        } else {
            read_menu(section, read_menu);
        }
    }
    EXPECT_EQ(articles, figures::article_count());
    EXPECT_EQ(pages, figures::article_page_count());
    EXPECT_TRUE(stream.ends_with("\x1B[0;m\n\x1B[0;m\n"));
    // The pages of a section article follow one clear; Page One is written again after each
    // section.
    EXPECT_EQ(occurrences(stream, std::string(find_section('E')->menu_screen) + "\n"), 3u);
}

// One key a string: a byte, or 0 and a scan code.
std::vector<std::string> random_keys(std::mt19937& random) {
    // Help, the save dialog with names typed and erased, paging, menus, any byte at all.
    const std::string extended_scans = "\x3B\x3C\x47\x49\x4F\x51\x48";
    const std::string ordinary = "abcdefghjklmnoprstuvwxDUBL\x1B\x08\r ";
    std::vector<std::string> keys;
    const int length = 50 + static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) {
        const auto choice = random() % 100;
        if (choice < 10) {
            keys.push_back(extended_key(extended_scans[random() % extended_scans.size()]));
        } else if (choice < 85) {
            keys.emplace_back(1, ordinary[random() % ordinary.size()]);
        } else if (choice < 86) {
            keys.emplace_back(1, "qi"[random() % 2]);
        } else {
            // No '/' so that a typed save name stays in the test's directory.
            const char byte = static_cast<char>(1 + random() % 255);
            keys.emplace_back(1, byte == '/' ? 'x' : byte);
        }
    }
    return keys;
}

// Stream mode passes the bytes on without drawing them into cells; what it writes must still
// be exactly what the program wrote, each LF as CR LF, whatever the pop-ups did meanwhile.
TEST(StreamMode, WritesExactlyTheProgramsBytesWithCrLf) {
    WorkingTempDir saves;  // saved articles apart, so that no typed name can be the key file
    TempDir dir;
    std::mt19937 random(1993);
    std::vector<std::string> tour;
    for (char key : tour_keys()) tour.emplace_back(1, key);
    std::vector<std::pair<std::vector<std::string>, bool>> runs = {{tour, true}};
    for (int run = 0; run < 40; ++run) runs.emplace_back(random_keys(random), run % 4 == 0);
    for (const auto& [keys, quiet] : runs) {
        const char* arguments[] = {"linkpaper", "/0"};
        const int argc = quiet ? 2 : 1;
        std::string expected;
        {
            TestConsole t;
            for (const std::string& key : keys) t.device.press(key);
            ASSERT_EQ(run_linkpaper(argc, arguments), 0);
            save_file.close();
            expected = with_cr_lf(t.device.stream());
        }
        {
            std::ofstream file(dir.file("keys"), std::ios::binary);
            for (const std::string& key : keys) file << key;
        }
        const int input = open(dir.file("keys").c_str(), O_RDONLY);
        const int output = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(input, 0);
        ASSERT_GE(output, 0);
        {
            DosByteKeys source(input);
            StreamDevice device(source, output);
            Console console(device);
            ConsoleScope scope(console);
            ASSERT_EQ(run_linkpaper(argc, arguments), 0);
            save_file.close();
        }
        close(input);
        close(output);
        ASSERT_EQ(read_file(dir.file("out")), expected) << keys.size() << " keys";
    }
    // The random keys did reach the save dialog and save articles.
    EXPECT_FALSE(std::filesystem::is_empty(saves.path));
}

}  // namespace
