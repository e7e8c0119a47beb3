#include "door/drop_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <vector>

#include "console/unique_fd.h"

namespace {

constexpr std::size_t DOOR_SYS_LINES = 52;  // the longer form; nothing after it is read

// Lines 1-based, CR LF or LF ended, each cut to DROP_LINE_LIMIT bytes.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < DOOR_SYS_LINES) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line.substr(0, DROP_LINE_LIMIT));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<int> number(std::string_view text) {
    text = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<DropFile> refused(std::string& complaint, std::string why) {
    complaint = std::move(why);
    return std::nullopt;
}

// DOOR32.SYS: comm type (0 local, 1 serial, 2 telnet), its handle, baud, BBS name, user record,
// real name, handle, security level, minutes left, emulation (0 ASCII, 1 ANSI, ...), node.
constexpr std::size_t DOOR32_LINES = 11;
constexpr std::size_t DOOR32_COMM_TYPE = 1, DOOR32_HANDLE = 2, DOOR32_MINUTES = 9,
                      DOOR32_EMULATION = 10;
constexpr int COMM_TELNET = 2;

std::optional<DropFile> door32(const std::vector<std::string_view>& lines, std::string& complaint) {
    if (lines.size() < DOOR32_LINES)
        return refused(complaint, "DOOR32.SYS ends at line " + std::to_string(lines.size()) +
                                      " of " + std::to_string(DOOR32_LINES));
    const auto comm = number(lines[DOOR32_COMM_TYPE - 1]);
    const auto handle = number(lines[DOOR32_HANDLE - 1]);
    const auto minutes = number(lines[DOOR32_MINUTES - 1]);
    const auto emulation = number(lines[DOOR32_EMULATION - 1]);
    if (!comm || !handle || !minutes || !emulation)
        return refused(complaint, "DOOR32.SYS: a number is not a number");
    DropFile drop;
    if (*comm == COMM_TELNET) {
        if (*handle < 0) return refused(complaint, "DOOR32.SYS: no socket handle");
        drop.socket = *handle;
    }
    drop.minutes_left = *minutes;
    drop.ansi = *emulation != 0;  // ANSI, and the graphics modes that include it
    return drop;
}

// DOOR.SYS, the 52-line form: line 1 the COM port ("COM0:" local), line 19 minutes left,
// line 20 the graphics mode ("GR" ANSI, "NG" none, "7E" seven-bit text).
constexpr std::size_t DOOR_SYS_MINUTES = 19, DOOR_SYS_GRAPHICS = 20;

std::optional<DropFile> door_sys(const std::vector<std::string_view>& lines,
                                 std::string& complaint) {
    if (lines.size() < DOOR_SYS_LINES)
        return refused(complaint, "DOOR.SYS ends at line " + std::to_string(lines.size()) + " of " +
                                      std::to_string(DOOR_SYS_LINES));
    const auto minutes = number(lines[DOOR_SYS_MINUTES - 1]);
    if (!minutes) return refused(complaint, "DOOR.SYS: line 19 is not the minutes left");
    DropFile drop;
    drop.minutes_left = *minutes;
    drop.ansi = trimmed(lines[DOOR_SYS_GRAPHICS - 1]) == "GR";
    return drop;
}

bool names_a_com_port(std::string_view line) {
    line = trimmed(line);
    return line.size() >= 3 && std::toupper(static_cast<unsigned char>(line[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(line[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(line[2])) == 'M';
}

}  // namespace

std::optional<DropFile> parse_drop_file(std::string_view text, std::string& complaint) {
    const std::vector<std::string_view> lines = lines_of(text.substr(0, DROP_FILE_LIMIT));
    if (lines.empty()) return refused(complaint, "the drop file is empty");
    return names_a_com_port(lines[0]) ? door_sys(lines, complaint) : door32(lines, complaint);
}

std::optional<DropFile> read_drop_file(const std::string& path, std::string& complaint) {
    // Read with the system's calls: a file stream would bring the C++ stream library into the
    // door and more than double it.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return refused(complaint, "cannot read the drop file " + path);
    std::string text(DROP_FILE_LIMIT, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = read(file.get(), text.data() + size, text.size() - size);
        if (n == 0) break;
        if (n > 0)
            size += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            return refused(complaint, "cannot read the drop file " + path);
    }
    text.resize(size);
    return parse_drop_file(text, complaint);
}
