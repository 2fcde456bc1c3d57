// Finding start codes, and splitting an elementary stream into pictures at
// the VOP start codes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/picture_split.h"
#include "codec/start_code.h"

namespace pv::codec {
namespace {

// Every start code, found by looking at each position in turn.
std::vector<PictureSpan> SplitByEveryPosition(const std::vector<uint8_t>& s) {
    std::vector<PictureSpan> pictures;
    size_t pictureStart = 0;
    bool vopSeen = false;
    bool nextKnown = false;
    size_t nextStart = 0;
    size_t end = s.size();
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] != 0 || s[i + 1] != 0 || s[i + 2] != 1) {
            continue;
        }
        if (vopSeen && !nextKnown) {
            nextKnown = true;
            nextStart = i;
        }
        if (s[i + 3] == 0xB1) {
            end = i;
            break;
        }
        if (s[i + 3] == 0xB6) {
            if (vopSeen) {
                pictures.push_back({pictureStart, nextStart - pictureStart});
                pictureStart = nextStart;
            }
            vopSeen = true;
            nextKnown = false;
        }
        i += 2;
    }
    if (vopSeen && end > pictureStart) {
        pictures.push_back({pictureStart, end - pictureStart});
    }
    return pictures;
}

// Streams dense in zeros and ones (runs of zeros before a 1, start codes at
// both ends, overlapping candidates, group and end codes) split as a scan of
// every position splits them.
TEST(SplitPicturesTest, SplitsAsAScanOfEveryPosition) {
    std::mt19937 rng(17);
    const uint8_t codes[] = {0xB6, 0xB6, 0xB3, 0xB0, 0x20, 0xB1};
    for (int n = 0; n < 3000; ++n) {
        std::vector<uint8_t> s(rng() % 200);
        for (auto& b : s) {
            const int pick = static_cast<int>(rng() % 10);
            b = pick < 4 ? 0 : pick < 6 ? 1 : static_cast<uint8_t>(rng());
        }
        for (int k = static_cast<int>(rng() % 6); k > 0 && s.size() >= 4; --k) {
            const size_t at = rng() % (s.size() - 3);
            s[at] = 0;
            s[at + 1] = 0;
            s[at + 2] = 1;
            s[at + 3] = codes[rng() % std::size(codes)];
        }
        const auto expected = SplitByEveryPosition(s);
        const auto got = SplitPictures(s);
        ASSERT_EQ(got.size(), expected.size()) << n;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].offset, expected[i].offset) << n << " " << i;
            ASSERT_EQ(got[i].size, expected[i].size) << n << " " << i;
        }
    }
}

// From every offset of streams dense in zeros and ones, the search finds the
// prefix a look at each position finds, including one that ends the data
// without its code byte.
TEST(FindStartCodeTest, FindsWhatALookAtEachPositionFinds) {
    std::mt19937 rng(23);
    for (int n = 0; n < 2000; ++n) {
        std::vector<uint8_t> s(rng() % 40);
        for (auto& b : s) {
            const int pick = static_cast<int>(rng() % 8);
            b = pick < 4 ? 0 : pick < 6 ? 1 : static_cast<uint8_t>(rng());
        }
        for (size_t from = 0; from <= s.size() + 1; ++from) {
            size_t expected = s.size();
            for (size_t i = from; i + 2 < s.size(); ++i) {
                if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
                    expected = i;
                    break;
                }
            }
            ASSERT_EQ(FindStartCode(s, from), expected) << n << " from " << from;
        }
    }
}

}  // namespace
}  // namespace pv::codec
