// The box that asks for a file name and opens save_file for an article.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::int16_t SAVE_OPENED = 0;
inline constexpr std::int16_t SAVE_ABANDONED = 1;
inline constexpr std::size_t FILE_NAME_SIZE = 60;  // 59 characters and the NUL

// The name as typed, in code page 437.
extern char file_name[FILE_NAME_SIZE];

// Asks for a name, opens save_file and writes the file's header. SAVE_OPENED when the file is
// open; SAVE_ABANDONED after ESC, or after a failed open has been reported and a key read.
std::int16_t save_article_dialog();

// Closes save_file after the pages were written. When the save failed, nothing of it is left
// on disk (a file that was written in place is left empty); the box then says so and waits for
// a key; false then.
bool finish_save();
