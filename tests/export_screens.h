// What the export tests share: a screen drawn by the reader's interpreter, and a catalogue
// screen by its name.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_stream.h"
#include "issue/catalogue.h"

inline TextScreen interpret(std::string_view bytes, TextScreen start = {}) {
    ScreenStream stream(start);
    stream.write(bytes);
    return start;
}

inline const CatalogueScreen& catalogue_screen(const std::string& name) {
    static const std::vector<CatalogueScreen> catalogue = catalogue_screens();
    for (const CatalogueScreen& screen : catalogue) {
        if (screen.name == name) return screen;
    }
    throw std::runtime_error("no screen " + name);
}
