// The sequence header search over the caller's data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bit_builder.h"
#include "codec/mpeg4_reader.h"
#include "codec/sequence_search.h"

namespace pv::codec {
namespace {

using test::BitBuilder;
using test::PutVol;
using test::VolFields;

// The reader works on the address of params, so a search leaves its result there for the test to
// read. Each case takes a fresh Search, since values stored by an earlier header would otherwise
// still be in params. Do not copy one: the copy's reader would still write to the original's
// members.
struct Search {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea area;
    Mpeg4VisualReader reader{&params, &info, &area};
};

std::vector<uint8_t> Header() {
    BitBuilder b;
    PutVol(b, VolFields{});
    return b.bytes();
}

// The data in a heap block of exactly its size: a read past it is reported
// by the address sanitizer.
struct Exact {
    // An empty vector is valid here: the zero-length array still gives a non-null pointer, and
    // span() has size 0.
    explicit Exact(const std::vector<uint8_t>& v) : size(v.size()), bytes(new uint8_t[v.size()]) {
        std::copy(v.begin(), v.end(), bytes.get());
    }
    std::span<const uint8_t> span() const { return {bytes.get(), size}; }
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

TEST(SequenceSearchTest, FindsAHeaderAfterLeadingBytes) {
    std::vector<uint8_t> data(10, 0xAB);
    const auto header = Header();
    data.insert(data.end(), header.begin(), header.end());
    // The next start code must not count towards headerBytes, which ends just before these six
    // bytes.
    data.insert(data.end(), {0, 0, 1, 0xB6, 0x10, 0x20});
    Search s;
    const Exact exact(data);
    const auto r = FindSequenceHeader(s.reader, exact.span());
    ASSERT_EQ(r.status, kDone);
    EXPECT_EQ(r.headerStart, 10u);
    EXPECT_EQ(r.headerBytes, header.size());
    EXPECT_EQ(s.params.widthMb, 11);
}

TEST(SequenceSearchTest, ShortDataIsNeverReadPastItsEnd) {
    // Data far shorter than the search window, ending inside or right after
    // the header: the search reads only what it was given.
    const auto header = Header();
    // Every proper prefix must fail, from no data at all up to one byte short; only the complete
    // header is found, although nothing follows it.
    for (size_t size = 0; size <= header.size(); ++size) {
        Search s;
        const Exact exact(std::vector<uint8_t>(header.begin(), header.begin() + size));
        const auto r = FindSequenceHeader(s.reader, exact.span());
        EXPECT_EQ(r.status, size == header.size() ? kDone : kStartCodeNotFound) << size;
    }
}

TEST(SequenceSearchTest, HeaderEndingBeyondTheWindowIsNotFound) {
    const auto header = Header();
    // With a window of W bytes and a header of H, W - H + 1 filler bytes put the header's end at W
    // + 1, one byte too far.
    std::vector<uint8_t> data(kSequenceSearchWindow - header.size() + 1, 0xAB);
    data.insert(data.end(), header.begin(), header.end());
    Search s;
    const Exact exact(data);
    EXPECT_EQ(FindSequenceHeader(s.reader, exact.span()).status, kStartCodeNotFound);

    data.erase(data.begin());  // now it ends exactly at the window's end
    Search s2;
    const Exact exact2(data);
    const auto r = FindSequenceHeader(s2.reader, exact2.span());
    EXPECT_EQ(r.status, kDone);
    EXPECT_EQ(r.headerStart, kSequenceSearchWindow - header.size());
}

TEST(SequenceSearchTest, GarbageAndSizeRefusalsAreNotFound) {
    std::vector<uint8_t> garbage(3000);
    uint32_t x = 12345;
    for (auto& b : garbage) {
        // A fixed seed gives the same bytes on each run, and the unsigned product simply wraps.
        // The byte comes from bits 16 to 23, as the low bits of such a generator repeat quickly.
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 16);
    }
    Search s;
    const Exact exact(garbage);
    EXPECT_EQ(FindSequenceHeader(s.reader, exact.span()).status, kStartCodeNotFound);
    EXPECT_FALSE(IsComplete(s.params));

    BitBuilder tiny;
    PutVol(tiny, VolFields{.width = 16, .height = 16});
    Search s2;
    const Exact exact2(tiny.bytes());
    EXPECT_EQ(FindSequenceHeader(s2.reader, exact2.span()).status, kStartCodeNotFound);
    // The header is well formed but its size is refused, and the refused width must not reach
    // params.
    EXPECT_EQ(s2.params.widthMb, kIntNotGiven);
}

}  // namespace
}  // namespace pv::codec
