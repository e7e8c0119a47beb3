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

#include "issue/catalogue.h"
#include "reading/page_navigator.h"
#include "terminal/device.h"
#include "terminal/row_cells.h"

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

// The article pages of the issue in catalogue order, each as a page turn leaves the screen:
// the page, its LF, then the paging prompt.
std::vector<std::string> page_turn_streams() {
    std::vector<std::string> pages;
    for (const CatalogueScreen& screen : catalogue_screens()) {
        if (screen.role == ScreenRole::ARTICLE_PAGE ||
            screen.role == ScreenRole::FIXED_ARTICLE_PAGE) {
            pages.push_back(std::string(screen.screen) + "\n" + navigator_prompt);
        }
    }
    return pages;
}

// The cells of each page turn: what the interpreter does with a page.
void BM_PageTurnCells(benchmark::State& state) {
    const std::vector<std::string> pages = page_turn_streams();
    TextScreen screen;
    ScreenStream interpreter(screen);
    for (auto _ : state) {
        for (const std::string& page : pages) interpreter.write(page);
        benchmark::DoNotOptimize(screen);
    }
    state.counters["ns_per_turn"] =
        benchmark::Counter(static_cast<double>(state.iterations() * pages.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageTurnCells);

// The frame of each page turn, from one page's cells to the next's, on xterm-256color.
void BM_PageTurnFrames(benchmark::State& state) {
    static const int null_fd = open("/dev/null", O_WRONLY);
    std::string refusal;
    const FrameWriter writer(*describe_terminal("xterm-256color", null_fd, refusal));
    std::vector<TextScreen> screens;
    for (const std::string& page : page_turn_streams()) {
        TextScreen& screen = screens.emplace_back();
        ScreenStream(screen).write(page);
    }
    std::string out;
    for (auto _ : state) {
        for (std::size_t turn = 1; turn < screens.size(); ++turn) {
            out.clear();
            writer.append_frame(out, &screens[turn - 1], screens[turn], SCREEN_ROWS,
                                SCREEN_COLUMNS);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["ns_per_turn"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (screens.size() - 1)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageTurnFrames);

// The row tests the frame writer makes in a page turn (each row that differs, and the cells
// a redraw would need), word at a time against the cell-by-cell reference: the pair says
// what the fast form saves of a page turn.
template <RowCells (*UNCHANGED)(const Cell*, const Cell*), RowCells (*ERASABLE)(const Cell*),
          int (*TO_DRAW)(std::span<const Cell>)>
void BM_PageTurnRowTests(benchmark::State& state) {
    std::vector<TextScreen> screens;
    for (const std::string& page : page_turn_streams())
        ScreenStream(screens.emplace_back()).write(page);
    for (auto _ : state) {
        for (std::size_t turn = 1; turn < screens.size(); ++turn) {
            for (int row = 1; row <= SCREEN_ROWS; ++row) {
                const Cell* shown = &screens[turn - 1].at(row, 1);
                const Cell* wanted = &screens[turn].at(row, 1);
                if (std::equal(shown, shown + SCREEN_COLUMNS, wanted)) continue;
                benchmark::DoNotOptimize(UNCHANGED(shown, wanted));
                benchmark::DoNotOptimize(ERASABLE(wanted));
            }
            benchmark::DoNotOptimize(TO_DRAW(screens[turn].cells()));
        }
    }
    state.counters["ns_per_turn"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (screens.size() - 1)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageTurnRowTests<unchanged_cells, erasable_cells, cells_to_draw>)
    ->Name("BM_PageTurnRowTests/words");
BENCHMARK(BM_PageTurnRowTests<reference::unchanged_cells, reference::erasable_cells,
                              reference::cells_to_draw>)
    ->Name("BM_PageTurnRowTests/cells");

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
