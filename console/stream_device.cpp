#include "console/stream_device.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t BLOCK = 512;  // standard output's buffer on DOS, for files and pipes
}

StreamDevice::StreamDevice(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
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
        const std::size_t line = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        pending_.append(bytes.data(), line);
        pending_ += "\r\n";
        bytes.remove_prefix(line + 1);
    }
    if (pending_.size() >= BLOCK) flush();
}

void StreamDevice::flush() {
    std::size_t written = 0;
    while (written < pending_.size()) {
        const ssize_t n = ::write(output_fd_, pending_.data() + written, pending_.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a closed pipe: what cannot be written is dropped
        written += static_cast<std::size_t>(n);
    }
    pending_.clear();
}

std::uint8_t StreamDevice::read_key(const TextScreen&) {
    flush();
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(input_fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) end_program(0);
    inside_extended_key_ = !inside_extended_key_ && byte == 0;
    return byte;
}
