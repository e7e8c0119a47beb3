#include "terminal/line_speed.h"

#include <algorithm>
#include <charconv>
#include <cstring>

LineSpeed line_speed_from(const char* setting) {
    // An empty value is how a shell unsets a variable for one command (LINKPAPER_BAUD= linkpaper).
    if (setting == nullptr || *setting == '\0') return {};
    int bps = 0;
    const char* end = setting + std::strlen(setting);
    const auto [stop, error] = std::from_chars(setting, end, bps);
    if (error == std::errc{} && stop == end &&
        (bps == 0 || (bps >= SLOWEST_LINE_BPS && bps <= FASTEST_LINE_BPS))) {
        return {bps, ""};
    }
    return {0, std::string("linkpaper: LINKPAPER_BAUD=") + setting +
                   " is not 0 or a line speed from " + std::to_string(SLOWEST_LINE_BPS) + " to " +
                   std::to_string(FASTEST_LINE_BPS) + "; drawing at once"};
}

LinePacer::Slice LinePacer::next(std::size_t remaining, Clock::time_point now) {
    // A line that has been idle starts again from now, not from where it stopped.
    line_free_ = std::max(line_free_, now);
    const auto per_frame = static_cast<std::size_t>(bps_ / 10 * FRAME_INTERVAL.count() / 1000);
    const std::size_t bytes = std::clamp<std::size_t>(per_frame, 1, remaining);
    line_free_ +=
        std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(10) * bytes) / bps_;
    return {bytes, line_free_};
}
