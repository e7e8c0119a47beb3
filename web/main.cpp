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

}  // namespace

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE int linkpaper_key(const char* name, int modifiers) {
    return page_keys.take_event(name, modifiers) ? 1 : 0;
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
