/*
 * Carries the program's console calls to one active Console, which a ConsoleScope installs and the
 * calls reach through an unchecked pointer, so a scope must be open first. Standard output goes to
 * the device as bytes and, if the device shows cells, through the screen stream into the text
 * screen. Window text skips the stream and writes its cells directly. Both paths share one grid
 * and one cursor, but the stream keeps its own attribute, apart from the one the window functions
 * set. The device receives the grid on a key read, a show or a stream slice.
 */
#include "console/console.h"

#include <algorithm>
#include <new>

namespace {

Console* active = nullptr;

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t BS = 0x08;

void write_to_stream(std::string_view bytes) {
    Console& console = current_console();
    console.device.write_stream(bytes);
    if (!console.device.shows_stream_cells()) return;
    // The slice is asked for before it is drawn, so a pacing device sees the picture as the
    // previous slice left it. The device must answer from 1 to rest.size(): 0 would never end the
    // loop, and remove_prefix may not go past the end.
    for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t slice = console.device.stream_slice(rest.size(), console.screen);
        console.stream.write(rest.substr(0, slice));
        rest.remove_prefix(slice);
    }
}

void window_put(std::uint8_t byte) {
    Console& console = current_console();
    TextScreen& screen = console.screen;
    const Rect& window = console.window;
    // The stream moves this same cursor and may leave it outside the window, so it is first
    // brought to the nearest cell inside.
    int row = std::clamp(screen.cursor_row, window.top, window.bottom);
    int column = std::clamp(screen.cursor_column, window.left, window.right);
    // LF keeps the column and CR keeps the row, so starting a new line at the left edge takes
    // both. BS moves back without erasing and stops at the left edge.
    if (byte == LF) {
        ++row;
    } else if (byte == CR) {
        column = window.left;
    } else if (byte == BS) {
        if (column > window.left) --column;
    } else {
        screen.at(row, column) = Cell{byte, console.attribute};
        ++column;
    }
    // The wrap is immediate: in a window of columns 13 to 54, a character drawn at 54 leaves the
    // cursor at 13 on the next row.
    if (column > window.right) {
        column = window.left;
        ++row;
    }
    if (row > window.bottom) {
        screen.scroll_up(window, console.attribute);
        row = window.bottom;
    }
    screen.move_cursor(row, column);
}

bool rect_within_screen(int left, int top, int right, int bottom) {
    return Rect{left, top, right, bottom}.fits_screen();
}

}  // namespace

// Scopes nest: each remembers the console it replaced and puts it back, so they must end in the
// reverse order of their creation.
ConsoleScope::ConsoleScope(Console& console) : previous_(active) { active = &console; }
ConsoleScope::~ConsoleScope() { active = previous_; }

Console& current_console() { return *active; }

void show_screen(const char* text) {
    write_to_stream(text);
    write_to_stream("\n");
}

void show_formatted(std::string_view text) { write_to_stream(text); }

bool console_key_ready() { return current_console().device.key_ready(); }

std::uint8_t console_read_key() {
    Console& console = current_console();
    return console.device.read_key(console.screen);
}

std::uint8_t console_read_key_echo() {
    const std::uint8_t key = console_read_key();
    // The echo is drawn in the window and does not pass through standard output.
    window_put(key);
    return key;
}

std::uint8_t wait_key() {
    while (console_key_ready()) console_read_key();
    return console_read_key();
}

void console_show_now() {
    Console& console = current_console();
    console.device.show(console.screen);
}

void console_window(int left, int top, int right, int bottom) {
    // A rectangle off the screen changes nothing: the old window and cursor stay.
    if (!rect_within_screen(left, top, right, bottom)) return;
    Console& console = current_console();
    console.window = Rect{left, top, right, bottom};
    console.screen.move_cursor(top, left);
}

void console_set_foreground(int colour) {
    std::uint8_t& attribute = current_console().attribute;
    // The colour's blink bit comes with it: 132 is blinking red.
    attribute = static_cast<std::uint8_t>((attribute & BACKGROUND_BITS) |
                                          (colour & (FOREGROUND_BITS | BLINK_BIT)));
}

void console_set_background(int colour) {
    std::uint8_t& attribute = current_console().attribute;
    // Three bits of the colour are kept, so it cannot spill into the blink bit: red (4) over 0x07
    // gives 0x47.
    attribute = static_cast<std::uint8_t>((attribute & (FOREGROUND_BITS | BLINK_BIT)) |
                                          ((colour & BASE_COLOUR_BITS) << BACKGROUND_SHIFT));
}

void console_clear_window() {
    Console& console = current_console();
    console.screen.fill(console.window, console.attribute);
    console.screen.move_cursor(console.window.top, console.window.left);
}

void console_write(std::string_view text) {
    for (char byte : text) window_put(static_cast<std::uint8_t>(byte));
}

void console_write_formatted(std::string_view format, std::string_view argument) {
    constexpr std::string_view CONVERSION = "%s";
    for (std::size_t at = 0; at < format.size();) {
        const std::size_t found = format.find(CONVERSION, at);
        // When no conversion is left, found is npos and substr cuts the huge length down to the
        // rest of the format, so the tail is written before the loop ends.
        console_write(format.substr(at, found - at));
        if (found == std::string_view::npos) break;
        console_write(argument);
        at = found + CONVERSION.size();
    }
}

CellBuffer console_obtain_buffer(std::size_t size) {
    CellBuffer buffer;
    if (!current_console().device.can_allocate(size)) return buffer;
    buffer.bytes.reset(new (std::nothrow) std::uint8_t[size]);
    // The size stays 0 when the allocation fails, so the size checks in save and restore see no
    // room in an empty buffer.
    if (buffer.bytes) buffer.size = size;
    return buffer;
}

bool console_save_rect(int left, int top, int right, int bottom, CellBuffer& buffer) {
    const Rect area{left, top, right, bottom};
    // For columns 12 to 55 and rows 5 to 15 the loops below write 44 * 11 cells, 968 bytes. The
    // bounds are tested before cell_bytes, whose unsigned arithmetic does not suit a reversed
    // rectangle.
    if (!area.fits_screen() || buffer.size < cell_bytes(area)) {
        return false;
    }
    const TextScreen& screen = current_console().screen;
    std::uint8_t* out = buffer.bytes.get();
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            *out++ = screen.at(row, column).character;
            *out++ = screen.at(row, column).attribute;
        }
    }
    return true;
}

void console_restore_rect(int left, int top, int right, int bottom, const CellBuffer& buffer) {
    // Checked although its callers pass what they saved: no rectangle may reach past the grid.
    const Rect area{left, top, right, bottom};
    if (!area.fits_screen() || buffer.size < cell_bytes(area)) {
        return;
    }
    TextScreen& screen = current_console().screen;
    const std::uint8_t* in = buffer.bytes.get();
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            screen.at(row, column) = Cell{in[0], in[1]};
            in += 2;
        }
    }
}

void end_program(int status) { throw ProgramEnd{status}; }
