/*
 * Drives a program on an X display from outside and reads back what it shows and logs. ViewerOnX
 * lays out the program's folders and environment. XProgram then runs xdotool in its own
 * environment for every search, click and key, and takes each result from the scratch file the
 * caller names. Window searches come first, because the dialog methods send their keys to the
 * window id that WaitForWindow returned. IconifyRequests and Grab bypass the tools and open their
 * own Xlib connections to the display.
 */
#include "x_screen.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "child_process.h"
#include "platform/ui/skin_file.h"
#include "temp_folder.h"
#include "waits.h"

// Last: X11's headers define macros (Status, Bool, None) that Qt's headers
// must not meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pv::viewer {

// The child is held by reference, so it must outlive this object: declare it first. The wait after
// the kill lets the process be gone before the test goes on, for at most kPatience.
KillOnExit::~KillOnExit() {
    if (child.running()) {
        kill(child.pid(), SIGKILL);
        child.WaitFor(testkit::kPatience);
    }
}

// The folder member is declared before the program path, so it already exists when the path is
// built from it. The server's environment is copied and then extended, which leaves the caller's
// list as it was.
ViewerOnX::ViewerOnX(const std::filesystem::path& builtProgram,
                     const std::vector<std::string>& xEnv, const std::string& registry)
    : program(folder.Path() / builtProgram.filename()), env(xEnv) {
    std::filesystem::copy_file(builtProgram, program);
    std::filesystem::copy_file(
        testkit::ui::TempProgramFolder::BuiltLanguageFolder() / ".." / "Version.ini",
        folder.Path() / "Lang" / "Version.ini");
    // The XDG base directory rules ask for a runtime folder that only its owner can access.
    std::filesystem::permissions(runtimeDir.path(), std::filesystem::perms::owner_all);
    env.push_back("PV_CLASS_REGISTRY=" + registry);
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.path().string());
    std::filesystem::create_directory(DataFolder());
    env.push_back("XDG_DATA_HOME=" + dataHome.path().string());
}

std::filesystem::path ViewerOnX::DataFolder() const {
    return dataHome.path() / "pelorixpro";
}

std::string XProgram::Tool(const std::vector<std::string>& args, const std::filesystem::path& out) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    testkit::Run(argv, {.env = env_, .stdoutFile = out.string()}, testkit::kPatience);
    return testkit::ReadText(out);
}

std::string XProgram::Copied(const std::filesystem::path& out) {
    Tool({"key", "--clearmodifiers", "ctrl+c"}, out);
    // The key press wrote its output to the same file. Removing it keeps that output from being
    // read as the copied text.
    std::filesystem::remove(out);
    testkit::Run({"/usr/bin/xclip", "-o", "-selection", "clipboard"},
                 {.env = env_, .stdoutFile = out.string()}, testkit::kPatience);
    return testkit::ReadText(out);
}

std::string XProgram::WaitForWindow(const std::string& name, const std::filesystem::path& out,
                                    pid_t pid) {
    // With --all a window must meet every condition; xdotool otherwise accepts a window that meets
    // one of them, such as the pid alone.
    std::vector<std::string> args = {"search", "--all", "--onlyvisible"};
    if (pid > 0) {
        args.insert(args.end(), {"--pid", std::to_string(pid)});
    }
    // xdotool takes the name as a regular expression. The anchors demand the whole title, so
    // "Setup" does not find "Setup 2", but special characters in a name act as a pattern.
    args.insert(args.end(), {"--name", "^" + name + "$"});
    std::string window;
    testkit::WaitUntil(
        [&] {
            const std::string found = Tool(args, out);
            // One id stands on each line; the first is taken when several windows match.
            const auto line = found.find('\n');
            if (line != std::string::npos) {
                window = found.substr(0, line);
            }
            return !window.empty();
        },
        3 * testkit::kPatience);
    // Still empty when the wait ran out, which is how callers tell that no window came.
    return window;
}

// Looks once without waiting, so it can serve as the condition inside the polling loops below.
bool XProgram::Shown(const std::string& name, pid_t pid, const std::filesystem::path& out) {
    return !Tool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                  "^" + name + "$"},
                 out)
                .empty();
}

void XProgram::Click(QPoint at, const std::filesystem::path& out) {
    // No --sync: it waits for the pointer to move, which it never does when
    // it already stands there (a second click at the same place). The
    // server takes the move before the press in any case.
    Tool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}, out);
}

