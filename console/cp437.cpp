#include "console/cp437.h"

#include <algorithm>
#include <utility>

namespace cp437 {
namespace {

// Stand-ins in byte order, 0x00-0x1F then 0x80-0xFF; printable ASCII stands for itself.
constexpr std::string_view ASCII_LOW = " oOv***.#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view ASCII_HIGH =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>.%#|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#_##^"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";

struct Reverse {
    std::array<std::pair<char32_t, std::uint8_t>, 256> entries{};
    Reverse() {
        for (int byte = 0; byte < 256; ++byte) {
            entries[byte] = {TO_UNICODE[byte], static_cast<std::uint8_t>(byte)};
        }
        std::sort(entries.begin(), entries.end());
    }
};

struct Utf8Glyphs {
    std::array<std::string, 256> glyphs;
    Utf8Glyphs() {
        for (int byte = 0; byte < 256; ++byte) {
            append_utf8(glyphs[byte], byte == 0 ? U' ' : TO_UNICODE[byte]);
        }
    }
};

}  // namespace

std::optional<std::uint8_t> from_unicode(char32_t code_point) {
    static const Reverse reverse;
    auto found = std::lower_bound(reverse.entries.begin(), reverse.entries.end(),
                                  std::pair<char32_t, std::uint8_t>{code_point, 0});
    if (found == reverse.entries.end() || found->first != code_point) return std::nullopt;
    return found->second;
}

std::string_view to_utf8(std::uint8_t byte) {
    static const Utf8Glyphs table;
    return table.glyphs[byte];
}

char to_ascii(std::uint8_t byte) {
    if (byte < 0x20) return ASCII_LOW[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    if (byte == 0x7F) return '^';
    return ASCII_HIGH[byte - 0x80];
}

std::optional<Decoded> decode_utf8(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) return Decoded{lead, 1};
    if ((lead & 0xE0) == 0xC0) { length = 2; code_point = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; code_point = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; code_point = lead & 0x07; }
    else return std::nullopt;
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < SMALLEST[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{code_point, length};
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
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
