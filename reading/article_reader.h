// Reading an article a page at a time: the section articles, which can be saved, and the two
// fixed articles of Page One, which cannot.
#pragma once

#include "issue/records.h"

// An article of a section menu; returns when the reader leaves it.
void read_article(const Article& article);

// Announcements or PressRack News, straight from Page One.
void run_fixed_article(const Article& article);

// The box that tells that a fixed article cannot be saved; waits for one key.
void save_unavailable_notice();
