// The console on a real terminal: the 80 x 25 text screen drawn centred on the alternate
// screen with the PC's glyphs and colours, keys decoded into DOS key bytes, and the terminal
// given back as it was on every way out.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "console/console.h"
#include "terminal/line_speed.h"
#include "terminal/description.h"
#include "terminal/frame.h"
#include "terminal/keys.h"
#include "terminal/output.h"

class TerminalDevice : public ConsoleDevice {
public:
    // Where the keys come from: the terminal's keyboard, or DOS key bytes from a pipe or file.
    enum class Keys { FROM_TERMINAL, DOS_BYTES };

    // Draws on `output_fd`, a terminal described by `terminal`; reads keys from `input_fd`.
    TerminalDevice(const TerminalDescription& terminal, int input_fd, int output_fd, Keys keys);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Screen-stream bytes need nothing here: the screen is drawn from the cells.
    void write_stream(std::string_view) override {}
    bool key_ready() override;
    std::uint8_t read_key(const TextScreen& screen) override;
    void show(const TextScreen& screen) override;
    // At a line speed, each screen comes in as over a modem; a key finishes it at once.
    std::size_t stream_slice(std::size_t remaining, const TextScreen& screen) override;
    // Paces the picture at `bps` bits a second from now on.
    void pace_at(int bps) { pacer_.emplace(bps); }
    // Brings the terminal up to date with the cells: only what changed is sent.
    void draw(const TextScreen& screen);

private:
    bool too_small() const;
    void read_size();
    void draw_size_notice();
    void take_notes();
    void take_arrivals(int timeout_ms, bool with_keys);
    // Takes keys and notes as they come until `when`, or until a key waits.
    void wait_until(std::chrono::steady_clock::time_point when);
    // Takes what has come without waiting: the notes the handlers posted and, when
    // `with_keys`, the bytes the terminal holds. One ioctl at most.
    void look_for_arrivals(bool with_keys);
    void take_input(short events);
    void take_expired_sequence();
    int sequence_wait_ms() const;
    [[noreturn]] void end_of_input();

    TerminalDescription terminal_;
    int input_fd_;
    Keys key_source_;
    TerminalOutput output_;
    FrameWriter frames_;
    KeyDecoder decoder_;
    std::chrono::steady_clock::time_point last_input_;
    bool input_emptied_ = false;  // the last read took all there was
    // How long after such a read a look for waiting keys is left out: far less than any two
    // keystrokes apart, and far more than a page turn's own work.
    static constexpr std::chrono::milliseconds FRESH_READ{1};
    std::deque<std::uint8_t> keys_;
    bool inside_extended_key_ = false;  // for DOS key bytes, as the stream device keeps it
    int rows_ = SCREEN_ROWS;
    int columns_ = SCREEN_COLUMNS;
    // What the terminal shows, so that a redraw sends only the cells that changed.
    TextScreen shown_;
    std::string frame_bytes_;
    bool shown_valid_ = false;
    bool picture_stale_ = true;    // a resize or a resume since the last picture
    bool arrivals_taken_ = false;  // key_ready has just looked for what arrived
    std::optional<LinePacer> pacer_;
    int output_fd_;
};
