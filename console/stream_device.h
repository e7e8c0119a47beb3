// The console over plain byte streams, used when standard input or output is not a
// terminal: the screen stream goes out as the DOS program wrote it (code page 437, each LF
// as CR LF) and keys come in as raw DOS key bytes, one key each time the program waits.
#pragma once

#include <string>

#include "console/console.h"

class StreamDevice : public ConsoleDevice {
public:
    // A reader of the output that goes away is no reason to end: SIGPIPE is ignored, and
    // what cannot be written is dropped.
    StreamDevice(int input_fd, int output_fd);
    ~StreamDevice() override { flush(); }

    void write_stream(std::string_view bytes) override;
    // The bytes are the picture here: nobody looks at the cells they would draw.
    bool shows_stream_cells() const override { return false; }
    // True only between the 0 of an extended key and its scan code, as on DOS, where both
    // bytes are in the keyboard buffer at once.
    bool key_ready() override { return inside_extended_key_; }
    // Flushes the output first when the read would wait, so whoever types the keys sees what
    // they answer; keys already waiting are read with the output still in its block. The end
    // of input ends the program with status 0.
    std::uint8_t read_key(const TextScreen& screen) override;
    void flush();

private:
    bool key_waiting() const;
    int input_fd_;
    int output_fd_;
    std::string pending_;
    bool inside_extended_key_ = false;
};
