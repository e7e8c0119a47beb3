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

#include "console/cp437.h"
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
    char* text = tigetstr(const_cast<char*>(name));
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    const std::size_t length = std::strlen(text);
    if (crash_restore_length + length >= sizeof crash_restore) return;
    std::memcpy(crash_restore + crash_restore_length, text, length);
    crash_restore_length += length;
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

constexpr int GRID_PAIR_COUNT = 16 * 8;

}  // namespace

TerminalDevice::TerminalDevice(std::FILE* input, std::FILE* output) : input_fd_(fileno(input)) {
    have_original_modes = tcgetattr(input_fd_, &original_modes) == 0;
    terminal_output_fd = fileno(output);
    unicode_ = locale_is_utf8();
    terminal_ = newterm(nullptr, output, input);
    set_term(terminal_);
    cbreak();  // Ctrl-C and Ctrl-Z stay signals, as they were for the DOS program
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
        start_color();
        if (COLORS >= 256 && COLOR_PAIRS >= GRID_PAIR_COUNT) {
            depth_ = ColourDepth::XTERM_256;
        } else if (COLORS >= 16 && COLOR_PAIRS >= GRID_PAIR_COUNT) {
            depth_ = ColourDepth::SIXTEEN;
        }
        has_colour_ = COLOR_PAIRS >= 64;
        // Pair 0 is black on black, so that every pair the grid needs fits in 64 or 128.
        const int black = terminal_colour(0, depth_);
        assume_default_colors(black, black);
        const int colours = depth_ == ColourDepth::EIGHT ? 8 : 16;
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < colours; ++foreground) {
                const int pair = foreground + colours * background;
                if (pair == 0) continue;
                init_pair(static_cast<short>(pair), static_cast<short>(terminal_colour(foreground, depth_)),
                          static_cast<short>(terminal_colour(background, depth_)));
            }
        }
    }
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

short TerminalDevice::colour_pair(std::uint8_t attribute) const {
    const int colours = depth_ == ColourDepth::EIGHT ? 8 : 16;
    const int foreground = attribute & (colours - 1);
    const int background = (attribute >> 4) & 7;
    return static_cast<short>(foreground + colours * background);
}

void TerminalDevice::draw_size_notice() {
    erase();
    curs_set(0);
    const std::string notice[] = {
        "LinkPaper Magazine needs a terminal of 80 x 25.",
        "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ": please make it larger.",
    };
    for (int i = 0; i < 2; ++i) {
        const int width = static_cast<int>(notice[i].size());
        mvaddnstr(LINES / 2 - 1 + i, width < COLS ? (COLS - width) / 2 : 0, notice[i].c_str(), COLS);
    }
    attr_set(A_NORMAL, has_colour_ ? colour_pair(LIGHT_GREY_ON_BLACK) : 0, nullptr);
    mvchgat(LINES / 2 - 1, 0, -1, A_NORMAL, has_colour_ ? colour_pair(LIGHT_GREY_ON_BLACK) : 0, nullptr);
    mvchgat(LINES / 2, 0, -1, A_NORMAL, has_colour_ ? colour_pair(LIGHT_GREY_ON_BLACK) : 0, nullptr);
    shown_valid_ = false;
    refresh();
}

void TerminalDevice::draw(const TextScreen& screen) {
    if (LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS) {
        draw_size_notice();
        return;
    }
    const int top = (LINES - SCREEN_ROWS) / 2;
    const int left = (COLS - SCREEN_COLUMNS) / 2;
    if (!shown_valid_) erase();
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.at(row, column);
            if (shown_valid_ && cell == shown_.at(row, column)) continue;
            attr_t attributes = A_NORMAL;
            if (cell.attribute & 0x80) attributes |= A_BLINK;
            if (depth_ == ColourDepth::EIGHT && (cell.attribute & 0x08)) attributes |= A_BOLD;
            const short pair = has_colour_ ? colour_pair(cell.attribute) : 0;
            if (unicode_) {
                // wchar_t holds Unicode code points with glibc.
                const wchar_t wide[2] = {
                    cell.character == 0 ? L' ' : static_cast<wchar_t>(cp437::TO_UNICODE[cell.character]), 0};
                cchar_t complex;
                setcchar(&complex, wide, attributes, pair, nullptr);
                mvadd_wch(top + row - 1, left + column - 1, &complex);
            } else {
                mvaddch(top + row - 1, left + column - 1,
                        static_cast<chtype>(static_cast<unsigned char>(cp437::to_ascii(cell.character))) |
                            attributes | COLOR_PAIR(pair));
            }
        }
    }
    shown_ = screen;
    shown_valid_ = true;
    curs_set(1);
    move(top + screen.cursor_row - 1, left + screen.cursor_column - 1);
    refresh();
}

void TerminalDevice::take_waiting_keys() {
    wint_t key = 0;
    int status;
    while ((status = get_wch(&key)) != ERR) {
        if (status == KEY_CODE_YES && key == KEY_RESIZE) {
            shown_valid_ = false;
            continue;
        }
        for (char byte : dos_key_bytes(status, static_cast<unsigned>(key))) {
            keys_.push_back(static_cast<std::uint8_t>(byte));
        }
    }
}

void TerminalDevice::handle_signals(const TextScreen& screen) {
    unsigned char number = 0;
    while (::read(signal_pipe[0], &number, 1) == 1) {
        switch (number) {
        case SIGWINCH:
        case SIGCONT: {
            // The size may have changed, or the shell drew over us while we were stopped.
            winsize size{};
            if (ioctl(input_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
                resize_term(size.ws_row, size.ws_col);
            }
            clearok(curscr, TRUE);
            shown_valid_ = false;
            draw(screen);
            break;
        }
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
