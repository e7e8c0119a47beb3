#include "issue/rules/house_style.h"

#include <algorithm>
#include <cctype>

#include "console/cp437.h"

using namespace std::literals;

namespace {

struct Position {
    int line;
    int column;
};

// A run of text drawn without a cursor movement between its characters: a line of prose, a
// credit placed on the screen, a cell of a table. Characters outside ASCII stand as 0x01, so
// they part words like a blank does.
struct Segment {
    std::string text;
    std::vector<Position> positions;  // one per character of text
};

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The lines of the sheet's fenced block opened by "```name".
std::vector<std::string_view> block_lines(std::string_view sheet, std::string_view name) {
    std::vector<std::string_view> lines;
    bool inside = false;
    for (std::size_t start = 0; start < sheet.size();) {
        std::size_t end = sheet.find('\n', start);
        if (end == std::string_view::npos) end = sheet.size();
        const std::string_view line = sheet.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, 3) == "```") {
            if (inside) return lines;
            inside = line.substr(3) == name;
        } else if (inside && !trimmed(line).empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<Segment> drawn_segments(std::string_view utf8) {
    std::vector<Segment> segments(1);
    Position at{1, 1};
    auto close = [&segments] {
        if (!segments.back().text.empty()) segments.emplace_back();
    };
    for (std::size_t offset = 0; offset < utf8.size();) {
        const auto decoded = cp437::decode_utf8(utf8.substr(offset));
        const char32_t code_point = decoded ? decoded->code_point : U'\x01';
        const std::size_t length = decoded ? decoded->length : 1;
        if (code_point == U'\x1B') {
            // A colour change keeps the run; any cursor movement ends it.
            std::size_t end = offset + 1;
            while (end < utf8.size() && !std::isalpha(static_cast<unsigned char>(utf8[end]))) ++end;
            const bool colour = end < utf8.size() && utf8[end] == 'm';
            at.column += static_cast<int>(end + 1 - offset);
            offset = end + 1;
            if (!colour) close();
            continue;
        }
        offset += length;
        if (code_point == U'\n') {
            close();
            at = {at.line + 1, 1};
            continue;
        }
        segments.back().text += code_point < 0x80 ? static_cast<char>(code_point) : '\x01';
        segments.back().positions.push_back(at);
        ++at.column;
    }
    return segments;
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

void check_banned(const Segment& segment, const HouseStyle& style,
                  std::vector<SourceFault>& faults) {
    const std::string text = lower(segment.text);
    for (const std::string& form : style.banned) {
        for (std::size_t at = text.find(form); at != std::string::npos;
             at = text.find(form, at + 1)) {
            const bool starts = at == 0 || !is_word_char(text[at - 1]);
            const std::size_t end = at + form.size();
            const bool ends = end == text.size() || !is_word_char(text[end]);
            if (starts && ends) {
                const Position where = segment.positions[at];
                faults.push_back({where.line, where.column,
                                  "\"" + segment.text.substr(at, form.size()) +
                                      "\" is on the style sheet's banned list"});
            }
        }
    }
}

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Every 555 number, "(804) 555-0187", "804-555-0187", "1-800-555-0163" or a bare "555-0122",
// written as "804-555-0187" or "555-0122"; anything else on the sheet's list is a slip.
void check_numbers(const Segment& segment, const HouseStyle& style,
                   std::vector<SourceFault>& faults) {
    const std::string& text = segment.text;
    for (std::size_t at = text.find("555-"); at != std::string::npos;
         at = text.find("555-", at + 1)) {
        if ((at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) ||
            !is_digits(text.substr(at + 4, 4)) ||
            (at + 8 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 8])))) {
            continue;
        }
        std::string number = text.substr(at, 8);
        std::size_t start = at;
        if (at >= 4 && text[at - 1] == '-' && is_digits(text.substr(at - 4, 3))) {
            start = at - 4;
        } else if (at >= 6 && text.compare(at - 6, 1, "(") == 0 &&
                   text.compare(at - 2, 2, ") ") == 0 && is_digits(text.substr(at - 5, 3))) {
            start = at - 6;
        } else if (at >= 5 && text[at - 5] == '(' && text[at - 1] == ')' &&
                   is_digits(text.substr(at - 4, 3))) {
            start = at - 5;
        }
        if (start != at)
            number = text.substr(text[start] == '(' ? start + 1 : start, 3) + "-" + number;
        const bool known =
            std::any_of(style.numbers.begin(), style.numbers.end(), [&](const std::string& listed) {
                return start != at ? listed == number
                                   : listed.size() >= number.size() &&
                                         listed.compare(listed.size() - number.size(),
                                                        number.size(), number) == 0;
            });
        if (!known) {
            const Position where = segment.positions[start];
            faults.push_back(
                {where.line, where.column, number + " is not a number on the style sheet"});
        }
    }
}

