// The reader as a user meets it, on a pseudo terminal: the tour through every page of the
// issue typed one key at a time, each key's cost taken from outside the reader, from the key's
// arrival until the reader waits again with its frame written.
//
//   terminal_figures READER REPLAY [ROUNDS]
//
// Per key it takes the reader's CPU time (its own CPU clock), its system calls (a perf counter
// on the raw_syscalls:sys_enter tracepoint, where the kernel allows one) and the bytes the
// terminal received. The same keys then go to REPLAY, which answers each with exactly the
// reader's bytes: the floor no terminal program can go below. Page turns are the keys whose
// stream-mode answer is an article page with the paging prompt; their bytes are set against
// that answer decoded from code page 437 to UTF-8 by iconv(3), what cat of the DOS bytes
// through iconv would send. Start-up to Page One is set against cat of the same bytes to a
// pseudo terminal, and memory is read at 80 x 25 and 600 x 200. Rounds are paired; medians.
#include <fcntl.h>
#include <iconv.h>
#include <linux/perf_event.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "issue/catalogue.h"
#include "reading/page_navigator.h"
#include "tests/dos_stream.h"
#include "tests/tour.h"

namespace {

using Clock = std::chrono::steady_clock;

struct KeyCost {
    double cpu_seconds = 0;
    long syscalls = -1;  // -1 where no counter could be had
    std::string answer;  // the bytes the terminal (or the pipe) received
};

struct Session {
    double startup_seconds = 0;  // from the start until the last byte before the first key
    std::string startup;
    std::vector<KeyCost> keys;
    long peak_rss_kib = 0;
    // Just before the last key: the memory the process made its own (heap, stack, written data
    // pages), which no other process shares; what it maps from files and has not written is not.
    long anonymous_kib = 0;
    bool exited_cleanly = false;
    bool in_step = true;  // every key was taken
};

enum class Attach { PTY, PIPES };

struct Terminal {
    int rows = 25;
    int columns = 80;
};

std::optional<int> syscall_tracepoint() {
    for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                             "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
        std::ifstream in(path);
        int id = 0;
        if (in >> id) return id;
    }
    return std::nullopt;
}

int open_syscall_counter(pid_t pid) {
    static const std::optional<int> tracepoint = syscall_tracepoint();
    if (!tracepoint) return -1;
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.config = static_cast<__u64>(*tracepoint);
    attr.sample_period = 0;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0));
}

long read_counter(int fd) {
    if (fd < 0) return -1;
    long long value = 0;
    return read(fd, &value, sizeof value) == sizeof value ? static_cast<long>(value) : -1;
}

double cpu_seconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return -1;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Whether the process sleeps (in its key wait) or has ended.
bool sleeping(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return true;
    const char state = text[close + 2];
    return state == 'S' || state == 'Z' || state == 'X';
}

long smaps_kib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Reads what the process writes until it has woken (its CPU clock has moved past `woken_after`:
// the kernel may hand a key over late), then gone quiet and sleeps with no CPU spent. False
// when it does not wake within a second: the key met nothing that reads it.
bool collect_answer(int fd, pid_t pid, clockid_t clock, double woken_after, std::string& answer,
                    Clock::time_point* last_byte) {
    const auto start = Clock::now();
    double spent = woken_after;
    char buffer[65536];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, 2);
        if (ready > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return true;  // the process has ended
            answer.append(buffer, static_cast<std::size_t>(n));
            if (last_byte) *last_byte = Clock::now();
            continue;
        }
        const double now = cpu_seconds(clock);
        if (now < 0) return true;  // ended and reaped
        if (sleeping(pid) && now == spent) {
            if (now > woken_after) return true;
            if (Clock::now() - start > std::chrono::seconds(1)) return false;
        }
        spent = now;
    }
}

