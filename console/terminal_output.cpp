#include "console/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void TerminalOutput::send(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // Someone sharing the terminal made it non-blocking: wait until it takes more.
            pollfd writable{fd_, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            return;  // the terminal has gone; its hang-up ends the program
        }
    }
}
