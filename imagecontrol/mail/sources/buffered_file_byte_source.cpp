/*
 * Makes a file readable by lines and by blocks, and writable, through one object. Line reads fetch
 * more than they deliver, and the surplus stays in a buffer whose fill count is the state the
 * methods share. Block reads hand out that surplus first, while writes and seeks drop it and move
 * the file position back, so the caller sees a single position. The source must be opened before
 * it is read.
 */
#include "imagecontrol/mail/buffered_file_byte_source.h"

#include <algorithm>
#include <cstring>

#include "imagecontrol/mail/text_tokens.h"

namespace pv::mail {
namespace {

constexpr size_t kMaxFileName = 260;
constexpr std::string_view kCrLf = "\r\n";

// Where the first CR LF pair starts among the first `count` bytes.
std::optional<size_t> FindCrLf(const std::vector<char>& bytes, size_t count) {
    const std::string_view text(bytes.data(), count);
    const size_t at = text.find(kCrLf);
    return at == std::string_view::npos ? std::nullopt : std::optional<size_t>(at);
}

}  // namespace

// One byte of the buffer is never filled by ReadLine, so at least 2 are needed for it to read
// anything.
BufferedFileByteSource::BufferedFileByteSource(std::string_view fileName, int lineBufferSize)
    : lineBuffer_(static_cast<size_t>(std::max(lineBufferSize, 2))),
      fileName_(fileName.substr(0, kMaxFileName)),
      lineBufferSize_(lineBufferSize) {}

// The copy gets the name and the requested size only; it starts unopened, with no position or
// buffered bytes.
std::unique_ptr<ByteSource> BufferedFileByteSource::Clone() const {
    return std::make_unique<BufferedFileByteSource>(fileName_, lineBufferSize_);
}

int BufferedFileByteSource::Open(int mode) {
    // Bytes left over from an earlier opening must not appear in front of the new content.
    buffered_ = 0;
    if (fileName_.empty()) {
        return -1;
    }
    switch (mode) {
        case kSourceRead:
            return file_.Open(fileName_, FileAccess::Read, FileCreation::OpenExisting, false);
        case kSourceWrite:
            return file_.Open(fileName_, FileAccess::ReadWrite, FileCreation::CreateAlways, false);
        case kSourceAppend:
            return file_.Open(fileName_, FileAccess::ReadWrite, FileCreation::OpenAlways, true);
        default:
            return -1;
    }
}

int BufferedFileByteSource::Close() {
    buffered_ = 0;
    file_.Close();
    return 0;
}

int BufferedFileByteSource::ReadLine(std::span<char> buffer) {
    if (buffer.empty() || !file_.IsOpen()) {
        return -1;
    }
    const size_t size = buffer.size();
    const size_t room = lineBuffer_.size() - 1;
    // The file is read only when no complete line is waiting. New bytes go behind the buffered
    // ones, so a line that arrived in part is continued.
    if (buffered_ == 0 || !FindCrLf(lineBuffer_, buffered_)) {
        const int n = file_.Read(std::span<char>(lineBuffer_).subspan(buffered_, room - buffered_));
        if (n > 0) {
            buffered_ += static_cast<size_t>(n);
        }
    }
    size_t deliver = 0;
    const std::optional<size_t> pair = FindCrLf(lineBuffer_, buffered_);
    // With a 10-byte buffer a pair at 5 passes (5 < 7) and 7 bytes go out, line end included.
    // Otherwise up to 9 buffered bytes are delivered, which leaves room for the zero. Testing size
    // >= 3 first keeps the unsigned subtraction from wrapping.
    if (pair && size >= 3 && *pair < size - 3) {
        deliver = *pair + kCrLf.size();
    } else {
        deliver = std::min(buffered_, size - 1);
    }
    if (deliver > 0) {
        std::memcpy(buffer.data(), lineBuffer_.data(), deliver);
    }
    buffer[deliver] = '\0';
    // The rest moves to the front for the next call; the ranges may overlap, so memcpy would not
    // do.
    std::memmove(lineBuffer_.data(), lineBuffer_.data() + deliver, buffered_ - deliver);
    buffered_ -= deliver;
    return static_cast<int>(deliver);
}

int BufferedFileByteSource::WriteLine(std::string_view text) {
    const int written = Write(text);
    if (written < 0) {
        return -1;
    }
    if (!EndsWithLineEnd(text) && Write(kCrLf) != static_cast<int>(kCrLf.size())) {
        return -1;
    }
    // The count covers the caller's text only, not an added CR LF.
    return written;
}

int BufferedFileByteSource::Read(std::span<char> buffer) {
    if (!file_.IsOpen()) {
        return -1;
    }
    const size_t ahead = std::min(buffered_, buffer.size());
    if (ahead > 0) {
        std::memcpy(buffer.data(), lineBuffer_.data(), ahead);
    }
    std::memmove(lineBuffer_.data(), lineBuffer_.data() + ahead, buffered_ - ahead);
    buffered_ -= ahead;
    const int n = file_.Read(buffer.subspan(ahead));
    if (n < 0) {
        // Bytes already copied from the buffer are reported in place of the error; they have left
        // the buffer and would otherwise be lost.
        return ahead > 0 ? static_cast<int>(ahead) : -1;
    }
    return static_cast<int>(ahead) + n;
}

int BufferedFileByteSource::Write(std::span<const char> data) {
    if (!DropReadAhead()) {
        return -1;
    }
    return file_.Write(data);
}

int64_t BufferedFileByteSource::Seek(int64_t offset, int origin) {
    if (!DropReadAhead()) {
        return -1;
    }
    return file_.Seek(offset, origin);
}

// Makes the file position match what the caller has consumed: with 100 bytes buffered the file
// stands 100 too far and is moved back by that much. Without this a write would land too late in
// the file and a seek relative to the current position would start from the wrong place.
bool BufferedFileByteSource::DropReadAhead() {
    if (buffered_ == 0) {
        return true;
    }
    const int64_t back = static_cast<int64_t>(buffered_);
    // Cleared before the seek, so the buffer is empty even when the seek fails.
    buffered_ = 0;
    return file_.Seek(-back, kSeekCurrent) >= 0;
}

}  // namespace pv::mail
