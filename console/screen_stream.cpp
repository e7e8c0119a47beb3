#include "console/screen_stream.h"

#include <algorithm>

#include "console/escape_sequences.h"

namespace {

constexpr std::uint8_t LF = 0x0A;
// Parameters beyond any screen size are held at this value so that no number overflows.
constexpr int LARGEST_PARAMETER = 9999;

}  // namespace

void ScreenStream::update_attribute() {
    int attribute = pc_colour_of(foreground_) | (pc_colour_of(background_) << BACKGROUND_SHIFT);
    if (bright_) attribute |= BRIGHT_BIT;
    if (blink_) attribute |= BLINK_BIT;
    attribute_ = static_cast<std::uint8_t>(attribute);
}

void ScreenStream::write(std::string_view bytes) {
    for (char byte : bytes) {
        switch (state_) {
        case State::TEXT:
            if (byte == ESCAPE) {
                state_ = State::AFTER_ESCAPE;
            } else if (static_cast<std::uint8_t>(byte) == LF) {
                line_feed();
            } else {
                draw(static_cast<std::uint8_t>(byte));
            }
            break;
        case State::AFTER_ESCAPE:
            if (byte == SEQUENCE_INTRODUCER) {
                begin_sequence();
            } else {
                // Not a sequence of the table: consumed up to its first letter.
                state_ = ends_sequence(byte) ? State::TEXT : State::SKIPPING;
            }
            break;
        case State::PARAMETERS:
            if (ends_sequence(byte)) {
                finish_sequence(byte);
                state_ = State::TEXT;
            } else if (is_parameter_byte(byte)) {
                parameter_byte(byte);
            } else {
                state_ = State::SKIPPING;
            }
            break;
        case State::SKIPPING:
            if (ends_sequence(byte)) state_ = State::TEXT;
            break;
        }
    }
}

void ScreenStream::draw(std::uint8_t byte) {
    screen_.at(screen_.cursor_row, screen_.cursor_column) = Cell{byte, attribute_};
    if (screen_.cursor_column < SCREEN_COLUMNS) {
        ++screen_.cursor_column;
    } else {
        line_feed();  // the wrap after column 80 is immediate
    }
}

void ScreenStream::line_feed() {
    screen_.cursor_column = 1;
    if (screen_.cursor_row < SCREEN_ROWS) {
        ++screen_.cursor_row;
    } else {
        screen_.scroll_up(WHOLE_SCREEN, background_only(attribute_));
        ++scroll_count_;
    }
}

void ScreenStream::begin_sequence() {
    state_ = State::PARAMETERS;
    parameters_.fill(0);
    parameter_index_ = 0;
    parameter_count_ = 0;
    too_many_parameters_ = false;
}

void ScreenStream::parameter_byte(char byte) {
    if (byte == ';') {
        // No sequence of the table has this many; it is consumed and changes nothing.
        if (parameter_index_ < MOST_PARAMETERS - 1) {
            ++parameter_index_;
        } else {
            too_many_parameters_ = true;
        }
    } else {
        int& value = parameters_[parameter_index_];
        value = std::min(value * 10 + (byte - '0'), LARGEST_PARAMETER);
    }
    parameter_count_ = parameter_index_ + 1;
}

int ScreenStream::count_or_one() const {
    if (parameter_count_ == 0 || parameters_[0] == 0) return 1;
    return parameters_[0];
}

void ScreenStream::finish_sequence(char letter) {
    if (too_many_parameters_ || !takes_parameter_count(letter, parameter_count_)) return;
    switch (letter) {
    case 'J':
        if (parameters_[0] == CLEAR_WHOLE_SCREEN) {
            screen_.fill(WHOLE_SCREEN, background_only(attribute_));
            screen_.move_cursor(1, 1);
        }
        break;
    case 'H':
        screen_.move_cursor(parameters_[0], parameter_count_ == 2 ? parameters_[1] : 1);
        break;
    case 'C': screen_.move_cursor(screen_.cursor_row, screen_.cursor_column + count_or_one()); break;
    case 'D': screen_.move_cursor(screen_.cursor_row, screen_.cursor_column - count_or_one()); break;
    case 'B': screen_.move_cursor(screen_.cursor_row + count_or_one(), screen_.cursor_column); break;
    case 'A': screen_.move_cursor(screen_.cursor_row - count_or_one(), screen_.cursor_column); break;
    case 's':
        saved_row_ = screen_.cursor_row;
        saved_column_ = screen_.cursor_column;
        break;
    case 'u': screen_.move_cursor(saved_row_, saved_column_); break;
    case 'm': select_graphic_rendition(); break;
    default: break;
    }
}

void ScreenStream::select_graphic_rendition() {
    // An empty parameter list or an empty parameter counts as 0.
    const int count = parameter_count_ == 0 ? 1 : parameter_count_;
    for (int i = 0; i < count; ++i) {
        if (!is_sgr_parameter(parameters_[i])) return;  // outside the table: no change at all
    }
    for (int i = 0; i < count; ++i) {
        const int value = parameters_[i];
        if (value == 0) {
            foreground_ = 7;
            background_ = 0;
            bright_ = false;
            blink_ = false;
        } else if (value == 1) {
            bright_ = true;
        } else if (value == 5) {
            blink_ = true;
        } else if (value == 39) {
            foreground_ = 7;
        } else if (value < 40) {
            foreground_ = value - 30;
        } else {
            background_ = value - 40;
        }
    }
    update_attribute();
}
