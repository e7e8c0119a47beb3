#include "web/device.h"

#include <emscripten.h>

#include <cmath>

namespace {

// The page's side, in web/page.js.
EM_JS(void, put_picture, (const std::uint8_t* rgba), { linkpaper.putPicture(rgba); });
EM_JS(void, blink_again_in, (int milliseconds), { linkpaper.blinkAgainIn(milliseconds); });
EM_JS(void, show_ended, (bool ended), { linkpaper.showEnded(ended); });

long frame_now() {
    return static_cast<long>(emscripten_get_now() * VGA_FRAMES_PER_SECOND / 1000.0);
}

}  // namespace

std::uint8_t WebDevice::read_key(const TextScreen& screen) {
    // Keys typed ahead are answered without painting the screens they skip. The cursor shows
    // where the program reads into a box: the save dialog, the notice, the help box.
    if (!keys_.wait_for_key(0)) {
        paint(screen, current_console().window != WHOLE_SCREEN);
        keys_.wait_for_key(-1);
    }
    return keys_.take_key();
}

void WebDevice::paint(const TextScreen& screen, bool with_cursor) {
    shown_ = screen;
    cursor_shown_ = with_cursor;
    blink_again_in(blink());
}

int WebDevice::blink() {
    const long frame = frame_now();
    picture_.draw(shown_, cursor_shown_, blink_phase_at(frame));
    put_picture(picture_.rgba().data());
    const int period = cursor_shown_                ? CURSOR_BLINK_FRAMES
                       : has_blinking_cells(shown_) ? CHARACTER_BLINK_FRAMES
                                                    : 0;
    if (period == 0) return 0;
    const long next_change = (frame / period + 1) * period;
    return static_cast<int>(std::ceil(
        static_cast<double>(next_change) * 1000.0 / VGA_FRAMES_PER_SECOND - emscripten_get_now()));
}

void WebDevice::wait_after_end(const TextScreen& screen) {
    keys_.drop_keys();
    paint(screen, false);
    show_ended(true);
    keys_.wait_for_key(-1);
    keys_.drop_keys();
    show_ended(false);
}
