#include "web/page_keys.h"

#include <emscripten.h>

#include "web/browser_keys.h"

namespace {

// Resolves at the page's next key event, in web/page.js.
EM_ASYNC_JS(void, next_key_event, (), { await linkpaper.nextKeyEvent(); });

}  // namespace

bool PageKeys::wait_for_key(int timeout_ms) {
    if (timeout_ms < 0) {
        while (keys_.empty()) next_key_event();
    }
    return !keys_.empty();
}

std::uint8_t PageKeys::take_key() {
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

bool PageKeys::take_event(std::string_view name, int modifiers) {
    const std::string key = dos_key_of(name, modifiers);
    for (char byte : key) keys_.push_back(static_cast<std::uint8_t>(byte));
    return !key.empty();
}
