// A real terminal for tests: a tmux server of the test's own, on its own socket, running one
// command in one pane at a given size. Keys go in as tmux key names or raw bytes, the screen
// comes back as text or as cells with their colours. Only what the test started is ever
// killed: its own server, and processes by their pid.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "terminal/palette.h"
#include "tests/temp_dir.h"

// Text only the Software Reviews menu shows: Page One has "[A]" too, so a key sent on seeing
// that could reach the menu while it still drops keys typed ahead.
inline constexpr const char* SOFTWARE_REVIEWS_MENU = "Programs and books, used for weeks";

inline std::string run_command(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Polls `done` until it holds or `seconds` have passed; generous, since CI runs tests side by side.
inline bool eventually(const std::function<bool()>& done, double seconds = 15) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

// One cell as tmux reports it.
struct SeenCell {
    std::string glyph = " ";
    int foreground = 0;  // PC colours, 0-15 and 0-7; -1 for a colour no PC colour maps to
    int background = 0;
    bool blink = false;
    bool reverse = false;
    bool reported = false;  // false for the trailing blanks tmux leaves out
};

inline int pc_colour_of_xterm(int xterm) {
    for (int colour = 0; colour < 16; ++colour) {
        if (terminal_colour(colour, ColourDepth::XTERM_256) == xterm) return colour;
    }
    return -1;
}

inline int pc_colour_of_rgb(std::uint32_t rgb) {
    for (int colour = 0; colour < 16; ++colour) {
        if (vga_rgb(colour) == rgb) return colour;
    }
    return -1;
}

// Parses `capture-pane -e -p -N`: UTF-8 text and the SGR sequences tmux writes.
inline std::vector<std::vector<SeenCell>> parse_capture(const std::string& capture, int width) {
    std::vector<std::vector<SeenCell>> rows;
    SeenCell pen;
    std::vector<SeenCell> row;
    for (std::size_t at = 0; at < capture.size();) {
        if (capture[at] == '\n') {
            row.resize(static_cast<std::size_t>(width));
            rows.push_back(row);
            row.clear();
            ++at;
        } else if (capture[at] == '\x1B') {
            const std::size_t end = capture.find('m', at);
            std::vector<int> values;
            std::string field;
            for (char c : capture.substr(at + 2, end - at - 2) + ";") {
                if (c == ';') {
                    values.push_back(field.empty() ? 0 : std::stoi(field));
                    field.clear();
                } else {
                    field += c;
                }
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int v = values[i];
                if (v == 0) pen = SeenCell{};
                if (v == 5) pen.blink = true;
                if (v == 7) pen.reverse = true;
                if (v == 39) pen.foreground = 0;
                if (v == 49) pen.background = 0;
                if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
                    (v == 38 ? pen.foreground : pen.background) = pc_colour_of_xterm(values[i + 2]);
                    i += 2;
                } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
                    const auto rgb = static_cast<std::uint32_t>(values[i + 2] << 16 |
                                                                values[i + 3] << 8 | values[i + 4]);
                    (v == 38 ? pen.foreground : pen.background) = pc_colour_of_rgb(rgb);
                    i += 4;
                }
            }
            at = end + 1;
        } else {
            const auto decoded = cp437::decode_utf8(std::string_view(capture).substr(at));
            const std::size_t length = decoded ? decoded->length : 1;
            SeenCell cell = pen;
            cell.glyph = capture.substr(at, length);
            cell.reported = true;
            row.push_back(cell);
            at += length;
        }
    }
    return rows;
}

// The same picture: glyphs, colours and blink cell by cell, however tmux spells the SGR.
inline bool same_picture(const std::string& a, const std::string& b) {
    const auto first = parse_capture(a, 80);
    const auto second = parse_capture(b, 80);
    if (first.size() != second.size()) return false;
    for (std::size_t row = 0; row < first.size(); ++row) {
        for (std::size_t column = 0; column < 80; ++column) {
            const SeenCell& x = first[row][column];
            const SeenCell& y = second[row][column];
            if (x.glyph != y.glyph || x.background != y.background || x.blink != y.blink)
                return false;
            if (x.glyph != " " && x.foreground != y.foreground) return false;
        }
    }
    return true;
}

