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
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        switch (state_) {
        case State::TEXT:
            at = draw_text(at, end);
            if (at == end) break;
            if (*at++ != ESCAPE) {
                line_feed();
            } else if (at < end && *at == SEQUENCE_INTRODUCER) {
                // The usual case, a whole sequence in hand, without a turn through each state.
                begin_sequence();
                at = take_parameters(at + 1, end);
                if (at < end && ends_sequence(*at)) {
                    finish_sequence(*at++);
                    state_ = State::TEXT;
                }
            } else {
                state_ = State::AFTER_ESCAPE;
            }
            break;
        case State::AFTER_ESCAPE:
            if (*at == SEQUENCE_INTRODUCER) {
                begin_sequence();
            } else {
                // Not a sequence of the table: consumed up to its first letter.
                state_ = ends_sequence(*at) ? State::TEXT : State::SKIPPING;
            }
            ++at;
            break;
        case State::PARAMETERS:
            at = take_parameters(at, end);
            if (at == end) break;
            if (ends_sequence(*at)) {
                finish_sequence(*at);
                state_ = State::TEXT;
            } else {
                state_ = State::SKIPPING;
            }
            ++at;
            break;
        case State::SKIPPING:
            if (ends_sequence(*at)) state_ = State::TEXT;
            ++at;
            break;
        }
    }
}

const char* ScreenStream::draw_text(const char* at, const char* end) {
    // A row at a time, so that the wrap after column 80 is the only test besides the byte's.
    while (at < end) {
        Cell* const row = &screen_.at(screen_.cursor_row, screen_.cursor_column);
        const std::ptrdiff_t room = SCREEN_COLUMNS - screen_.cursor_column + 1;
        const std::ptrdiff_t length = std::min(room, end - at);
        for (std::ptrdiff_t i = 0; i < length; ++i) {
            const auto byte = static_cast<std::uint8_t>(at[i]);
            if (byte == static_cast<std::uint8_t>(ESCAPE) || byte == LF) {
                screen_.cursor_column += static_cast<int>(i);
                return at + i;
            }
            row[i] = Cell{byte, attribute_};
        }
        at += length;
        if (length < room) {
            screen_.cursor_column += static_cast<int>(length);
        } else {
            line_feed();  // the wrap after column 80 is immediate
        }
    }
    return at;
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
    parameters_[0] = 0;
    parameter_index_ = 0;
    parameter_count_ = 0;
    too_many_parameters_ = false;
}

const char* ScreenStream::take_parameters(const char* at, const char* end) {
    const char* const start = at;
    for (; at < end && is_parameter_byte(*at); ++at) {
        if (*at == ';') {
            // No sequence of the table has this many; it is consumed and changes nothing.
            if (parameter_index_ < MOST_PARAMETERS - 1) {
                parameters_[++parameter_index_] = 0;
            } else {
                too_many_parameters_ = true;
            }
        } else {
            int& value = parameters_[parameter_index_];
            value = std::min(value * 10 + (*at - '0'), LARGEST_PARAMETER);
        }
    }
    if (at != start) parameter_count_ = parameter_index_ + 1;
    return at;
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
    case 'C':
        screen_.move_cursor(screen_.cursor_row, screen_.cursor_column + count_or_one());
        break;
    case 'D':
        screen_.move_cursor(screen_.cursor_row, screen_.cursor_column - count_or_one());
        break;
    case 'B':
        screen_.move_cursor(screen_.cursor_row + count_or_one(), screen_.cursor_column);
        break;
    case 'A':
        screen_.move_cursor(screen_.cursor_row - count_or_one(), screen_.cursor_column);
        break;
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
