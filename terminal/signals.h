// The one owner of the terminal, and its signals. Every signal that would end the program
// gives the terminal back first, then ends it as that signal would; Ctrl-Z gives it back,
// stops, and takes it again on resume. All of it happens in the handlers themselves, with
// nothing but writes and tcsetattr, so a signal ends or stops any blocking call, not only the
// key wait. What needs more than that (a new picture after a resize or a resume) is noted for
// the wait.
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

// The keys' modes of the terminal `fd` (one key at a time, no echo, no line mode) and nothing
// written: all a reader needs that only reads its keys there. No terminal: fd -1.
TerminalHandover keyboard_handover(int fd);

// The notes the handlers post when a signal asks for a new picture.
struct TerminalNotes {
    bool resized = false;  // SIGWINCH: the terminal has a new size
    bool resumed = false;  // after a stop: a shell may have drawn over the screen
};

// The one owner of the terminal: made, it saves the terminal's modes and the signal actions,
// installs the handlers (leaving alone every signal ignored at the start) and takes the
// terminal; gone, it gives both back and says the note. The handlers give the terminal back on
// every other way out. One at a time: a second would save the first one's program modes as the
// terminal's own, so it is refused with std::logic_error.
class TerminalHold {
public:
    explicit TerminalHold(const TerminalHandover& handover);
    ~TerminalHold();
    TerminalHold(const TerminalHold&) = delete;
    TerminalHold& operator=(const TerminalHold&) = delete;

    // Whether the program's modes and screen are set now. Never while the reader's process
    // group is in the background: a resume there leaves the terminal to the shell, and the
    // resume that brings the reader to the foreground takes it.
    bool taken() const;
    // Sleeps until a signal has been handled: a resize, a resume, a stop.
    void wait_for_signal() const;
    // The signal mask to wait with: the program's own, with SIGWINCH and SIGCONT let through.
    // Those two are blocked except inside a wait, which unblocks them in the same call that
    // waits (ppoll, sigsuspend): a note cannot come between the look and the wait and be
    // missed, and the wait needs no file of its own for the notes.
    const sigset_t* wait_mask() const;
    // The notes posted since they were last taken, and none left; no system call.
    TerminalNotes take_notes();
    // What giving the terminal back sends from now on, in place of the handover's.
    void set_give_back(const std::string& give_back);
};
