#include "door/caller_line.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "console/write_all.h"

namespace {

// What the SIGHUP handler undoes; set and cleared by the door, read by the handler alone.
volatile sig_atomic_t helper_pid = 0;
char file_to_remove[PATH_MAX];
char directory_to_remove[PATH_MAX];
struct sigaction previous_hang_up {};
struct sigaction previous_pipe {};

void copy_path(char* target, const char* path) {
    target[0] = '\0';
    if (path != nullptr && std::strlen(path) < PATH_MAX) std::strcpy(target, path);
}

// The carrier has dropped: nothing can be shown to anyone, so the door ends here, at once,
// wherever it was; only the transfer's helper and its file are cleared away.
void hang_up_handler(int) {
    if (helper_pid > 0) kill(helper_pid, SIGKILL);
    if (file_to_remove[0] != '\0') unlink(file_to_remove);
    if (directory_to_remove[0] != '\0') rmdir(directory_to_remove);
    _exit(0);
}

constexpr std::size_t READ_SIZE = 4096;

// A terminal as a modem line is: keys one at a time, unechoed, and Ctrl-C, Ctrl-\ and Ctrl-Z
// are the caller's keys, not signals to the door.
TerminalHandover caller_terminal(int fd) {
    TerminalHandover handover = keyboard_handover(fd);
    handover.program_modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    return handover;
}

}  // namespace

void on_hang_up_stop(int pid) { helper_pid = pid; }

void on_hang_up_remove(const char* file, const char* directory) {
    // The handler must never see half a path: blocked while the paths change.
    sigset_t hang_up, previous;
    sigemptyset(&hang_up);
    sigaddset(&hang_up, SIGHUP);
    sigprocmask(SIG_BLOCK, &hang_up, &previous);
    copy_path(file_to_remove, file);
    copy_path(directory_to_remove, directory);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

CallerLine::CallerLine(int input_fd, int output_fd, bool telnet)
    : input_fd_(input_fd), output_fd_(output_fd) {
    struct sigaction action {};
    action.sa_handler = hang_up_handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &previous_hang_up);
    // A broken line is seen in the write's result, not as a signal that ends the door.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, &previous_pipe);
    if (isatty(input_fd)) terminal_.emplace(caller_terminal(input_fd));
    if (telnet) {
        telnet_.emplace();
        send_raw(TelnetLine::greeting());  // a caller gone already is found at the first read
    }
}

CallerLine::~CallerLine() {
    terminal_.reset();  // before the hang-up handler goes, which its own handlers lead to
    sigaction(SIGHUP, &previous_hang_up, nullptr);
    sigaction(SIGPIPE, &previous_pipe, nullptr);
}

void CallerLine::hang_up() {
    gone_ = true;
    end_program(0);
}

bool CallerLine::send_raw(std::string_view bytes) {
    if (!gone_ && !write_all(output_fd_, bytes)) gone_ = true;
    return !gone_;
}

bool CallerLine::try_send(std::string_view bytes) {
    if (!telnet_) return send_raw(bytes);
    escaped_.clear();
    TelnetLine::escape(bytes, escaped_);
    return send_raw(escaped_);
}

void CallerLine::send(std::string_view bytes) {
    if (!try_send(bytes)) hang_up();
}

bool CallerLine::receive(std::string& data, std::optional<Clock::time_point> deadline, bool keys) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd wait{input_fd_, POLLIN, 0};
        const int ready = poll(&wait, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        char bytes[READ_SIZE];
        const ssize_t n = ::read(input_fd_, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) hang_up();  // the end of input, a reset connection, a line gone
        const std::string_view received(bytes, static_cast<std::size_t>(n));
        if (!telnet_) {
            data += received;
            return true;
        }
        answers_.clear();
        const std::size_t before = data.size();
        telnet_->receive(received, data, answers_, keys);
        if (!answers_.empty() && !send_raw(answers_)) hang_up();
        // Bytes that were all telnet commands are no data: the wait goes on.
        if (data.size() > before) return true;
    }
}
