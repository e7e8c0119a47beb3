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

// Defined before its one caller and always inlined there: a run of text is the commonest
// step, and a call for each, with its saved registers, costs more than the run itself.
[[gnu::always_inline]] inline const char* ScreenStream::draw_text(const char* at, const char* end) {
    // A row at a time, so that the wrap after column 80 is the only test besides the byte's.
    // The attribute is held in a local, which the stores into the cells cannot alias.
    const std::uint8_t attribute = attribute_;
    while (at < end) {
        Cell* const row = &screen_.at(screen_.cursor_row, screen_.cursor_column);
        const std::ptrdiff_t room = SCREEN_COLUMNS - screen_.cursor_column + 1;
        const std::ptrdiff_t length = std::min(room, end - at);
        for (std::ptrdiff_t i = 0; i < length; ++i) {
            const auto byte = static_cast<std::uint8_t>(at[i]);
            if ((byte == static_cast<std::uint8_t>(ESCAPE)) | (byte == LF)) {
                screen_.cursor_column += static_cast<int>(i);
                return at + i;
            }
            row[i] = Cell{byte, attribute};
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
    // The parameter being read is held in locals while its digits come.
    int index = parameter_index_;
    int value = parameters_[index];
    for (; at < end && is_parameter_byte(*at); ++at) {
        if (*at != ';') {
            value = std::min(value * 10 + (*at - '0'), LARGEST_PARAMETER);
        } else if (index < MOST_PARAMETERS - 1) {
            parameters_[index++] = value;
            value = 0;
        } else {
            // No sequence of the table has this many; it is consumed and changes nothing.
            too_many_parameters_ = true;
        }
    }
    parameters_[index] = value;
    parameter_index_ = index;
    if (at != start) parameter_count_ = index + 1;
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
    // An empty parameter list or an empty parameter counts as 0. The parameters act on copies,
    // kept only when every one of them is in the table.
    const int count = parameter_count_ == 0 ? 1 : parameter_count_;
    int foreground = foreground_;
    int background = background_;
    bool bright = bright_;
    bool blink = blink_;
    for (int i = 0; i < count; ++i) {
        const int value = parameters_[i];
        if (!is_sgr_parameter(value)) return;  // outside the table: no change at all
        if (value == 0) {
            foreground = 7;
            background = 0;
            bright = false;
            blink = false;
        } else if (value == 1) {
            bright = true;
        } else if (value == 5) {
            blink = true;
        } else if (value == 39) {
            foreground = 7;
        } else if (value < 40) {
            foreground = value - 30;
        } else {
            background = value - 40;
        }
    }
    foreground_ = foreground;
    background_ = background;
    bright_ = bright;
    blink_ = blink;
    update_attribute();
}
