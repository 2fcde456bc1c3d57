// A text in memory as a data source; the SMTP client reads the mail body
// through one. The source keeps its own copy of the data (one byte larger
// than the capacity, so the data always end with a zero byte).
#pragma once

#include <string>
#include <vector>

#include "imagecontrol/mail/byte_source.h"

namespace pv::mail {

class MemoryByteSource final : public ByteSource {
public:
    // A copy of `data`; the capacity and the data length are its length.
    explicit MemoryByteSource(std::string_view data, std::string_view name = {});
    // An empty buffer of `capacity` bytes.
    explicit MemoryByteSource(size_t capacity, std::string_view name = {});

    // A copy of the capacity's bytes with the same name and data length.
    std::unique_ptr<ByteSource> Clone() const override;
    // Every mode succeeds. Read and append: the data length becomes the text
    // length of the data (up to its first zero byte); any other mode: 0.
    // Append starts at the end, the others at 0.
    int Open(int mode) override;
    int Close() override { return 0; }
    int ReadLine(std::span<char> buffer) override;
    // At most the remaining capacity of the text, then CR LF.
    int WriteLine(std::string_view text) override;
    int Read(std::span<char> buffer) override;
    // At most the remaining capacity; the data end after what was written.
    int Write(std::span<const char> data) override;
    int64_t Seek(int64_t offset, int origin) override;

    size_t Capacity() const { return capacity_; }
    size_t DataLength() const { return dataLength_; }
    std::string_view Data() const { return {bytes_.data(), dataLength_}; }
    const std::string& Name() const { return name_; }

private:
    std::vector<char> bytes_;  // capacity_ + 1 bytes
    size_t capacity_;
    size_t dataLength_;
    int64_t position_ = 0;
    std::string name_;
};

}  // namespace pv::mail
