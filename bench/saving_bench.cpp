// How fast articles are saved as plain DOS text: the longest article and all of them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "issue/catalogue.h"
#include "saving/plain_text_writer.h"
#include "saving/save_file.h"

namespace {

std::vector<const Article*> menu_articles() {
    std::vector<const Article*> articles;
    // The lambda takes itself as `self` because an `auto` lambda cannot name itself in its own
    // body. Submenus are walked where they occur, so articles keep menu order, and one listed
    // twice is collected twice.
    auto collect = [&](const Section& section, auto& self) -> void {
        for (int i = 0; i < section.item_count; ++i) {
            if (section.items[i].kind == ITEM_ARTICLE) articles.push_back(section.items[i].article);
            if (section.items[i].kind == ITEM_SUBMENU) self(*section.items[i].submenu, self);
        }
    };
    for (const Section& section : issue_sections()) collect(section, collect);
    return articles;
}

// Saves each article to its own file, as F2 does, and counts the page bytes.
void save(benchmark::State& state, const std::vector<const Article*>& articles) {
    char path[] = "/tmp/linkpaper-bench-XXXXXX";
    // mkstemp replaces the X's in `path` and creates the file; its descriptor is closed at once
    // because saving reopens by name.
    close(mkstemp(path));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const Article* article : articles) {
            save_file.open(path);
            for (int page = 0; page < article->page_count; ++page) {
                write_plain_text(article->pages[page]);
                // Counts the page as stored, before conversion, so the rate is input bytes rather
                // than file size.
                bytes += static_cast<std::int64_t>(std::strlen(article->pages[page]));
            }
            if (!save_file.close()) state.SkipWithError("the save failed");
        }
    }
    // `bytes` already sums over every iteration, so it is not multiplied by the iteration count.
    state.SetBytesProcessed(bytes);
    unlink(path);
}

void BM_SaveLongestArticle(benchmark::State& state) {
    // Both lookups are dereferenced unchecked: section R must exist and have an item C.
    save(state, {find_item(*find_section('R'), 'C')->article});
}
BENCHMARK(BM_SaveLongestArticle);

void BM_SaveAllArticles(benchmark::State& state) { save(state, menu_articles()); }
BENCHMARK(BM_SaveAllArticles);

}  // namespace

BENCHMARK_MAIN();
