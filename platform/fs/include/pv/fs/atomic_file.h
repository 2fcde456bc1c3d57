// Replacing a file as one step: the new content goes to a temporary file in
// the same folder, is flushed to the disk and then renamed over the old file.
// A crash or a full disk during the write leaves the old file whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pv::fs {

struct WriteResult {
    bool ok = false;
    std::string error;  // what failed, for logs; empty on success
    explicit operator bool() const { return ok; }
};

// Writes content to path atomically. With `permissions` the file gets exactly
// these bits; without, an existing file keeps its permission bits and a new
// one gets the usual mode for new files (0666 less the umask).
WriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                                std::optional<unsigned> permissions = std::nullopt);

}  // namespace pv::fs
