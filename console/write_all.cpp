/*
 * Hands the bytes to write until none are left, dropping from the front what each call took, so
 * that a short write goes on where it stopped.
 */
#include "console/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

bool write_all(int fd, std::string_view bytes, WhenFull when_full) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN && when_full == WhenFull::WAIT) {
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}
