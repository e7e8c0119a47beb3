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
      decoder_(terminal_.keys, false),
      last_key_(Clock::now()),
      idle_(limits.idle),
      idle_warning_(std::min<Clock::duration>(std::chrono::minutes(1), limits.idle / 2)) {
    if (limits.time_left) time_ends_ = last_key_ + *limits.time_left;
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

void DoorDevice::take(const std::string& data) {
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
    if (!keys_.empty()) {
        last_key_ = Clock::now();
        warned_ = false;
    }
}

bool DoorDevice::key_ready() {
    // Only an empty queue is topped up, so a flood of input is read no faster than it is used.
    if (keys_.empty()) {
        received_.clear();
        if (line_.receive(received_, Clock::now())) take(received_);
    }
    return !keys_.empty();
}

void DoorDevice::draw_notice(const TextScreen& screen, std::string_view notice) {
    TextScreen with_notice = screen;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const auto at = static_cast<std::size_t>(column - 1);
        const char glyph = at < notice.size() ? notice[at] : ' ';
        with_notice.at(SCREEN_ROWS, column) =
            Cell{static_cast<std::uint8_t>(glyph), NOTICE_ATTRIBUTE};
    }
    with_notice.move_cursor(SCREEN_ROWS, std::min<int>(SCREEN_COLUMNS,
                                                       static_cast<int>(notice.size()) + 1));
    draw(with_notice);
}

void DoorDevice::end_with(const TextScreen& screen, std::string_view notice) {
    draw_notice(screen, notice);
    end_program(0);
}

void DoorDevice::wait_for_key(const TextScreen& screen) {
    while (keys_.empty()) {
        const Clock::time_point now = Clock::now();
        if (time_ends_ && now >= *time_ends_) end_with(screen, TIME_UP);
        if (now >= last_key_ + idle_) end_with(screen, IDLE_END);
        if (!warned_ && now >= last_key_ + idle_ - idle_warning_) {
            draw_notice(screen, IDLE_WARNING);
            warned_ = true;
        }
        if (decoder_.waiting() && now >= sequence_expires_) {
            for (char key : decoder_.expire()) keys_.push_back(static_cast<std::uint8_t>(key));
            continue;
        }
        Clock::time_point until = last_key_ + (warned_ ? idle_ : idle_ - idle_warning_);
        if (time_ends_) until = std::min(until, *time_ends_);
        if (decoder_.waiting()) until = std::min(until, sequence_expires_);
        received_.clear();
        if (line_.receive(received_, until)) take(received_);
    }
}

std::uint8_t DoorDevice::read_key(const TextScreen& screen) {
    if (time_ends_ && Clock::now() >= *time_ends_) end_with(screen, TIME_UP);
    // Keys typed ahead are answered without sending the screens they skip.
    if (!key_ready()) {
        draw(screen);
        wait_for_key(screen);
    }
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}
