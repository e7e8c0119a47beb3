#include "door/caller_keys.h"

CallerKeys::CallerKeys(CallerLine& line, const TerminalDescription& terminal)
    : line_(line), decoder_(terminal.keys, false) {}

void CallerKeys::take(const std::string& data) {
    for (char byte : data) {
        const auto code = static_cast<std::uint8_t>(byte);
        // A caller's terminal types code page 437 itself: such a byte is its own key.
        if (code >= 0x80 && !decoder_.waiting()) {
            keys_.push_back(code);
            continue;
        }
        for (char key : decoder_.feed(code)) keys_.push_back(static_cast<std::uint8_t>(key));
    }
    if (decoder_.waiting()) sequence_expires_ = Clock::now() + CALLER_KEY_SEQUENCE_DELAY;
    if (!keys_.empty()) last_key_ = Clock::now();
}

bool CallerKeys::key_ready() { return wait_for_key(0); }

bool CallerKeys::wait_for_key(int timeout_ms) {
    if (!keys_.empty()) return true;
    const Clock::time_point now = Clock::now();
    if (decoder_.waiting() && now >= sequence_expires_) {
        for (char key : decoder_.expire()) keys_.push_back(static_cast<std::uint8_t>(key));
        if (!keys_.empty()) last_key_ = now;
        return !keys_.empty();
    }
    Clock::time_point until =
        timeout_ms < 0 ? Clock::time_point::max() : now + std::chrono::milliseconds(timeout_ms);
    if (decoder_.waiting()) until = std::min(until, sequence_expires_);
    received_.clear();
    if (line_.receive(received_, until == Clock::time_point::max()
                                     ? std::nullopt
                                     : std::optional<Clock::time_point>(until)))
        take(received_);
    return !keys_.empty();
}

std::uint8_t CallerKeys::take_key() {
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}
