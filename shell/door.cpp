// linkpaper-door: the reader for one caller of a BBS, or of a telnet service of its own.
//   linkpaper-door [--telnet] [--idle SECONDS] [DROPFILE]
//   linkpaper-door --help | --version
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "door/caller_line.h"
#include "door/door_device.h"
#include "door/drop_file.h"
#include "door/zmodem.h"
#include "saving/save_file.h"
#include "shell/page_one.h"

namespace {

constexpr const char* USAGE = "usage: linkpaper-door [--telnet] [--idle SECONDS] [DROPFILE]";
constexpr const char* HELP =
    "The reader of LinkPaper Magazine for one caller of a BBS, on standard input and output.\n"
    "\n"
    "  DROPFILE         DOOR32.SYS or DOOR.SYS from the board: the line, time left, emulation\n"
    "  --telnet         the line is a raw telnet connection\n"
    "  --idle SECONDS   how long the caller may leave the keys alone (300)\n"
    "  -h, --help       print this and end\n"
    "      --version    print the version and end\n"
    "\n"
    "Status: 0 once the call has begun; 1 for a drop file it cannot read; 2 for a command line\n"
    "it does not understand. man linkpaper-door tells a sysop how to set it up.\n";
constexpr std::string_view NEEDS_ANSI =
    "LinkPaper Magazine needs an ANSI terminal. Please turn ANSI on and call again.\r\n";

struct Options {
    bool help = false;
    bool version = false;
    bool telnet = false;
    int idle_seconds = 300;
    std::string drop_file;
};

bool positive(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

bool parse(int argc, char** argv, Options& options) {
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--telnet") {
            options.telnet = true;
        } else if (argument == "--idle") {
            if (++at == argc || !positive(argv[at], options.idle_seconds)) return false;
        } else if (argument.starts_with("-") || !options.drop_file.empty()) {
            return false;
        } else {
            options.drop_file = argument;
        }
    }
    return true;
}

int read_issue(CallerLine& line, const CallLimits& limits) {
    DoorDevice device(line, limits);
    Console console(device);
    ConsoleScope scope(console);
    // F2 sends the article to the caller: nothing a caller names is written on the board.
    ZmodemCourier courier(line, device);
    save_file.send_through(&courier);
    // The door's own arguments are none of the reader's: the title screens are shown.
    const char* const reader_arguments[] = {"linkpaper-door"};
    const int status = run_linkpaper(1, reader_arguments);
    save_file.send_through(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "%s\n", USAGE);
        return 2;
    }
    if (options.help || options.version) {
        if (options.help)
            std::printf("%s\n%s", USAGE, HELP);
        else
            std::printf("linkpaper-door %s\n", LINKPAPER_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    DropFile drop;
    if (!options.drop_file.empty()) {
        std::string complaint;
        const auto read = read_drop_file(options.drop_file, complaint);
        if (!read) {
            std::fprintf(stderr, "linkpaper-door: %s\n", complaint.c_str());
            return 1;
        }
        drop = *read;
    }
    const int input_fd = drop.socket.value_or(STDIN_FILENO);
    const int output_fd = drop.socket.value_or(STDOUT_FILENO);
    try {
        CallerLine line(input_fd, output_fd, options.telnet);
        if (!drop.ansi) {
            line.send(NEEDS_ANSI);
            return 0;
        }
        CallLimits limits;
        limits.idle = std::chrono::seconds(options.idle_seconds);
        if (!options.drop_file.empty()) limits.time_left = std::chrono::minutes(drop.minutes_left);
        return read_issue(line, limits);
    } catch (const ProgramEnd& end) {
        return end.status;  // the caller hung up before the reader began
    }
}
