// The reader in a real X terminal: xterm on a virtual X server (Xvfb), keys typed with
// xdotool, the window's picture read back and compared with the grid at a few cells.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "terminal/palette.h"
#include "tests/temp_dir.h"
#include "tests/tmux_session.h"
#include "tools/test_card.h"

namespace {

// xterm's default font, 6 x 13 pixels a cell; no border, so cell (1,1) starts at pixel (0,0).
constexpr int CELL_WIDTH = 6;
constexpr int CELL_HEIGHT = 13;

// Starts `command` with its messages going to the file `log`.
pid_t start(const std::vector<std::string>& command, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(null_fd, STDIN_FILENO);
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // three bytes a pixel, row by row
    std::uint32_t at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        if (i + 2 >= rgb.size()) return 0xFFFFFFFF;
        return static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i]) << 16 |
                                          static_cast<unsigned char>(rgb[i + 1]) << 8 |
                                          static_cast<unsigned char>(rgb[i + 2]));
    }
    // The colour of a 1-based cell at a pixel inside it.
    std::uint32_t cell(int row, int column, int x = 0, int y = 0) const {
        return at((column - 1) * CELL_WIDTH + x, (row - 1) * CELL_HEIGHT + y);
    }
};

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

int lowest_bit(std::uint32_t mask) {
    int bit = 0;
    while (mask != 0 && !(mask & 1)) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

// An X window dump of a true-colour window: a header of 32-bit fields, the window's name,
// a colour map, then the pixels, 32 bits each in the byte order the header gives.
Picture read_xwd(const std::string& dump) {
    Picture picture;
    const auto field = [&](int index) {
        return big_endian(dump, static_cast<std::size_t>(index) * 4);
    };
    if (dump.size() < 100 || field(1) != 7 || field(11) != 32) return picture;
    const std::uint32_t masks[3] = {field(14), field(15), field(16)};
    const std::size_t pixels_at = field(0) + static_cast<std::size_t>(field(19)) * 12;
    const std::size_t bytes_per_line = field(12);
    const bool most_significant_first = field(7) == 1;
    picture.width = static_cast<int>(field(4));
    picture.height = static_cast<int>(field(5));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = pixels_at + static_cast<std::size_t>(y) * bytes_per_line +
                                   static_cast<std::size_t>(x) * 4;
            if (at + 4 > dump.size()) return Picture{};
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const auto byte = static_cast<unsigned char>(
                    dump[at + static_cast<std::size_t>(most_significant_first ? i : 3 - i)]);
                value = value << 8 | byte;
            }
            for (const std::uint32_t mask : masks)
                picture.rgb += static_cast<char>((value & mask) >> lowest_bit(mask));
        }
    }
    return picture;
}

