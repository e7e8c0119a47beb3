#include "terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/write_all.h"

namespace {

// Copies of the handover that a handler can use without allocating.
struct Bytes {
    char data[512];
    std::size_t size = 0;
    void set(const std::string& text) {
        size = std::min(text.size(), sizeof data);
        std::memcpy(data, text.data(), size);
    }
};
// The terminal's saved state, in one object that the handlers use without allocating.
struct SavedTerminal {
    int fd = -1;  // -1: no hold, or nothing to take
    termios original_modes{};
    termios program_modes{};
    Bytes take, give_back, note;
    volatile sig_atomic_t note_said = 0;
    // From the hold's start to its end: a late SIGCONT cannot take the terminal after it.
    volatile sig_atomic_t held = 0;
    // The program's modes and screen are set; start and give-back are paired on it.
    volatile sig_atomic_t taken = 0;
    // A shell can bring the reader to the front after it stops in the background. Otherwise
    // (SIGTTOU ignored, or no shell to resume it) it draws from the background as it did before,
    // rather than wait for ever.
    volatile sig_atomic_t waits_for_the_front = 0;
    // The mask before SIGWINCH and SIGCONT were blocked, and that mask with them let through.
    sigset_t mask_before;
    sigset_t wait_mask;
};
SavedTerminal saved;

// Set by the handlers, taken with an exchange that a handler cannot come between.
std::atomic<bool> resized_note{false};
std::atomic<bool> resumed_note{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a handler may only touch lock-free atomics");
// Set as the Ctrl-Z handler takes the terminal back after its stop, so that the SIGCONT which
// resumed it, delivered later in the wait, does not take it a second time.
std::atomic<bool> taken_after_stop{false};

struct sigaction previous_actions[NSIG];
bool installed[NSIG];

// Everything whose default action ends the process; the real-time signals are added below.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
constexpr int FAULTS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// The crash handlers' own stack, so that a stack overflow can still give the terminal back.
alignas(16) char alternate_stack[64 * 1024];

// From a handler the terminal may be stalled: what cannot go at once is dropped, never waited for.
void write_without_waiting(int fd, const Bytes& bytes) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    write_all(fd, std::string_view(bytes.data, bytes.size), WhenFull::GIVE_UP);
    if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

void say_note_once() {
    if (saved.note_said) return;
    saved.note_said = 1;
    write_all(STDERR_FILENO, std::string_view(saved.note.data, saved.note.size), WhenFull::GIVE_UP);
}

// A group other than the terminal's foreground one is in the background: it must not set the
// modes or draw (the shell owns the terminal). A terminal that is not the controlling one has
// no foreground group, and nobody else to share it with.
bool in_foreground(int fd) {
    const pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

// Modes, alternate screen, keypad, as at the start and after a resume in the foreground.
void take_terminal() {
    if (saved.fd < 0 || !saved.held) return;
    if (saved.waits_for_the_front && !in_foreground(saved.fd)) {
        // Stopped as the kernel stops a background job that touches its terminal: the shell
        // shows the job stopped, and the fg that brings it back sends the continue that takes
        // the terminal. (A shell's fg of a job that runs sends none.)
        saved.taken = 0;
        kill(0, SIGTTOU);
        return;
    }
    tcsetattr(saved.fd, TCSANOW, &saved.program_modes);
    write_without_waiting(saved.fd, saved.take);
    saved.taken = 1;
}

void give_back_without_waiting() {
    if (saved.fd < 0 || !saved.taken) return;
    saved.taken = 0;
    write_without_waiting(saved.fd, saved.give_back);
    tcsetattr(saved.fd, TCSANOW, &saved.original_modes);
}

bool is_fault(int number) {
    for (int fault : FAULTS) {
        if (fault == number) return true;
    }
    return false;
}

void unblock(int number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void end_with_signal(int number, siginfo_t* info, void*) {
    const int saved_errno = errno;
    give_back_without_waiting();
    say_note_once();
    // What was there before: the default end, or a sanitizer's handler with its report.
    sigaction(number, &previous_actions[number], nullptr);
    installed[number] = false;
    // A real fault happens again when the handler returns; anything else is sent again.
    const bool real_fault = is_fault(number) && info != nullptr && info->si_code > 0;
    if (!real_fault) {
        unblock(number);
        raise(number);
    }
    errno = saved_errno;
}

void install(int number, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigfillset(&action.sa_mask);  // one handler at a time touches the terminal
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    if (sigaction(number, &action, &previous_actions[number]) == 0) installed[number] = true;
}

// The parent, process group and session of `pid`, from /proc, with calls a handler may make.
struct ProcessIds {
    long parent = 0, group = 0, session = 0;
};

long parse_number(const char*& at, const char* end) {
    while (at < end && *at == ' ') ++at;
    long value = 0;
    bool negative = at < end && *at == '-';
    if (negative) ++at;
    while (at < end && *at >= '0' && *at <= '9') value = value * 10 + (*at++ - '0');
    return negative ? -value : value;
}

bool read_process_ids(long pid, ProcessIds& ids) {
    char path[40] = "/proc/";
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid > 0);
    std::size_t at = 6;
    while (count > 0) path[at++] = digits[--count];
    std::memcpy(path + at, "/stat", 6);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t size = ::read(fd, text, sizeof text);
    close(fd);
    if (size <= 0) return false;
    // "pid (name) state parent group session ...": the name may hold anything, even ")".
    const char* end = text + size;
    const char* close_paren = nullptr;
    for (const char* c = text; c < end; ++c) {
        if (*c == ')') close_paren = c;
    }
    if (close_paren == nullptr || close_paren + 3 >= end) return false;
    const char* cursor = close_paren + 3;  // past ") S"
    ids.parent = parse_number(cursor, end);
    ids.group = parse_number(cursor, end);
    ids.session = parse_number(cursor, end);
    return true;
}

// Whether a stop can happen: the process group is not orphaned, so a shell can resume it.
bool job_control_available() {
    const long group = getpgrp();
    const long session = getsid(0);
    long member = getpid();
    // The group can be stopped when one of its members has a parent in another group of the
    // same session: a shell that will resume it. Our own line of ancestors is what we see.
    for (int depth = 0; depth < 64; ++depth) {
        ProcessIds ids, parent;
        if (!read_process_ids(member, ids)) return true;  // no /proc: trust the shell
        if (ids.parent <= 0 || !read_process_ids(ids.parent, parent)) return false;
        if (parent.group != group) return parent.session == session;
        member = ids.parent;
    }
    return false;
}

void stop_with_terminal_back(int, siginfo_t*, void*) {
    const int saved_errno = errno;
    // Without a shell to resume the program the stop would not happen: the terminal stays as it is.
    if (job_control_available()) {
        give_back_without_waiting();
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigaction(SIGTSTP, &stop, nullptr);
        unblock(SIGTSTP);
        raise(SIGTSTP);  // stopped here until resumed
        install(SIGTSTP, stop_with_terminal_back);
        // Taken again at once, when resumed in the foreground: SIGCONT is blocked outside the
        // wait, and a frame may follow before it.
        take_terminal();
        taken_after_stop = saved.taken != 0;
        resumed_note = true;
    }
    errno = saved_errno;
}

// After a stop by SIGSTOP, or the one by Ctrl-Z, whose handler has taken the terminal already;
// or a resume in the background, or the one that brings the reader from there to the front.
void resumed(int, siginfo_t*, void*) {
    const int saved_errno = errno;
    if (!taken_after_stop.exchange(false)) take_terminal();
    resumed_note = true;
    errno = saved_errno;
}

void resized(int, siginfo_t*, void*) { resized_note = true; }

bool ignored_at_start(int number) {
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void use_alternate_stack() {
    stack_t current{};
    // A stack already there (the sanitizer's) is kept.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);
}

}  // namespace

TerminalHandover keyboard_handover(int fd) {
    TerminalHandover handover;
    if (tcgetattr(fd, &handover.original_modes) != 0) return handover;
    handover.fd = fd;
    // Keys one at a time without echo; Ctrl-C, Ctrl-\ and Ctrl-Z stay signals, as they were for
    // the DOS program; Ctrl-S and Ctrl-Q are keys, not flow control; Enter arrives as CR. Frames
    // place every glyph with cursor addresses, so output goes through untranslated: the kernel
    // then copies a frame in one piece instead of looking at each byte for a newline.
    termios& modes = handover.program_modes;
    modes = handover.original_modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return handover;
}

TerminalHold::TerminalHold(const TerminalHandover& handover) {
    if (saved.held) throw std::logic_error("the terminal has an owner already");
    saved.fd = handover.fd;
    saved.original_modes = handover.original_modes;
    saved.program_modes = handover.program_modes;
    saved.take.set(handover.take);
    saved.give_back.set(handover.give_back);
    saved.note.set(handover.note);
    saved.note_said = 0;
    saved.taken = 0;
    saved.waits_for_the_front = !ignored_at_start(SIGTTOU) && job_control_available();
    saved.held = 1;
    use_alternate_stack();
    for (int number : ENDING_SIGNALS) {
        if (!ignored_at_start(number)) install(number, end_with_signal);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        if (!ignored_at_start(number)) install(number, end_with_signal);
    }
    if (!ignored_at_start(SIGTSTP)) install(SIGTSTP, stop_with_terminal_back);
    install(SIGCONT, resumed);
    install(SIGWINCH, resized);
    sigset_t noted_signals;
    sigemptyset(&noted_signals);
    sigaddset(&noted_signals, SIGWINCH);
    sigaddset(&noted_signals, SIGCONT);
    sigprocmask(SIG_BLOCK, &noted_signals, &saved.mask_before);
    saved.wait_mask = saved.mask_before;
    sigdelset(&saved.wait_mask, SIGWINCH);
    sigdelset(&saved.wait_mask, SIGCONT);
    take_terminal();
}

TerminalHold::~TerminalHold() {
    saved.held = 0;
    if (saved.taken) {
        saved.taken = 0;
        write_all(saved.fd, std::string_view(saved.give_back.data, saved.give_back.size),
                  WhenFull::GIVE_UP);
        tcsetattr(saved.fd, TCSADRAIN, &saved.original_modes);
    }
    say_note_once();
    for (int number = 1; number < NSIG; ++number) {
        if (installed[number]) sigaction(number, &previous_actions[number], nullptr);
        installed[number] = false;
    }
    // After the handlers: what is still pending goes to the actions from before.
    sigprocmask(SIG_SETMASK, &saved.mask_before, nullptr);
    saved.fd = -1;
}

bool TerminalHold::taken() const { return saved.fd < 0 || saved.taken; }

void TerminalHold::wait_for_signal() const { sigsuspend(&saved.wait_mask); }

const sigset_t* TerminalHold::wait_mask() const { return &saved.wait_mask; }

TerminalNotes TerminalHold::take_notes() {
    return {resized_note.exchange(false), resumed_note.exchange(false)};
}

void TerminalHold::set_give_back(const std::string& give_back) {
    // No handler may give the terminal back while the bytes change.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    saved.give_back.set(give_back);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
