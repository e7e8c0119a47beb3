// The door as a telnet service: systemd-socket-activate starts one linkpaper-door --telnet for
// each connection, as the socket unit does. A caller on the real telnet client reads the issue;
// two hundred callers at once page an article each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/caller_screen.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A free port on the loopback, as the kernel hands one out.
int free_port() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(probe);
    return bound ? ntohs(address.sin_port) : 0;
}

// systemd-socket-activate listening on 127.0.0.1 for the door; stopped by its pid.
class TelnetService {
public:
    TelnetService() : port_(free_port()) {
        // What it says goes to a file: a pipe nobody read would fill, and stop it, after a
        // few hundred connections.
        const int said = open(log_.file("said").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(said, STDERR_FILENO);
            const std::string listen = "127.0.0.1:" + std::to_string(port_);
            execlp("systemd-socket-activate", "systemd-socket-activate", "--inetd", "-a", "-l",
                   listen.c_str(), LINKPAPER_DOOR, "--telnet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(said);
        for (int tries = 0; tries < 500 && !listening_; ++tries) {
            listening_ = read_file(log_.file("said")).find("Listening") != std::string::npos;
            if (!listening_) usleep(10'000);
        }
    }
    ~TelnetService() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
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
    TempDir log_;
    int port_;
    pid_t pid_ = -1;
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

// One of many callers on a raw connection: it types the next key of the script once the door
// has answered the last one and gone quiet.
struct LoadCaller {
    int fd = -1;
    std::size_t next_key = 0;
    bool answered = false;  // the first key waits for the greeting and the title screen
    CallerEnd::Clock::time_point last_byte{};
    std::size_t received = 0;
    bool hung_up = false;
};

// What a process holds of the machine's memory: its proportional set size, shared pages split
// between the processes that share them.
// `field` of a process's memory summary in KiB: "Pss:", the proportional set size, which splits
// shared pages between the processes sharing them, or "Rss:", every page it touches.
long memory_kib(pid_t pid, std::string_view field) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    }
    return -1;
}

TEST(TelnetService, TwoHundredCallersAtOncePageAnArticleEach) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "load and memory are measured in the optimised build";
#endif
    constexpr std::size_t CALLERS = 200;
    constexpr std::size_t IN_THE_ARTICLE = 5;  // keys typed when every caller is reading
    const std::vector<std::string> script = {" ",      " ",      "s",    "a", "\x1B[U",
                                             "\x1B[U", "\x1B[U", "\x1B", "r", "i"};
    TelnetService service;
    ASSERT_TRUE(service.listening());
    std::vector<LoadCaller> callers(CALLERS);
    for (LoadCaller& caller : callers) {
        caller.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(service.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(caller.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    const auto start = CallerEnd::Clock::now();
    long most_kib = 0, total_kib = 0, most_resident_kib = 0;
    std::size_t measured = 0;
    for (std::size_t finished = 0; finished < CALLERS;) {
        ASSERT_LT(CallerEnd::Clock::now() - start, 120s)
            << finished << " callers finished; keys typed: " << [&] {
                   std::string typed;
                   for (const LoadCaller& c : callers)
                       typed += std::to_string(c.next_key) + (c.answered ? " " : "? ");
                   return typed;
               }();
        std::vector<pollfd> waits;
        for (const LoadCaller& caller : callers)
            waits.push_back({caller.hung_up ? -1 : caller.fd, POLLIN, 0});
        poll(waits.data(), waits.size(), 50);
        const auto now = CallerEnd::Clock::now();
        // Every caller holds at the article until all are there: then their memory is read.
        const bool all_reading = std::all_of(callers.begin(), callers.end(), [&](const auto& c) {
            return c.next_key >= IN_THE_ARTICLE && c.answered && now - c.last_byte > 150ms;
        });
        if (all_reading && measured == 0) {
            for (pid_t door : service.doors()) {
                const long kib = memory_kib(door, "Pss:");
                most_kib = std::max(most_kib, kib);
                most_resident_kib = std::max(most_resident_kib, memory_kib(door, "Rss:"));
                total_kib += kib;
                ++measured;
            }
        }
        for (std::size_t at = 0; at < CALLERS; ++at) {
            LoadCaller& caller = callers[at];
            if (caller.hung_up) continue;
            if (waits[at].revents != 0) {
                char bytes[65536];
                const ssize_t n = read(caller.fd, bytes, sizeof bytes);
                if (n <= 0) {
                    caller.hung_up = true;
                    ++finished;
                    continue;
                }
                caller.received += static_cast<std::size_t>(n);
                caller.answered = true;
                caller.last_byte = now;
            }
            const bool held = caller.next_key == IN_THE_ARTICLE && measured == 0;
            if (caller.answered && !held && caller.next_key < script.size() &&
                now - caller.last_byte > 150ms) {
                const std::string& key = script[caller.next_key++];
                ASSERT_EQ(write(caller.fd, key.data(), key.size()),
                          static_cast<ssize_t>(key.size()));
                caller.answered = false;
            }
        }
    }
    const auto took = CallerEnd::Clock::now() - start;
    for (const LoadCaller& caller : callers) {
        EXPECT_EQ(caller.next_key, script.size());  // each typed every key and was answered
        close(caller.fd);
    }
    ASSERT_EQ(measured, CALLERS);
    const double mean_mib = static_cast<double>(total_kib) / static_cast<double>(measured) / 1024;
    std::cout << "[ figure ] " << CALLERS << " callers at once: all finished in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms; memory per caller (PSS) " << mean_mib << " MiB on average, "
              << static_cast<double>(most_kib) / 1024 << " MiB at most (resident "
              << static_cast<double>(most_resident_kib) / 1024 << " MiB at most)\n";
    EXPECT_LT(mean_mib, 4.0);
    EXPECT_LT(most_kib, 4 * 1024);
}

}  // namespace
