// Turns one page into plain DOS text in save_file: escape sequences dropped, each line end
// stored as CR CR LF, a line longer than PLAIN_TEXT_COLUMNS cut by a lone CR.
#pragma once

#include <string>

#include "issue/records.h"

inline constexpr int PLAIN_TEXT_COLUMNS = 80;

// The page as the writer hands it to save_file: each line end CR LF (stored as CR CR LF), each
// cut a lone CR.
std::string plain_text(Page page);

void write_plain_text(Page page);
