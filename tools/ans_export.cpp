#include "tools/ans_export.h"

#include <optional>

#include "console/attribute.h"
#include "console/screen_stream.h"
#include "issue/masthead.h"

namespace {

// The full attribute, from a reset, so that nothing depends on the sequence before it.
std::string select_attribute(std::uint8_t attribute) {
    std::string sgr = "\x1B[0";
    if (is_bright(attribute)) sgr += ";1";
    if (blinks(attribute)) sgr += ";5";
    sgr += ";" + std::to_string(30 + sgr_colour_of(attribute));
    sgr += ";" + std::to_string(40 + sgr_colour_of(background_of(attribute))) + "m";
    return sgr;
}

// A text field of the record: cut to `width`, padded with `pad`.
void append_field(std::string& record, std::string_view text, std::size_t width, char pad) {
    text = text.substr(0, width);
    record += text;
    record.append(width - text.size(), pad);
}

void append_little_endian(std::string& record, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Interpreter {
    TextScreen grid;
    ScreenStream stream{grid};

    const TextScreen& show(std::string_view screen) {
        stream.write(screen);
        stream.write("\n");  // as show_screen adds it
        return grid;
    }
};

}  // namespace

// Each row starts at its own position, so where a viewer leaves the cursor after column 80
// does not matter; the bottom-right cell is drawn last, so a viewer that wraps or scrolls at
// once after it has nothing left to draw.
std::string ans_cells(const TextScreen& grid) {
    std::string ans;
    int last_attribute = -1;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        ans += "\x1B[" + std::to_string(row) + ";1H";
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = grid.at(row, column);
            if (cell.attribute != last_attribute) ans += select_attribute(cell.attribute);
            last_attribute = cell.attribute;
            ans += static_cast<char>(cell.character);
        }
    }
    return ans + "\x1B[0m";
}

bool uses_blink(const TextScreen& grid) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            if (blinks(grid.at(row, column).attribute)) return true;
        }
    }
    return false;
}

std::string sauce_record(std::string_view title, std::uint32_t file_size, bool blinks) {
    std::string record = "SAUCE00";
    append_field(record, title, 35, ' ');
    append_field(record, MASTHEAD_EDITOR, 20, ' ');
    append_field(record, MASTHEAD_MAGAZINE, 20, ' ');
    record += SAUCE_DATE;
    append_little_endian(record, file_size, 4);
    record += '\x01';  // data type: character
    record += '\x01';  // file type: ANSi
    append_little_endian(record, SCREEN_COLUMNS, 2);
    append_little_endian(record, SCREEN_ROWS, 2);
    append_little_endian(record, 0, 4);  // TInfo3 and TInfo4 unused
    record += '\x00';                    // no comment block
    record += static_cast<char>(blinks ? 0 : SAUCE_NON_BLINK);
    append_field(record, SAUCE_FONT, 22, '\0');
    return record;
}

std::string ans_file(const TextScreen& grid, std::string_view title) {
    const std::string cells = ans_cells(grid);
    return cells + '\x1A' +
           sauce_record(title, static_cast<std::uint32_t>(cells.size()), uses_blink(grid));
}

TextScreen shown_from_reset(std::string_view screen) { return Interpreter{}.show(screen); }

std::vector<ShownScreen> shown_screens(const std::vector<CatalogueScreen>& catalogue) {
    std::vector<ShownScreen> shown;
    std::optional<Interpreter> reader;
    for (const CatalogueScreen& screen : catalogue) {
        // Anything but a later page is first reached from output that ended with a reset.
        if (screen.page == 0) reader.emplace();
        shown.push_back({&screen, reader->show(screen.screen)});
    }
    return shown;
}
