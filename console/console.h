// The console as the program sees it: standard output and its screen stream, the console
// window over the same text screen, the keyboard, and the end of the program. Program code
// calls only these functions; a ConsoleDevice decides where bytes and keys really go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/screen_stream.h"
#include "console/text_screen.h"

// Thrown by end_program (and by a device whose keys have run out); caught by the entry point,
// so that the stack unwinds and open files close before the status is returned.
struct ProgramEnd {
    int status;
};

// Where the console meets the outside world: a real terminal, a byte stream, or a test. The
// terminal and stream devices read their keys through a KeySource (console/key_source.h).
class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // Bytes the program wrote to standard output, in order; LF not yet expanded.
    virtual void write_stream(std::string_view bytes) = 0;
    virtual bool key_ready() = 0;
    // Waits for one key byte; `screen` is what the user must see while waiting.
    virtual std::uint8_t read_key(const TextScreen& screen) = 0;
    // Shows `screen` now, for text that must be seen while the program works, not waits.
    virtual void show(const TextScreen&) {}
    // How many of the `remaining` stream bytes go into the cells next, `screen` being what has
    // gone in so far: a device that paces the picture shows it and waits here; others take all.
    virtual std::size_t stream_slice(std::size_t remaining, const TextScreen&) { return remaining; }
    // Whether the heap can give `size` more bytes; a test device may say no.
    virtual bool can_allocate(std::size_t) { return true; }
    // Whether anything reads the cells that the stream draws. A device that passes the stream
    // on as bytes says no, and the stream is not interpreted (pop-ups still draw their cells).
    virtual bool shows_stream_cells() const { return true; }
};

class Console {
public:
    explicit Console(ConsoleDevice& used_device) : device(used_device) {}
    // A copy's stream would draw into the original's cells.
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleDevice& device;
    TextScreen screen;
    ScreenStream stream{screen};
    Rect window = WHOLE_SCREEN;
    std::uint8_t attribute = LIGHT_GREY_ON_BLACK;
};

// Makes `console` the one the functions below act on, for the lifetime of the scope.
class ConsoleScope {
public:
    explicit ConsoleScope(Console& console);
    ~ConsoleScope();
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

private:
    Console* previous_;
};

Console& current_console();

// Standard output.
void show_screen(const char* text);          // the text, then one LF
void show_formatted(std::string_view text);  // the text alone

// Keyboard. An extended key reads as 0, then its scan code.
bool console_key_ready();
std::uint8_t console_read_key();
std::uint8_t console_read_key_echo();
std::uint8_t wait_key();  // drops waiting keys first

// Brings the real screen up to date at once: before work the user must see happening.
void console_show_now();

// Console window over the text screen.
void console_window(int left, int top, int right, int bottom);
void console_set_foreground(int colour);
void console_set_background(int colour);
void console_clear_window();
void console_write(std::string_view text);
// Writes `format` with each "%s" replaced by `argument`; `argument` is never read as a format.
void console_write_formatted(std::string_view format, std::string_view argument);

// A copy of a rectangle of cells, two bytes a cell (character, attribute), row by row.
struct CellBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    explicit operator bool() const { return bytes != nullptr; }
};
// The bytes a CellBuffer needs to hold `area`.
inline std::size_t cell_bytes(const Rect& area) {
    return static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()) * 2;
}
// Empty when the heap cannot give the memory.
CellBuffer console_obtain_buffer(std::size_t size);
bool console_save_rect(int left, int top, int right, int bottom, CellBuffer& buffer);
void console_restore_rect(int left, int top, int right, int bottom, const CellBuffer& buffer);

[[noreturn]] void end_program(int status);
