#include "terminal/device.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "terminal/signals.h"

namespace {

// Keys one at a time without echo; Ctrl-C, Ctrl-\ and Ctrl-Z stay signals, as they were for
// the DOS program; Ctrl-S and Ctrl-Q are keys, not flow control; Enter arrives as CR. Frames
// place every glyph with cursor addresses, so output goes through untranslated: the kernel then
// copies a frame in one piece instead of looking at each byte for a newline.
termios program_modes_from(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// What taking the terminal changes and what giving it back restores. The modes are the
// keyboard's where keys are read; otherwise the terminal's drawn on, so that keys typed there
// neither echo nor wait for Enter.
TerminalHandover handover_of(const TerminalDescription& terminal, int modes_fd) {
    TerminalHandover handover;
    handover.fd = modes_fd;
    if (tcgetattr(handover.fd, &handover.original_modes) == 0) {
        handover.program_modes = program_modes_from(handover.original_modes);
    } else {
        handover.fd = -1;
    }
    handover.take = terminal.enter_alternate + terminal.keypad_on;
    handover.give_back =
        terminal.reset + terminal.show_cursor + terminal.keypad_off + terminal.leave_alternate;
    handover.note = terminal.fallback_note;
    return handover;
}

}  // namespace

TerminalDevice::TerminalDevice(const TerminalDescription& terminal, int input_fd, int output_fd,
                               Keys keys)
    : terminal_(terminal),
      input_fd_(input_fd),
      key_source_(keys),
      output_(output_fd),
      frames_(terminal),
      decoder_(terminal.keys, terminal.unicode),
      output_fd_(output_fd) {
    take_terminal_signals(
        handover_of(terminal, keys == Keys::FROM_TERMINAL ? input_fd : output_fd));
    take_terminal();
    read_size();
}

TerminalDevice::~TerminalDevice() {
    give_terminal_back();
    release_terminal_signals();
}

void TerminalDevice::read_size() {
    winsize size{};
    if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
}

bool TerminalDevice::too_small() const { return rows_ < SCREEN_ROWS || columns_ < SCREEN_COLUMNS; }

void TerminalDevice::draw_size_notice() {
    std::string out =
        frames_.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal_.clear + terminal_.hide_cursor;
    const std::string notice[] = {
        "LinkPaper Magazine needs a terminal of 80 x 25.",
        "This one is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
            ": please make it larger.",
    };
    for (int i = 0; i < 2; ++i) {
        const int length = static_cast<int>(notice[i].size());
        frames_.append_cursor_move(out, std::max(rows_ / 2 - 1 + i, 0),
                                   length < columns_ ? (columns_ - length) / 2 : 0);
        out += notice[i].substr(0, static_cast<std::size_t>(std::max(columns_ - 1, 0)));
    }
    output_.send(out);
    shown_valid_ = false;
    picture_stale_ = false;
}

void TerminalDevice::draw(const TextScreen& screen) {
    if (too_small()) {
        draw_size_notice();
        return;
    }
    // One buffer for every frame: a page turn allocates nothing.
    std::string& out = frame_bytes_;
    out.clear();
    if (!shown_valid_)
        out = frames_.attribute_sequence(LIGHT_GREY_ON_BLACK) + terminal_.clear +
              terminal_.show_cursor;
    // After a clear the terminal shows what a fresh text screen holds: blanks on black.
    static const TextScreen cleared;
    frames_.append_frame(out, shown_valid_ ? &shown_ : &cleared, screen, rows_, columns_);
    output_.send(out);
    shown_ = screen;
    shown_valid_ = true;
    picture_stale_ = false;
}

void TerminalDevice::take_notes() {
    const TerminalNotes notes = take_terminal_notes();
    // A new size, or a shell that drew over the screen while the reader was stopped.
    if (notes.resized) read_size();
    if (notes.resized || notes.resumed) {
        shown_valid_ = false;
        picture_stale_ = true;
    }
}

void TerminalDevice::end_of_input() {
    if (key_source_ == Keys::FROM_TERMINAL)
        raise(SIGHUP);  // the terminal has gone: end as a hang-up
    end_program(0);     // the end of the key bytes, or a hang-up that is ignored
}

int TerminalDevice::sequence_wait_ms() const {
    if (!decoder_.waiting()) return -1;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - last_input_);
    return std::max(0, KEY_SEQUENCE_DELAY_MS - static_cast<int>(waited.count()));
}

void TerminalDevice::take_expired_sequence() {
    if (sequence_wait_ms() != 0) return;
    for (char byte : decoder_.expire()) keys_.push_back(static_cast<std::uint8_t>(byte));
}

