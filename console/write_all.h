// The one loop that writes bytes out whole: to the terminal, to a pipe, to a saved file.
#pragma once

#include <string_view>

// What to do when the other end is full and the descriptor is non-blocking: wait until it
// takes more, or give up (a signal handler must never wait on a stalled terminal).
enum class WhenFull { WAIT, GIVE_UP };

// Writes every byte, in order, again after a signal interrupts. False when the other end takes
// no more; errno then says why. Safe to call from a signal handler.
bool write_all(int fd, std::string_view bytes, WhenFull when_full = WhenFull::WAIT);