class Xterm {
public:
    // Starts a virtual X server and an xterm of 80 x 25 running `command`. Servers of other
    // tests come and go beside it, so a start whose window never shows is tried again.
    explicit Xterm(const std::string& command) {
        for (int attempt = 0; attempt < 3 && window_.empty(); ++attempt) {
            end(terminal_);
            end(server_);
            terminal_ = server_ = 0;
            std::remove(dir_.file("status").c_str());  // from a command cut short
            start_both(command);
        }
    }
    ~Xterm() {
        end(terminal_);
        end(server_);
    }
    bool running() const { return !window_.empty(); }
    // What the server and the terminal said, for a test that fails to start them.
    std::string messages() const {
        return "display " + display_ + ":\n" + read_file(dir_.file("log"));
    }
    void keys(const std::string& names) const {
        run_command("xdotool windowfocus " + window_ + " key " + names);
    }
    Picture picture() const { return read_xwd(run_command("xwd -silent -id " + window_)); }
    std::string status() const {
        std::string text;
        eventually([&] { return !(text = read_file(dir_.file("status"))).empty(); });
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

private:
    void start_both(const std::string& command) {
        int display_pipe[2];
        if (pipe(display_pipe) != 0) return;
        server_ = start({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                         "800x600x24", "-nolisten", "tcp"},
                        dir_.file("log"));
        close(display_pipe[1]);
        // The server writes its display number once it takes clients.
        std::string number;
        char byte;
        while (read(display_pipe[0], &byte, 1) == 1 && byte != '\n') number += byte;
        close(display_pipe[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        terminal_ =
            start({"xterm", "-display", display_, "-geometry", "80x25+0+0", "-b", "0", "-bw", "0",
                   "+sb", "-tn", "xterm-256color", "-xrm", "XTerm*locale: true", "-e", "sh", "-c",
                   "env LANG=C.UTF-8 " + command + "; echo $? > " + dir_.file("status")},
                  dir_.file("log"));
        eventually(
            [&] {
                window_ = run_command(
                    "xdotool search --onlyvisible --class xterm 2>/dev/null | head -n 1");
                while (!window_.empty() && window_.back() == '\n') window_.pop_back();
                return !window_.empty();
            },
            10);
        if (!window_.empty()) run_command("xdotool windowfocus " + window_);
    }

    TempDir dir_;
    pid_t server_ = 0;
    pid_t terminal_ = 0;
    std::string display_;
    std::string window_;
};

TEST(Xterm, TheTestCardShowsTheVgaColoursAndTheGlyphs) {
    Xterm xterm("env COLORTERM=truecolor " LINKPAPER_SCREEN " --test-card");
    ASSERT_TRUE(xterm.running()) << xterm.messages();
    TextScreen card;
    draw_test_card(card);
    // Letters leave their cell's top-left pixel to the background.
    const auto background_shown = [&](const Picture& picture, int row, int column) {
        return picture.cell(row, column) == vga_rgb((card.at(row, column).attribute >> 4) & 7);
    };
    Picture picture;
    ASSERT_TRUE(eventually([&] {
        picture = xterm.picture();
        return background_shown(picture, 8, 1);
    })) << std::hex
        << picture.cell(8, 1);
    for (int row = 1; row <= 8; ++row) {
        for (int column : {1, 30, 64})
            EXPECT_TRUE(background_shown(picture, row, column)) << row << "," << column;
    }
    // The full block (0xDB, row 16, column 28) is light grey all through; the blank next to
    // the glyph table's bar is black; the letters' colours show in their middle column.
    EXPECT_EQ(picture.cell(16, 28, 3, 6), vga_rgb(7));
    EXPECT_EQ(picture.cell(16, 28, 0, 0), vga_rgb(7));
    EXPECT_EQ(picture.cell(10, 40, 3, 6), vga_rgb(0));
    bool foreground_seen = false;
    for (int y = 0; y < CELL_HEIGHT && !foreground_seen; ++y) {
        for (int x = 0; x < CELL_WIDTH; ++x)
            foreground_seen = foreground_seen || picture.cell(1, 61, x, y) == vga_rgb(15);
    }
    EXPECT_TRUE(foreground_seen);  // 'P' in white
    xterm.keys("x");
    EXPECT_EQ(xterm.status(), "0");
}

TEST(Xterm, TheReaderAnswersKeysTypedInTheWindow) {
    Xterm xterm("env COLORTERM=truecolor " LINKPAPER_BINARY " /0x");
    ASSERT_TRUE(xterm.running()) << xterm.messages();
    // Each key once its screen is up and drawn whole: the two title screens, then Page One.
    Picture shown;
    const auto changes = [&](const Picture& from) {
        return eventually([&] {
            const Picture first = xterm.picture();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shown = xterm.picture();
            return !shown.rgb.empty() && shown.rgb == first.rgb && shown.rgb != from.rgb;
        });
    };
    ASSERT_TRUE(changes(Picture{}));
    for (int title = 0; title < 2; ++title) {
        const Picture before = shown;
        xterm.keys("x");
        ASSERT_TRUE(changes(before)) << title;
    }
    const Picture page_one = shown;
    EXPECT_NE(page_one.cell(4, 17), vga_rgb(3));
    // F1: the help box, black on cyan from row 4, column 17 to row 20, column 65.
    xterm.keys("F1");
    ASSERT_TRUE(eventually([&] { return xterm.picture().cell(20, 65) == vga_rgb(3); }));
    EXPECT_EQ(xterm.picture().cell(4, 17), vga_rgb(3));
    // Any key takes it away again and Page One is as it was under the box (cell by cell, since
    // blinking text elsewhere changes the picture by itself).
    xterm.keys("z");
    const auto box_gone = [&] {
        const Picture now = xterm.picture();
        for (int row = 4; row <= 20; ++row) {
            for (int column = 17; column <= 65; ++column) {
                if (now.cell(row, column) != page_one.cell(row, column)) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(eventually(box_gone));
    xterm.keys("i");
    EXPECT_EQ(xterm.status(), "0");
}

}  // namespace
