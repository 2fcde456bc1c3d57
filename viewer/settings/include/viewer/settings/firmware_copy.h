// The copy of a firmware file that the TFTP road sends: made in a private
// folder of the operator's data folder ("firmware", owner-only) under a
// name no other copy has, readable and writable by the operator whatever
// the source's permissions, and removed when the copy goes, on every path.
#pragma once

#include <filesystem>

namespace pv::viewer {

class FirmwareCopy {
public:
    // Copies `source` into `dataFolder`/firmware; throws
    // std::filesystem::filesystem_error when the folder or the copy cannot
    // be made (nothing is left behind then).
    FirmwareCopy(const std::filesystem::path& dataFolder, const std::filesystem::path& source);
    ~FirmwareCopy();
    FirmwareCopy(const FirmwareCopy&) = delete;
    FirmwareCopy& operator=(const FirmwareCopy&) = delete;

    const std::filesystem::path& path() const { return path_; }

    static constexpr const char* kFolderName = "firmware";

private:
    std::filesystem::path path_;
};

}  // namespace pv::viewer
