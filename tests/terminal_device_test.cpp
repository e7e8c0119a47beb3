#include "console/terminal_device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// The pseudo terminal's line discipline takes written bytes a moment later.
bool key_ready_within_a_second(TerminalDevice& device) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!device.key_ready()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The look for keys between two waits asks the terminal what it holds without waiting.
TEST(TerminalDevice, ALookBetweenWaitsSeesHeldKeys) {
    int master = -1;
    int slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    std::string refusal;
    const auto description = describe_terminal("xterm-256color", slave, refusal);
    ASSERT_TRUE(description) << refusal;
    {
        TerminalDevice device(*description, slave, slave, TerminalDevice::Keys::FROM_TERMINAL);
        const TextScreen screen;
        EXPECT_FALSE(device.key_ready());
        ASSERT_EQ(write(master, "ab", 2), 2);
        ASSERT_TRUE(key_ready_within_a_second(device));
        EXPECT_EQ(device.read_key(screen), 'a');
        EXPECT_TRUE(device.key_ready());
        EXPECT_EQ(device.read_key(screen), 'b');
        EXPECT_FALSE(device.key_ready());
        ASSERT_EQ(write(master, "c", 1), 1);
        ASSERT_TRUE(key_ready_within_a_second(device));
        EXPECT_EQ(device.read_key(screen), 'c');
    }
    close(slave);
    close(master);
}

std::string read_what_waits(int fd) {
    std::string bytes;
    char buffer[4096];
    for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, 100) == 1;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// SIGWINCH reaches the reader only in its wait, where no resize can slip in between the look
// and the sleep: one posted before the wait is taken as it starts, one during it wakes it, and
// each brings a new picture before any key is read.
TEST(TerminalDevice, TheWaitTakesEveryResizeBeforeTheKey) {
    int master = -1;
    int slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    std::string refusal;
    const auto description = describe_terminal("xterm-256color", slave, refusal);
    ASSERT_TRUE(description) << refusal;
    std::string shown;
    {
        TerminalDevice device(*description, slave, slave, TerminalDevice::Keys::FROM_TERMINAL);
        const TextScreen screen;
        winsize small{20, 70, 0, 0};
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &small), 0);
        // The pty is no controlling terminal here: the signal is sent by hand, to the process,
        // as the kernel would.
        ASSERT_EQ(kill(getpid(), SIGWINCH), 0);
        std::thread other_side([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            shown = read_what_waits(master);
            const winsize full{25, 80, 0, 0};
            ioctl(master, TIOCSWINSZ, &full);
            kill(getpid(), SIGWINCH);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            [[maybe_unused]] const ssize_t sent = write(master, "e", 1);
        });
        EXPECT_EQ(device.read_key(screen), 'e');
        other_side.join();
        shown += read_what_waits(master);
    }
    const std::size_t notice = shown.find("This one is 70 x 20");
    ASSERT_NE(notice, std::string::npos) << shown;
    // After the notice, the screen again from a cleared terminal.
    EXPECT_NE(shown.find(description->clear, notice), std::string::npos);
    close(slave);
    close(master);
}

}  // namespace
