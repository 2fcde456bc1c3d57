/*
 * Builds the byte images of a recorded AVI file's parts and its subtitle lines in memory, with no
 * file access. The AVI builders fill a zeroed Layout at fixed offsets and hand its buffer out, so
 * a field that no line sets reads as 0. InitialAviBlock extends RecordedAviHeaderArea, which also
 * serves later rewrites of the header, so the layouts agree. Chunk headers and index entries take
 * their id from one function and so match.
 */
#include "viewercontrol/record/recorded_avi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pv/base/byte_writer.h"
#include "viewercontrol/protocol/stream_packet.h"

namespace pv::viewercontrol {

namespace {

// What follows the start time in the header's start-time text.
constexpr std::string_view kRecorderText = "Dravix MPEG-4 recorder";
constexpr uint32_t kMicrosecondsPerSecond = 1000000;
constexpr uint32_t kMainHeaderFlags = 0x110;  // has an index, interleaved
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint32_t kFixedImageSize = 129600;
constexpr uint32_t kStreamQuality = 2000;
// The seven standard MS-ADPCM coefficient pairs; the audio format block lists them behind their
// count.
constexpr int16_t kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                              {240, 0}, {460, -208}, {392, -232}};

// Writes little-endian values and tags at fixed offsets of a buffer.
class Layout {
public:
    explicit Layout(std::size_t size) : bytes_(size, 0) {}
    void Tag(std::size_t offset, std::string_view tag) {
        base::PutText(bytes_, offset, tag.substr(0, 4));
    }
    void U16(std::size_t offset, uint16_t value) { base::PutU16Le(bytes_, offset, value); }
    void U32(std::size_t offset, uint32_t value) { base::PutU32Le(bytes_, offset, value); }
    void Bytes(std::size_t offset, const uint8_t* data, std::size_t length) {
        base::PutBytes(bytes_, offset, {data, length});
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Both video kinds share one id; only the index entry's flag tells a key frame apart. The digits
// are the stream number, in the order of the header's stream lists.
std::string_view ChunkId(ChunkKind kind) {
    return kind == ChunkKind::kAudio ? "01wb" : "00dc";
}

template <std::size_t N>
std::array<uint8_t, N> ToArray(std::vector<uint8_t> bytes) {
    std::array<uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

}  // namespace

CodecTags CodecTagsOfVideoFormat(int16_t videoFormat) {
    switch (videoFormat) {
        case 0:
            return {"XVID", "XVID"};
        case 1:
            return {"MJPG", "MJPG"};
        default:
            return {"DIVX", "DX50"};
    }
}

std::array<uint8_t, 256> StartTimeText(const CameraTime& start) {
    std::array<char, 256> text{};
    // snprintf stays within the 256 bytes and the rest remains 0. The recorder's text is passed
    // with its length, since a string_view promises no ending zero.
    std::snprintf(text.data(), text.size(), "StartTime: %d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d %.*s",
                  start.year, start.month, start.day, start.hour, start.minute, start.second,
                  static_cast<int>(kRecorderText.size()), kRecorderText.data());
    std::array<uint8_t, 256> out{};
    std::memcpy(out.data(), text.data(), out.size());
    return out;
}

std::optional<std::vector<uint8_t>> RecordedAviHeaderArea(const RecordedAviValues& v) {
    if (v.framesPerSecond == 0) {
        return std::nullopt;
    }
    const FrameSize size = FrameSizeOfVideoMode(v.videoMode);
    const CodecTags tags = CodecTagsOfVideoFormat(v.videoFormat);
    Layout h(kAviHeaderAreaSize);
    h.Tag(0, "RIFF");
    // A RIFF size leaves out its own first 8 bytes: a length of 10000 gives 9992. The test keeps 0
    // at 0 instead of wrapping to a huge size.
    h.U32(4, v.fileLength == 0 ? 0 : v.fileLength - 8);
    h.Tag(8, "AVI ");
    h.Tag(12, "LIST");
    // List sizes count from the list's type tag: 20 + 2028 = 2048 ends this one with the header
    // area. The video list's 96 + 148 gives 244, where the next list starts, so moving a field
    // means redoing the sizes.
    h.U32(16, 2028);
    h.Tag(20, "hdrl");
    // The main header.
    h.Tag(24, "avih");
    h.U32(28, 56);
    // Whole microseconds: 25 frames a second give 40000, 30 give 33333. The exact rate is in the
    // video stream's pair below, 25000 over 1000.
    h.U32(32, kMicrosecondsPerSecond / v.framesPerSecond);
    h.U32(44, kMainHeaderFlags);
    h.U32(48, v.videoChunks);
    h.U32(56, 2);
    h.U32(64, size.width);
    h.U32(68, size.height);
    // The video stream.
    h.Tag(88, "LIST");
    h.U32(92, 148);
    h.Tag(96, "strl");
    h.Tag(100, "strh");
    h.U32(104, 48);
    h.Tag(108, "vids");
    h.Tag(112, tags.handler);
    h.U32(124, 1);
    h.U32(128, 1000);
    h.U32(132, v.framesPerSecond * 1000);
    h.U32(140, v.videoChunks);
    h.U32(148, kStreamQuality);
    h.Tag(156, "strf");
    h.U32(160, 40);
    h.U32(164, 40);
    h.U32(168, size.width);
    h.U32(172, size.height);
    h.U16(176, 1);
    h.U16(178, 24);
    h.Tag(180, tags.compression);
    h.U32(184, kFixedImageSize);
    h.Tag(204, "JUNK");
    h.U32(208, 32);
    // The extended header.
    h.Tag(244, "LIST");
    h.U32(248, 224);
    h.Tag(252, "odml");
    h.Tag(256, "dmlh");
    h.U32(260, 172);
    h.U32(264, v.videoChunks);
    h.Tag(436, "JUNK");
    h.U32(440, 32);
    // The audio stream: MS-ADPCM, mono, 8000 samples a second.
    h.Tag(476, "LIST");
    h.U32(480, 158);
    h.Tag(484, "strl");
    h.Tag(488, "strh");
    h.U32(492, 48);
    h.Tag(496, "auds");
    h.U32(516, kAdpcmBlockAlign);
    h.U32(520, 4096);
    // Counted in blocks of 256 bytes: one 1024-byte chunk adds 4, and 4096 over 256 plays 16
    // blocks a second.
    h.U32(528, v.audioBytes / kAdpcmBlockAlign);
    h.U32(536, kStreamQuality);
    h.U32(540, kAdpcmBlockAlign);
    h.Tag(544, "strf");
    h.U32(548, 50);
    h.U16(552, 2);
    h.U16(554, 1);
    h.U32(556, 8000);
    h.U32(560, 4096);
    h.U16(564, kAdpcmBlockAlign);
    h.U16(566, 4);
    h.U16(568, 32);
    h.U16(570, 500);
    h.U16(572, 7);
    // Pairs lie 4 bytes apart from 574; the last ends at 602, where the JUNK tag follows. The
    // casts keep negative values in two's complement.
    for (std::size_t i = 0; i < 7; ++i) {
        h.U16(574 + 4 * i, static_cast<uint16_t>(kAdpcmCoefficients[i][0]));
        h.U16(576 + 4 * i, static_cast<uint16_t>(kAdpcmCoefficients[i][1]));
    }
    h.Tag(602, "JUNK");
    h.U32(606, 32);
    // The rest of the area, with the start time.
    h.Tag(642, "JUNK");
    h.U32(646, 1398);
    const std::array<uint8_t, 256> text = StartTimeText(v.startTime);
    h.Bytes(650, text.data(), text.size());
    return h.Take();
}

std::optional<std::vector<uint8_t>> InitialAviBlock(const RecordedAviValues& values) {
    std::optional<std::vector<uint8_t>> block = RecordedAviHeaderArea(values);
    if (block) {
        // 12 bytes; the size field at offset 4 is left 0 until the recording closes.
        Layout movi(kInitialBlockSize - kAviHeaderAreaSize);
        movi.Tag(0, "LIST");
        movi.Tag(kMoviTagOffset - kMoviListStart, "movi");
        const std::vector<uint8_t> head = movi.Take();
        block->insert(block->end(), head.begin(), head.end());
    }
    return block;
}

std::array<uint8_t, kChunkHeaderSize> ChunkHeader(ChunkKind kind, uint32_t length) {
    Layout chunk(kChunkHeaderSize);
    chunk.Tag(0, ChunkId(kind));
    chunk.U32(4, length);
    return ToArray<kChunkHeaderSize>(chunk.Take());
}

uint32_t VideoChunkLength(uint32_t bodyLength) {
    return bodyLength + (bodyLength & 1u);
}

std::array<uint8_t, kIndexEntrySize> IndexEntry(ChunkKind kind, uint32_t moviOffset,
                                                uint32_t length) {
    Layout entry(kIndexEntrySize);
    entry.Tag(0, ChunkId(kind));
    // Only a video frame that is no key frame goes without the flag; audio chunks carry it too.
    entry.U32(4, kind == ChunkKind::kVideoFrame ? 0 : kIndexKeyFrame);
    entry.U32(8, moviOffset);
    entry.U32(12, length);
    return ToArray<kIndexEntrySize>(entry.Take());
}

std::array<uint8_t, kIndexHeaderSize> IndexHeader(uint32_t entries) {
    Layout header(kIndexHeaderSize);
    header.Tag(0, "idx1");
    header.U32(4, entries * kIndexEntrySize);
    return ToArray<kIndexHeaderSize>(header.Take());
}

std::vector<uint8_t> PaddingChunk(uint32_t fileLength) {
    // Between 2049 and 4096 bytes, so the 8-byte head has room. A length of 5000 has a remainder
    // of 904, which gives 3192 bytes and a file of 8192; a multiple of 2048 gets 4096.
    const uint32_t length = kMaxPaddingBytes - fileLength % kAviHeaderAreaSize;
    Layout padding(length);
    padding.Tag(0, "JUNK");
    padding.U32(4, length);
    return padding.Take();
}

bool ChunkFitsInFile(uint32_t moviListSize, uint32_t indexBytesUsed, uint32_t length) {
    // Starts in 64 bits so that the sum can't wrap. `indexBytesUsed` already holds the index
    // header; the new entry's 16 bytes and the largest padding come on top.
    const uint64_t end = uint64_t{kMoviTagOffset} + moviListSize + kChunkHeaderSize + length +
                         indexBytesUsed + kIndexEntrySize + kMaxPaddingBytes;
    return end <= kMaxRecordedFileBytes;
}

std::string SubtitleLine(uint32_t firstFrame, uint32_t endFrame, const CameraTime& time,
                         std::string_view cameraName) {
    char prefix[96];
    // At most 50 characters even with ten-digit frame numbers, so n is the written length and
    // nothing is cut; the camera name has no such bound here and is appended apart.
    const int n =
        std::snprintf(prefix, sizeof prefix, "{%lu}{%lu}%4.4d.%2.2d.%2.2d %2.2d:%2.2d:%2.2d ",
                      static_cast<unsigned long>(firstFrame), static_cast<unsigned long>(endFrame),
                      time.year, time.month, time.day, time.hour, time.minute, time.second);
    std::string line(prefix, static_cast<std::size_t>(n));
    line += cameraName;
    line += "\r\n";
    return line;
}

}  // namespace pv::viewercontrol
