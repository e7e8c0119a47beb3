// linkpaper: the reader for LinkPaper Magazine, Vol. 2 No. 6.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/key_source.h"
#include "console/stream_device.h"
#include "saving/save_file.h"
#include "shell/page_one.h"
#include "terminal/description.h"
#include "terminal/device.h"
#include "terminal/keyboard.h"
#include "terminal/line_speed.h"
#include "terminal/signals.h"

namespace {

// Both output paths in main end here, so either device gets the same setup and teardown. The scope
// is declared after the console and is therefore destroyed before it, and save_file is closed
// while both still exist.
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
    const bool keys_from_terminal = isatty(STDIN_FILENO);
    std::string refusal;
    // The picture goes where standard output goes; the keys come from where standard input is.
    if (!isatty(STDOUT_FILENO)) {
        if (!keys_from_terminal) {
            DosByteKeys keys(STDIN_FILENO);
            StreamDevice stream(keys, STDOUT_FILENO);
            return run_on(stream, argc, argv);
        }
        // Typed keys, though the picture goes elsewhere: no echo, no waiting for Enter, and
        // function keys decoded, as on the terminal device. A terminal that cannot be drawn on
        // still has a keyboard.
        const auto terminal = describe_terminal(std::getenv("TERM"), STDIN_FILENO, refusal);
        TerminalHold hold(keyboard_handover(STDIN_FILENO));
        TerminalKeys keys(terminal.value_or(TerminalDescription{}), STDIN_FILENO, hold);
        StreamDevice stream(keys, STDOUT_FILENO);
        return run_on(stream, argc, argv);
    }
    const auto terminal = describe_terminal(std::getenv("TERM"), STDOUT_FILENO, refusal);
    if (!terminal) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    if (keys_from_terminal) {
        InteractiveTerminal both(*terminal, STDIN_FILENO, STDOUT_FILENO);
        if (line.bps != 0) both.device.pace_at(line.bps);
        return run_on(both.device, argc, argv);
    }
    // DOS key bytes from a pipe or a file, the picture on the terminal, whose modes are taken
    // so that keys typed there neither echo nor wait for Enter.
    TerminalHold hold(screen_handover(*terminal, STDOUT_FILENO));
    DosByteKeys keys(STDIN_FILENO, hold.wait_mask());
    TerminalDevice device(*terminal, hold, keys, STDOUT_FILENO);
    if (line.bps != 0) device.pace_at(line.bps);
    return run_on(device, argc, argv);
}
