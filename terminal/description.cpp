#include "terminal/description.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "console/dos_keys.h"

namespace {

// Ships with ncurses everywhere and matches what nearly every emulator understands.
constexpr const char* FALLBACK_ENTRY = "xterm";

std::string* padding_target = nullptr;

int append_to_target(int byte) {
    padding_target->push_back(static_cast<char>(byte));
    return byte;
}

// terminfo's padding ($<5>) becomes delays or pad bytes as the entry and the line speed ask.
std::string padded(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    padding_target = &out;
    tputs(text, 1, append_to_target);
    padding_target = nullptr;
    return out;
}

const char* raw_string(const char* name) {
    const char* text = tigetstr(const_cast<char*>(name));
    return text == nullptr || text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

std::string padded_capability(const char* name) { return padded(raw_string(name)); }

std::string raw_capability(const char* name) {
    const char* text = raw_string(name);
    return text != nullptr ? text : "";
}

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

struct KeyCapability {
    const char* name;
    std::string dos_key;
};

const std::vector<KeyCapability>& key_capabilities() {
    static const std::vector<KeyCapability> keys = [] {
        std::vector<KeyCapability> table = {
            {"kcuu1", extended_key(SCAN_UP)},       {"kcud1", extended_key(SCAN_DOWN)},
            {"kcub1", extended_key(SCAN_LEFT)},     {"kcuf1", extended_key(SCAN_RIGHT)},
            {"khome", extended_key(SCAN_HOME)},     {"kend", extended_key(SCAN_END)},
            {"kpp", extended_key(SCAN_PGUP)},       {"knp", extended_key(SCAN_PGDN)},
            {"kich1", extended_key(SCAN_INSERT)},   {"kdch1", extended_key(SCAN_DELETE)},
            {"ka1", extended_key(SCAN_HOME)},       {"ka3", extended_key(SCAN_PGUP)},
            {"kc1", extended_key(SCAN_END)},        {"kc3", extended_key(SCAN_PGDN)},
            {"kcbt", extended_key(SCAN_SHIFT_TAB)}, {"kent", "\r"},
            {"kf11", extended_key(SCAN_F11)},       {"kf12", extended_key(SCAN_F12)},
        };
        static const char* const function_keys[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                                    "kf6", "kf7", "kf8", "kf9", "kf10"};
        for (int key = 0; key < 10; ++key)
            table.push_back({function_keys[key], extended_key(SCAN_F1 + key)});
        return table;
    }();
    return keys;
}

std::vector<EntryKey> entry_keys() {
    std::vector<EntryKey> keys;
    for (const KeyCapability& key : key_capabilities()) {
        const std::string sequence = raw_capability(key.name);
        // A one-byte key string (Backspace as ^H) is an ordinary byte to the decoder.
        if (sequence.size() >= 2) keys.push_back({sequence, key.dos_key});
    }
    return keys;
}

bool load_entry(const char* name, int fd) {
    int error = 0;
    if (cur_term != nullptr) del_curterm(set_curterm(nullptr));
    return setupterm(const_cast<char*>(name), fd, &error) == OK;
}

// The ANSI cursor address, 1-based row;column: what xterm, the Linux console, tmux and screen use.
bool cup_is_ansi(const std::string& cup) {
    if (cup.empty()) return false;
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{12, 7}, std::pair{199, 599}}) {
        const char* text = tiparm(cup.c_str(), row, column);
        if (text == nullptr || std::string_view(text) != "\x1B[" + std::to_string(row + 1) + ";" +
                                                             std::to_string(column + 1) + "H") {
            return false;
        }
    }
    return true;
}

// Whether the terminal says it shows 24-bit colour: COLORTERM, or the entry's RGB or Tc flag.
bool takes_truecolor(const char* colorterm) {
    if (colorterm != nullptr) {
        const std::string_view value = colorterm;
        if (value == "truecolor" || value == "24bit") return true;
    }
    return flag("RGB") || flag("Tc");
}

}  // namespace

void TerminalDescription::append_cursor_move(std::string& out, int row, int column) const {
    if (ansi_cursor_address) {
        // Made up in place and appended once: a frame has dozens of moves.
        constexpr int NUMBER = 11;  // the longest an int can be
        char move[2 + NUMBER + 1 + NUMBER + 1] = {'\x1B', '['};
        char* end = std::to_chars(move + 2, move + 2 + NUMBER, row + 1).ptr;
        *end++ = ';';
        end = std::to_chars(end, end + NUMBER, column + 1).ptr;
        *end++ = 'H';
        out.append(move, end);
        return;
    }
    out += padded(tiparm(move_format.c_str(), row, column));
}

