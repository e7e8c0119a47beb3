/*
 * Plays scripted keys back byte by byte: taken_of_front_ counts the bytes already read from the
 * front key, which leaves the queue with its last one.
 */
#include "tests/support/scripted_device.h"

bool ScriptedDevice::key_ready() {
    if (keys_.empty()) return false;
    // Both bytes of an extended key are in the buffer together.
    return taken_of_front_ > 0 || keys_.front().typed_ahead;
}

std::uint8_t ScriptedDevice::read_key(const TextScreen& screen) {
    while (!keys_.empty() && keys_.front().bytes.empty()) keys_.pop_front();
    if (keys_.empty()) end_program(0);
    // A two-byte key calls the hook once, before its first byte.
    if (on_wait && taken_of_front_ == 0) on_wait(screen);
    ScriptedKey& key = keys_.front();
    const auto byte = static_cast<std::uint8_t>(key.bytes[taken_of_front_++]);
    if (taken_of_front_ == key.bytes.size()) {
        keys_.pop_front();
        taken_of_front_ = 0;
    }
    return byte;
}
