// What the fuzz targets that run the whole reader share. Every name typed to save under stays
// inside the scratch directory; the first input byte chooses quiet mode and a byte at which
// the save file's writes fail; after each run every file on disk must be a whole saved
// article, and no file may be left open.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "issue/catalogue.h"
#include "issue/main_texts.h"
#include "saving/plain_text_writer.h"
#include "saving/save_file.h"
#include "tests/fuzz/scratch_directory.h"

namespace reader_run {

inline constexpr const char* ARGUMENTS[] = {"linkpaper", "/0"};
// No failure most often; else in the header, early in the first page, or in a later page.
inline constexpr std::size_t FAILURE_BYTES[] = {DosTextFile::NEVER,
                                                DosTextFile::NEVER,
                                                DosTextFile::NEVER,
                                                DosTextFile::NEVER,
                                                0,
                                                40,
                                                1000,
                                                8000};

inline std::set<std::string> whole_articles;
inline int descriptors_before = 0;

inline int open_descriptors() {
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

inline std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void empty_scratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_directory())) {
        std::filesystem::remove_all(entry.path());
    }
}

// Every article of the section menus as a save writes it, by the reader's own writer.
inline void collect_whole_articles(const Section& section) {
    for (int i = 0; i < section.item_count; ++i) {
        const MenuItem& item = section.items[i];
        if (item.kind == ITEM_SUBMENU) collect_whole_articles(*item.submenu);
        if (item.kind != ITEM_ARTICLE) continue;
        if (!save_file.open("whole")) std::abort();
        save_file.write(SAVE_HEADER);
        for (int page = 0; page < item.article->page_count; ++page)
            write_plain_text(item.article->pages[page]);
        if (!save_file.close()) std::abort();
        whole_articles.insert(contents(scratch_directory() / "whole"));
    }
    empty_scratch();
}

// For LLVMFuzzerInitialize.
inline void set_up() {
    if (!save_file.keep_names_inside(scratch_directory())) std::abort();
    for (const Section& section : issue_sections()) collect_whole_articles(section);
}

// Prepares one run from the input's first byte; gives the argument count for ARGUMENTS.
inline int begin(std::uint8_t control) {
    descriptors_before = open_descriptors();
    save_file.fail_writes_from(FAILURE_BYTES[(control >> 1) & 7]);
    return control & 1 ? 2 : 1;
}

inline void end() {
    save_file.close();
    if (open_descriptors() != descriptors_before) std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(scratch_directory())) {
        if (!entry.is_regular_file() || !whole_articles.contains(contents(entry.path())))
            std::abort();
    }
    empty_scratch();
}

}  // namespace reader_run
