// Screens as .ans files that any ANSI viewer shows as the reader does: the 80 x 25 cells the
// reader's interpreter draws, every cell written out, then a SAUCE record describing them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"
#include "issue/catalogue.h"

inline constexpr std::size_t SAUCE_RECORD_SIZE = 128;
inline constexpr char SAUCE_DATE[] = "19930601";
inline constexpr char SAUCE_FONT[] = "IBM VGA";
// SAUCE flags bit 0: the attribute's top bit means a bright background, not blink.
inline constexpr std::uint8_t SAUCE_NON_BLINK = 0x01;

// The cells as escape sequences: each row placed by its own cursor position, every cell drawn
// in full attributes, so that no viewer's clear, wrap or scroll rule matters.
std::string ans_cells(const TextScreen& grid);

bool uses_blink(const TextScreen& grid);

// The 128-byte SAUCE record for an 80 x 25 ANSi picture of `file_size` bytes.
std::string sauce_record(std::string_view title, std::uint32_t file_size, bool blinks);

// ans_cells, the end-of-file byte 0x1A, then the SAUCE record.
std::string ans_file(const TextScreen& grid, std::string_view title);

// What the reader shows after writing `screen` and its line feed from a reset terminal.
TextScreen shown_from_reset(std::string_view screen);

struct ShownScreen {
    const CatalogueScreen* screen;
    TextScreen grid;
};
// Every catalogue screen as the reader shows it when read from the start: a page after the
// pages before it in its article, whose colours carry over; anything else from a reset.
std::vector<ShownScreen> shown_screens(const std::vector<CatalogueScreen>& catalogue);
