// One reading and writing interface for the data a mail is made of, so the
// encoders and the SMTP client work alike on a disk file, a text in memory
// and a temporary file mapped into memory.
//
// Conventions every source keeps:
// - Open modes: kSourceRead (0), kSourceWrite (1, from empty), kSourceAppend
//   (2, after the existing data). Open gives 0, or -1 on failure; a source
//   that failed to open stays closed and can be opened again.
// - Seek origins: kSeekStart (0), kSeekCurrent (1), kSeekEnd (2, back from
//   the end). The new position, or -1 (position unchanged) when it would fall
//   outside 0 .. data length.
// - ReadLine delivers at most buffer.size() - 1 bytes and a terminating zero.
//   Read delivers raw bytes, at most buffer.size(), with no terminator.
// - WriteLine writes the text and then CR LF unless the text already ends with
//   CR or LF.
// - Failures are return values (-1); nothing is reported elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace pv::mail {

enum SourceMode : int { kSourceRead = 0, kSourceWrite = 1, kSourceAppend = 2 };
enum SeekOrigin : int { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // A new, closed source over the same data (each kind says how).
    virtual std::unique_ptr<ByteSource> Clone() const = 0;
    virtual int Open(int mode) = 0;
    virtual int Close() = 0;
    // The length delivered (0 at the end of the data), -1 when closed or for
    // an empty buffer.
    virtual int ReadLine(std::span<char> buffer) = 0;
    // The text's bytes written (without the line end), -1 on failure.
    virtual int WriteLine(std::string_view text) = 0;
    // Bytes read, -1 when closed or on error.
    virtual int Read(std::span<char> buffer) = 0;
    // Bytes written, -1 when closed or on error (each kind says more).
    virtual int Write(std::span<const char> data) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

// The position an origin and offset lead to inside 0 .. length, or -1.
int64_t SeekTarget(int64_t position, int64_t length, int64_t offset, int origin);

}  // namespace pv::mail
