#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "console/stream_device.h"
#include "tests/test_console.h"

namespace {

TEST(ScriptedKeys, WaitKeyDropsTypedAheadKeysOnly) {
    TestConsole t;
    t.device.type_ahead("x");
    t.device.type_ahead("y");
    t.device.press("z");
    EXPECT_EQ(wait_key(), 'z');
}

// A key given with press is not in the buffer until a read waits for it, so nothing is ready
// between x and z.
TEST(ScriptedKeys, ReadKeyKeepsTypedAheadKeys) {
    TestConsole t;
    t.device.type_ahead("x");
    t.device.press("z");
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_key(), 'x');
    EXPECT_FALSE(console_key_ready());
    EXPECT_EQ(console_read_key(), 'z');
}

// The first wait_key returns the 0 and leaves 59 in the buffer, where the second one drops it.
// Code that wants the scan code must fetch it with console_read_key.
TEST(ScriptedKeys, ExtendedKeyBytesAreInTheBufferTogether) {
    TestConsole t;
    t.device.press(extended_key(59));
    t.device.press("q");
    EXPECT_FALSE(console_key_ready());
    EXPECT_EQ(wait_key(), 0);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(wait_key(), 'q');  // the scan code was thrown away
}

TEST(ScriptedKeys, RunningOutEndsTheProgramWithStatusZero) {
    TestConsole t;
    try {
        console_read_key();
        FAIL() << "no end";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// Index 0 is the reading end and 1 the writing end. A test that closes an end early sets it to -1,
// so that the destructor cannot close a descriptor number that has since been reused.
struct Pipes {
    int input[2];
    int output[2];
    Pipes() {
        EXPECT_EQ(pipe(input), 0);
        EXPECT_EQ(pipe(output), 0);
    }
    ~Pipes() {
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    }
    // What has reached the other end of the output so far, without waiting.
    std::string arrived() {
        std::string text;
        char buffer[4096];
        // Polling before each read keeps this from blocking on an empty pipe.
        while (poll_readable(output[0])) {
            const ssize_t n = read(output[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    static bool poll_readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
    }
    std::string drain() {
        // The read below sees the end of the data only when no writing end is open; otherwise the
        // loop would wait for ever.
        close(output[1]);
        output[1] = -1;
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(output[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
};

TEST(StreamDevice, WritesBytesWithEachLineFeedAsCrLfAndFlushesOnlyBeforeAWait) {
    Pipes pipes;
    ASSERT_EQ(write(pipes.input[1], "a", 1), 1);
    {
        DosByteKeys keys(pipes.input[0]);
        StreamDevice device(keys, pipes.output[1]);
        Console console(device);
        ConsoleScope scope(console);
        show_screen("\x1B[2J\xC9\xCD\x04 line\nnext");
        // A key already waiting is read with the output still in its block.
        EXPECT_EQ(console_read_key(), 'a');
        EXPECT_EQ(pipes.arrived(), "");
        show_formatted("ask");
        // With no key waiting, everything written is out before the read waits.
        std::thread typist([&] {
            pollfd output{pipes.output[0], POLLIN, 0};
            EXPECT_EQ(poll(&output, 1, 10000), 1);
            EXPECT_EQ(pipes.arrived(), "\x1B[2J\xC9\xCD\x04 line\r\nnext\r\nask");
            EXPECT_EQ(write(pipes.input[1], "b", 1), 1);
        });
        EXPECT_EQ(console_read_key(), 'b');
        typist.join();
        show_formatted("after");
    }
    EXPECT_EQ(pipes.drain(), "after");
}

TEST(StreamDevice, KeyReadyOnlyInsideAnExtendedKeyAndEndOfInputEnds) {
    Pipes pipes;
    const std::string keys = std::string("x") + extended_key(81) + "y" + extended_key(0) + "s";
    ASSERT_EQ(write(pipes.input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(pipes.input[1]);
    pipes.input[1] = -1;
    DosByteKeys source(pipes.input[0]);
    StreamDevice device(source, pipes.output[1]);
    Console console(device);
    ConsoleScope scope(console);
    EXPECT_FALSE(console_key_ready());
    EXPECT_EQ(console_read_key(), 'x');
    EXPECT_FALSE(console_key_ready());
    EXPECT_EQ(console_read_key(), 0);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(wait_key(), 'y');  // the scan code 81 was dropped with the waiting keys
    // A scan code of 0 ends its extended key like any other: the next byte is a key of its own.
    EXPECT_EQ(wait_key(), 0);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_key(), 0);
    EXPECT_FALSE(console_key_ready());
    EXPECT_EQ(wait_key(), 's');
    EXPECT_THROW(console_read_key(), ProgramEnd);
}

}  // namespace
