// The issue as UTF-8 text for today's editors: the save writer's rules (escape sequences
// dropped, lines cut after 80 characters), LF line ends, code page 437 glyphs as Unicode.
#pragma once

#include <string>
#include <vector>

#include "issue/records.h"

// One page; each line end and each cut becomes one LF.
std::string utf8_plain_text(Page page);

// The text as a file of lines: a line feed after the last one too.
std::string text_file(std::string text);

struct ArticleText {
    std::string name;  // "a" for Announcements, "s_b" for item B of Software Reviews
    std::string text;  // the saved file's header, then every page
};
// Every article of the issue, in Page One's order and each menu's.
std::vector<ArticleText> article_texts();
