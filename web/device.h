// The console in a browser page: the text screen painted on the page's canvas, keys from a key
// source, and a timer only while something on the screen blinks.
#pragma once

#include "console/console.h"
#include "console/key_source.h"
#include "web/picture.h"

class WebDevice : public ConsoleDevice {
public:
    explicit WebDevice(KeySource& keys) : keys_(keys) {}

    // The screen is painted from the cells alone.
    void write_stream(std::string_view) override {}
    bool key_ready() override { return keys_.key_ready(); }
    std::uint8_t read_key(const TextScreen& screen) override;
    void show(const TextScreen& screen) override { paint(screen, false); }

    // Paints the blink as it is now; the milliseconds until it next changes, 0 when nothing on
    // the screen blinks.
    int blink();
    // Shows `screen` as the program left it and waits for the key that starts it again.
    void wait_after_end(const TextScreen& screen);

private:
    void paint(const TextScreen& screen, bool with_cursor);

    KeySource& keys_;
    TextScreen shown_;
    bool cursor_shown_ = false;
    Picture picture_;
};
