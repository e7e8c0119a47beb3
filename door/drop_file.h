// The drop file a BBS leaves for a door: who is calling, on which line, for how long, and
// whether their terminal takes ANSI. Two forms are read: DOOR32.SYS (eleven lines) and the
// 52-line DOOR.SYS, told apart by the first line, which is a COM port only in DOOR.SYS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DropFile {
    // Where the caller's line is: the door's standard input and output, or a socket the BBS
    // opened and handed down (DOOR32.SYS comm type 2).
    std::optional<int> socket;
    int minutes_left = 0;
    bool ansi = true;
};

// The longest drop file read, and the longest line kept: a real one is a few hundred bytes.
inline constexpr std::size_t DROP_FILE_LIMIT = std::size_t{64} * 1024;
inline constexpr std::size_t DROP_LINE_LIMIT = 256;

// Reads a drop file's text; nothing, with `complaint` saying why, when it is neither form.
std::optional<DropFile> parse_drop_file(std::string_view text, std::string& complaint);
// Reads the drop file at `path`, at most DROP_FILE_LIMIT bytes of it.
std::optional<DropFile> read_drop_file(const std::string& path, std::string& complaint);
