// The F1 help box, and the reading of every extended key's scan code for the key loops.
#pragma once

#include <cstdint>

inline constexpr int HELP_PAGE_ONE = 1;
inline constexpr int HELP_READING = 2;

// Set once by the "/0" argument: no title screens, no help, no extended keys.
extern std::int16_t quiet_mode;

// Called right after a key loop read the 0 of an extended key: reads the scan code, shows
// the help box for `type` on F1, and returns the scan code of F1, F2, Home, PgUp, End and
// PgDn, 0 for any other extended key, and a blank for every key in quiet mode.
std::uint8_t help_popup(int type);
