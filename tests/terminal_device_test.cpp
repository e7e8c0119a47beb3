#include "console/terminal_device.h"

#include <gtest/gtest.h>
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

// The look for keys between two waits asks the terminal what it holds, and takes the notes
// that signal handlers posted meanwhile, without waiting on either.
TEST(TerminalDevice, ALookBetweenWaitsSeesHeldKeysAndPostedResizes) {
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

        // A key typed, then the terminal made too small: the resize's note is taken by the
        // look, and the key, typed at the size notice, counts for nothing.
        ASSERT_EQ(write(master, "c", 1), 1);
        ASSERT_TRUE(key_ready_within_a_second(device));
        winsize small{20, 70, 0, 0};
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &small), 0);
        ASSERT_EQ(raise(SIGWINCH), 0);
        EXPECT_FALSE(device.key_ready());
    }
    close(slave);
    close(master);
}

}  // namespace
