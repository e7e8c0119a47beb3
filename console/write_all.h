// The one loop that writes bytes out whole: to the terminal, to a pipe, to a saved file.
#pragma once

#include <string_view>

// Writes every byte, in order: again after a signal interrupts, and waiting while the other
// end is slow (also when someone sharing it made it non-blocking). False when the other end
// takes no more; errno then says why.
bool write_all(int fd, std::string_view bytes);