QRect XProgram::WindowGeometry(const std::string& window, const std::filesystem::path& out) {
    const std::string shell = Tool({"getwindowgeometry", "--shell", window}, out);
    // Reads one NAME=number line of the shell output: for "WIDTH=640" the number starts 5 + 1
    // characters after the match. A missing name gives -1, for the sizes as well.
    auto value = [&shell](const std::string& name) {
        const auto at = shell.find(name + "=");
        return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

bool XProgram::CancelDialog(const std::string& title, pid_t pid, const std::filesystem::path& out) {
    const std::string dialog = WaitForWindow(title, out, pid);
    if (dialog.empty()) {
        return false;
    }
    int polls = 0;
    return testkit::WaitUntil([&] {
        const bool shown = Shown(title, pid, out);
        // Escape goes out on polls 0, 20, 40 and so on while the dialog shows. The pauses give it
        // time to close before the next key.
        if (shown && polls++ % 20 == 0) {
            Tool({"windowfocus", "--sync", dialog}, out);
            Tool({"key", "--window", dialog, "Escape"}, out);
        }
        return !shown;
    });
}

bool XProgram::AnswerFileDialog(const std::string& title, const std::filesystem::path& file,
                                pid_t pid, const std::function<bool()>& done,
                                const std::filesystem::path& out) {
    const std::string dialog = WaitForWindow(title, out, pid);
    if (dialog.empty()) {
        return false;
    }
    Tool({"windowfocus", "--sync", dialog}, out);
    Tool({"key", "--window", dialog, "ctrl+a"}, out);
    Tool({"type", "--window", dialog, file.string()}, out);
    Tool({"key", "--window", dialog, "Return"}, out);
    // The first Return has already been sent, so counting before the test puts the next one at
    // poll 20, not at once. It is sent only while the dialog still shows.
    int polls = 0;
    return testkit::WaitUntil([&] {
        if (done()) {
            return true;
        }
        if (++polls % 20 == 0 && Shown(title, pid, out)) {
            Tool({"key", "--window", dialog, "Return"}, out);
        }
        return false;
    });
}

std::vector<std::string> LoggedEvents(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting by path gives oldest first only as long as the file
    // names sort by age.
    std::sort(files.begin(), files.end());
    std::vector<std::string> events;
    for (const auto& file : files) {
        std::istringstream text(testkit::ReadText(file));
        std::string line;
        while (std::getline(text, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Searching from the end finds the last gap: "10:00     1     Started" gives
            // "Started". Lines without such a gap are skipped.
            const auto separator = line.rfind("     ");
            if (separator != std::string::npos) {
                events.push_back(line.substr(separator + 5));
            }
        }
    }
    return events;
}

QPoint SkinElementCentre(const std::filesystem::path& skinFile, std::string_view element) {
    const ui::SkinParse parsed = ui::ParseSkin(testkit::ReadText(skinFile));
    if (!parsed) {
        return {-1, -1};
    }
    const auto& elements = parsed.skin.elements;
    int index = -1;
    // The loop runs on after a match, so the last of several elements with the same name wins.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].name == element) {
            index = static_cast<int>(i);
        }
    }
    if (index < 0) {
        return {-1, -1};
    }
    const ui::SkinElementDef& found = elements[static_cast<std::size_t>(index)];
    QPoint origin;
    // Each rect is relative to its parent, so the offsets are summed up to the root, whose parent
    // is negative. A 30 by 10 element at (5, 5) in a parent at (10, 20) has its origin at (15, 25)
    // and its centre at (30, 30).
    for (int at = index; at >= 0; at = elements[static_cast<std::size_t>(at)].parent) {
        const ui::SkinRect& rect = elements[static_cast<std::size_t>(at)].rect;
        origin += QPoint(rect.left, rect.top);
    }
    return origin + QPoint(found.rect.width / 2, found.rect.height / 2);
}

IconifyRequests::IconifyRequests(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) {
        return;
    }
    // False creates the atom if it does not exist yet, so the comparison works even when no
    // program has used it before.
    changeState_ = XInternAtom(display_, "WM_CHANGE_STATE", False);
    // The message goes to the root window for whoever redirects or watches
    // its children.
    XSelectInput(display_, DefaultRootWindow(display_),
                 SubstructureNotifyMask | StructureNotifyMask);
    // Makes the server process the selection before the constructor returns; a request sent after
    // that is not missed.
    XSync(display_, False);
}

IconifyRequests::~IconifyRequests() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool IconifyRequests::WaitForOne() {
    return display_ != nullptr && testkit::WaitUntil([&] {
               // XNextEvent blocks on an empty queue, so it is called only while events are
               // pending. Other events are dropped, and requests behind the one found stay queued
               // for the next call.
               while (XPending(display_) > 0) {
                   XEvent event;
                   XNextEvent(display_, &event);
                   if (event.type == ClientMessage && event.xclient.message_type == changeState_ &&
                       event.xclient.data.l[0] == IconicState) {
                       return true;
                   }
               }
               return false;
           });
}

QImage Grab(const std::string& display, QRect area) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return {};
    }
    // The area must lie within the screen; otherwise the server answers with an error, on which
    // Xlib's default handler ends the program. A null image leaves the result black.
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    QImage grabbed(area.size(), QImage::Format_RGB32);
    grabbed.fill(Qt::black);
    // When the server's pixels have the same layout as QRgb, whole words can be copied. Any other
    // layout goes through XGetPixel, which converts each pixel but is slower.
    const bool direct = image != nullptr && image->bits_per_pixel == 32 &&
                        image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0x00FF00 && image->blue_mask == 0x0000FF;
    for (int y = 0; image != nullptr && y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grabbed.scanLine(y));
        if (direct) {
            // Rows are found by bytes_per_line, since a row may be padded beyond its pixels.
            const auto* source = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            for (int x0 = 0; x0 < area.width(); ++x0) {
                // Format_RGB32 expects the top byte to be 0xFF: 0x00102030 becomes 0xFF102030.
                line[x0] = source[x0] | 0xFF000000u;
            }
        } else {
            for (int x0 = 0; x0 < area.width(); ++x0) {
                line[x0] = static_cast<QRgb>(XGetPixel(image, x0, y)) | 0xFF000000u;
            }
        }
    }
    if (image != nullptr) {
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return grabbed;
}

}  // namespace pv::viewer
