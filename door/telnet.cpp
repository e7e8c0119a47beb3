#include "door/telnet.h"

using namespace telnet;

namespace {

// Answers sent about one side of one option before the server stops answering it: enough for
// any honest negotiation, a bound for a client that loops.
constexpr std::uint8_t MAX_ANSWERS = 4;

bool server_wants(std::uint8_t option) {
    return option == OPTION_BINARY || option == OPTION_ECHO || option == OPTION_SUPPRESS_GO_AHEAD;
}
bool client_wanted(std::uint8_t option) { return option == OPTION_BINARY; }

void answer(std::string& answers, std::uint8_t verb, std::uint8_t option) {
    answers += static_cast<char>(IAC);
    answers += static_cast<char>(verb);
    answers += static_cast<char>(option);
}

}  // namespace

std::string_view TelnetLine::greeting() {
    static constexpr char GREETING[] = {char(IAC), char(WILL), char(OPTION_ECHO),
                                        char(IAC), char(WILL), char(OPTION_SUPPRESS_GO_AHEAD),
                                        char(IAC), char(WILL), char(OPTION_BINARY),
                                        char(IAC), char(DO),   char(OPTION_BINARY)};
    return {GREETING, sizeof GREETING};
}

std::array<TelnetLine::Side, 256> TelnetLine::initial(bool server) {
    std::array<Side, 256> sides{};
    for (int option = 0; option < 256; ++option) {
        const auto code = static_cast<std::uint8_t>(option);
        sides[code].asked = server ? server_wants(code) : client_wanted(code);
    }
    return sides;
}

void TelnetLine::escape(std::string_view bytes, std::string& out) {
    for (char byte : bytes) {
        out += byte;
        if (static_cast<std::uint8_t>(byte) == IAC) out += byte;
    }
}

// RFC 854's rules: a request for the state an option is in is not answered, an answer to the
// server's own request is not answered again, anything unwanted is refused.
void TelnetLine::take_option(std::uint8_t option, std::string& answers) {
    const bool about_server = verb_ == DO || verb_ == DONT;
    const bool enable = verb_ == DO || verb_ == WILL;
    Side& side = about_server ? server_[option] : client_[option];
    const bool wanted = about_server ? server_wants(option) : client_wanted(option);
    const std::uint8_t agree = about_server ? WILL : DO;
    const std::uint8_t refuse = about_server ? WONT : DONT;
    std::uint8_t reply = 0;
    if (enable && !side.on) {
        if (wanted) {
            side.on = true;
            if (!side.asked) reply = agree;
        } else {
            reply = refuse;
        }
    } else if (!enable && (side.on || side.asked)) {
        if (side.on && !side.asked) reply = refuse;
        side.on = false;
    }
    side.asked = false;
    if (reply != 0 && side.answers < MAX_ANSWERS) {
        ++side.answers;
        answer(answers, reply, option);
    }
}

void TelnetLine::take_data(char byte, std::string& data, bool keys) {
    if (keys && after_cr_) {
        after_cr_ = false;
        if (byte == '\0' || byte == '\n') return;
    }
    after_cr_ = keys && byte == '\r';
    data += byte;
}

void TelnetLine::receive(std::string_view bytes, std::string& data, std::string& answers,
                         bool keys) {
    for (char byte : bytes) {
        const auto code = static_cast<std::uint8_t>(byte);
        switch (state_) {
        case State::DATA:
            if (code == IAC)
                state_ = State::COMMAND;
            else
                take_data(byte, data, keys);
            break;
        case State::SUBNEGOTIATION:
            // Nothing of a subnegotiation is kept: no option that has one is taken.
            if (code == IAC) state_ = State::SUBNEGOTIATION_COMMAND;
            break;
        case State::SUBNEGOTIATION_COMMAND:
            if (code == IAC) {
                state_ = State::SUBNEGOTIATION;
                break;
            }
            [[fallthrough]];  // SE ends it; any other command ends it too and is taken
        case State::COMMAND:
            state_ = State::DATA;
            if (code == IAC) {
                take_data(byte, data, keys);
            } else if (code >= WILL && code <= DONT) {
                verb_ = code;
                state_ = State::OPTION;
            } else if (code == SB) {
                state_ = State::SUBNEGOTIATION;
            }  // SE, NOP, GA, break, interrupt and the rest: nothing for a door
            break;
        case State::OPTION:
            take_option(code, answers);
            state_ = State::DATA;
            break;
        }
    }
}
