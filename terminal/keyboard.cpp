#include "terminal/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"

TerminalKeys::TerminalKeys(const TerminalDescription& terminal, int fd, const TerminalHold& hold)
    : fd_(fd), hold_(hold), decoder_(terminal.keys, terminal.unicode) {}

void TerminalKeys::end_of_input() {
    raise(SIGHUP);   // the terminal has gone: end as a hang-up
    end_program(0);  // a hang-up that is ignored
}

int TerminalKeys::sequence_wait_ms() const {
    if (!decoder_.waiting()) return -1;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - last_input_);
    return std::max(0, KEY_SEQUENCE_DELAY_MS - static_cast<int>(waited.count()));
}

void TerminalKeys::take_expired_sequence() {
    if (sequence_wait_ms() != 0) return;
    for (char byte : decoder_.expire()) keys_.push_back(static_cast<std::uint8_t>(byte));
}

void TerminalKeys::take_input() {
    unsigned char bytes[256];
    ssize_t n;
    do {
        n = ::read(fd_, bytes, sizeof bytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) end_of_input();
    for (ssize_t i = 0; i < n; ++i) {
        for (char byte : decoder_.feed(bytes[i])) keys_.push_back(static_cast<std::uint8_t>(byte));
    }
    last_input_ = std::chrono::steady_clock::now();
}

void TerminalKeys::look() {
    looked_ = true;
    int waiting = 0;
    if (hold_.taken() && ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) take_input();
    take_expired_sequence();
}

bool TerminalKeys::key_ready() {
    look();
    return !keys_.empty() || decoder_.waiting();
}

bool TerminalKeys::wait_for_key(int timeout_ms) {
    if (!keys_.empty()) return true;
    if (timeout_ms == 0) {
        if (!looked_) look();
        return !keys_.empty();
    }
    looked_ = false;
    if (!hold_.taken()) {
        hold_.wait_for_signal();  // the shell's keys are not ours
        return false;
    }
    const int sequence_ms = sequence_wait_ms();
    if (timeout_ms < 0 || (sequence_ms >= 0 && sequence_ms < timeout_ms)) timeout_ms = sequence_ms;
    pollfd input{fd_, POLLIN, 0};
    const timespec timeout{timeout_ms / 1000, timeout_ms % 1000 * 1'000'000L};
    if (ppoll(&input, 1, timeout_ms < 0 ? nullptr : &timeout, hold_.wait_mask()) < 0 &&
        errno != EINTR)
        end_of_input();
    if (input.revents) take_input();
    take_expired_sequence();
    return !keys_.empty();
}

std::uint8_t TerminalKeys::take_key() {
    looked_ = false;
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalKeys::drop_keys() {
    keys_.clear();
    decoder_.expire();
    if (hold_.taken()) tcflush(fd_, TCIFLUSH);
}