// One word of a person's name as printed: "Marla", "Farrow-Pike", "O'Neal", or an initial "P.".
std::size_t name_word_end(const std::string& text, std::size_t at) {
    if (at >= text.size() || !std::isupper(static_cast<unsigned char>(text[at]))) return 0;
    if (at + 1 < text.size() && text[at + 1] == '.') return at + 2;
    std::size_t end = at + 1;
    while (end < text.size()) {
        if (std::islower(static_cast<unsigned char>(text[end]))) {
            ++end;
        } else if ((text[end] == '-' || text[end] == '\'') && end + 1 < text.size() &&
                   std::isalpha(static_cast<unsigned char>(text[end + 1]))) {
            end += 2;  // "Tanaka-Crisp", "O'Neal"
        } else {
            break;
        }
    }
    return end > at + 1 ? end : 0;
}

struct Credit {
    std::vector<std::string> words;  // the name, without a title or a quoted nickname
    std::size_t start = 0;
    std::size_t end = 0;
};

Credit read_credit(const std::string& text, std::size_t at) {
    Credit credit;
    credit.start = at;
    for (std::string_view title : {"Dr. "sv, "Mr. "sv, "Mrs. "sv, "Rev. "sv}) {
        if (text.compare(at, title.size(), title) == 0) at += title.size();
    }
    while (credit.words.size() < 4) {
        std::size_t next = at;
        if (!credit.words.empty()) {
            if (next >= text.size() || text[next] != ' ') break;
            ++next;
            if (next < text.size() && text[next] == '"') {
                const std::size_t closing = text.find("\" ", next + 1);
                if (closing == std::string::npos) break;
                next = closing + 2;
            }
        }
        const std::size_t end = name_word_end(text, next);
        if (end == 0) break;
        credit.words.push_back(text.substr(next, end - next));
        credit.end = at = end;
    }
    return credit;
}

bool dot_leader_at(const std::string& text, std::size_t at) {
    return text.compare(at, 3, " ..") == 0;
}

// The staff title written after a name ("Marla Quince, Editor in Chief", or a masthead's
// "Marla Quince ...... Editor in Chief"), or "".
std::string title_after(const std::string& text, std::size_t at) {
    const bool leader = dot_leader_at(text, at);
    while (at < text.size() && (text[at] == ' ' || (leader && text[at] == '.'))) ++at;
    if (!leader && at < text.size() && text[at] == ',') ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ',' && text[end] != '.' && text[end] != '\x01') ++end;
    const std::string words = trimmed(std::string_view(text).substr(at, end - at));
    for (std::string_view title : {"Editor in Chief"sv, "Editor"sv, "Publisher"sv}) {
        if (words.size() >= title.size() &&
            words.compare(words.size() - title.size(), title.size(), title) == 0) {
            return words;
        }
    }
    return {};
}

