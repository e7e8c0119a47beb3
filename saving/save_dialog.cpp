#include "saving/save_dialog.h"

#include <cstring>
#include <string>

#include "console/attribute.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/dialog_box.h"
#include "console/dos_keys.h"
#include "issue/main_texts.h"
#include "saving/save_file.h"

char file_name[FILE_NAME_SIZE];

namespace {

constexpr int BLINKING_RED = BLINK_BIT | RED;

constexpr std::uint8_t BACKSPACE = 8;
constexpr std::uint8_t ENTER = 13;

constexpr const char* PROMPT_SAVE_AS = "\n\r\n\r       Save this article as :";
constexpr const char* PROMPT_ABORT = "\n\r       ( ESC to abort )";
constexpr const char* TO_ENTRY = "\n\r\n\r       ";
constexpr const char* ERASE_LAST = " \b";
constexpr const char* ERASE_IGNORED = "\b \b";
constexpr const char* CANNOT_OPEN = "\n\r  Sorry, LinkPaper Magazine\n\r  cannot open %s";
constexpr const char* COULD_NOT_WRITE =
    "\n\r\n\r  Sorry, LinkPaper Magazine\n\r  could not write %s";
constexpr const char* SAVING = "\n\r\n\r    >>>>>Saving this article<<<<<";

// The typed name as a path: each code page 437 character as its UTF-8.
std::string path_of(const char* name) {
    std::string path;
    for (const char* at = name; *at != '\0'; ++at)
        path += cp437::to_utf8(static_cast<std::uint8_t>(*at));
    return path;
}

// Reads the name key by key with echo; false when ESC abandons it.
bool read_file_name() {
    std::size_t length = 0;
    while (true) {
        const std::uint8_t key = console_read_key_echo();
        if (key == ESC) return false;
        if (key == BACKSPACE) {
            if (length > 0) {
                file_name[--length] = '\0';
                console_write(ERASE_LAST);
            }
        } else if (key == ENTER) {
            if (length > 0) return true;
        } else if (key != 0) {
            // A 60th character is not taken, and its echo is taken back.
            if (length < FILE_NAME_SIZE - 1) {
                file_name[length++] = static_cast<char>(key);
                file_name[length] = '\0';
            } else {
                console_write(ERASE_IGNORED);
            }
        }
    }
}

}  // namespace

std::int16_t save_article_dialog() {
    std::memset(file_name, 0, sizeof file_name);
    open_dialog_box();
    console_write(PROMPT_SAVE_AS);
    console_write(PROMPT_ABORT);
    console_write(TO_ENTRY);
    if (!read_file_name()) return SAVE_ABANDONED;

    if (!save_file.open(path_of(file_name))) {
        console_write_formatted(CANNOT_OPEN, file_name);
        console_read_key();
        return SAVE_ABANDONED;
    }
    console_set_foreground(BLINKING_RED);
    console_write(SAVING);
    console_window(WHOLE_SCREEN.left, WHOLE_SCREEN.top, WHOLE_SCREEN.right, WHOLE_SCREEN.bottom);
    console_show_now();  // the line stays up while the pages are written
    save_file.write(SAVE_HEADER);
    return SAVE_OPENED;
}

bool finish_save() {
    // Nothing of a failed save is on disk any more when the message shows, whatever ends the
    // program after it.
    if (save_file.close()) return true;
    use_dialog_panel();
    console_clear_window();
    console_write_formatted(COULD_NOT_WRITE, file_name);
    console_read_key();
    return false;
}
