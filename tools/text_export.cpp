#include "tools/text_export.h"

#include "console/cp437.h"
#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "saving/plain_text_writer.h"

namespace {

// The DOS text's CR LF line ends and lone-CR cuts both end a line here.
std::string utf8_from_dos_text(const std::string& dos) {
    std::string text;
    for (std::size_t at = 0; at < dos.size(); ++at) {
        if (dos[at] == '\r' || dos[at] == '\n') {
            // Skips the LF of a pair so that it yields one line end: "A\r\nB\rC" becomes
            // "A\nB\nC".
            if (dos[at] == '\r' && at + 1 < dos.size() && dos[at + 1] == '\n') ++at;
            text += '\n';
        } else {
            text += cp437::to_utf8(static_cast<std::uint8_t>(dos[at]));
        }
    }
    return text;
}

// Expects 'A' to 'Z'; a digit would shift too, '1' (49) becoming 'Q' (81).
std::string lower(char key) { return std::string(1, static_cast<char>(key - 'A' + 'a')); }

ArticleText article_text(const std::string& name, const Article& article) {
    std::string text = utf8_from_dos_text(SAVE_HEADER);
    for (int page = 0; page < article.page_count; ++page)
        text += utf8_plain_text(article.pages[page]);
    return {name, text_file(std::move(text))};
}

}  // namespace

std::string utf8_plain_text(Page page) { return utf8_from_dos_text(plain_text(page)); }

std::string text_file(std::string text) {
    if (!text.empty() && !text.ends_with('\n')) text += '\n';
    return text;
}

std::vector<ArticleText> article_texts() {
    std::vector<ArticleText> texts;
    for (const Section& section : issue_sections()) {
        const std::string prefix = lower(section.section_key);
        if (section.article != nullptr) {
            texts.push_back(article_text(prefix, *section.article));
            continue;
        }
        // The gallery sub-menu holds pictures only.
        for (int i = 0; i < section.item_count; ++i) {
            const MenuItem& item = section.items[i];
            // Other kinds are skipped before the article pointer is dereferenced.
            if (item.kind == ITEM_ARTICLE)
                texts.push_back(article_text(prefix + "_" + lower(item.key), *item.article));
        }
    }
    return texts;
}
