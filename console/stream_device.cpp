#include "console/stream_device.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/write_all.h"

namespace {
constexpr std::size_t BLOCK = 512;  // standard output's buffer on DOS, for files and pipes
}

StreamDevice::StreamDevice(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {
    signal(SIGPIPE, SIG_IGN);
}

void StreamDevice::write_stream(std::string_view bytes) {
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

bool StreamDevice::key_waiting() const {
    pollfd input{input_fd_, POLLIN, 0};
    return poll(&input, 1, 0) == 1;
}

void StreamDevice::flush() {
    write_all(output_fd_, pending_);  // a reader that has gone takes no more: the rest is dropped
    pending_.clear();
}

std::uint8_t StreamDevice::read_key(const TextScreen&) {
    if (!pending_.empty() && !key_waiting()) flush();
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(input_fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) end_program(0);
    inside_extended_key_ = !inside_extended_key_ && byte == 0;
    return byte;
}
