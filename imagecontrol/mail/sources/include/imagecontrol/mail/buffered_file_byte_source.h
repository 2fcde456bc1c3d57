// A disk file as a data source, with a line buffer for ReadLine. The SMTP
// client attaches the mail picture through one.
#pragma once

#include <string>
#include <vector>

#include "imagecontrol/mail/byte_source.h"
#include "imagecontrol/mail/file_byte_source.h"

namespace pv::mail {

class BufferedFileByteSource final : public ByteSource {
public:
    BufferedFileByteSource(std::string_view fileName, int lineBufferSize);

    // A closed source on the same file name with the same buffer size.
    std::unique_ptr<ByteSource> Clone() const override;
    // -1 for an empty name. Read: the file must exist; write: created or
    // emptied; append: created when missing, every write at the end. Any
    // other mode: -1.
    int Open(int mode) override;
    int Close() override;
    // Fills the line buffer when it holds no CR LF pair, then delivers the
    // text up to and with the first CR LF pair when that pair starts less
    // than buffer.size() - 3 bytes in; otherwise the first buffer.size() - 1
    // buffered bytes (a file whose lines end in LF alone comes in pieces).
    int ReadLine(std::span<char> buffer) override;
    int WriteLine(std::string_view text) override;
    // Bytes read ahead by ReadLine come first, then the file.
    int Read(std::span<char> buffer) override;
    int Write(std::span<const char> data) override;
    // Positions count from what the reader has taken, not from what the line
    // buffer read ahead.
    int64_t Seek(int64_t offset, int origin) override;

    const std::string& FileName() const { return fileName_; }

private:
    // Hands read-ahead bytes back to the file position and empties the buffer.
    bool DropReadAhead();

    FileByteSource file_;
    std::vector<char> lineBuffer_;
    size_t buffered_ = 0;  // read-ahead bytes at the start of lineBuffer_
    std::string fileName_;
    int lineBufferSize_;
};

}  // namespace pv::mail
