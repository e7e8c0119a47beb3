/*
 * Turns a code page 437 byte into UTF-8 text or a single ASCII character. The UTF-8 forms are
 * built once, on first use, through append_utf8; the ASCII forms come from two strings indexed by
 * byte.
 */
#include "console/cp437.h"

namespace cp437 {
namespace {

// Stand-ins in byte order, 0x00-0x1F then 0x80-0xFF; printable ASCII stands for itself.
constexpr std::string_view ASCII_LOW = " oOv***.#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view ASCII_HIGH =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>.%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_##^"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";

struct Utf8Glyphs {
    std::array<std::string, 256> glyphs;
    Utf8Glyphs() {
        for (int byte = 0; byte < 256; ++byte) {
            // Byte 0 becomes a space, so no NUL reaches the output.
            append_utf8(glyphs[byte], byte == 0 ? U' ' : TO_UNICODE[byte]);
        }
    }
};

}  // namespace

std::string_view to_utf8(std::uint8_t byte) {
    // The table is static, so the returned view stays valid after the call.
    static const Utf8Glyphs table;
    return table.glyphs[byte];
}

char to_ascii(std::uint8_t byte) {
    if (byte < 0x20) return ASCII_LOW[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    if (byte == 0x7F) return '^';
    return ASCII_HIGH[byte - 0x80];
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // U+2588, for example, becomes 0xE2 0x96 0x88.
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace cp437