// Waits up to `timeout_ms` (-1: for ever) for a signal's note or, when `with_keys`, input;
// then takes what came. The notes' signals are let through only here, in the call that waits.
void TerminalDevice::take_arrivals(int timeout_ms, bool with_keys) {
    pollfd wait{with_keys ? input_fd_ : -1, POLLIN, 0};
    const timespec timeout{timeout_ms / 1000, timeout_ms % 1000 * 1'000'000L};
    if (ppoll(&wait, 1, timeout_ms < 0 ? nullptr : &timeout, terminal_wait_mask()) < 0 &&
        errno != EINTR)
        end_of_input();
    take_notes();
    if (wait.revents) take_input(wait.revents);
    take_expired_sequence();
}

void TerminalDevice::wait_until(std::chrono::steady_clock::time_point when) {
    const bool with_keys = key_source_ == Keys::FROM_TERMINAL;
    for (auto now = std::chrono::steady_clock::now(); now < when && keys_.empty();
         now = std::chrono::steady_clock::now()) {
        take_arrivals(
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count()),
            with_keys);
    }
}

void TerminalDevice::look_for_arrivals(bool with_keys) {
    take_notes();
    // Right after a read that emptied the terminal's queue, a look finds what one a moment later
    // would: nothing a person has typed since. It is left out then, which saves a system call
    // in each page turn.
    const bool just_emptied =
        input_emptied_ && std::chrono::steady_clock::now() - last_input_ < FRESH_READ;
    int waiting = 0;
    if (with_keys && !just_emptied && ioctl(input_fd_, FIONREAD, &waiting) == 0 && waiting > 0)
        take_input(POLLIN);
    take_expired_sequence();
}

void TerminalDevice::take_input(short events) {
    if (key_source_ == Keys::DOS_BYTES && (events & POLLIN) == 0) end_of_input();
    unsigned char bytes[256];
    // DOS key bytes are taken one at a time, so that what follows stays in the pipe.
    const std::size_t wanted = key_source_ == Keys::DOS_BYTES ? 1 : sizeof bytes;
    ssize_t n;
    do {
        n = ::read(input_fd_, bytes, wanted);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) end_of_input();
    for (ssize_t i = 0; i < n; ++i) {
        if (key_source_ == Keys::DOS_BYTES) {
            keys_.push_back(bytes[i]);
            continue;
        }
        for (char byte : decoder_.feed(bytes[i])) keys_.push_back(static_cast<std::uint8_t>(byte));
    }
    last_input_ = std::chrono::steady_clock::now();
    input_emptied_ = static_cast<std::size_t>(n) < wanted;
}

bool TerminalDevice::key_ready() {
    if (key_source_ == Keys::DOS_BYTES) return inside_extended_key_;
    look_for_arrivals(true);
    arrivals_taken_ = true;
    if (too_small()) keys_.clear();
    return !keys_.empty();
}

void TerminalDevice::show(const TextScreen& screen) {
    take_notes();
    draw(screen);
}

std::size_t TerminalDevice::stream_slice(std::size_t remaining, const TextScreen& screen) {
    if (!pacer_ || key_ready()) return remaining;
    show(screen);
    const LinePacer::Slice slice = pacer_->next(remaining, LinePacer::Clock::now());
    wait_until(slice.arrives);  // a key typed meanwhile brings the rest at once
    arrivals_taken_ = false;
    return slice.bytes;
}

std::uint8_t TerminalDevice::read_key(const TextScreen& screen) {
    // Right after a look for waiting keys (wait_key's), a second look finds nothing new.
    if (!arrivals_taken_) look_for_arrivals(key_source_ == Keys::FROM_TERMINAL);
    arrivals_taken_ = false;
    // Keys typed ahead are answered without drawing the screens they skip.
    bool drawn = !keys_.empty() && !too_small();
    for (;;) {
        // A new picture after a resize or a resume, before any key.
        if (!drawn || picture_stale_) {
            draw(screen);
            drawn = true;
        }
        // Keys typed at the size notice act on nothing the reader can see: they are dropped,
        // and key bytes from a pipe wait for a terminal large enough.
        if (too_small()) {
            if (key_source_ == Keys::FROM_TERMINAL) keys_.clear();
        } else if (!keys_.empty()) {
            break;
        }
        const bool read_keys = key_source_ == Keys::FROM_TERMINAL || !too_small();
        take_arrivals(read_keys ? sequence_wait_ms() : -1, read_keys);
    }
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    inside_extended_key_ = !inside_extended_key_ && key == 0;
    return key;
}
