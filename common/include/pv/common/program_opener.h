#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pv::common {

// What became of a request to open a file with its associated program. The caller tells the
// operator: FileMissing is [General] Message3, NoAssociatedProgram Message1, StartFailed Message2.
enum class OpenOutcome { Opened, FileMissing, NoAssociatedProgram, StartFailed };

// Opens files (recordings picked for playback) with the program the desktop associates with
// them, through an opener program (xdg-open). The opener is started directly with the file's
// absolute path as its one argument, never through a shell, so no character of the path (camera
// names go into it) can be taken as a command or an option. Descriptors other than 0 to 2 are
// not passed on. Keep one opener for as long as files are opened: openers it started that are
// still running when it is destroyed are not reaped.
class AssociatedProgramOpener {
public:
    // statusWait bounds how long Open waits for the opener's verdict; an opener that is still
    // running then (it may run the program itself) counts as opened and is reaped later.
    explicit AssociatedProgramOpener(
        std::filesystem::path opener = "xdg-open",
        std::chrono::milliseconds statusWait = std::chrono::seconds(2));
    ~AssociatedProgramOpener();
    AssociatedProgramOpener(const AssociatedProgramOpener&) = delete;
    AssociatedProgramOpener& operator=(const AssociatedProgramOpener&) = delete;

    OpenOutcome OpenWithAssociatedProgram(const std::filesystem::path& file);
    // Opens a web address ("http://" or "https://", any letter case, then at
    // least one character) in the default browser, the address as the
    // opener's one argument. Any other text is refused as StartFailed without
    // starting anything: it could name a local file or read as an option.
    OpenOutcome OpenWebAddress(std::string_view address);

private:
    void ReapFinished();
    // Starts the opener with `argument` and waits for its verdict.
    OpenOutcome Launch(const std::string& argument);

    std::filesystem::path opener_;
    std::chrono::milliseconds statusWait_;
    std::vector<pid_t> running_;  // openers that outlived statusWait, not yet reaped
};

}  // namespace pv::common