void check_credit(const Segment& segment, const Credit& credit, const HouseStyle& style,
                  std::vector<SourceFault>& faults) {
    if (credit.words.empty()) return;
    const Position where = segment.positions[credit.start];
    // The longest leading run of words that is a name on the roster.
    std::string name;
    std::string candidate;
    for (const std::string& word : credit.words) {
        candidate += (candidate.empty() ? "" : " ") + word;
        if (style.roster.count(candidate)) name = candidate;
    }
    if (name.empty()) {
        faults.push_back({where.line, where.column,
                          "\"" + candidate + "\" is credited but not on the style sheet's roster"});
        return;
    }
    const std::string title = name == candidate ? title_after(segment.text, credit.end) : "";
    if (!title.empty() && style.roster.at(name).rfind(title, 0) != 0) {
        faults.push_back({where.line, where.column,
                          name + " signs as " + title + ", but the roster makes " + name + " " +
                              style.roster.at(name)});
    }
}

// Words before "by" or "of" that make what follows a credit: "a column by", "compiled by",
// "the column of".
bool is_credit_cue(std::string_view word) {
    static constexpr std::string_view cues[] = {
        "column", "compiled", "told",   "chapters", "kept",     "set",   "written",
        "drawn",  "serial",   "lesson", "answered", "reviewed", "edited"};
    return std::find(std::begin(cues), std::end(cues), word) != std::end(cues);
}

bool is_sysop_cue(std::string_view word) {
    return word == "Sysop" || word == "SYSOP" || word == "sysop" || word == "SysOp";
}

void check_credits(const Segment& segment, const HouseStyle& style,
                   std::vector<SourceFault>& faults) {
    const std::string& text = segment.text;
    std::size_t first = 0;
    while (first < text.size() && !is_word_char(text[first]) && text[first] != '-') ++first;
    // A sign-off, or a byline that opens a placed line: "- Dewey Hatcher", "by Eliza Marchbanks".
    for (std::string_view opener : {"- "sv, "by "sv, "By "sv, "from "sv}) {
        if (text.compare(first, opener.size(), opener) == 0) {
            check_credit(segment, read_credit(text, first + opener.size()), style, faults);
        }
    }
    // A masthead line: the name, a dot leader, a staff title.
    if (const Credit staff = read_credit(text, first); !staff.words.empty() &&
                                                       dot_leader_at(text, staff.end) &&
                                                       !title_after(text, staff.end).empty()) {
        check_credit(segment, staff, style, faults);
    }
    for (std::size_t at = first; at < text.size(); ++at) {
        if ((at > 0 && is_word_char(text[at - 1])) || !is_word_char(text[at])) continue;
        std::size_t name_at = at;
        while (name_at < text.size() && is_word_char(text[name_at])) ++name_at;
        const std::string word = text.substr(at, name_at - at);
        const bool sysop = is_sysop_cue(word);
        if (sysop) {
            if (name_at < text.size() && text[name_at] == ':') ++name_at;
        } else if ((word == "by" || word == "of") && at > first) {  // an opening "by" is read above
            std::size_t before = at - 1;
            while (before > 0 && text[before - 1] != ' ') --before;
            if (!is_credit_cue(lower(text.substr(before, at - 1 - before)))) continue;
        } else {
            continue;
        }
        if (name_at >= text.size() || text[name_at] != ' ') continue;
        const Credit credit = read_credit(text, name_at + 1);
        // "A Sysop Keeps a Diary" is a heading: a sysop's credit gives a whole name.
        if (sysop && credit.words.size() < 2) continue;
        check_credit(segment, credit, style, faults);
    }
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "(804)" or "804-", the area code of a number whose other digits follow.
bool ends_with_area_code(std::string_view text) {
    if (ends_with(text, ")") && text.size() >= 5) {
        return text[text.size() - 5] == '(' && is_digits(text.substr(text.size() - 4, 3));
    }
    return ends_with(text, "-") && text.size() >= 4 && is_digits(text.substr(text.size() - 4, 3));
}

// "2:00", the hour of a time whose "a.m." or "p.m." follows.
bool ends_with_hour(std::string_view text) {
    return text.size() >= 4 && text[text.size() - 3] == ':' &&
           is_digits(text.substr(text.size() - 2)) &&
           std::isdigit(static_cast<unsigned char>(text[text.size() - 4]));
}

// A line that ends in the middle of a name, a board, a town, a number or a time, and the next
// line that finishes it: "Marla" / "Quince", "(804)" / "555-0187", "2:00" / "a.m.".
void check_line_end(const Segment& before, const Segment& after, const HouseStyle& style,
                    std::vector<SourceFault>& faults) {
    if (before.text.empty() || after.text.empty() ||
        after.positions.front().line != before.positions.back().line + 1) {
        return;
    }
    const std::string left = before.text.substr(0, before.text.find_last_not_of(' ') + 1);
    const std::string right =
        after.text.substr(std::min(after.text.find_first_not_of(' '), after.text.size()));
    if (left.empty() || right.empty()) return;
    const std::size_t last_word = left.find_last_of(' ') + 1;
    auto fault = [&](std::size_t at, const std::string& what) {
        const Position where = before.positions[at];
        faults.push_back({where.line, where.column, "\"" + what + "\" is broken across two lines"});
    };
    const std::string joined = left + " " + right;
    for (const std::string& phrase : style.unbroken) {
        const std::size_t from = left.size() > phrase.size() ? left.size() - phrase.size() : 0;
        for (std::size_t at = joined.find(phrase, from);
             at != std::string::npos && at < left.size(); at = joined.find(phrase, at + 1)) {
            const std::size_t end = at + phrase.size();
            const bool whole = (at == 0 || !is_word_char(joined[at - 1])) &&
                               (end == joined.size() || !is_word_char(joined[end]));
            if (whole && end > left.size() + 1) fault(at, phrase);
        }
    }
    const std::string word = left.substr(last_word);
    const std::string next = right.substr(0, right.find(' '));
    if (ends_with_area_code(word) && next.starts_with("555-"))
        fault(last_word, word + " " + next.substr(0, 8));
    if (ends_with_hour(word) && (next.starts_with("a.m.") || next.starts_with("p.m.")))
        fault(last_word, word + " " + next.substr(0, 4));
}

void add_unbroken(HouseStyle& style, const std::string& phrase) {
    if (phrase.find(' ') != std::string::npos &&
        std::find(style.unbroken.begin(), style.unbroken.end(), phrase) == style.unbroken.end()) {
        style.unbroken.push_back(phrase);
    }
}

}  // namespace

