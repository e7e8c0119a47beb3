// An in-process console device for tests and fuzzing: keys come from a script, the stream
// bytes are captured, and the screen can be looked at whenever the program waits.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

struct ScriptedKey {
    std::string bytes;  // one key: one byte, or 0 and a scan code
    // Typed while the program was busy: waiting in the buffer before the program reads.
    // Otherwise the key is pressed while the program waits for it.
    bool typed_ahead = false;
};

class ScriptedDevice : public ConsoleDevice {
public:
    ScriptedDevice() = default;
    explicit ScriptedDevice(std::deque<ScriptedKey> keys) : keys_(std::move(keys)) {}

    void press(std::string_view bytes) { keys_.push_back({std::string(bytes), false}); }
    void type_ahead(std::string_view bytes) { keys_.push_back({std::string(bytes), true}); }

    void write_stream(std::string_view bytes) override { stream_.append(bytes); }
    bool key_ready() override;
    // Ends the program with status 0 when the script has run out, as the end of input does.
    std::uint8_t read_key(const TextScreen& screen) override;
    bool can_allocate(std::size_t) override { return !heap_exhausted; }

    // Everything written to standard output so far.
    const std::string& stream() const { return stream_; }
    void clear_stream() { stream_.clear(); }
    std::size_t keys_left() const { return keys_.size(); }

    // Called before a key is taken: the screen the user sees while the program waits.
    std::function<void(const TextScreen&)> on_wait;
    bool heap_exhausted = false;

private:
    std::deque<ScriptedKey> keys_;
    std::size_t taken_of_front_ = 0;  // bytes of the front key already read
    std::string stream_;
};
