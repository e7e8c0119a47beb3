// The one way bytes reach the real terminal: each frame as one write, whole.
#pragma once

#include <string_view>

class TerminalOutput {
public:
    explicit TerminalOutput(int fd) : fd_(fd) {}
    // Waits while the terminal is slow; drops what a terminal that has gone cannot take.
    void send(std::string_view bytes) const;

private:
    int fd_;
};
