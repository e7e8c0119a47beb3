// linkpaper: the reader for LinkPaper Magazine, Vol. 2 No. 6.
#include <unistd.h>

#include <clocale>

#include "console/console.h"
#include "console/stream_device.h"
#include "console/terminal_device.h"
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
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        TerminalDevice terminal(stdin, stdout);
        return run_on(terminal, argc, argv);
    }
    StreamDevice stream(STDIN_FILENO, STDOUT_FILENO);
    return run_on(stream, argc, argv);
}