HouseStyle read_house_style(std::string_view style_sheet) {
    HouseStyle style;
    for (std::string_view line : block_lines(style_sheet, "roster")) {
        const std::size_t bar = line.find('|');
        const std::size_t second = bar == std::string_view::npos ? bar : line.find('|', bar + 1);
        const std::string role =
            bar == std::string_view::npos ? "" : trimmed(line.substr(bar + 1, second - bar - 1));
        const std::string name = trimmed(line.substr(0, bar));
        style.roster[name] = role;
        add_unbroken(style, name);
    }
    for (std::string_view line : block_lines(style_sheet, "numbers")) {
        const std::size_t bar = line.find('|');
        style.numbers.push_back(trimmed(line.substr(0, bar)));
        // A board's line, "Board, Town, ST (note) | where", gives the board and the town; the
        // other numbers are described in words.
        const std::string_view whose = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
        const std::size_t board_end = whose.find(',');
        const std::size_t town_end = whose.find(',', board_end + 1);
        if (town_end == std::string_view::npos) continue;
        add_unbroken(style, trimmed(whose.substr(0, board_end)));
        add_unbroken(style, trimmed(whose.substr(board_end + 1, town_end - board_end - 1)));
    }
    for (std::string_view line : block_lines(style_sheet, "banned")) {
        style.banned.push_back(lower(trimmed(line.substr(0, line.find("->")))));
    }
    return style;
}

std::vector<SourceFault> check_house_style(std::string_view utf8, const HouseStyle& style) {
    std::vector<SourceFault> faults;
    const std::vector<Segment> segments = drawn_segments(utf8);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        check_banned(segments[i], style, faults);
        check_credits(segments[i], style, faults);
        check_numbers(segments[i], style, faults);
        if (i + 1 < segments.size()) check_line_end(segments[i], segments[i + 1], style, faults);
    }
    std::sort(faults.begin(), faults.end(), [](const SourceFault& a, const SourceFault& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return faults;
}
