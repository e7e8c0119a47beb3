// Signals while the reader owns a terminal. Every signal that would end the program gives the
// terminal back first, then ends it as that signal would; Ctrl-Z gives it back, stops, and
// takes it again on resume. All of it happens in the handlers themselves, with nothing but
// writes and tcsetattr, so a signal ends or stops any blocking call, not only the key wait.
// What needs more than that (a new picture after a resize or a resume) is noted for the wait.
#pragma once

#include <termios.h>

#include <string>

struct TerminalHandover {
    int fd = -1;               // the terminal whose modes and screen are taken
    termios original_modes{};  // as the reader found them
    termios program_modes{};
    std::string take;       // alternate screen, keypad mode
    std::string give_back;  // the reverse, colours reset, cursor shown
    std::string note;       // said on standard error once, after the terminal is given back
};

// Installs the handlers, leaving alone every signal that was ignored when the program started.
void take_terminal_signals(const TerminalHandover& handover);
// Puts the handlers back as they were.
void release_terminal_signals();

// Gives the terminal back as the signal handlers would, and says the note.
void give_terminal_back();
// Takes the terminal again (modes, alternate screen, keypad), as after a resume.
void take_terminal();

// Readable when a signal asks for a new picture: after SIGWINCH or SIGCONT.
int terminal_signal_notes();
enum class TerminalNote { NONE, RESIZED, RESUMED };
// The next waiting note, NONE when there are none.
TerminalNote next_terminal_note();
// Whether a handler may have posted a note since the notes were last all taken: a look
// without a system call. A note posted as they are taken may be missed here, never by a wait
// on terminal_signal_notes().
bool terminal_notes_posted();
