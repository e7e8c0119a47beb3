// What a caller and a BBS hand the door: arbitrary bytes from the caller through the telnet
// layer, in pieces the first byte sizes, both as keys and as a transfer's data; and the same
// bytes as a drop file. The data never outgrows the input, the answers stay within their
// bound, and a drop file is read or refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/drop_file.h"
#include "door/telnet.h"

namespace {

// At most four answers of three bytes for each side of each option.
constexpr std::size_t MOST_ANSWER_BYTES = 4 * 3 * 2 * 256;

void through_telnet(std::string_view input, std::size_t piece, bool keys) {
    TelnetLine line;
    std::string data, answers;
    for (std::size_t at = 0; at < input.size(); at += piece)
        line.receive(input.substr(at, piece), data, answers, keys);
    if (data.size() > input.size() || answers.size() > MOST_ANSWER_BYTES) std::abort();
    std::string escaped;
    TelnetLine::escape(data, escaped);
    // The escaped data, sent back, is the data again.
    TelnetLine echo;
    std::string again, none;
    echo.receive(escaped, again, none, false);
    if (again != data) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::size_t piece = 1 + bytes[0] % 16;
    through_telnet(input, piece, true);
    through_telnet(input, piece, false);
    std::string complaint;
    if (!parse_drop_file(input, complaint) && complaint.empty()) std::abort();
    return 0;
}
