/*
 * Loads a whole recording into memory and turns it into a RecordedFile for a test to compare.
 * Header counts come from fixed offsets, then the 'movi' chunks are walked in order, and a
 * finished file also has its index and padding read. Broken layout is reported as a test failure
 * while the fields gathered so far are still returned.
 */
#include "recorded_file_reader.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace pv::viewercontrol::testing {

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "read past the end at " << at;
        return 0;
    }
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Past the end this gives an empty string without a failure, so a comparison with an expected tag
// simply does not match.
std::string Tag(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

}  // namespace

RecordedFile ReadRecordedFile(const std::filesystem::path& path) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> b = testkit::ReadBytes(path);
    RecordedFile f;
    f.fileSize = b.size();
    if (b.size() < 2060) {
        ADD_FAILURE() << "shorter than the header area";
        return f;
    }
    EXPECT_EQ(Tag(b, 0), "RIFF");
    f.riffSize = Le32(b, 4);
    f.microsecondsPerFrame = Le32(b, 32);
    f.totalFrames = Le32(b, 48);
    f.videoLength = Le32(b, 140);
    f.audioLength = Le32(b, 528);
    f.startTime = std::string(reinterpret_cast<const char*>(b.data() + 650));
    EXPECT_EQ(Tag(b, 2048), "LIST");
    EXPECT_EQ(Tag(b, 2056), "movi");
    f.moviListSize = Le32(b, 2052);
    f.open = f.moviListSize == 0;
    // The list size counts from the 'movi' tag at 2056: a list without chunks has size 4 and ends
    // at 2060, where the first chunk would start.
    const std::size_t moviEnd = f.open ? b.size() : 2056 + std::size_t{f.moviListSize};
    std::size_t at = 2060;
    while (at + 8 <= moviEnd && at + 8 <= b.size()) {
        ReadChunk chunk{Tag(b, at), {}};
        if (f.open && chunk.id != "00dc" && chunk.id != "01wb") {
            break;  // bytes that no chunk header claims
        }
        const uint32_t length = Le32(b, at + 4);
        if (at + 8 + length > b.size()) {
            ADD_FAILURE() << "chunk past the end at " << at;
            break;
        }
        chunk.data.assign(reinterpret_cast<const char*>(b.data() + at + 8), length);
        f.chunks.push_back(std::move(chunk));
        at += 8 + length;
    }
    if (f.open) {
        EXPECT_EQ(f.riffSize, 0u);
        f.trailingBytes = b.size() - at;
        return f;
    }
    EXPECT_EQ(at, moviEnd);
    // A missing index only leaves indexFound false; the test must check that itself.
    if (Tag(b, moviEnd) == "idx1") {
        f.indexFound = true;
        const uint32_t bytes = Le32(b, moviEnd + 4);
        for (std::size_t e = moviEnd + 8; e + 16 <= moviEnd + 8 + bytes && e + 16 <= b.size();
             e += 16) {
            f.index.push_back({Tag(b, e), Le32(b, e + 4), Le32(b, e + 8), Le32(b, e + 12)});
        }
        const std::size_t fileLength = moviEnd + 8 + bytes;
        EXPECT_EQ(f.riffSize, fileLength - 8);
        EXPECT_EQ(Tag(b, fileLength), "JUNK");
        f.paddingSize = Le32(b, fileLength + 4);
        // The padding's size field includes its own 8-byte header: with fileLength 2068, a size of
        // 2028 reaches 4096.
        EXPECT_EQ(fileLength + f.paddingSize, b.size());
        EXPECT_EQ(b.size() % 2048, 0u);
    }
    return f;
}

}  // namespace pv::viewercontrol::testing
