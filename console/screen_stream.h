// The interpreter for the bytes written to standard output: code page 437 text with the
// ANSI escape sequences the screens use, drawn into the text screen's cells the way
// the DOS console driver drew them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/escape_sequences.h"
#include "console/text_screen.h"

class ScreenStream {
public:
    explicit ScreenStream(TextScreen& screen) : screen_(screen) {}

    // Interprets the bytes in order. A sequence may be split across calls.
    void write(std::string_view bytes);

    // The attribute byte the next character is drawn in.
    std::uint8_t attribute() const { return attribute_; }
    // How often the whole screen has moved up since the start.
    int scroll_count() const { return scroll_count_; }

private:
    enum class State { TEXT, AFTER_ESCAPE, PARAMETERS, SKIPPING };

    // Draws text up to the next ESC or LF; returns where it stopped.
    const char* draw_text(const char* at, const char* end);
    void line_feed();
    void begin_sequence();
    // Takes digits and ';' up to the sequence's end or the input's; returns where it stopped.
    const char* take_parameters(const char* at, const char* end);
    void finish_sequence(char letter);
    void select_graphic_rendition();
    void update_attribute();
    // The n of a move, where no parameter means 1.
    int count_or_one() const;

    TextScreen& screen_;
    State state_ = State::TEXT;
    std::array<int, MOST_PARAMETERS> parameters_{};
    int parameter_index_ = 0;
    int parameter_count_ = 0;
    bool too_many_parameters_ = false;

    int saved_row_ = 1;
    int saved_column_ = 1;
    // SGR colour numbers 0-7, in ANSI order (1 red, 4 blue).
    int foreground_ = 7;
    int background_ = 0;
    bool bright_ = false;
    bool blink_ = false;
    std::uint8_t attribute_ = LIGHT_GREY_ON_BLACK;  // the four above as one attribute byte
    int scroll_count_ = 0;
};
