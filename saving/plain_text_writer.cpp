#include "saving/plain_text_writer.h"

#include "console/escape_sequences.h"
#include "saving/save_file.h"

std::string plain_text(Page page) {
    std::string text;
    int column = 0;
    for (const char* at = page; *at != '\0'; ++at) {
        if (*at == ESCAPE) {
            // A sequence ends at its first letter; a page that ends first ends the conversion.
            while (*at != '\0' && !ends_sequence(*at)) ++at;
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
    return text;
}

void write_plain_text(Page page) { save_file.write(plain_text(page)); }
