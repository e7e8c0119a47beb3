// The escape sequences that more than one part of the reader writes or takes apart.
#pragma once

inline constexpr char ESCAPE = '\x1B';
// Every screen begins with it, so that writing a screen replaces the whole picture.
inline constexpr char CLEAR_SCREEN[] = "\x1B[2J";
// Written when the reader ends with Q, so the shell's prompt is in the terminal's own colours.
inline constexpr char FINAL_RESET[] = "\x1B[0;m";

// A sequence ends at its first letter, whatever came before it.
constexpr bool ends_sequence(char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
