// The caller's side of a door's line: a terminal emulator (libvterm) that reads the line as an
// ANSI-BBS terminal does, code page 437 glyphs and ANSI sequences, and the door itself started
// on a socket pair, as a BBS starts it.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/caller_keys.h"
#include "tests/reader_screens.h"
#include "tests/vterm_expect.h"
#include "tests/vterm_screen.h"

// Code page 437 bytes as an ANSI-BBS terminal takes them, turned into the UTF-8 the emulator
// reads: escape sequences and the controls pass, every other byte is its glyph.
class Cp437Line {
public:
    std::string to_utf8(std::string_view bytes) {
        std::string out;
        for (char byte : bytes) {
            const auto code = static_cast<std::uint8_t>(byte);
            if (state_ == State::AFTER_ESC) {
                state_ = byte == '[' ? State::SEQUENCE : State::TEXT;
                out += byte;
            } else if (state_ == State::SEQUENCE) {
                if (code >= 0x40 && code <= 0x7E) state_ = State::TEXT;
                out += byte;
            } else if (code == 0x1B) {
                state_ = State::AFTER_ESC;
                out += byte;
            } else if (code == 0 || (code >= 7 && code <= 13)) {
                out += byte;
            } else {
                cp437::append_utf8(out, cp437::TO_UNICODE[code]);
            }
        }
        return out;
    }

private:
    enum class State { TEXT, AFTER_ESC, SEQUENCE };
    State state_ = State::TEXT;
};

struct CallerScreen {
    Emulator emulator{SCREEN_ROWS, SCREEN_COLUMNS};
    Cp437Line line;
    void feed(std::string_view bytes) { emulator.write(line.to_utf8(bytes)); }
    // Row `row` (1-based) as UTF-8, trailing blanks left out.
    std::string row(int row) const {
        std::string text;
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const char32_t glyph = emulator.cell(row - 1, column).chars[0];
            cp437::append_utf8(text, glyph == 0 ? U' ' : glyph);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // Whether any row holds `text`.
    bool shows(std::string_view text) const {
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }
};

// A program the test started, and the caller's end of its line: the test reads and types
// there. Ended by its pid on every way out.
class CallerEnd {
public:
    using Clock = std::chrono::steady_clock;

    ~CallerEnd() {
        if (fd_ >= 0) close(fd_);
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    CallerEnd(const CallerEnd&) = delete;
    CallerEnd& operator=(const CallerEnd&) = delete;

    int fd() const { return fd_; }
    void send(std::string_view bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the door sends until it has been quiet for `quiet` (or ends, or `longest`
    // has passed).
    std::string settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                       std::chrono::milliseconds longest = std::chrono::seconds(10)) {
        std::string out;
        const Clock::time_point stop = Clock::now() + longest;
        while (Clock::now() < stop) {
            pollfd wait{fd_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(quiet.count())) <= 0) break;
            char bytes[65536];
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n <= 0) break;
            out.append(bytes, static_cast<std::size_t>(n));
        }
        return out;
    }
    // What the door sends until `text` has come (and it, too); empty when it did not.
    std::string read_until(std::string_view text,
                           std::chrono::milliseconds longest = std::chrono::seconds(10)) {
        std::string out;
        const Clock::time_point stop = Clock::now() + longest;
        while (out.find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(stop - Clock::now());
            pollfd wait{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return "";
            char bytes[65536];
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n <= 0) return "";
            out.append(bytes, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Feeds what the door sends to `screen` until it shows `text`; whether it did in time.
    bool show_until(CallerScreen& screen, std::string_view text,
                    std::chrono::milliseconds longest = std::chrono::seconds(10)) {
        const Clock::time_point stop = Clock::now() + longest;
        while (!screen.shows(text)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(stop - Clock::now());
            pollfd wait{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char bytes[65536];
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n <= 0) return false;
            screen.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
        }
        return true;
    }
    // The caller hangs up.
    void hang_up() {
        close(fd_);
        fd_ = -1;
    }
    pid_t pid() const { return pid_; }
    // The exit status, once the door has ended within `within`.
    std::optional<int> ended_within(std::chrono::milliseconds within) {
        const Clock::time_point stop = Clock::now() + within;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (Clock::now() >= stop) {
                break;
            } else {
                usleep(10'000);
            }
        }
        return status_;
    }

protected:
    CallerEnd() = default;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::optional<int> status_;
};

// linkpaper-door started with `arguments` on one end of a socket pair (standard input and
// output, or the descriptor a drop file names); the test holds the other end.
class DoorCall : public CallerEnd {
public:
    // `directory`, when given, is the door's working directory and its TMPDIR.
    explicit DoorCall(const std::vector<std::string>& arguments, int socket_fd = -1,
                      const std::string& directory = "") {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (socket_fd >= 0) {
                dup2(pair[1], socket_fd);
                fcntl(socket_fd, F_SETFD, 0);  // dup2 onto itself keeps close-on-exec
            } else {
                dup2(pair[1], STDIN_FILENO);
                dup2(pair[1], STDOUT_FILENO);
            }
            if (!directory.empty() &&
                (chdir(directory.c_str()) != 0 || setenv("TMPDIR", directory.c_str(), 1) != 0))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(LINKPAPER_DOOR)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(LINKPAPER_DOOR, argv.data());
            _exit(127);
        }
        close(pair[1]);
        fd_ = pair[0];
    }
};

// Presses each key once the caller's screen has settled, checking first that the screen shows
// the reader's own grid for that moment cell by cell; what each key brought over the line.
inline std::vector<std::string> expect_reader_screens(CallerEnd& caller,
                                                      const std::vector<CallerKey>& keys) {
    const std::vector<TextScreen> screens = reader_screens(keys);
    EXPECT_EQ(screens.size(), keys.size());
    CallerScreen screen;
    std::vector<std::string> brought;
    std::chrono::milliseconds quiet(300);
    for (std::size_t step = 0; step < keys.size() && step < screens.size(); ++step) {
        const std::string bytes = caller.settle(quiet);
        screen.feed(bytes);
        if (step > 0) brought.push_back(bytes);
        // The bottom-right cell is never written: an ANSI-BBS terminal scrolls there.
        expect_shown(screen.emulator, screens[step], ColourDepth::EIGHT, 0, 0,
                     "before key " + std::to_string(step), false);
        caller.send(keys[step].line);
        // A lone ESC is a key only once the wait for the rest of a sequence has run out.
        quiet = keys[step].line == "\x1B"
                    ? CALLER_KEY_SEQUENCE_DELAY + std::chrono::milliseconds(500)
                    : std::chrono::milliseconds(300);
    }
    return brought;
}
