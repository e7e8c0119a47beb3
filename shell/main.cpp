// linkpaper: the reader for LinkPaper Magazine, Vol. 2 No. 6.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "terminal/line_speed.h"
#include "console/stream_device.h"
#include "terminal/description.h"
#include "terminal/device.h"
#include "saving/save_file.h"
#include "shell/page_one.h"

namespace {

int run_on(ConsoleDevice& device, int argc, char** argv) {
    Console console(device);
    ConsoleScope scope(console);
    const int status = run_linkpaper(argc, argv);
    save_file.close();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const LineSpeed line = line_speed_from(std::getenv("LINKPAPER_BAUD"));
    if (!line.complaint.empty()) std::fprintf(stderr, "%s\n", line.complaint.c_str());
    // The picture goes where standard output goes; the keys come from where standard input is.
    if (!isatty(STDOUT_FILENO)) {
        StreamDevice stream(STDIN_FILENO, STDOUT_FILENO);
        return run_on(stream, argc, argv);
    }
    std::string refusal;
    const auto terminal = describe_terminal(std::getenv("TERM"), STDOUT_FILENO, refusal);
    if (!terminal) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    const auto keys = isatty(STDIN_FILENO) ? TerminalDevice::Keys::FROM_TERMINAL
                                           : TerminalDevice::Keys::DOS_BYTES;
    TerminalDevice device(*terminal, STDIN_FILENO, STDOUT_FILENO, keys);
    if (line.bps != 0) device.pace_at(line.bps);
    return run_on(device, argc, argv);
}
