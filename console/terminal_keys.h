// Keys from a curses terminal as the DOS keyboard gave them: one byte, or 0 and a scan code.
#pragma once

#include <string>

// `status` and `key` as wget_wch returned them (KEY_CODE_YES with a curses key code, or OK
// with a character). Empty for what is no key (a resize, a character code page 437 lacks).
std::string dos_key_bytes(int status, unsigned key);
