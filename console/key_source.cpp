#include "console/key_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"

bool DosByteKeys::wait_for_key(int timeout_ms) {
    if (held_) return true;
    // A wait with no limit and the program's own signal mask is the read itself.
    if (timeout_ms >= 0 || wait_mask_ != nullptr) {
        pollfd input{fd_, POLLIN, 0};
        const timespec timeout{timeout_ms / 1000, timeout_ms % 1000 * 1'000'000L};
        if (ppoll(&input, 1, timeout_ms < 0 ? nullptr : &timeout, wait_mask_) < 0) {
            if (errno == EINTR) return false;
            end_program(0);
        }
        if (input.revents == 0) return false;
    }
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) end_program(0);  // the end of the keys
    held_ = byte;
    return true;
}

std::uint8_t DosByteKeys::take_key() {
    const std::uint8_t byte = *held_;
    held_.reset();
    inside_extended_key_ = !inside_extended_key_ && byte == 0;
    return byte;
}
