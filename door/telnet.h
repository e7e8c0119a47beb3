// The telnet protocol on a caller's raw socket, as little of it as a character-mode door
// needs: the server echoes and suppresses go-ahead (so the client sends each key at once and
// shows nothing itself), both sides send 8-bit bytes (code page 437 passes unchanged), and
// every other option is refused. Memory and answers stay bounded whatever the client sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TelnetLine {
public:
    // What the server says first: the options it will use and the one it asks for.
    static std::string_view greeting();
    // Appends `bytes` to `out` as telnet data: each 0xFF doubled.
    static void escape(std::string_view bytes, std::string& out);

    // Takes bytes from the caller: their data goes to `data`, every command and option is
    // taken out, and what the server answers goes to `answers`. With `keys`, CR NUL and
    // CR LF arrive as the one CR of Enter; otherwise (a file transfer) CR is data like any byte.
    void receive(std::string_view bytes, std::string& data, std::string& answers, bool keys = true);

    // Whether an option is on, on the server's side (WILL) or the client's (DO).
    bool server_does(std::uint8_t option) const { return server_[option].on; }
    bool client_does(std::uint8_t option) const { return client_[option].on; }

private:
    // One side of one option: on, asked for and not yet answered, and how many answers about it
    // were sent (a client that asks again and again gets a few, then silence).
    struct Side {
        bool on = false;
        bool asked = false;
        std::uint8_t answers = 0;
    };
    enum class State { DATA, COMMAND, OPTION, SUBNEGOTIATION, SUBNEGOTIATION_COMMAND };
    void take_option(std::uint8_t option, std::string& answers);
    void take_data(char byte, std::string& data, bool keys);

    std::array<Side, 256> server_ = initial(true);
    std::array<Side, 256> client_ = initial(false);
    static std::array<Side, 256> initial(bool server);
    State state_ = State::DATA;
    std::uint8_t verb_ = 0;
    bool after_cr_ = false;
};

namespace telnet {
inline constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                              SE = 240;
inline constexpr std::uint8_t OPTION_BINARY = 0, OPTION_ECHO = 1, OPTION_SUPPRESS_GO_AHEAD = 3;
}  // namespace telnet
