// How fast the console turns the issue's screens into cells, and into a real terminal's frames.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "terminal/device.h"
#include "issue/catalogue.h"
#include "reading/page_navigator.h"

namespace {

// Every screen of the issue as the program writes it, each followed by its LF.
std::string issue_stream() {
    std::string stream;
    for (const CatalogueScreen& screen : catalogue_screens())
        stream += std::string(screen.screen) + "\n";
    return stream;
}

void BM_InterpretIssue(benchmark::State& state) {
    const std::string stream = issue_stream();
    TextScreen screen;
    ScreenStream interpreter(screen);
    for (auto _ : state) {
        interpreter.write(stream);
        benchmark::DoNotOptimize(screen);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_InterpretIssue);

// A terminal on a pseudo terminal whose other end a thread reads and counts, so that the
// terminal never blocks on a full buffer.
struct PtyTerminal {
    int master = -1;
    int slave = -1;
    TerminalDescription description;
    std::atomic<std::size_t> received{0};
    std::atomic<bool> stopping{false};
    std::thread reader;
    PtyTerminal() {
        std::setlocale(LC_ALL, "C.UTF-8");
        winsize size{25, 80, 0, 0};
        openpty(&master, &slave, nullptr, nullptr, &size);
        std::string refusal;
        description = *describe_terminal("xterm-256color", slave, refusal);
        reader = std::thread([this] {
            char buffer[65536];
            while (!stopping) {
                pollfd wait{master, POLLIN, 0};
                if (poll(&wait, 1, 20) <= 0) continue;
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) received += static_cast<std::size_t>(n);
            }
        });
    }
    ~PtyTerminal() {
        stopping = true;
        reader.join();
        close(slave);
        close(master);
    }
    // The bytes the terminal has sent since the last call, once they have all arrived.
    std::size_t drain() {
        tcdrain(slave);
        std::size_t before;
        do {
            before = received;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (received != before);
        return received.exchange(0);
    }
};

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Alternates two full, different screens: every cell changes on every frame.
void BM_DrawFullScreenChange(benchmark::State& state) {
    PtyTerminal pty;
    InteractiveTerminal both(pty.description, pty.slave, pty.slave);
    TerminalDevice& terminal = both.device;
    TextScreen frames[2];
    for (int i = 0; i < 2; ++i) {
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                frames[i].at(row, column) =
                    Cell{static_cast<std::uint8_t>(i ? 0xB1 : 'A' + (row + column) % 26),
                         static_cast<std::uint8_t>(i ? 0x1E : 0x70 + (column % 8))};
            }
        }
    }
    std::size_t bytes = 0;
    int frame = 0;
    for (auto _ : state) {
        terminal.draw(frames[frame ^= 1]);
        bytes += pty.drain();
    }
    state.counters["terminal_bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawFullScreenChange);

// Every page of the issue in turn, as the reader shows one: the page's bytes into the cells,
// then the frame to the terminal. The reader's own work alone, without the key's way in: the
// figure from key to frame, and the bytes against the page, are terminal_figures'.
void BM_ShowEveryPage(benchmark::State& state) {
    PtyTerminal pty;
    InteractiveTerminal both(pty.description, pty.slave, pty.slave);
    TerminalDevice& terminal = both.device;
    Console console(terminal);
    ConsoleScope scope(console);
    std::vector<std::string> pages;
    for (const CatalogueScreen& screen : catalogue_screens()) {
        if (screen.role == ScreenRole::ARTICLE_PAGE ||
            screen.role == ScreenRole::FIXED_ARTICLE_PAGE) {
            pages.emplace_back(screen.screen);
        }
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        for (const std::string& page : pages) {
            const double start = thread_seconds();
            show_screen(page.c_str());
            show_formatted(navigator_prompt);
            terminal.draw(console.screen);
            seconds.push_back(thread_seconds() - start);
            pty.drain();
        }
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["median_us"] = median(seconds) * 1e6;
    state.counters["worst_us"] = *std::max_element(seconds.begin(), seconds.end()) * 1e6;
}
BENCHMARK(BM_ShowEveryPage)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
