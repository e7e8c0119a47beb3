// Signals while the reader owns a terminal. Every signal that would end the program gives the
// terminal back first, then ends it as that signal would; Ctrl-Z gives it back, stops, and
// takes it again on resume. All of it happens in the handlers themselves, with nothing but
// writes and tcsetattr, so a signal ends or stops any blocking call, not only the key wait.
// What needs more than that (a new picture after a resize or a resume) is noted for the wait.
#pragma once

#include <signal.h>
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

// The notes the handlers post when a signal asks for a new picture. SIGWINCH and SIGCONT are
// blocked except inside the key wait, which unblocks them with `terminal_wait_mask()` in the
// same call that waits (ppoll): a note cannot come between the look and the wait and be missed,
// and the wait needs no file of its own for the notes.
struct TerminalNotes {
    bool resized = false;  // SIGWINCH: the terminal has a new size
    bool resumed = false;  // after a stop: a shell may have drawn over the screen
};
// The notes posted since they were last taken, and none left; no system call.
TerminalNotes take_terminal_notes();
// The signal mask to wait with: the program's own, with SIGWINCH and SIGCONT let through.
const sigset_t* terminal_wait_mask();
