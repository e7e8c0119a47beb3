#include "console/screen_stream.h"

#include <algorithm>

#include "console/escape_sequences.h"

namespace {

constexpr std::uint8_t LF = 0x0A;
// Parameters beyond any screen size are held at this value so that no number overflows.
constexpr int LARGEST_PARAMETER = 9999;

bool is_sgr_parameter(int value) {
    return value == 0 || value == 1 || value == 5 || value == 39 || (value >= 30 && value <= 37) ||
           (value >= 40 && value <= 47);
}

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
                state_ = State::ESCAPE;
            } else if (static_cast<std::uint8_t>(byte) == LF) {
                line_feed();
            } else {
                draw(static_cast<std::uint8_t>(byte));
            }
            break;
        case State::ESCAPE:
            if (byte == '[') {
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
            } else if ((byte >= '0' && byte <= '9') || byte == ';') {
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
        if (parameter_index_ < MAX_PARAMETERS - 1) {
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
    // "1;" holds two parameters, the second empty.
    const int count = parameter_count_;
    if (too_many_parameters_) return;
    switch (letter) {
    case 'J':
        if (count == 1 && parameters_[0] == 2) {
            screen_.fill(WHOLE_SCREEN, background_only(attribute_));
            screen_.move_cursor(1, 1);
        }
        break;
    case 'H':
        if (count == 1) screen_.move_cursor(parameters_[0], 1);
        if (count == 2) screen_.move_cursor(parameters_[0], parameters_[1]);
        break;
    case 'C':
        if (count <= 1) screen_.move_cursor(screen_.cursor_row, screen_.cursor_column + count_or_one());
        break;
    case 'D':
        if (count <= 1) screen_.move_cursor(screen_.cursor_row, screen_.cursor_column - count_or_one());
        break;
    case 'B':
        if (count <= 1) screen_.move_cursor(screen_.cursor_row + count_or_one(), screen_.cursor_column);
        break;
    case 'A':
        if (count <= 1) screen_.move_cursor(screen_.cursor_row - count_or_one(), screen_.cursor_column);
        break;
    case 's':
        if (count == 0) {
            saved_row_ = screen_.cursor_row;
            saved_column_ = screen_.cursor_column;
        }
        break;
    case 'u':
        if (count == 0) screen_.move_cursor(saved_row_, saved_column_);
        break;
    case 'm':
        select_graphic_rendition();
        break;
    default:
        break;  // a letter outside the table: the sequence changes nothing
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
