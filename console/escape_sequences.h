// The escape sequences of the screen stream: the strings more than one part writes, and the
// grammar that both the interpreter and the screen checker hold every sequence to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr char ESCAPE = '\x1B';
// Every screen begins with it, so that writing a screen replaces the whole picture.
inline constexpr char CLEAR_SCREEN[] = "\x1B[2J";
// Written when the reader ends with Q, so the shell's prompt is in the terminal's own colours.
inline constexpr char FINAL_RESET[] = "\x1B[0;m";

// "ESC [", then parameters (digits, ';' between them), then one letter that ends it.
inline constexpr char SEQUENCE_INTRODUCER = '[';
inline constexpr int MOST_PARAMETERS = 16;  // more, and the sequence changes nothing

constexpr bool ends_sequence(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
constexpr bool is_parameter_byte(char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

// The sequences the screens use, by their letter, and how many parameters each takes; any
// other sequence, or another count, changes nothing. "1;" counts as two parameters.
struct SequenceForm {
    char letter;
    int fewest_parameters;
    int most_parameters;
};
inline constexpr SequenceForm SEQUENCE_FORMS[] = {
    {'J', 1, 1},  // clear the screen; only with the parameter 2
    {'H', 1, 2},  // cursor to a row, or to a row and a column
    {'A', 0, 1},
    {'B', 0, 1},
    {'C', 0, 1},
    {'D', 0, 1},  // cursor up, down, right, left; a count
    {'s', 0, 0},
    {'u', 0, 0},                // save and restore the cursor position
    {'m', 0, MOST_PARAMETERS},  // attributes; none at all is a reset
};
inline constexpr int CLEAR_WHOLE_SCREEN = 2;

// The forms by their letter, so that finding one is a single look, whatever the letter.
inline constexpr std::array<const SequenceForm*, 128> FORM_OF_LETTER = [] {
    std::array<const SequenceForm*, 128> forms{};
    for (const SequenceForm& form : SEQUENCE_FORMS)
        forms[static_cast<unsigned char>(form.letter)] = &form;
    return forms;
}();

constexpr const SequenceForm* sequence_form(char letter) {
    const auto index = static_cast<unsigned char>(letter);
    return index < FORM_OF_LETTER.size() ? FORM_OF_LETTER[index] : nullptr;
}

constexpr bool takes_parameter_count(char letter, int count) {
    const SequenceForm* form = sequence_form(letter);
    return form != nullptr && count >= form->fewest_parameters && count <= form->most_parameters;
}

// The attribute parameters: reset, bright, blink, the eight foregrounds, the default
// foreground and the eight backgrounds. One outside these makes the whole sequence change nothing.
constexpr bool is_sgr_parameter(int value) {
    return value == 0 || value == 1 || value == 5 || value == 39 || (value >= 30 && value <= 37) ||
           (value >= 40 && value <= 47);
}
