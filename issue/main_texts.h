// The main unit's texts that are not screens: the two help texts, written into the help box,
// and the header of every saved article.
#pragma once

#include <cstddef>

inline constexpr std::size_t HELP_TEXT_SIZE = 833;  // 17 rows of 49 columns

extern const char* const HELP_TEXT_PAGE_ONE;
extern const char* const HELP_TEXT_READING;

// Quotes the volume, number and date as Page One shows them.
extern const char SAVE_HEADER[];
