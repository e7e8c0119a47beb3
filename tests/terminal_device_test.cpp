#include "terminal/device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/unique_fd.h"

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

// A pseudo terminal of 80 x 25 and its description, closed at the end.
struct Pty {
    UniqueFd master;
    UniqueFd slave;
    std::optional<TerminalDescription> description;
    Pty() {
        winsize size{25, 80, 0, 0};
        int master_fd = -1, slave_fd = -1;
        if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0) return;
        master.reset(master_fd);
        slave.reset(slave_fd);
        std::string refusal;
        description = describe_terminal("xterm-256color", slave_fd, refusal);
    }
};

// The look for keys between two waits asks the terminal what it holds without waiting.
TEST(TerminalDevice, ALookBetweenWaitsSeesHeldKeys) {
    const Pty pty;
    ASSERT_TRUE(pty.description);
    InteractiveTerminal both(*pty.description, pty.slave.get(), pty.slave.get());
    TerminalDevice& device = both.device;
    const TextScreen screen;
    EXPECT_FALSE(device.key_ready());
    ASSERT_EQ(write(pty.master.get(), "ab", 2), 2);
    ASSERT_TRUE(key_ready_within_a_second(device));
    EXPECT_EQ(device.read_key(screen), 'a');
    EXPECT_TRUE(device.key_ready());
    EXPECT_EQ(device.read_key(screen), 'b');
    EXPECT_FALSE(device.key_ready());
    ASSERT_EQ(write(pty.master.get(), "c", 1), 1);
    ASSERT_TRUE(key_ready_within_a_second(device));
    EXPECT_EQ(device.read_key(screen), 'c');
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
    const Pty pty;
    ASSERT_TRUE(pty.description);
    std::string at_small_size, after_second_resize;
    {
        InteractiveTerminal both(*pty.description, pty.slave.get(), pty.slave.get());
        TerminalDevice& device = both.device;
        const TextScreen screen;
        const winsize small{20, 70, 0, 0};
        ASSERT_EQ(ioctl(pty.master.get(), TIOCSWINSZ, &small), 0);
        // The pty is no controlling terminal here: the signal is sent by hand, to the process,
        // as the kernel would.
        ASSERT_EQ(kill(getpid(), SIGWINCH), 0);
        std::thread other_side([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            at_small_size = read_what_waits(pty.master.get());
            const winsize full{25, 80, 0, 0};
            ioctl(pty.master.get(), TIOCSWINSZ, &full);
            kill(getpid(), SIGWINCH);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            after_second_resize = read_what_waits(pty.master.get());
            [[maybe_unused]] const ssize_t sent = write(pty.master.get(), "e", 1);
        });
        EXPECT_EQ(device.read_key(screen), 'e');
        other_side.join();
    }
    EXPECT_NE(at_small_size.find("This one is 70 x 20"), std::string::npos) << at_small_size;
    // Drawn again from a cleared terminal while the wait still had no key.
    EXPECT_NE(after_second_resize.find(pty.description->clear), std::string::npos)
        << after_second_resize;
}

// A second owner would save the first one's program modes as the terminal's own, and give
// those back at the end: it is refused, and the first gives back the modes it found.
TEST(TerminalHold, ASecondOwnerIsRefusedAndTheFirstGivesBackTheModesItFound) {
    const Pty pty;
    ASSERT_TRUE(pty.description);
    termios found{};
    ASSERT_EQ(tcgetattr(pty.slave.get(), &found), 0);
    ASSERT_TRUE(found.c_lflag & ECHO);
    {
        TerminalHold first(screen_handover(*pty.description, pty.slave.get()));
        termios taken{};
        ASSERT_EQ(tcgetattr(pty.slave.get(), &taken), 0);
        EXPECT_FALSE(taken.c_lflag & (ECHO | ICANON));
        EXPECT_THROW(TerminalHold second(keyboard_handover(pty.slave.get())), std::logic_error);
    }
    termios given_back{};
    ASSERT_EQ(tcgetattr(pty.slave.get(), &given_back), 0);
    EXPECT_EQ(given_back.c_lflag, found.c_lflag);
    EXPECT_EQ(given_back.c_iflag, found.c_iflag);
    EXPECT_EQ(given_back.c_oflag, found.c_oflag);
}

}  // namespace
