#include "door/zmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/unique_fd.h"
#include "console/write_all.h"

namespace {

using Clock = std::chrono::steady_clock;

// Once the client has answered, how long it may stay silent before the transfer is given up.
constexpr std::chrono::seconds STALL_WAIT{30};
// After the transfer: what the client still sends (its last "OO") comes within this.
constexpr std::chrono::milliseconds QUIET_AFTER{300};
// A client reads ahead while its receiver ends: the next picture waits at least this long, so
// that the receiver does not take it in.
constexpr std::chrono::seconds BACK_TO_TERMINAL{1};
constexpr std::chrono::seconds LONGEST_DRAIN{3};

// sz, started on two pipes; stopped and waited for on every way out.
class Sender {
public:
    explicit Sender(const std::string& file) {
        int to_sz[2], from_sz[2];
        if (pipe2(to_sz, O_CLOEXEC) != 0) return;
        if (pipe2(from_sz, O_CLOEXEC) != 0) {
            close_both(to_sz);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_sz[0], STDIN_FILENO);
            dup2(from_sz[1], STDOUT_FILENO);
            // Control bytes escaped: a telnet client or a modem in between may take them.
            execlp("sz", "sz", "--zmodem", "--binary", "--escape", "--quiet", file.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(to_sz[0]);
        ::close(from_sz[1]);
        input_ = to_sz[1];
        output_ = from_sz[0];
        if (pid_ < 0) {
            close_input();
            close_output();
        }
        on_hang_up_stop(pid_);
    }
    ~Sender() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait_for_end();
        }
        on_hang_up_stop(0);
        close_input();
        close_output();
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool started() const { return pid_ > 0; }
    int output() const { return output_; }
    // What the caller sends, for sz; sz that has stopped reading is no reason to stop.
    void give(std::string_view bytes) {
        if (input_ >= 0 && !write_all(input_, bytes)) close_input();
    }
    void close_output() {
        if (output_ >= 0) ::close(output_);
        output_ = -1;
    }
    // Whether sz ended on its own, having sent the file.
    bool succeeded() {
        const int status = wait_for_end();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static void close_both(int fds[2]) {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    int wait_for_end() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return status;
    }

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
};

}  // namespace

ZmodemCourier::ZmodemCourier(CallerLine& line, DoorDevice& device,
                             std::chrono::milliseconds answer_wait)
    : line_(line), device_(device), answer_wait_(answer_wait) {}

bool ZmodemCourier::deliver(const std::string& name, std::string_view bytes) {
    const bool sent = stage(name, bytes) && send_file();
    remove_staged();
    return sent;
}

bool ZmodemCourier::stage(const std::string& name, std::string_view bytes) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string directory =
        std::string(tmpdir != nullptr && *tmpdir ? tmpdir : "/tmp") + "/linkpaper-door-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) return false;  // for this process alone: 0700
    directory_ = directory;
    file_ = directory_ + "/" + name;
    on_hang_up_remove(file_.c_str(), directory_.c_str());
    const UniqueFd file(open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return file && write_all(file.get(), bytes);
}

bool ZmodemCourier::send_file() {
    Sender sz(file_);
    if (!sz.started()) return false;
    // Whatever the transfer leaves on the caller's screen, the next picture replaces it whole.
    device_.picture_lost();
    const Clock::time_point started = Clock::now();
    Clock::time_point last_heard{};
    bool answered = false;
    std::string data;
    while (sz.output() >= 0) {
        const Clock::time_point give_up =
            answered ? last_heard + STALL_WAIT : started + answer_wait_;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
        if (left.count() <= 0) return false;  // the Sender stops sz
        pollfd waits[2] = {{line_.input_fd(), POLLIN, 0}, {sz.output(), POLLIN, 0}};
        if (poll(waits, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        if (waits[0].revents != 0) {
            data.clear();
            // A caller who hangs up ends the door here, and the Sender stops sz on the way out.
            if (line_.receive(data, Clock::now(), false) && !data.empty()) {
                sz.give(data);
                answered = true;
                last_heard = Clock::now();
            }
        }
        if (waits[1].revents != 0) {
            char bytes[4096];
            const ssize_t n = ::read(sz.output(), bytes, sizeof bytes);
            if (n > 0)
                line_.send(std::string_view(bytes, static_cast<std::size_t>(n)));
            else if (n == 0 || errno != EINTR)
                sz.close_output();
        }
    }
    const bool sent = sz.succeeded();
    drain_line();
    return sent;
}

void ZmodemCourier::drain_line() {
    const Clock::time_point earliest = Clock::now() + BACK_TO_TERMINAL;
    const Clock::time_point stop = Clock::now() + LONGEST_DRAIN;
    std::string data;
    while (line_.receive(data, std::min(stop, std::max(earliest, Clock::now() + QUIET_AFTER)),
                         false) &&
           Clock::now() < stop)
        data.clear();
}

void ZmodemCourier::remove_staged() {
    on_hang_up_remove(nullptr, nullptr);
    if (!file_.empty()) unlink(file_.c_str());
    if (!directory_.empty()) rmdir(directory_.c_str());
    file_.clear();
    directory_.clear();
}
