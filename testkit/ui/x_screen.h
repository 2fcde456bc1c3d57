// What tests of the programs under Xvfb use to drive and see a real window:
// xdotool for finding windows and typing, and the screen's pixels.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "program_folder.h"
#include "temp_folder.h"

struct _XDisplay;  // Xlib's Display, kept out of the header (its macros clash with Qt)

namespace pv::viewer {

// The viewer ready to run under an X server: a temporary program folder
// with a copy of the built program, its language folder and version file, a
// private runtime folder, a data home of its own (XDG_DATA_HOME) with the
// program's data folder made, and the environment that runs it on the server
// with the class registry `registry`.
struct ViewerOnX {
    ViewerOnX(const std::filesystem::path& builtProgram, const std::vector<std::string>& xEnv,
              const std::string& registry);

    // Where the program writes its files: pelorixpro in the data home.
    std::filesystem::path DataFolder() const;

    testkit::ui::TempProgramFolder folder;
    testkit::TempFolder runtimeDir;
    testkit::TempFolder dataHome;
    std::filesystem::path program;
    std::vector<std::string> env;
};

// Whatever a test finds, the program under test ends with it at once
// (SIGKILL), so no window of a failed test lingers for the next one.
struct KillOnExit {
    testkit::ChildProcess& child;
    ~KillOnExit();
};

class XProgram {
public:
    explicit XProgram(std::vector<std::string> env) : env_(std::move(env)) {}

    // xdotool with arguments; its output.
    std::string Tool(const std::vector<std::string>& args, const std::filesystem::path& out);
    // The first window whose name is `name` (of `pid` when given), waited for.
    std::string WaitForWindow(const std::string& name, const std::filesystem::path& out,
                              pid_t pid = 0);
    // Whether a visible window of `pid` is named `name`.
    bool Shown(const std::string& name, pid_t pid, const std::filesystem::path& out);
    // A left click at `at` on the screen.
    void Click(QPoint at, const std::filesystem::path& out);
    // Where `window` lies on the screen; left and top -1 when unknown.
    QRect WindowGeometry(const std::string& window, const std::filesystem::path& out);
    // Closes the dialog titled `title` of `pid` with Escape, given again
    // while the dialog stays (a key that comes while it opens is lost).
    // False when no dialog came or it stayed.
    bool CancelDialog(const std::string& title, pid_t pid, const std::filesystem::path& out);
    // Answers the file dialog titled `title` of `pid` with `file`: the name
    // typed over the proposed one, then Return, given again while the dialog
    // stays open (a Return that reaches the name's completion list only
    // completes the name), until `done` holds. False when no dialog came or
    // `done` never held.
    bool AnswerFileDialog(const std::string& title, const std::filesystem::path& file, pid_t pid,
                          const std::function<bool()>& done, const std::filesystem::path& out);
    // What Ctrl+C copies from the focused control, read back with xclip.
    std::string Copied(const std::filesystem::path& out);

private:
    std::vector<std::string> env_;
};

// The requests that windows of a display send to the window manager to be
// iconified (the WM_CHANGE_STATE message with the iconic state), seen from
// when the object is made. With no window manager on the server nothing
// else answers them, so a test sees a program minimise its window here.
class IconifyRequests {
public:
    explicit IconifyRequests(const std::string& display);
    ~IconifyRequests();
    IconifyRequests(const IconifyRequests&) = delete;
    IconifyRequests& operator=(const IconifyRequests&) = delete;

    // True once a request came, waited for.
    bool WaitForOne();

private:
    ::_XDisplay* display_ = nullptr;
    unsigned long changeState_ = 0;  // the WM_CHANGE_STATE atom
};

// The pixels of `area` on the screen of `display`; empty when the display
// cannot be opened.
QImage Grab(const std::string& display, QRect area);

// The events of a camera's event-log files in `folder` (Log/Cam<n>Log of the
// program's folder), oldest first: the last of each line's fields, which
// stand five blanks apart.
std::vector<std::string> LoggedEvents(const std::filesystem::path& folder);

// The centre of a skin file's element in the skinned window's coordinates;
// (-1, -1) when the file cannot be read or has no such element.
QPoint SkinElementCentre(const std::filesystem::path& skinFile, std::string_view element);

}  // namespace pv::viewer
