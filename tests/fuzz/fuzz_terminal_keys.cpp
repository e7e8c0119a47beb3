// Arbitrary terminal input through the key decoder. The first byte picks the locale, the
// terminfo entry whose key strings join the decoder's own, and where the wait for the next
// byte runs out. Every complete sequence gives at most one DOS key: one byte other than 0,
// or 0 and a scan code; everything the decoder hands out is such keys, whole.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/keys.h"

namespace {

std::vector<EntryKey> entry_keys_of(const char* name) {
    static const int null_fd = open("/dev/null", O_WRONLY);
    std::string refusal;
    const auto terminal = describe_terminal(name, null_fd, refusal);
    return terminal ? terminal->keys : std::vector<EntryKey>{};
}

// Checks that `bytes` are whole DOS keys, and how many.
std::size_t whole_keys(std::string_view bytes) {
    std::size_t keys = 0;
    for (std::size_t at = 0; at < bytes.size(); ++keys) {
        if (bytes[at] != '\0') {
            ++at;
            continue;
        }
        if (at + 1 == bytes.size()) std::abort();  // a 0 without its scan code
        at += 2;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::vector<EntryKey> entries[] = {
        {}, entry_keys_of("linux"), entry_keys_of("vt220"), entry_keys_of("xterm-256color")};
    const std::uint8_t choice = data[0];
    const bool utf8 = choice & 1;
    const std::vector<EntryKey>& entry_keys = entries[(choice >> 1) & 3];
    const unsigned expire_every = choice >> 3;  // 0: only at the end
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    for (std::string_view rest = input; !rest.empty();) {
        const DecodedKey decoded = decode_key(rest, entry_keys, utf8);
        if (!decoded.complete) break;
        if (decoded.length == 0 || decoded.length > rest.size()) std::abort();
        if (whole_keys(decoded.dos_key) > 1) std::abort();
        rest.remove_prefix(decoded.length);
    }

    KeyDecoder decoder(entry_keys, utf8);
    std::size_t keys = 0;
    for (std::size_t at = 0; at < input.size(); ++at) {
        keys += whole_keys(decoder.feed(static_cast<std::uint8_t>(input[at])));
        if (expire_every != 0 && at % expire_every == 0) keys += whole_keys(decoder.expire());
    }
    keys += whole_keys(decoder.expire());
    if (decoder.waiting() || keys > input.size()) std::abort();
    return 0;
}
