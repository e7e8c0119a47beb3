#include "door/door_device.h"

#include <algorithm>

#include "console/attribute.h"

namespace {

constexpr std::uint8_t NOTICE_ATTRIBUTE = BRIGHT_BIT | LIGHT_GREY | RED << BACKGROUND_SHIFT;

}  // namespace

DoorDevice::DoorDevice(CallerLine& line, const CallLimits& limits)
    : line_(line),
      terminal_(ansi_bbs_terminal()),
      frames_(terminal_),
      keys_(line, terminal_),
      idle_(limits.idle),
      idle_warning_(std::min<Clock::duration>(std::chrono::minutes(1), limits.idle / 2)) {
    if (limits.time_left) time_ends_ = Clock::now() + *limits.time_left;
}

DoorDevice::~DoorDevice() {
    std::string out = terminal_.reset;
    frames_.append_cursor_move(out, SCREEN_ROWS - 1, 0);
    line_.try_send(out + "\r\n");
}

void DoorDevice::draw(const TextScreen& screen) {
    std::string& out = frame_bytes_;
    out.clear();
    if (!shown_valid_) out = frames_.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal_.clear;
    // After a clear the terminal shows what a fresh text screen holds: blanks on black.
    static const TextScreen cleared;
    frames_.append_frame(out, shown_valid_ ? &shown_ : &cleared, screen, SCREEN_ROWS,
                         SCREEN_COLUMNS);
    line_.send(out);
    bytes_sent_ += out.size();
    shown_ = screen;
    shown_valid_ = true;
}

bool DoorDevice::key_ready() { return keys_.key_ready(); }

void DoorDevice::draw_notice(const TextScreen& screen, std::string_view notice) {
    TextScreen with_notice = screen;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const auto at = static_cast<std::size_t>(column - 1);
        const char glyph = at < notice.size() ? notice[at] : ' ';
        with_notice.at(SCREEN_ROWS, column) =
            Cell{static_cast<std::uint8_t>(glyph), NOTICE_ATTRIBUTE};
    }
    with_notice.move_cursor(SCREEN_ROWS,
                            std::min<int>(SCREEN_COLUMNS, static_cast<int>(notice.size()) + 1));
    draw(with_notice);
}

void DoorDevice::end_with(const TextScreen& screen, std::string_view notice) {
    draw_notice(screen, notice);
    end_program(0);
}

void DoorDevice::wait_for_key(const TextScreen& screen) {
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (time_ends_ && now >= *time_ends_) end_with(screen, TIME_UP);
        const Clock::time_point idle_ends = keys_.last_key() + idle_;
        if (now >= idle_ends) end_with(screen, IDLE_END);
        const bool warned = warned_after_ == keys_.last_key();
        if (!warned && now >= idle_ends - idle_warning_) {
            draw_notice(screen, IDLE_WARNING);
            warned_after_ = keys_.last_key();
            continue;
        }
        Clock::time_point next = warned ? idle_ends : idle_ends - idle_warning_;
        if (time_ends_) next = std::min(next, *time_ends_);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        if (keys_.wait_for_key(static_cast<int>(wait.count()))) return;
    }
}

std::uint8_t DoorDevice::read_key(const TextScreen& screen) {
    if (time_ends_ && Clock::now() >= *time_ends_) end_with(screen, TIME_UP);
    // Keys typed ahead are answered without sending the screens they skip.
    if (!keys_.key_ready()) {
        draw(screen);
        wait_for_key(screen);
    }
    return keys_.take_key();
}
