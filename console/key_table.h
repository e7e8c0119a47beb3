// The lookup every key loop makes in its small table of keys and actions.
#pragma once

#include <cstddef>
#include <cstdint>

// The entry of `table` whose `key` is `byte`, or nullptr. The byte is taken as a signed 8-bit
// value, so 0x80-0xFF match no entry.
template <typename Entry, std::size_t N>
const Entry* find_key(const Entry (&table)[N], std::uint8_t byte) {
    const auto key = static_cast<std::int8_t>(byte);
    for (const Entry& entry : table) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}
