// One running instance per program and user: an exclusive lock on a lock
// file in the user's runtime folder. The system releases the lock when the
// process ends in any way, a crash included, so a stale file never blocks a
// new start.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pv/base/unique_fd.h"

namespace pv::ui {

class SingleInstance {
public:
    enum class Outcome {
        Acquired,       // this process is the one instance
        HeldElsewhere,  // another process of this user holds the lock
        Failed,         // the lock file could not be made (see Error())
    };

    // Takes the lock of `program` in `folder` (default: RuntimeFolder()).
    // The file name is the program name with every character but letters,
    // digits, '.', '-' and '_' replaced by '_', and ".lock" appended.
    explicit SingleInstance(std::string_view program,
                            const std::filesystem::path& folder = RuntimeFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome Result() const { return outcome_; }
    bool Acquired() const { return outcome_ == Outcome::Acquired; }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& LockFile() const { return file_; }

    // $XDG_RUNTIME_DIR when it names a folder; else the user's own settings
    // folder (see pv/base/settings_folder.h), made for this user alone.
    // Never a shared folder. Empty when none can be had.
    static std::filesystem::path RuntimeFolder();

private:
    Outcome outcome_ = Outcome::Failed;
    std::string error_;
    std::filesystem::path file_;
    base::UniqueFd fd_;
};

}  // namespace pv::ui
