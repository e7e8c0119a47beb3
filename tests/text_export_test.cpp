// The issue as UTF-8 text: single pages by the writer's rules, and every article through the
// screen companion, against an independent working-out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "console/cp437.h"
#include "issue/catalogue.h"
#include "tests/plain_text.h"
#include "tests/temp_dir.h"
#include "tools/text_export.h"

namespace {

TEST(TextExport, PageBecomesUtf8TextWithOneLfPerLineEndAndCut) {
    // The cut comes only when an 81st character arrives: 80 x's and their LF give one line end,
    // while 80 x's and a y give a line end before the y.
    const std::string x80(80, 'x');
    // Sequences leave no trace in the text: the cursor move between "t" and "end" adds neither
    // space nor line end, and one broken off at the end of the page is dropped.
    const struct {
        std::string page, text;
    } cases[] = {
        {"\x1B[2J\x1B[1;33mHello\x1B[0m\n", "Hello\n"},
        {"\x1B[2J", ""},
        {"one\n\ntwo", "one\n\ntwo"},
        {x80 + "\n" + x80 + "\n", x80 + "\n" + x80 + "\n"},
        {x80 + "y\n", x80 + "\ny\n"},
        {x80 + x80 + "\n", x80 + "\n" + x80 + "\n"},
        {"\x1B[2J\x04 \xCD\xB0\xDB \x82t\x1B[21;65Hend", "\u2666 \u2550\u2591\u2588 \u00E9tend"},
        {"kept\x1B[0", "kept"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(utf8_plain_text(test.page.c_str()), test.text) << test.page;
}

// Returns what the command wrote to standard output; an exit status other than 0 fails the calling
// test but still returns the output.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

// One page worked out another way: a regular expression drops the sequences, each line is cut
// into runs of 80, and each code page 437 byte becomes its UTF-8 spelling.
std::string expected_text(const std::string& page) {
    // The sequences must go before the counting, or their bytes would use up columns.
    const std::string plain = without_sequences(page);
    std::string text;
    int column = 0;
    for (char byte : plain) {
        // Tested before the cut, so a full row followed by its own LF ends once, not twice.
        if (byte == '\n') {
            text += '\n';
            column = 0;
            continue;
        }
        if (column == 80) {
            text += '\n';
            column = 0;
        }
        // Columns count page bytes, not UTF-8 bytes: \xCD becomes three bytes but moves one
        // column.
        text += cp437::to_utf8(static_cast<std::uint8_t>(byte));
        ++column;
    }
    return text;
}

TEST(TextExport, TextAllWritesEveryArticleAsItsHeaderAndPages) {
    TempDir dir;
    run(std::string(LINKPAPER_SCREEN) + " --text-all '" + dir.file("text") + "'");
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("text"))) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written.size(), 27u);

    int checked = 0;
    auto check = [&](const std::string& name, const Article& article) {
        std::string expected = "Saved from LinkPaper Magazine, Vol. 2 No. 6, June 1993\n\n";
        for (int page = 0; page < article.page_count; ++page)
            expected += expected_text(article.pages[page]);
        if (!expected.ends_with('\n')) expected += '\n';
        const std::string text = read_file(dir.file("text/" + name + ".txt"));
        EXPECT_EQ(text, expected) << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name;
        ++checked;
    };
    for (const Section& section : issue_sections()) {
        const std::string prefix(1, static_cast<char>(std::tolower(section.section_key)));
        if (section.article != nullptr) check(prefix, *section.article);
        for (int i = 0; i < section.item_count; ++i) {
            const MenuItem& item = section.items[i];
            if (item.kind == ITEM_ARTICLE)
                check(prefix + "_" + static_cast<char>(std::tolower(item.key)), *item.article);
        }
    }
    EXPECT_EQ(checked, 27);
}

TEST(TextExport, TextOfASourceFileGoesToStandardOutput) {
    TempDir dir;
    {
        // The inner scope closes the stream, so the whole file is on disk before the command reads
        // it.
        std::ofstream source(dir.file("note.screen"), std::ios::binary);
        source << "\x1B[2J\x1B[1;33mSouthpaw \xE2\x99\xA6 \xE2\x95\x90\x1B[0m\n"
               << std::string(81, '-') << "\n";
    }
    EXPECT_EQ(run(std::string(LINKPAPER_SCREEN) + " --text '" + dir.file("note.screen") + "'"),
              "Southpaw \xE2\x99\xA6 \xE2\x95\x90\n" + std::string(80, '-') + "\n-\n");
}

}  // namespace
