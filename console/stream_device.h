// The console over a byte stream, used when standard output is not a terminal: the screen
// stream goes out as the DOS program wrote it (code page 437, each LF as CR LF) and keys come
// from a key source, one key each time the program waits.
#pragma once

#include <string>

#include "console/console.h"
#include "console/key_source.h"

class StreamDevice : public ConsoleDevice {
public:
    // A reader of the output that goes away is no reason for a signal: SIGPIPE is ignored, and
    // the program ends at the next write, as nothing it does can be seen again.
    StreamDevice(KeySource& keys, int output_fd);
    ~StreamDevice() override { write_pending(); }
    StreamDevice(const StreamDevice&) = delete;
    StreamDevice& operator=(const StreamDevice&) = delete;

    void write_stream(std::string_view bytes) override;
    // The bytes are the picture here: nobody looks at the cells they would draw.
    bool shows_stream_cells() const override { return false; }
    bool key_ready() override { return keys_.key_ready(); }
    // Flushes the output first when the read would wait, so whoever types the keys sees what
    // they answer; keys already waiting are read with the output still in its block.
    std::uint8_t read_key(const TextScreen& screen) override;

private:
    void flush();
    bool write_pending();
    bool output_gone() const;
    KeySource& keys_;
    int output_fd_;
    std::string pending_;
    bool drawn_since_key_ = true;
};
