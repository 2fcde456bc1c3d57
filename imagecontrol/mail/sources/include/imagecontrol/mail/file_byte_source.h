// A plain wrapper of an open file: read, write, seek and size, no buffering.
// The buffered file source keeps one inside; the firmware upload reads the
// firmware file through one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pv/base/unique_fd.h"

namespace pv::mail {

enum class FileAccess { Read, ReadWrite };
enum class FileCreation {
    OpenExisting,  // the file must exist
    CreateAlways,  // created, or emptied when it exists
    OpenAlways,    // created when missing
};

class FileByteSource {
public:
    // Names longer than this (after trimming) are refused.
    static constexpr size_t kMaxNameLength = 259;

    FileByteSource();
    // Opens at once; IsOpen() tells whether that worked.
    FileByteSource(std::string_view name, FileAccess access, FileCreation creation, bool append);
    ~FileByteSource();
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // Closes an open file first. Leading and trailing spaces of the name are
    // ignored; an empty or too long name, or a file that cannot be opened,
    // gives -1. With `append` every write goes to the end of the file.
    int Open(std::string_view name, FileAccess access, FileCreation creation, bool append);
    // 0, or -1 when close failed.
    int Close();
    bool IsOpen() const;
    // Bytes read (fewer only at the end of the file), -1 when closed or on
    // error.
    int Read(std::span<char> buffer);
    // Bytes written, -1 when closed or on error.
    int Write(std::span<const char> data);
    // The source convention (origin 2 counts back from the end); -1 when
    // closed, on error, or outside the file.
    int64_t Seek(int64_t offset, int origin);
    // The file's size, -1 when closed.
    int64_t GetSize() const;

private:
    base::UniqueFd fd_;
    bool append_ = false;
};

}  // namespace pv::mail
