// A file mapped into memory as a data source. The SMTP client builds the
// encoded message in one on a new temporary file, so a large picture never
// sits in one heap buffer.
//
// Without a file name the source makes a new temporary file in the
// temporary folder (TMPDIR, else /tmp) named "Map" and six random
// characters, created exclusively and readable only by its owner; it is
// deleted when the source is destroyed. A named file is kept.
//
// Writing grows the file and its mapping by at least an eighth of the mapped
// size at a time (at least 4096 bytes), so the number of re-mappings stays
// logarithmic in the size; Close cuts the file to the data written.
#pragma once

#include <string>

#include "imagecontrol/mail/byte_source.h"
#include "pv/base/unique_fd.h"

namespace pv::mail {

class MappedFileByteSource final : public ByteSource {
public:
    static constexpr int64_t kMinGrowthStep = 4096;

    // A new temporary file; Open fails when it could not be made.
    MappedFileByteSource(int64_t initialSize, std::string_view label);
    MappedFileByteSource(int64_t initialSize, std::string_view label, std::string_view fileName);
    ~MappedFileByteSource() override;
    MappedFileByteSource(const MappedFileByteSource&) = delete;
    MappedFileByteSource& operator=(const MappedFileByteSource&) = delete;

    // A source sized to this one's data length with the same label: on the
    // same file when this one is closed and its file is a named one,
    // otherwise on a new temporary file holding a copy of the data.
    std::unique_ptr<ByteSource> Clone() const override;
    // Closes first. Read: the file must exist and all of it is data; write:
    // no data; append: the file's data, written after. A mapped size of 0
    // takes the file's size. The file is set to the mapped size (one growth
    // step more for append, and for write when it was 0) and mapped.
    int Open(int mode) override;
    // Unmaps and cuts the file to the data length; 0, or -1 when a step
    // failed.
    int Close() override;
    int ReadLine(std::span<char> buffer) override;
    // Only while open for writing (else -1).
    int WriteLine(std::string_view text) override;
    int Read(std::span<char> buffer) override;
    // Only while open for writing (else -1); 0 when the file could not grow.
    // A zero byte always follows the data.
    int Write(std::span<const char> data) override;
    int64_t Seek(int64_t offset, int origin) override;

    const std::string& FileName() const { return fileName_; }
    const std::string& Label() const { return label_; }
    int64_t DataLength() const { return dataLength_; }
    int64_t MappedSize() const { return mappedSize_; }
    bool IsTemporary() const { return temporary_; }

private:
    bool IsOpen() const { return mode_ >= 0; }
    bool IsWritable() const { return mode_ == kSourceWrite || mode_ == kSourceAppend; }
    bool MapWhole();
    bool Unmap();
    // Re-maps the file larger by `by` bytes, keeping position and data.
    bool Grow(int64_t by);

    std::string fileName_;
    std::string label_;
    bool temporary_ = false;
    base::UniqueFd fd_;     // a temporary file's stays open for its whole life
    char* view_ = nullptr;  // the mapping while open (mappedSize_ bytes)
    int64_t mappedSize_ = 0;
    int64_t position_ = 0;
    int64_t dataLength_ = 0;
    int64_t growthStep_ = kMinGrowthStep;
    int mode_ = -1;  // -1 closed
};

}  // namespace pv::mail
