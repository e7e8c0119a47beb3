#include "terminal/device.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The words of `text` in lines of at most `width` characters; a longer word is cut. Split by
// hand: a string stream would bring the whole of the C++ stream library into the reader.
std::vector<std::string> wrapped_words(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto limit = static_cast<std::size_t>(width);
    for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        std::string_view word = text.substr(start, end - start);
        for (; word.size() > limit; word.remove_prefix(limit))
            lines.emplace_back(word.substr(0, limit));
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= limit) {
            (lines.back() += ' ') += word;
        } else {
            lines.emplace_back(word);
        }
        start = text.find_first_not_of(' ', end);
    }
    return lines;
}

// What gives a terminal of `rows` back. Without an alternate screen the picture stays where it
// is, and the shell goes on at the start of the line below it.
std::string give_back_sequence(const TerminalDescription& terminal, int rows) {
    std::string out =
        terminal.reset + terminal.show_cursor + terminal.keypad_off + terminal.leave_alternate;
    if (terminal.enter_alternate.empty()) {
        const int last_row = std::max(rows - SCREEN_ROWS, 0) / 2 + SCREEN_ROWS - 1;
        terminal.append_cursor_move(out, std::min(last_row, rows - 1), 0);
        out += "\r\n";
    }
    return out;
}

}  // namespace

TerminalHandover screen_handover(const TerminalDescription& terminal, int fd) {
    TerminalHandover handover = keyboard_handover(fd);
    handover.take = terminal.enter_alternate + terminal.keypad_on;
    handover.give_back = give_back_sequence(terminal, SCREEN_ROWS);
    handover.note = terminal.fallback_note;
    return handover;
}

TerminalDevice::TerminalDevice(const TerminalDescription& terminal, TerminalHold& hold,
                               KeySource& keys, int output_fd)
    : terminal_(terminal),
      hold_(hold),
      keys_(keys),
      output_(output_fd),
      frames_(terminal),
      output_fd_(output_fd) {
    read_size();
}

InteractiveTerminal::InteractiveTerminal(const TerminalDescription& terminal, int input_fd,
                                         int output_fd)
    : hold(screen_handover(terminal, input_fd)),
      keys(terminal, input_fd, hold),
      device(terminal, hold, keys, output_fd) {}

void TerminalDevice::read_size() {
    winsize size{};
    if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
    if (terminal_.enter_alternate.empty())
        hold_.set_give_back(give_back_sequence(terminal_, rows_));
}

bool TerminalDevice::too_small() const { return rows_ < SCREEN_ROWS || columns_ < SCREEN_COLUMNS; }

void TerminalDevice::draw_size_notice() {
    std::vector<std::string> lines;
    // The last column is left alone: on some terminals a glyph there moves the cursor on.
    const int width = std::max(columns_ - 1, 1);
    for (const std::string& paragraph :
         {std::string("LinkPaper Magazine needs a terminal of 80 x 25."),
          "This one is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
              ": please make it larger.",
          std::string("To leave: Ctrl-C, or I where I quits.")}) {
        for (std::string& line : wrapped_words(paragraph, width)) lines.push_back(std::move(line));
    }
    // On a terminal too low for all of it, how to leave stays in view: the first lines go.
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(std::max(rows_, 1)));
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(shown));
    std::string out =
        frames_.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal_.clear + terminal_.hide_cursor;
    const int top = (rows_ - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(lines[i].size());
        frames_.append_cursor_move(out, top + static_cast<int>(i), (width - length) / 2);
        out += lines[i];
    }
    output_.send(out);
    picture_ = Picture::STALE;
}

std::optional<std::uint8_t> TerminalDevice::key_under_notice() {
    // Key bytes from a file are no typing: they wait for a terminal large enough.
    if (!keys_.typed()) {
        hold_.wait_for_signal();
        return std::nullopt;
    }
    // Typed keys act on nothing the user can see, and are dropped; all but I, which quits
    // where it quits anywhere, as the notice says (Ctrl-C is a signal and needs nothing here).
    if (keys_.wait_for_key(-1)) {
        const std::uint8_t key = keys_.take_key();
        if (key == 'I' || key == 'i') return key;
    }
    keys_.drop_keys();
    return std::nullopt;
}

void TerminalDevice::draw(const TextScreen& screen) {
    if (!hold_.taken()) {
        picture_ = Picture::UNKNOWN;  // the shell's screen, in the background: no bytes of ours
        return;
    }
    if (too_small()) {
        draw_size_notice();
        return;
    }
    // One buffer for every frame: a page turn allocates nothing.
    std::string& out = frame_bytes_;
    out.clear();
    const bool current = picture_ == Picture::CURRENT;
    if (!current)
        out = frames_.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal_.clear +
              terminal_.show_cursor;
    // After a clear the terminal shows what a fresh text screen holds: blanks on black.
    static const TextScreen cleared;
    frames_.append_frame(out, current ? &shown_ : &cleared, screen, rows_, columns_);
    output_.send(out);
    shown_ = screen;
    picture_ = Picture::CURRENT;
}

void TerminalDevice::take_notes() {
    const TerminalNotes notes = hold_.take_notes();
    // A new size, or a shell that drew over the screen while the reader was stopped.
    if (notes.resized) read_size();
    if (notes.resized || notes.resumed) picture_ = Picture::UNKNOWN;
}

void TerminalDevice::wait_until(std::chrono::steady_clock::time_point when) {
    for (auto now = std::chrono::steady_clock::now(); now < when;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now);
        if (keys_.wait_for_key(static_cast<int>(left.count()))) return;
        take_notes();
    }
}

bool TerminalDevice::key_ready() {
    take_notes();
    if (too_small()) keys_.drop_keys();
    return keys_.key_ready();
}

void TerminalDevice::show(const TextScreen& screen) {
    take_notes();
    draw(screen);
}

std::size_t TerminalDevice::stream_slice(std::size_t remaining, const TextScreen& screen) {
    if (!pacer_ || keys_.wait_for_key(0)) return remaining;
    show(screen);
    const LinePacer::Slice slice = pacer_->next(remaining, LinePacer::Clock::now());
    wait_until(slice.arrives);  // a key typed meanwhile brings the rest at once
    return slice.bytes;
}

std::uint8_t TerminalDevice::read_key(const TextScreen& screen) {
    take_notes();
    // Keys typed ahead are answered without drawing the screens they skip.
    bool drawn = !too_small() && keys_.wait_for_key(0);
    for (;;) {
        take_notes();
        // In the background nothing is drawn and nothing read, until the resume that brings
        // the reader to the front.
        if (!hold_.taken()) {
            picture_ = Picture::UNKNOWN;
            hold_.wait_for_signal();
            continue;
        }
        if (!drawn || picture_ == Picture::UNKNOWN) {
            draw(screen);
            drawn = true;
        }
        if (too_small()) {
            if (const auto key = key_under_notice()) return *key;
        } else if (keys_.wait_for_key(-1)) {
            return keys_.take_key();
        }
    }
}
