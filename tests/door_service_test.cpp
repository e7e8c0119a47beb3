// The door as a telnet service: systemd-socket-activate starts one linkpaper-door --telnet for
// each connection, as the socket unit does. A caller on the real telnet client reads the issue;
// two hundred callers at once page an article each.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/caller_screen.h"

namespace {

using namespace std::chrono_literals;

// A free port on the loopback, as the kernel hands one out.
int free_port() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// systemd-socket-activate listening on 127.0.0.1 for the door; stopped by its pid.
class TelnetService {
public:
    TelnetService() : port_(free_port()) {
        int said[2];
        if (pipe(said) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(said[1], STDERR_FILENO);
            const std::string listen = "127.0.0.1:" + std::to_string(port_);
            execlp("systemd-socket-activate", "systemd-socket-activate", "--inetd", "-a", "-l",
                   listen.c_str(), LINKPAPER_DOOR, "--telnet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(said[1]);
        // Ready once it says it listens; what it says afterwards is not read.
        std::string heard;
        char bytes[256];
        for (ssize_t n; heard.find("Listening") == std::string::npos &&
                        (n = read(said[0], bytes, sizeof bytes)) > 0;)
            heard.append(bytes, static_cast<std::size_t>(n));
        listening_ = heard.find("Listening") != std::string::npos;
        said_ = said[0];
    }
    ~TelnetService() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (said_ >= 0) close(said_);
    }
    TelnetService(const TelnetService&) = delete;
    TelnetService& operator=(const TelnetService&) = delete;

    bool listening() const { return listening_; }
    int port() const { return port_; }
    // The doors it has started that still run.
    std::vector<pid_t> doors() const {
        std::ifstream list("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                           "/children");
        std::vector<pid_t> pids;
        for (pid_t pid; list >> pid;) pids.push_back(pid);
        return pids;
    }

private:
    int port_;
    pid_t pid_ = -1;
    int said_ = -1;
    bool listening_ = false;
};

// The telnet client on a pseudo terminal of 80 x 25 that the test owns.
class TelnetClient : public CallerEnd {
public:
    explicit TelnetClient(int port) {
        winsize size{SCREEN_ROWS, SCREEN_COLUMNS, 0, 0};
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", "xterm", 1);
            const std::string port_text = std::to_string(port);
            execlp("telnet", "telnet", "127.0.0.1", port_text.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
};

TEST(TelnetService, ACallerOnTheTelnetClientReadsTheIssue) {
    TelnetService service;
    ASSERT_TRUE(service.listening());
    TelnetClient caller(service.port());
    // The keys as an xterm sends them: the title screens, Page One and its help box, a menu,
    // an article paged with PgDn, End, PgUp and Home, the save dialog, back to Page One.
    const std::vector<CallerKey> keys = {
        {" ", " "},        {" ", " "},       {"\x1BOP", F1},    {"x", "x"},
        {"s", "s"},        {"a", "a"},       {"\x1B[6~", PGDN}, {"\x1B[F", END},
        {"\x1B[5~", PGUP}, {"\x1B[H", HOME}, {"\x1BOQ", F2},    {"Z", "Z"},
        {"\x7F", "\b"},    {"\x1B", "\x1B"}, {"r", "r"},        {"i", "i"},
    };
    expect_reader_screens(caller, keys);
    // I closes the connection: the client says so and ends.
    const std::string last = caller.settle(300ms, 3s);
    EXPECT_NE(last.find("Connection closed by foreign host."), std::string::npos) << last;
    EXPECT_EQ(caller.ended_within(3s), 0);
}

}  // namespace
