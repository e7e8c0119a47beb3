// A caller's keys: the bytes from the line, decoded by the terminal's key decoder into DOS
// keys, with the ANSI-BBS forms of the caller's terminal and code page 437 typed as itself.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "console/key_source.h"
#include "door/caller_line.h"
#include "terminal/description.h"
#include "terminal/keys.h"

// How long the bytes of one key may lie apart on a caller's line. A network parts a key's
// sequence where a local terminal never does: a client that sends ESC in one packet holds
// the rest (Nagle) until that packet is acknowledged, one round trip later, and the door's
// side may delay its acknowledgement by up to 200 ms. Half a second covers a 300 ms round trip
// on top of that, and is still a short wait for the ESC key alone, as callers knew it from
// doors that waited a whole second.
inline constexpr std::chrono::milliseconds CALLER_KEY_SEQUENCE_DELAY{500};

class CallerKeys : public KeySource {
public:
    CallerKeys(CallerLine& line, const TerminalDescription& terminal);

    // Only an empty queue is topped up, so a flood of input is read no faster than it is used.
    bool key_ready() override;
    bool wait_for_key(int timeout_ms) override;
    std::uint8_t take_key() override;
    // The keys decoded so far. A sequence still coming in is kept: its end, were it dropped,
    // would arrive as letters that are keys of their own.
    void drop_keys() override { keys_.clear(); }
    // When the last key came.
    std::chrono::steady_clock::time_point last_key() const { return last_key_; }

private:
    using Clock = std::chrono::steady_clock;
    void take(const std::string& data);

    CallerLine& line_;
    KeyDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    std::string received_;
    Clock::time_point sequence_expires_;
    Clock::time_point last_key_ = Clock::now();
};