class TmuxSession {
public:
    // Runs `command` in a pane of `width` x `height` whose TERM is `term`, with LANG=C.UTF-8.
    // The pane's shell outlives the command, writes its status and then "ENDED".
    TmuxSession(const std::string& command, int width = 80, int height = 25,
                const std::string& term = "tmux-256color")
        : socket_("lptest" + std::to_string(getpid()) + "_" + std::to_string(counter_++)) {
        { std::ofstream(dir_.file("tmux.conf")) << "set -g default-terminal \"" << term << "\"\n"; }
        status_file_ = dir_.file("status");
        // Traps, not ignored signals, so that the command starts with Ctrl-C and Ctrl-\ as from
        // any shell; no core files from the signals that would write them.
        const std::string wrapped = "trap : INT QUIT; ulimit -c 0; env LANG=C.UTF-8 " + command +
                                    "; echo $? > " + status_file_ + "; echo ENDED; sleep 600";
        tmux("-f " + dir_.file("tmux.conf") + " new-session -d -x " + std::to_string(width) +
             " -y " + std::to_string(height) + " -s t '" + wrapped + "'");
        server_pid_ = std::atoi(format("#{pid}").c_str());
        // A test killed from outside (CTest's timeout) runs no destructor: the watch ends the
        // server, and with it the pane's processes, once the test process has gone.
        watch_pid_ = std::atoi(run_command("(while kill -0 " + std::to_string(getpid()) +
                                           "; do sleep 0.5; done; tmux -L " + socket_ +
                                           " kill-server) >/dev/null 2>&1 & echo $!")
                                   .c_str());
    }
    ~TmuxSession() {
        tmux("kill-server");
        if (server_pid_ > 0 && kill(server_pid_, 0) == 0) kill(server_pid_, SIGKILL);
        if (watch_pid_ > 0) kill(watch_pid_, SIGTERM);
    }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string tmux(const std::string& arguments) const {
        return run_command("tmux -L " + socket_ + " " + arguments + " 2>&1");
    }
    void keys(const std::string& keys) const { tmux("send-keys -t t " + keys); }
    // Raw bytes, as hexadecimal text ("1b 5b 41"), straight to the program.
    void bytes(const std::string& hex) const { tmux("send-keys -t t -H " + hex); }
    // With -N: tmux otherwise leaves out a row's trailing blanks, coloured ones as well.
    std::string capture() const { return tmux("capture-pane -e -p -N -t t"); }
    std::string plain() const { return tmux("capture-pane -p -t t"); }
    std::vector<std::vector<SeenCell>> cells(int width = 80) const {
        return parse_capture(capture(), width);
    }
    std::string format(const std::string& what) const {
        std::string value = tmux("display -p -t t '" + what + "'");
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    bool wait_for(const std::string& text, double seconds = 15) const {
        return eventually([&] { return plain().find(text) != std::string::npos; }, seconds);
    }
    bool wait_until_shown(const std::string& picture, double seconds = 15) const {
        return eventually([&] { return same_picture(capture(), picture); }, seconds);
    }
    // The command's exit status once it has ended ("130" for Ctrl-C), empty if it has not.
    std::string status() const {
        if (!wait_for("ENDED")) return "";
        std::string text = read_file(status_file_);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    pid_t pane_pid() const { return std::atoi(format("#{pane_pid}").c_str()); }
    // The command itself: the pane shell's child (or the shell, for a command run with exec).
    pid_t command_pid() const { return child_of(pane_pid()); }
    // The first child of `parent` (0 when none comes within 5 s): a command that a shell in
    // the pane started is the child of `command_pid()`.
    static pid_t child_of(pid_t parent) {
        pid_t child = 0;
        eventually(
            [&] {
                std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                                       std::to_string(parent) + "/children");
                return static_cast<bool>(children >> child);
            },
            5);
        return child;
    }
    // kill(0) would signal the test's own process group, and kill(-1) every process it may:
    // a reader that has already gone is a failure, not a signal to anyone else.
    static void signal_process(pid_t pid, int number) {
        if (pid <= 0) {
            ADD_FAILURE() << "no command to send signal " << number << " to";
            return;
        }
        kill(pid, number);
    }
    void signal_command(int number) const { signal_process(command_pid(), number); }

private:
    static inline int counter_ = 0;
    TempDir dir_;
    std::string socket_;
    std::string status_file_;
    pid_t server_pid_ = 0;
    pid_t watch_pid_ = 0;
};

// Leaves the screen showing `shows` with ESC, then ends the reader with I: status 0.
inline void escape_and_instant_quit(const TmuxSession& tmux, const std::string& shows) {
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for(shows));
    tmux.keys("i");
    EXPECT_EQ(tmux.status(), "0");
}
