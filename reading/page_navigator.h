// The paging prompt under every article page, and the keys that page.
#pragma once

#include <cstdint>

inline constexpr std::int16_t NAV_QUIT = -1;
inline constexpr std::int16_t NAV_SAVE = -2;

extern const char navigator_prompt[];

// Writes the prompt once, then waits for a key that means something: the page to show next
// (page_count itself after paging forward from the last page), NAV_QUIT or NAV_SAVE.
std::int16_t page_navigator(std::int16_t current_page, std::int16_t page_count);
