// The console on a real terminal: the 80 x 25 text screen drawn centred on the alternate
// screen with the PC's glyphs and colours, keys read through ncursesw and turned into DOS key
// bytes, and the terminal given back as it was on every way out.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/terminal_frame.h"

struct screen;
typedef struct screen SCREEN;

class TerminalDevice : public ConsoleDevice {
public:
    // `input` and `output` are the terminal (standard input and output for the reader).
    TerminalDevice(std::FILE* input, std::FILE* output);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Screen-stream bytes need nothing here: the screen is drawn from the cells.
    void write_stream(std::string_view) override {}
    bool key_ready() override;
    std::uint8_t read_key(const TextScreen& screen) override;
    // Brings the terminal up to date with the cells: only what changed is sent.
    void draw(const TextScreen& screen);

private:
    void draw_size_notice(int height, int width);
    void clear_terminal(std::string& out) const;
    void send(const std::string& bytes) const;
    void take_waiting_keys();
    void handle_signals(const TextScreen& screen);

    // Curses sets the terminal's modes and reads its keys; the frames are written directly.
    SCREEN* terminal_ = nullptr;
    int input_fd_;
    int output_fd_;
    std::optional<FrameWriter> frames_;
    std::deque<std::uint8_t> keys_;
    // What the terminal shows, so that a redraw sends only the cells that changed.
    TextScreen shown_;
    bool shown_valid_ = false;
};
