// Arbitrary terminal input through curses and the key decoder: every key becomes one DOS key
// byte, or 0 and a scan code, or nothing.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/terminal_keys.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TERM", "xterm-256color", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // what a pipe holds at once
    int input[2];
    if (pipe(input) != 0) return 0;
    if (write(input[1], data, size) != static_cast<ssize_t>(size)) std::abort();
    close(input[1]);
    std::FILE* in = fdopen(input[0], "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    SCREEN* terminal = newterm(nullptr, out, in);
    if (terminal != nullptr) {
        set_term(terminal);
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(0);
        wint_t key = 0;
        int status;
        while ((status = get_wch(&key)) != ERR) {
            const std::string bytes = dos_key_bytes(status, static_cast<unsigned>(key));
            if (bytes.size() > 2 || (bytes.size() == 2 && bytes[0] != '\0')) std::abort();
        }
        endwin();
        delscreen(terminal);
    }
    std::fclose(out);
    std::fclose(in);
    return 0;
}
