// The page's key events as a key source: each becomes its DOS key as it comes, and a wait for
// one is suspended until the page's next key event, so a page that waits uses no processor.
#pragma once

#include <deque>
#include <string_view>

#include "console/key_source.h"

class PageKeys : public KeySource {
public:
    // Keys typed while the program worked wait here, as in the PC's keyboard buffer.
    bool key_ready() override { return !keys_.empty(); }
    // A wait with a limit is only a look: the page never waits for a time.
    bool wait_for_key(int timeout_ms) override;
    std::uint8_t take_key() override;
    void drop_keys() override { keys_.clear(); }

    // A key event of the page (its name and modifier bits, see web/browser_keys.h); false when
    // the reader takes no such key and the browser keeps it.
    bool take_event(std::string_view name, int modifiers);

private:
    std::deque<std::uint8_t> keys_;
};
