// A modem line's pace for what the reader draws on a real terminal: LINKPAPER_BAUD bits a
// second, ten bits a character (start bit, eight data bits, stop bit), as on a 1993 board.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

inline constexpr int SLOWEST_LINE_BPS = 300;
inline constexpr int FASTEST_LINE_BPS = 115200;

struct LineSpeed {
    int bps = 0;            // 0: no line, everything at once
    std::string complaint;  // for standard error, when the setting was not a speed
};

// The value of LINKPAPER_BAUD: unset, empty or "0" is no line; a whole number from 300 to 115200 is
// that speed; anything else is no line and a complaint.
LineSpeed line_speed_from(const char* setting);

// Hands out a stream a slice at a time, each when the line would have carried it.
class LinePacer {
public:
    using Clock = std::chrono::steady_clock;
    // How often the picture is brought up to date while a screen comes in.
    static constexpr std::chrono::milliseconds FRAME_INTERVAL{20};

    explicit LinePacer(int bps) : bps_(bps) {}

    // How many of `remaining` bytes to show next, and when they have arrived (`now` or later).
    struct Slice {
        std::size_t bytes;
        Clock::time_point arrives;
    };
    Slice next(std::size_t remaining, Clock::time_point now);

private:
    int bps_;
    Clock::time_point line_free_{};  // when the line has carried everything handed out
};
