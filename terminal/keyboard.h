// Keys from a terminal's keyboard, decoded into the DOS keys they stand for. Reads only while
// the reader holds the terminal: a reader in the background waits for the resume that brings
// it to the front instead of reading the shell's keys.
#pragma once

#include <chrono>
#include <deque>

#include "console/key_source.h"
#include "terminal/description.h"
#include "terminal/keys.h"
#include "terminal/signals.h"

class TerminalKeys : public KeySource {
public:
    // The keyboard of `fd`, described by `terminal`, held by `hold`.
    TerminalKeys(const TerminalDescription& terminal, int fd, const TerminalHold& hold);

    // A key waits when one has been decoded, and also while the decoder holds the start of
    // one (a lone ESC): wait_key drops that with the rest.
    bool key_ready() override;
    bool wait_for_key(int timeout_ms) override;
    std::uint8_t take_key() override;
    // The keys decoded, the decoder's held bytes and what the terminal has not yet passed on.
    void drop_keys() override;

private:
    // Takes what the terminal holds without waiting; one ioctl at most.
    void look();
    void take_input();
    void take_expired_sequence();
    int sequence_wait_ms() const;
    [[noreturn]] void end_of_input();

    int fd_;
    const TerminalHold& hold_;
    KeyDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    std::chrono::steady_clock::time_point last_input_;
    // A look has just been made: a second one before a key is taken or a wait finds nothing new.
    bool looked_ = false;
};
