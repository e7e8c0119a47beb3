#include "saving/plain_text_writer.h"

#include <string>

#include "saving/save_file.h"

namespace {

bool is_letter(char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }

}  // namespace

void write_plain_text(Page page) {
    std::string text;
    int column = 0;
    for (const char* at = page; *at != '\0'; ++at) {
        if (*at == '\x1B') {
            // A sequence ends at its first letter; a page that ends first ends the conversion.
            while (*at != '\0' && !is_letter(*at)) ++at;
            if (*at == '\0') break;
        } else if (*at == '\n') {
            text += "\r\n";
            column = 0;
        } else {
            if (column == PLAIN_TEXT_COLUMNS) {
                text += '\r';
                column = 0;
            }
            text += *at;
            ++column;
        }
    }
    save_file.write(text);
}
