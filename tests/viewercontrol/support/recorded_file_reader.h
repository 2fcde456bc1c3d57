// Reads a recording back the way its layout says, for tests: the counts of
// the header area, the chunks of the 'movi' list, the index and the padding,
// each checked against the others. A file still being written (or cut off by
// a crash) has a 'movi' size of 0: its chunks are read up to the last whole
// one, and what follows it is counted as trailing bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::viewercontrol::testing {

struct ReadChunk {
    std::string id;
    std::string data;
};

struct ReadIndexEntry {
    std::string id;
    uint32_t flags = 0, offset = 0, length = 0;
};

struct RecordedFile {
    uint32_t riffSize = 0;
    uint32_t totalFrames = 0;  // main header
    uint32_t videoLength = 0;  // video stream header
    uint32_t audioLength = 0;  // audio stream header, in blocks
    uint32_t microsecondsPerFrame = 0;
    std::string startTime;  // the start-time text up to its first zero
    uint32_t moviListSize = 0;
    bool open = false;              // sizes of 0: the file is still being written
    std::size_t trailingBytes = 0;  // behind the last whole chunk of an open file
    std::vector<ReadChunk> chunks;
    std::vector<ReadIndexEntry> index;
    bool indexFound = false;
    std::size_t fileSize = 0;
    uint32_t paddingSize = 0;  // size field of the padding chunk
};

// Fails the calling test (ADD_FAILURE) where the file breaks its layout.
RecordedFile ReadRecordedFile(const std::filesystem::path& file);

}  // namespace pv::viewercontrol::testing
