#include "web/device.h"

#include <emscripten.h>

#include <cmath>

#include "web/browser_keys.h"

namespace {

// The page's side, in web/page.js.
EM_JS(void, put_picture, (const std::uint8_t* rgba), { linkpaper.putPicture(rgba); });
EM_JS(void, blink_again_in, (int milliseconds), { linkpaper.blinkAgainIn(milliseconds); });
EM_JS(void, show_ended, (bool ended), { linkpaper.showEnded(ended); });
EM_ASYNC_JS(void, next_key_event, (), { await linkpaper.nextKeyEvent(); });

long frame_now() {
    return static_cast<long>(emscripten_get_now() * VGA_FRAMES_PER_SECOND / 1000.0);
}

}  // namespace

std::uint8_t WebDevice::read_key(const TextScreen& screen) {
    // Keys typed ahead are answered without painting the screens they skip. The cursor shows
    // where the program reads into a box: the save dialog, the notice, the help box.
    if (keys_.empty()) {
        paint(screen, !(current_console().window == WHOLE_SCREEN));
        wait_for_keys();
    }
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void WebDevice::wait_for_keys() {
    while (keys_.empty()) next_key_event();
}

bool WebDevice::take_key(std::string_view name, int modifiers) {
    const std::string key = dos_key_of(name, modifiers);
    for (char byte : key) keys_.push_back(static_cast<std::uint8_t>(byte));
    return !key.empty();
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
    const int period = cursor_shown_              ? CURSOR_BLINK_FRAMES
                       : has_blinking_cells(shown_) ? CHARACTER_BLINK_FRAMES
                                                  : 0;
    if (period == 0) return 0;
    const long next_change = (frame / period + 1) * period;
    return static_cast<int>(
        std::ceil(static_cast<double>(next_change) * 1000.0 / VGA_FRAMES_PER_SECOND -
                  emscripten_get_now()));
}

void WebDevice::wait_after_end(const TextScreen& screen) {
    keys_.clear();
    paint(screen, false);
    show_ended(true);
    wait_for_keys();
    keys_.clear();
    show_ended(false);
}