std::string TerminalDescription::colour_sequence(const std::string& capability, int number) const {
    if (capability.empty()) return "";
    return padded(tiparm(capability.c_str(), number));
}

TerminalDescription ansi_bbs_terminal() {
    TerminalDescription terminal;
    terminal.name = "ansi-bbs";
    terminal.clear = "\x1B[2J";
    terminal.reset = "\x1B[0m";
    terminal.bold = "\x1B[1m";
    terminal.blink = "\x1B[5m";
    // ANSI.SYS erases to the end of a line, and the whole screen only.
    terminal.erase_line = "\x1B[K";
    terminal.ansi_cursor_address = true;
    terminal.foreground_format = "\x1B[3%p1%dm";
    terminal.background_format = "\x1B[4%p1%dm";
    terminal.colour = true;
    terminal.depth = ColourDepth::EIGHT;
    terminal.unicode = false;
    terminal.code_page_437 = true;
    terminal.back_colour_erase = true;
    terminal.keys = {{"\x1B[K", extended_key(SCAN_END)},
                     {"\x1B[V", extended_key(SCAN_PGUP)},
                     {"\x1B[U", extended_key(SCAN_PGDN)}};
    return terminal;
}

std::optional<TerminalDescription> describe_terminal(const char* term, int fd,
                                                     std::string& refusal) {
    TerminalDescription terminal;
    if (term != nullptr && *term != '\0' && load_entry(term, fd)) {
        terminal.name = term;
    } else if (load_entry(FALLBACK_ENTRY, fd)) {
        terminal.name = FALLBACK_ENTRY;
        terminal.fallback_note =
            (term == nullptr || *term == '\0'
                 ? std::string("linkpaper: TERM is not set")
                 : "linkpaper: no terminfo entry for TERM \"" + std::string(term) + "\"") +
            "; drew for \"" + FALLBACK_ENTRY + "\"\n";
    } else {
        refusal = "linkpaper: no terminfo entry for \"" + std::string(term ? term : "") +
                  "\" nor \"" + FALLBACK_ENTRY + "\"";
        return std::nullopt;
    }
    terminal.move_format = raw_capability("cup");
    terminal.clear = padded_capability("clear");
    if (terminal.move_format.empty() || terminal.clear.empty()) {
        refusal = "linkpaper: the terminal \"" + terminal.name +
                  "\" cannot move the cursor or clear the screen";
        return std::nullopt;
    }
    terminal.ansi_cursor_address = cup_is_ansi(terminal.move_format);
    terminal.reset = padded_capability("sgr0");
    terminal.bold = padded_capability("bold");
    terminal.blink = padded_capability("blink");
    terminal.reverse = padded_capability("rev");
    terminal.erase_line = padded_capability("el");
    terminal.erase_below = padded_capability("ed");
    terminal.enter_alternate = padded_capability("smcup");
    terminal.leave_alternate = padded_capability("rmcup");
    terminal.keypad_on = padded_capability("smkx");
    terminal.keypad_off = padded_capability("rmkx");
    terminal.show_cursor = padded_capability("cnorm");
    terminal.hide_cursor = padded_capability("civis");
    terminal.foreground_format = raw_capability("setaf");
    terminal.background_format = raw_capability("setab");
    const int colours = tigetnum(const_cast<char*>("colors"));
    terminal.colour =
        colours >= 8 && !terminal.foreground_format.empty() && !terminal.background_format.empty();
    if (colours >= 256) {
        terminal.depth = ColourDepth::XTERM_256;
    } else if (colours >= 16) {
        terminal.depth = ColourDepth::SIXTEEN;
    }
    if (terminal.colour && takes_truecolor(std::getenv("COLORTERM")))
        terminal.depth = ColourDepth::TRUECOLOR;
    terminal.back_colour_erase = flag("bce");
    terminal.last_cell_safe = flag("xenl");
    terminal.insert_blank = padded_capability("ich1");
    if (const std::string insert = raw_capability("ich");
        terminal.insert_blank.empty() && !insert.empty())
        terminal.insert_blank = padded(tiparm(insert.c_str(), 1));
    terminal.keys = entry_keys();
    const char* codeset = nl_langinfo(CODESET);
    terminal.unicode = codeset != nullptr && std::string_view(codeset) == "UTF-8";
    return terminal;
}
