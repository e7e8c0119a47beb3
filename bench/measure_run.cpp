// Runs one command with its standard input from FILE (or nothing) and its standard output a
// pipe read to the end, and reports its wall time, its peak resident memory and the bytes it
// wrote.
//
//   measure_run [--stdin FILE] -- COMMAND ARGS...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* input = "/dev/null";
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (std::strcmp(argv[first], "--stdin") == 0 && first + 1 < argc) input = argv[++first];
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: measure_run [--stdin FILE] -- COMMAND ARGS...\n");
        return 2;
    }
    char** command = argv + first + 1;
    const auto start = std::chrono::steady_clock::now();
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input, O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        execvp(command[0], command);
        _exit(127);
    }
    close(pipe_fds[1]);
    std::size_t bytes = 0;
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        bytes += static_cast<std::size_t>(n);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wall_ms %.3f max_rss_kib %ld output_bytes %zu status %d\n", seconds * 1000,
                usage.ru_maxrss, bytes,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
