// The caller's line: bytes to and from whoever called, through the telnet layer when the line
// speaks telnet. A caller who hangs up (the end of input, a reset, a broken pipe, SIGHUP) ends
// the door at once with status 0. A line that is a terminal (a board running its doors on the
// caller's pseudo terminal) is held in raw modes while the door runs, and given back its own on
// every way out.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "door/telnet.h"
#include "terminal/signals.h"

class CallerLine {
public:
    using Clock = std::chrono::steady_clock;

    // Reads from `input_fd` and writes to `output_fd` (the same socket, or standard input and
    // output); with `telnet` it greets the client with the options it uses. Made after the
    // hang-up handler, so that a SIGHUP gives the terminal back before that handler ends the door.
    CallerLine(int input_fd, int output_fd, bool telnet);
    ~CallerLine();
    CallerLine(const CallerLine&) = delete;
    CallerLine& operator=(const CallerLine&) = delete;

    // Sends `bytes` whole as data.
    void send(std::string_view bytes);
    // The same, but a caller who has gone is only noted: for the last words, in a destructor.
    bool try_send(std::string_view bytes);
    // Waits until `deadline` (none: for ever) for bytes from the caller and appends their data
    // to `data`; false when the deadline came first. `keys` as for the telnet layer.
    bool receive(std::string& data, std::optional<Clock::time_point> deadline, bool keys = true);
    // Whether the caller has hung up: nothing more is sent then.
    bool gone() const { return gone_; }
    bool speaks_telnet() const { return telnet_.has_value(); }
    int input_fd() const { return input_fd_; }

private:
    bool send_raw(std::string_view bytes);
    [[noreturn]] void hang_up();

    int input_fd_;
    int output_fd_;
    std::optional<TelnetLine> telnet_;
    std::optional<TerminalHold> terminal_;
    std::string escaped_, answers_;
    bool gone_ = false;
};

// What SIGHUP does before the door ends: a transfer's helper is stopped and its file removed.
// Both are kept in fixed storage, as the handler may use nothing else. Empty or 0: nothing.
void on_hang_up_stop(int pid);
void on_hang_up_remove(const char* file, const char* directory);
