#include "console/stream_device.h"

#include <poll.h>
#include <signal.h>

#include <cstring>

#include "console/write_all.h"

namespace {
constexpr std::size_t BLOCK = 512;  // standard output's buffer on DOS, for files and pipes
}

StreamDevice::StreamDevice(KeySource& keys, int output_fd) : keys_(keys), output_fd_(output_fd) {
    signal(SIGPIPE, SIG_IGN);
}

void StreamDevice::write_stream(std::string_view bytes) {
    drawn_since_key_ = true;
    // Whole lines at a time; only the LF gains a CR.
    while (!bytes.empty()) {
        const void* found = std::memchr(bytes.data(), '\n', bytes.size());
        if (found == nullptr) {
            pending_ += bytes;
            break;
        }
        const std::size_t line =
            static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        pending_.append(bytes.data(), line);
        pending_ += "\r\n";
        bytes.remove_prefix(line + 1);
    }
    if (pending_.size() >= BLOCK) flush();
}

bool StreamDevice::write_pending() {
    const bool written = write_all(output_fd_, pending_);
    pending_.clear();
    return written;
}

void StreamDevice::flush() {
    // An output that takes no more (a pipe whose reader has gone) can never show anything
    // again: the program ends as at the end of its keys.
    if (!write_pending()) end_program(0);
}

// A pipe whose reader has gone says so without a write: keys that draw nothing must not go on
// being read for an output that can never show anything again. Keys that draw find it by the
// write.
bool StreamDevice::output_gone() const {
    pollfd output{output_fd_, 0, 0};
    return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

std::uint8_t StreamDevice::read_key(const TextScreen&) {
    if (!pending_.empty() && !keys_.wait_for_key(0)) flush();
    if (!drawn_since_key_ && output_gone()) end_program(0);
    drawn_since_key_ = false;
    while (!keys_.wait_for_key(-1)) {}
    return keys_.take_key();
}
