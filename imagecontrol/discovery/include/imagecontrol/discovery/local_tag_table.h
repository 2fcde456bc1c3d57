// The local tag table of the multicast protocol: ten entries, each a local
// tag (adapter MAC and one of its IPv4 addresses) and one unused byte, and
// the index of the entry the last search wrote (LUUIDNum). The search fills
// it; the password check, the set-address and the wireless requests always
// send entry 0, which a host may overwrite to aim them at another adapter.
// Safe from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "imagecontrol/discovery/multicast_packets.h"

namespace pv::discovery {

class LocalTagTable {
public:
    static constexpr std::size_t kEntries = 10;

    LocalTag Entry(std::size_t index) const;  // zero outside the table
    void SetEntry(std::size_t index, const LocalTag& tag);

    // The entry as ten decimal numbers joined by dots; the empty text for an
    // index outside 0..9.
    std::string EntryText(int32_t index) const;
    // Up to ten decimal numbers separated by ".", each taken modulo 256,
    // missing ones 0; an empty text sets only the first byte to 0. An index
    // outside 0..9 changes nothing.
    void SetEntryText(int32_t index, std::string_view text);

    int32_t lastWritten() const { return lastWritten_.load(); }
    void setLastWritten(int32_t index) { lastWritten_.store(index); }

private:
    static constexpr std::size_t kEntrySize = kLocalTagSize + 1;

    mutable std::mutex mutex_;
    std::array<std::array<uint8_t, kEntrySize>, kEntries> entries_{};
    std::atomic<int32_t> lastWritten_{0};
};

}  // namespace pv::discovery
