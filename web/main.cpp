// linkpaper in a browser: the reader run on the page's device, with the argument the page's
// address gives. When the reader ends, its last screen stays until a key starts it again.
#include <emscripten.h>

#include "console/console.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "web/device.h"

namespace {

WebDevice* page_device = nullptr;

}  // namespace

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE int linkpaper_key(const char* name, int modifiers) {
    return page_device != nullptr && page_device->take_key(name, modifiers) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int linkpaper_blink() { return page_device != nullptr ? page_device->blink() : 0; }
}

int main(int argc, char** argv) {
    WebDevice device;
    page_device = &device;
    for (;;) {
        Console console(device);
        const ConsoleScope scope(console);
        run_linkpaper(argc, argv);
        save_file.close();
        device.wait_after_end(console.screen);
    }
}
