// The two files one recording of the viewer control produces, as pure
// functions over their values: the AVI file (a fixed 2048-byte header area,
// the 'movi' list from offset 2048, the 'idx1' index behind it and a padding
// chunk that ends the file on a multiple of 2048) and the subtitle file
// (one MicroDVD line per camera second). The recorder writes what these
// functions build; their layouts are fixed because the program's playback
// and storage recycling read them.
//
// The header area is written when the file opens, with the RIFF and 'movi'
// sizes 0 (which readers take as "up to the end of the file") and zero
// counts, and once more with the final values at the close: a file cut off
// by a crash is read up to its last whole chunk.
//
// The shared AVI writer of platform/avi lays its header out as it sees fit
// (one MJPEG stream, its own chunk positions); this layout is fixed to the
// byte, so it is built here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::viewercontrol {

inline constexpr uint32_t kAviHeaderAreaSize = 2048;
// "LIST", its size and "movi": the bytes in front of the first chunk.
inline constexpr uint32_t kMoviListStart = kAviHeaderAreaSize;
inline constexpr uint32_t kMoviTagOffset = kAviHeaderAreaSize + 8;
inline constexpr uint32_t kInitialBlockSize = kAviHeaderAreaSize + 12;
// The size field of an empty 'movi' list (its "movi" tag).
inline constexpr uint32_t kEmptyMoviListSize = 4;
inline constexpr uint32_t kChunkHeaderSize = 8;
inline constexpr uint32_t kIndexEntrySize = 16;
inline constexpr uint32_t kIndexHeaderSize = 8;
// The in-memory index of one file: its header and 324,000 entries, of which
// 323,999 are ever used.
inline constexpr uint32_t kIndexCapacityBytes = 5184008;
inline constexpr uint32_t kMaxIndexEntries = 323999;
// One audio packet's MS-ADPCM sound, the length of every audio chunk.
inline constexpr uint32_t kAudioChunkBytes = 1024;
inline constexpr uint32_t kAdpcmBlockAlign = 256;
// The file's sizes and offsets are 32-bit: a file never grows beyond this.
inline constexpr uint64_t kMaxRecordedFileBytes = 0xFFFFFFFFull;
// Padding added behind the index at most.
inline constexpr uint32_t kMaxPaddingBytes = 4096;

// The camera's date and time of a picture.
struct CameraTime {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const CameraTime&) const = default;
};

enum class ChunkKind { kVideoKeyFrame, kVideoFrame, kAudio };

// What the header area says: once the recording is closed, or while it is
// written (a file length of 0, zero counts).
struct RecordedAviValues {
    // Bytes of the file before its padding; 0 while the file is written,
    // which gives a RIFF size of 0.
    uint32_t fileLength = 0;
    uint32_t framesPerSecond = 0;
    uint8_t videoMode = 0;
    int16_t videoFormat = 0;
    uint32_t videoChunks = 0;
    uint32_t audioBytes = 0;
    CameraTime startTime;
};

struct CodecTags {
    std::string_view handler, compression;
    bool operator==(const CodecTags&) const = default;
};
CodecTags CodecTagsOfVideoFormat(int16_t videoFormat);

// "StartTime: ..." and the recorder's own text, zero-filled to 256 bytes.
std::array<uint8_t, 256> StartTimeText(const CameraTime& start);

// The whole 2048-byte header area; nothing for a frame rate of 0, which
// gives no time per frame.
std::optional<std::vector<uint8_t>> RecordedAviHeaderArea(const RecordedAviValues& values);

// The 2060 bytes a new file starts with: the header area of `values` and
// the head of the 'movi' list with a size of 0; nothing for a frame rate of 0.
std::optional<std::vector<uint8_t>> InitialAviBlock(const RecordedAviValues& values);

// A chunk's id and length in front of its data.
std::array<uint8_t, kChunkHeaderSize> ChunkHeader(ChunkKind kind, uint32_t length);
// A video body's chunk length: rounded up to an even number.
uint32_t VideoChunkLength(uint32_t bodyLength);
// One 'idx1' entry; `moviOffset` is the chunk header's distance from the
// "movi" tag.
std::array<uint8_t, kIndexEntrySize> IndexEntry(ChunkKind kind, uint32_t moviOffset,
                                                uint32_t length);
// "idx1" and the entries' byte count.
std::array<uint8_t, kIndexHeaderSize> IndexHeader(uint32_t entries);

// The "JUNK" chunk written at `fileLength` that ends the file on a multiple
// of 2048 bytes; its size field holds its whole length.
std::vector<uint8_t> PaddingChunk(uint32_t fileLength);

// Whether a chunk of `length` data bytes, its index entry, the index written
// so far and the largest padding still fit below the 32-bit limit when the
// 'movi' list already has `moviListSize` bytes.
bool ChunkFitsInFile(uint32_t moviListSize, uint32_t indexBytesUsed, uint32_t length);

// One subtitle line, CR LF ended: frames [firstFrame, endFrame) show the
// camera's time and name.
std::string SubtitleLine(uint32_t firstFrame, uint32_t endFrame, const CameraTime& time,
                         std::string_view cameraName);

}  // namespace pv::viewercontrol
