// The console in a browser page: the text screen painted on the page's canvas, keys from the
// page's key events, each wait for a key suspended until the next one comes (so a page that
// waits uses no processor), and a timer only while something on the screen blinks.
#pragma once

#include <deque>
#include <string_view>

#include "console/console.h"
#include "web/picture.h"

class WebDevice : public ConsoleDevice {
public:
    // The screen is painted from the cells alone.
    void write_stream(std::string_view) override {}
    bool key_ready() override { return !keys_.empty(); }
    std::uint8_t read_key(const TextScreen& screen) override;
    void show(const TextScreen& screen) override { paint(screen, false); }

    // A key event of the page (its name and modifier bits, see web/browser_keys.h); false when
    // the reader takes no such key and the browser keeps it.
    bool take_key(std::string_view name, int modifiers);
    // Paints the blink as it is now; the milliseconds until it next changes, 0 when nothing on
    // the screen blinks.
    int blink();
    // Shows `screen` as the program left it and waits for the key that starts it again.
    void wait_after_end(const TextScreen& screen);

private:
    void paint(const TextScreen& screen, bool with_cursor);
    void wait_for_keys();

    std::deque<std::uint8_t> keys_;
    TextScreen shown_;
    bool cursor_shown_ = false;
    Picture picture_;
};