Session run_session(char* const* command, const std::string& keys, Attach attach, Terminal size) {
    Session session;
    int fd = -1;
    int key_fd = -1;
    const auto start = Clock::now();
    pid_t child;
    if (attach == Attach::PTY) {
        winsize window{static_cast<unsigned short>(size.rows),
                       static_cast<unsigned short>(size.columns), 0, 0};
        child = forkpty(&fd, nullptr, nullptr, &window);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("COLORTERM");
            execv(command[0], command);
            _exit(127);
        }
        key_fd = fd;
    } else {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::exit(1);
        child = fork();
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int pipe_fd : {in[0], in[1], out[0], out[1]}) close(pipe_fd);
            execv(command[0], command);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        fd = out[0];
        key_fd = in[1];
    }
    clockid_t clock;
    if (clock_getcpuclockid(child, &clock) != 0) std::exit(1);
    const int counter = open_syscall_counter(child);
    auto last_byte = start;
    // A start may pause (loading, reading the terminal's entry): only a quiet that lasts counts.
    for (std::size_t got = 0; got == 0 || got != session.startup.size();) {
        got = session.startup.size();
        collect_answer(fd, child, clock, 0, session.startup, &last_byte);
        usleep(20000);
    }
    session.startup_seconds = std::chrono::duration<double>(last_byte - start).count();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + 1 == keys.size()) {
            session.anonymous_kib = smaps_kib(child, "Anonymous");
        }
        KeyCost cost;
        const double cpu_before = cpu_seconds(clock);
        const long calls_before = read_counter(counter);
        if (write(key_fd, &keys[i], 1) != 1) break;
        if (!collect_answer(fd, child, clock, cpu_before, cost.answer, nullptr)) {
            std::fprintf(stderr, "terminal_figures: %s did not take key %zu ('%c')\n", command[0],
                         i, keys[i]);
            session.in_step = false;
            break;
        }
        cost.cpu_seconds = cpu_seconds(clock) - cpu_before;
        const long calls_after = read_counter(counter);
        if (calls_before >= 0 && calls_after >= 0) cost.syscalls = calls_after - calls_before;
        session.keys.push_back(std::move(cost));
    }
    if (attach == Attach::PIPES) close(key_fd);
    // Whatever is left until the end, so that the process never blocks on a full terminal.
    std::string rest;
    collect_answer(fd, child, clock, -1, rest, nullptr);
    if (!session.in_step) kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (counter >= 0) close(counter);
    close(fd);
    session.peak_rss_kib = usage.ru_maxrss;
    session.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return session;
}

