// Runs one command and reports its wall time, its peak resident memory and the bytes it wrote.
//
//   measure_run [--pty KEYS] [--stdin FILE] -- COMMAND ARGS...
//
// With --pty the command runs on a pseudo terminal of 80 x 25, and KEYS are typed once the
// first output has arrived and gone quiet (the screen is drawn); ready_ms tells when its last
// byte before the keys arrived. Otherwise its standard output is a pipe and its standard
// input FILE (or nothing).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string keys;
    const char* input = "/dev/null";
    bool pty = false;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (std::strcmp(argv[first], "--pty") == 0 && first + 1 < argc) {
            pty = true;
            keys = argv[++first];
        } else if (std::strcmp(argv[first], "--stdin") == 0 && first + 1 < argc) {
            input = argv[++first];
        }
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: measure_run [--pty KEYS] [--stdin FILE] -- COMMAND ARGS...\n");
        return 2;
    }
    char** command = argv + first + 1;
    const auto start = std::chrono::steady_clock::now();
    int output = -1;
    pid_t child;
    if (pty) {
        winsize size{25, 80, 0, 0};
        child = forkpty(&output, nullptr, nullptr, &size);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 0);
            execvp(command[0], command);
            _exit(127);
        }
    } else {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        child = fork();
        if (child == 0) {
            const int in = open(input, O_RDONLY);
            dup2(in, STDIN_FILENO);
            dup2(pipe_fds[1], STDOUT_FILENO);
            close(pipe_fds[0]);
            execvp(command[0], command);
            _exit(127);
        }
        close(pipe_fds[1]);
        output = pipe_fds[0];
    }
    std::size_t bytes = 0;
    bool typed = keys.empty();
    // When the last output before the keys arrived: the screen drawn and waiting.
    auto drawn_at = start;
    char buffer[65536];
    while (true) {
        pollfd wait{output, POLLIN, 0};
        const int ready = poll(&wait, 1, typed ? -1 : 20);
        if (ready == 0) {
            // Quiet after some output: the screen stands and the program waits for a key.
            if (bytes > 0 && !typed) {
                typed = write(output, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
            }
            continue;
        }
        const ssize_t n = read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += static_cast<std::size_t>(n);
        if (!typed) drawn_at = std::chrono::steady_clock::now();
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ready_seconds = std::chrono::duration<double>(drawn_at - start).count();
    std::printf("wall_ms %.3f ready_ms %.3f max_rss_kib %ld output_bytes %zu status %d\n", seconds * 1000,
                ready_seconds * 1000, usage.ru_maxrss, bytes, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
