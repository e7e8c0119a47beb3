// The console on a real terminal: the 80 x 25 text screen drawn centred on the alternate
// screen with the PC's glyphs and colours, keys from a key source, and the terminal given back
// as it was on every way out.
#pragma once

#include <chrono>
#include <optional>

#include "console/console.h"
#include "console/key_source.h"
#include "terminal/description.h"
#include "terminal/frame.h"
#include "terminal/keyboard.h"
#include "terminal/line_speed.h"
#include "terminal/output.h"
#include "terminal/signals.h"

// What taking the terminal `fd` for the picture changes and giving it back restores: the keys'
// modes, the alternate screen, keypad mode, the cursor and the colours.
TerminalHandover screen_handover(const TerminalDescription& terminal, int fd);

class TerminalDevice : public ConsoleDevice {
public:
    // Draws on `output_fd`, a terminal described by `terminal` and held by `hold`; reads
    // `keys`. Draws nothing while the hold has not taken the terminal.
    TerminalDevice(const TerminalDescription& terminal, TerminalHold& hold, KeySource& keys,
                   int output_fd);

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
    // What the terminal shows.
    enum class Picture {
        UNKNOWN,  // after a resize or a resume: a new picture is owed before any key is read
        STALE,    // something other than `shown_` (the size notice): the next one is drawn whole
        CURRENT,  // `shown_`
    };

    bool too_small() const;
    void read_size();
    void draw_size_notice();
    // Waits under the size notice; the key that acts there, if one came.
    std::optional<std::uint8_t> key_under_notice();
    void take_notes();
    // Takes keys and notes as they come until `when`, or until a key waits.
    void wait_until(std::chrono::steady_clock::time_point when);

    TerminalDescription terminal_;
    TerminalHold& hold_;
    KeySource& keys_;
    TerminalOutput output_;
    FrameWriter frames_;
    int rows_ = SCREEN_ROWS;
    int columns_ = SCREEN_COLUMNS;
    TextScreen shown_;
    std::string frame_bytes_;
    Picture picture_ = Picture::UNKNOWN;
    std::optional<LinePacer> pacer_;
    int output_fd_;
};

// A terminal on both ends, held for the lifetime: the picture drawn on it, its keyboard's keys
// read and decoded.
struct InteractiveTerminal {
    InteractiveTerminal(const TerminalDescription& terminal, int input_fd, int output_fd);
    TerminalHold hold;
    TerminalKeys keys;
    TerminalDevice device;
};