std::size_t utf8_size(const std::string& cp437) {
    static iconv_t decoder = iconv_open("UTF-8", "CP437");
    std::string out(cp437.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(cp437.data());
    std::size_t in_left = cp437.size();
    char* to = out.data();
    std::size_t out_left = out.size();
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    iconv(decoder, &in, &in_left, &to, &out_left);
    return out.size() - out_left;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void write_answers(const std::string& path, const Session& session) {
    std::ofstream out(path, std::ios::binary);
    out << session.startup.size() << '\n' << session.startup;
    for (const KeyCost& key : session.keys) out << key.answer.size() << '\n' << key.answer;
}

const char* verdict(bool met) { return met ? "meets" : "FALLS SHORT of"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: terminal_figures READER REPLAY [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    std::string reader = argv[1], replay = argv[2];
    char quiet[] = "/0";
    char* reader_command[] = {reader.data(), quiet, nullptr};
    const std::string keys = tour_keys();
    const std::string work = [] {
        char pattern[] = "/tmp/linkpaper-terminal-figures-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();

    // Which keys turn a page, and the DOS bytes of each, from stream mode.
    std::set<std::string> page_answers;
    std::string empty_page_answer;
    for (const CatalogueScreen& screen : catalogue_screens()) {
        if (screen.role != ScreenRole::ARTICLE_PAGE &&
            screen.role != ScreenRole::FIXED_ARTICLE_PAGE)
            continue;
        const std::string answer = with_cr_lf(std::string(screen.screen) + "\n" + navigator_prompt);
        page_answers.insert(answer);
        if (std::strlen(screen.screen) == 4) empty_page_answer = answer;
    }
    const Session dos = run_session(reader_command, keys, Attach::PIPES, {});
    std::vector<std::size_t> turns;
    std::vector<std::size_t> utf8(keys.size());
    for (std::size_t i = 0; i < dos.keys.size(); ++i) {
        if (keys[i] == 'd' && page_answers.count(dos.keys[i].answer) &&
            dos.keys[i].answer != empty_page_answer) {
            turns.push_back(i);
            utf8[i] = utf8_size(dos.keys[i].answer);
        }
    }

    std::vector<double> cpu_ratios, reader_cpu, floor_cpu, startup_ratios, reader_startup,
        cat_startup;
    std::vector<double> reader_calls, floor_calls, byte_ratios;
    bool replay_exact = true;
    bool counted = true;
    bool in_step = dos.in_step && dos.exited_cleanly;
    for (int round = 0; round < rounds; ++round) {
        const Session ours = run_session(reader_command, keys, Attach::PTY, {});
        const std::string answers = work + "/answers";
        write_answers(answers, ours);
        char* replay_command[] = {replay.data(), const_cast<char*>(answers.c_str()), nullptr};
        const Session floor = run_session(replay_command, keys, Attach::PTY, {});
        if (round == 0) std::ofstream(work + "/startup", std::ios::binary) << ours.startup;
        in_step = in_step && ours.in_step && ours.exited_cleanly && floor.in_step;
        std::vector<double> ours_cpu, floor_cpu_round;
        for (std::size_t i : turns) {
            if (i >= ours.keys.size() || i >= floor.keys.size()) continue;
            ours_cpu.push_back(ours.keys[i].cpu_seconds);
            floor_cpu_round.push_back(floor.keys[i].cpu_seconds);
            if (floor.keys[i].answer != ours.keys[i].answer) replay_exact = false;
            if (ours.keys[i].syscalls < 0) counted = false;
            if (round == 0) {
                reader_calls.push_back(static_cast<double>(ours.keys[i].syscalls));
                floor_calls.push_back(static_cast<double>(floor.keys[i].syscalls));
                byte_ratios.push_back(static_cast<double>(ours.keys[i].answer.size()) /
                                      static_cast<double>(utf8[i]));
            }
        }
        reader_cpu.push_back(median(ours_cpu));
        floor_cpu.push_back(median(floor_cpu_round));
        cpu_ratios.push_back(reader_cpu.back() / floor_cpu.back());
    }
    // Starts are short and vary the most: many pairs of their own, the reader ended at once with I.
    std::string cat_path = "/bin/cat", startup_path = work + "/startup";
    char* cat_command[] = {cat_path.data(), startup_path.data(), nullptr};
    for (int pair = 0; pair < 3 * rounds; ++pair) {
        const Session ours = run_session(reader_command, "i", Attach::PTY, {});
        const Session cat = run_session(cat_command, "", Attach::PTY, {});
        reader_startup.push_back(ours.startup_seconds);
        cat_startup.push_back(cat.startup_seconds);
        startup_ratios.push_back(ours.startup_seconds / cat.startup_seconds);
    }

    std::printf(
        "   %zu page turns of the tour (the empty page aside), %d paired rounds; TERM=xterm-256color, UTF-8\n",
        turns.size(), rounds);
    const double cpu_ratio = median(cpu_ratios);
    std::printf(
        "   page turn CPU, key to frame: linkpaper %.1f us, replay floor %.1f us: %.2f x the floor "
        "(target at most 1.5 x: %s)\n",
        median(reader_cpu) * 1e6, median(floor_cpu) * 1e6, cpu_ratio, verdict(cpu_ratio <= 1.5));
    if (!in_step)
        std::printf(
            "   (a run lost a key or did not end with status 0: these figures are not exact)\n");
    if (!replay_exact)
        std::printf("   (the replay's bytes differed from the reader's: the floor is not exact)\n");
    if (counted) {
        std::printf(
            "   system calls per page turn: linkpaper median %.0f, most %.0f; replay floor %.0f "
            "(target at most 4: %s)\n",
            median(reader_calls), worst(reader_calls), median(floor_calls),
            verdict(worst(reader_calls) <= 4));
    } else {
        std::printf(
            "   system calls per page turn: not counted (the raw_syscalls tracepoint cannot be read: "
            "tracefs is not mounted at /sys/kernel/tracing, or this user may not open it)\n");
    }
    std::printf(
        "   bytes per page turn against the page as UTF-8: median %.2f x (target at most 1.0: %s), "
        "worst %.2f x (target at most 1.3: %s)\n",
        median(byte_ratios), verdict(median(byte_ratios) <= 1.0), worst(byte_ratios),
        verdict(worst(byte_ratios) <= 1.3));
    const double startup_ratio = median(startup_ratios);
    std::printf(
        "   start-up to Page One: linkpaper %.2f ms, cat of the same bytes %.2f ms: %.2f x cat "
        "(target at most 1.5 x: %s)\n",
        median(reader_startup) * 1e3, median(cat_startup) * 1e3, startup_ratio,
        verdict(startup_ratio <= 1.5));
    for (const Terminal size : {Terminal{25, 80}, Terminal{200, 600}}) {
        std::vector<double> peaks, own;
        for (int round = 0; round < 3; ++round) {
            const Session run = run_session(reader_command, keys, Attach::PTY, size);
            peaks.push_back(static_cast<double>(run.peak_rss_kib));
            own.push_back(static_cast<double>(run.anonymous_kib));
        }
        std::printf(
            "   memory at %d x %d through the tour: peak resident %.0f KiB (target under 4096: %s), "
            "private (anonymous) %.0f KiB (target under 400: %s)\n",
            size.columns, size.rows, median(peaks), verdict(median(peaks) < 4096), median(own),
            verdict(median(own) < 400));
    }
    std::remove((work + "/answers").c_str());
    std::remove((work + "/startup").c_str());
    rmdir(work.c_str());
}
