#include "console/terminal_device.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/terminal_keys.h"

namespace {

// Signals are only noted in their handlers (written to this pipe); the work is done in the
// key wait, where calling curses is safe.
int signal_pipe[2] = {-1, -1};
// For a crash, where nothing but a write and tcsetattr is safe: the bytes that leave the
// alternate screen, and the terminal modes from before the start.
char crash_restore[256];
std::size_t crash_restore_length = 0;
termios original_modes;
bool have_original_modes = false;
int terminal_output_fd = STDOUT_FILENO;

constexpr int NOTED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void note_signal(int number) {
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

void restore_after_crash(int number) {
    [[maybe_unused]] ssize_t ignored = ::write(terminal_output_fd, crash_restore, crash_restore_length);
    if (have_original_modes) tcsetattr(terminal_output_fd, TCSAFLUSH, &original_modes);
    signal(number, SIG_DFL);
    raise(number);
}

void append_capability(const char* name) {
    const std::string text = terminfo_string(name);
    if (crash_restore_length + text.size() >= sizeof crash_restore) return;
    std::memcpy(crash_restore + crash_restore_length, text.data(), text.size());
    crash_restore_length += text.size();
}

void install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

}  // namespace

TerminalDevice::TerminalDevice(std::FILE* input, std::FILE* output)
    : input_fd_(fileno(input)), output_fd_(fileno(output)) {
    have_original_modes = tcgetattr(input_fd_, &original_modes) == 0;
    terminal_output_fd = fileno(output);
    terminal_ = newterm(nullptr, output, input);
    set_term(terminal_);
    cbreak();  // Ctrl-C and Ctrl-Z stay signals, as they were for the DOS program
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    TerminalCapabilities capabilities;
    const int colours = tigetnum(const_cast<char*>("colors"));
    capabilities.colour = colours >= 8;
    if (colours >= 256) {
        capabilities.depth = ColourDepth::XTERM_256;
    } else if (colours >= 16) {
        capabilities.depth = ColourDepth::SIXTEEN;
    }
    capabilities.unicode = locale_is_utf8();
    capabilities.last_cell_safe = tigetflag(const_cast<char*>("xenl")) > 0;
    frames_.emplace(capabilities);
    // Curses clears the screen on its first refresh; after this one it draws nothing itself.
    refresh();
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability("rmcup");

    if (pipe(signal_pipe) == 0) {
        for (int fd : signal_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int number : NOTED_SIGNALS) install(number, note_signal);
        for (int number : CRASH_SIGNALS) install(number, restore_after_crash);
    }
}

TerminalDevice::~TerminalDevice() {
    endwin();
    delscreen(terminal_);
    for (int number : NOTED_SIGNALS) signal(number, SIG_DFL);
    for (int number : CRASH_SIGNALS) signal(number, SIG_DFL);
    for (int& fd : signal_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void TerminalDevice::send(const std::string& bytes) const {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(output_fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal has gone; the hang-up ends the program
        written += static_cast<std::size_t>(n);
    }
}

void TerminalDevice::clear_terminal(std::string& out) const {
    out += frames_->attribute_sequence(LIGHT_GREY_ON_BLACK);
    out += terminfo_string("clear");
}

void TerminalDevice::draw_size_notice(int height, int width) {
    std::string out;
    clear_terminal(out);
    out += terminfo_string("civis");
    const std::string notice[] = {
        "LinkPaper Magazine needs a terminal of 80 x 25.",
        "This one is " + std::to_string(width) + " x " + std::to_string(height) + ": please make it larger.",
    };
    for (int i = 0; i < 2; ++i) {
        const int length = static_cast<int>(notice[i].size());
        frames_->append_cursor_move(out, std::max(height / 2 - 1 + i, 0), length < width ? (width - length) / 2 : 0);
        out += notice[i].substr(0, static_cast<std::size_t>(std::max(width - 1, 0)));
    }
    send(out);
    shown_valid_ = false;
}

void TerminalDevice::draw(const TextScreen& screen) {
    winsize size{};
    if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) {
        size.ws_row = SCREEN_ROWS;
        size.ws_col = SCREEN_COLUMNS;
    }
    if (size.ws_row < SCREEN_ROWS || size.ws_col < SCREEN_COLUMNS) {
        draw_size_notice(size.ws_row, size.ws_col);
        return;
    }
    std::string out;
    if (!shown_valid_) {
        clear_terminal(out);
        out += terminfo_string("cnorm");
    }
    // After a clear the terminal shows what a fresh text screen holds: blanks on black.
    static const TextScreen cleared;
    frames_->append_frame(out, shown_valid_ ? &shown_ : &cleared, screen, size.ws_row, size.ws_col);
    send(out);
    shown_ = screen;
    shown_valid_ = true;
}

void TerminalDevice::take_waiting_keys() {
    wint_t key = 0;
    int status;
    while ((status = get_wch(&key)) != ERR) {
        for (char byte : dos_key_bytes(status, static_cast<unsigned>(key))) {
            keys_.push_back(static_cast<std::uint8_t>(byte));
        }
    }
}

void TerminalDevice::handle_signals(const TextScreen& screen) {
    unsigned char number = 0;
    while (::read(signal_pipe[0], &number, 1) == 1) {
        switch (number) {
        case SIGCONT:
            // Back from a stop: curses puts the terminal in the program's modes again.
            clearok(curscr, TRUE);
            refresh();
            [[fallthrough]];
        case SIGWINCH:
            // The size may have changed, or the shell drew over us while we were stopped.
            shown_valid_ = false;
            draw(screen);
            break;
        case SIGTSTP:
            endwin();
            signal(SIGTSTP, SIG_DFL);
            raise(SIGTSTP);  // stops here until fg
            install(SIGTSTP, note_signal);
            break;
        default:
            // Ctrl-C, SIGTERM, SIGHUP: the terminal back as it was, then the signal's own end.
            endwin();
            signal(number, SIG_DFL);
            raise(number);
            break;
        }
    }
}

bool TerminalDevice::key_ready() {
    take_waiting_keys();
    return !keys_.empty();
}

std::uint8_t TerminalDevice::read_key(const TextScreen& screen) {
    take_waiting_keys();
    if (keys_.empty()) draw(screen);
    while (keys_.empty()) {
        pollfd waits[2] = {{input_fd_, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents & POLLIN) handle_signals(screen);
        if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The terminal has gone: end as a hang-up does.
            endwin();
            signal(SIGHUP, SIG_DFL);
            raise(SIGHUP);
        }
        if (waits[0].revents & POLLIN) take_waiting_keys();
    }
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}
