// LINKPAPER_BAUD's values, and the pace a line of that speed gives a screen.
#include <gtest/gtest.h>

#include "terminal/line_speed.h"

namespace {

TEST(LineSpeed, SettingIsZeroOrASpeedFromTheRangeAndAnythingElseComplains) {
    const struct {
        const char* setting;
        int bps;
        bool complains;
    } cases[] = {
        {nullptr, 0, false},
        {"0", 0, false},
        {"300", 300, false},
        {"2400", 2400, false},
        {"115200", 115200, false},
        {"299", 0, true},
        {"115201", 0, true},
        {"-2400", 0, true},
        {"", 0, false},
        {"fast", 0, true},
        {"2400bps", 0, true},
        {" 2400", 0, true},
        {"99999999999999999999", 0, true},
    };
    for (const auto& test : cases) {
        const LineSpeed speed = line_speed_from(test.setting);
        const std::string shown = test.setting ? test.setting : "(unset)";
        EXPECT_EQ(speed.bps, test.bps) << shown;
        EXPECT_EQ(!speed.complaint.empty(), test.complains) << shown;
        EXPECT_EQ(speed.complaint.find('\n'), std::string::npos) << shown;
    }
}

double milliseconds_of(LinePacer::Clock::duration taken) {
    return std::chrono::duration<double, std::milli>(taken).count();
}

// Feeds `bytes` through the pacer as the device does, each slice asked for when the one before
// it has arrived; gives the time the last byte arrives.
LinePacer::Clock::duration time_to_carry(LinePacer& pacer, std::size_t bytes,
                                         LinePacer::Clock::time_point start) {
    LinePacer::Clock::time_point now = start;
    for (std::size_t remaining = bytes; remaining > 0;) {
        const LinePacer::Slice slice = pacer.next(remaining, now);
        EXPECT_GE(slice.bytes, 1u);
        EXPECT_LE(slice.bytes, remaining);
        EXPECT_GT(slice.arrives, now);
        remaining -= slice.bytes;
        now = slice.arrives;
    }
    return now - start;
}

TEST(LineSpeed, ScreenTakesTenBitsAByteAtTheLinesSpeed) {
    using std::chrono::milliseconds;
    const struct {
        int bps;
        std::size_t bytes;
        milliseconds expected;
    } cases[] = {
        {2400, 5294, milliseconds(22058)},  // the title logo
        {300, 30, milliseconds(1000)},      // slower than a byte a frame
        {115200, 11520, milliseconds(1000)},
    };
    for (const auto& test : cases) {
        LinePacer pacer(test.bps);
        const auto taken = time_to_carry(pacer, test.bytes, LinePacer::Clock::time_point{});
        EXPECT_NEAR(milliseconds_of(taken), milliseconds_of(test.expected), 2) << test.bps;
    }
}

TEST(LineSpeed, LineThatWasIdleStartsFromNow) {
    LinePacer pacer(2400);
    const LinePacer::Clock::time_point start{};
    time_to_carry(pacer, 240, start);  // one second's worth
    const auto later = start + std::chrono::seconds(60);
    EXPECT_NEAR(milliseconds_of(time_to_carry(pacer, 240, later)), 1000, 2);
}

}  // namespace
