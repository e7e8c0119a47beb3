// The console on a caller's line: the 80 x 25 text screen drawn on the caller's ANSI-BBS
// terminal through the frame writer, so that a page turn sends only what changed; keys from
// the caller decoded into DOS keys; the idle limit and the time the board allows enforced.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "console/console.h"
#include "door/caller_keys.h"
#include "door/caller_line.h"
#include "terminal/description.h"
#include "terminal/frame.h"

struct CallLimits {
    // How long the caller may leave the keyboard alone; warned a minute before, or half-way
    // when that is shorter.
    std::chrono::steady_clock::duration idle = std::chrono::minutes(5);
    // The time the board allows this call, from now; none when it sets no limit.
    std::optional<std::chrono::steady_clock::duration> time_left;
};

// The notices, one line each on the bottom row.
inline constexpr std::string_view IDLE_WARNING =
    "Still there? Press a key, or LinkPaper Magazine hangs up in a moment.";
inline constexpr std::string_view IDLE_END =
    "No key for a while: LinkPaper Magazine says goodbye. Call again soon!";
inline constexpr std::string_view TIME_UP =
    "Your time on the board is up: LinkPaper Magazine says goodbye.";

class DoorDevice : public ConsoleDevice {
public:
    DoorDevice(CallerLine& line, const CallLimits& limits);
    // Leaves the caller's terminal in plain colours on a new line at the bottom, for the board.
    ~DoorDevice() override;
    DoorDevice(const DoorDevice&) = delete;
    DoorDevice& operator=(const DoorDevice&) = delete;

    void write_stream(std::string_view) override {}
    bool key_ready() override;
    std::uint8_t read_key(const TextScreen& screen) override;
    void show(const TextScreen& screen) override { draw(screen); }
    // Sends what takes the caller's terminal from the last picture to `screen`.
    void draw(const TextScreen& screen);
    // Something else has written on the caller's screen: the next picture is drawn whole.
    void picture_lost() { shown_valid_ = false; }
    // What the line has carried of the picture so far.
    std::size_t bytes_sent() const { return bytes_sent_; }

private:
    using Clock = std::chrono::steady_clock;
    void wait_for_key(const TextScreen& screen);
    void draw_notice(const TextScreen& screen, std::string_view notice);
    [[noreturn]] void end_with(const TextScreen& screen, std::string_view notice);

    CallerLine& line_;
    TerminalDescription terminal_;
    FrameWriter frames_;
    CallerKeys keys_;
    Clock::duration idle_, idle_warning_;
    std::optional<Clock::time_point> time_ends_;
    // The last key before the idle warning was shown; a key since ends the warning.
    std::optional<Clock::time_point> warned_after_;
    std::string frame_bytes_;
    TextScreen shown_;
    bool shown_valid_ = false;
    std::size_t bytes_sent_ = 0;
};
