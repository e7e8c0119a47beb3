// Where a device's keys come from, as the DOS program read them: one byte a key, an extended
// key as 0 and then its scan code. A device decides what is shown while it waits; its key
// source decides how keys are read and when one counts as waiting.
#pragma once

#include <signal.h>

#include <cstdint>
#include <optional>

class KeySource {
public:
    virtual ~KeySource() = default;
    // Whether a key waits, as console_key_ready tells it; never waits.
    virtual bool key_ready() = 0;
    // Waits until a key has come, `timeout_ms` have passed (0: a look; -1: no limit) or a
    // signal has been handled; whether a key has come. The end of input ends the program.
    virtual bool wait_for_key(int timeout_ms) = 0;
    // The key that has come; only after wait_for_key said so.
    virtual std::uint8_t take_key() = 0;
    // Drops what was typed while nothing the user could see would answer it.
    virtual void drop_keys() = 0;
    // Whether its keys are typed by someone who sees the picture, rather than bytes from a file.
    virtual bool typed() const { return true; }
};

// DOS key bytes from a pipe or a file, read one at a time so that what follows stays there.
// A key is ready only between the 0 of an extended key and its scan code, as on DOS, where
// both bytes are in the keyboard buffer at once; nothing is ever dropped, since bytes from a
// file are no typing.
class DosByteKeys : public KeySource {
public:
    // `wait_mask`: the signal mask to wait with; null for the program's own.
    explicit DosByteKeys(int fd, const sigset_t* wait_mask = nullptr)
        : fd_(fd), wait_mask_(wait_mask) {}

    bool key_ready() override { return inside_extended_key_; }
    bool wait_for_key(int timeout_ms) override;
    std::uint8_t take_key() override;
    void drop_keys() override {}
    bool typed() const override { return false; }

private:
    int fd_;
    const sigset_t* wait_mask_;
    std::optional<std::uint8_t> held_;
    bool inside_extended_key_ = false;
};
