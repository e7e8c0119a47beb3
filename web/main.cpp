// linkpaper in a browser: the reader run on the page's device, with the argument the page's
// address gives. When the reader ends, its last screen stays until a key starts it again.
#include <emscripten.h>

#include "console/console.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "web/device.h"
#include "web/page_keys.h"

namespace {

PageKeys page_keys;
WebDevice page_device(page_keys);
constexpr std::size_t KEY_NAME_SIZE = 32;  // longer than any key's name, as web/page.js has it
char key_name[KEY_NAME_SIZE];

}  // namespace

// Called by the page: a key event, its name first put into the buffer; the blink's timer.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* linkpaper_key_name() { return key_name; }
EMSCRIPTEN_KEEPALIVE int linkpaper_key(int modifiers) {
    return page_keys.take_event(key_name, modifiers) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int linkpaper_blink() { return page_device.blink(); }
}

int main(int argc, char** argv) {
    for (;;) {
        Console console(page_device);
        const ConsoleScope scope(console);
        run_linkpaper(argc, argv);
        save_file.close();
        page_device.wait_after_end(console.screen);
    }
}
