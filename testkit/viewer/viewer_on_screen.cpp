/*
 * Runs the built viewer on an Xvfb display with a fleet of kit cameras, and operates it through
 * xdotool as a user would. Start must succeed first: it launches the program, finds its main
 * window and works out `view`, the screen position from which the window origin and the skin
 * elements' click points are derived. The menu functions count the visible windows before a click
 * and send keys once there are more. Results are read from screen grabs, the window count, saved
 * files and the program's error output.
 */
#include "viewer_on_screen.h"

#include <sstream>
#include <vector>

#include "pv/viewer/core/global_state.h"
#include "screen_colours.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"
#include "waits.h"

namespace pv::viewer {

namespace {

constexpr QRect kWholeScreen(0, 0, 1024, 768);

}  // namespace

// setUp needs the environment of xvfb, and the members after it need setUp. Members are
// initialised in the order of their declaration, so the class must declare them in this order.
ViewerOnScreen::ViewerOnScreen(testkit::FleetOptions fleetOptions, const std::string& builtProgram,
                               const std::string& classRegistry)
    : fleet(std::move(fleetOptions)),
      setUp(builtProgram, xvfb.Environment(), classRegistry),
      x(setUp.env),
      toolOut(setUp.folder.Path() / "xdotool.txt"),
      errors(setUp.folder.Path() / "err.txt"),
      skin(setUp.folder.Path() / "Lang" / "Standard" / "MainSkin.skn") {}

::testing::AssertionResult ViewerOnScreen::Start(const StartOptions& options) {
    if (xvfb.display().empty()) {
        return ::testing::AssertionFailure() << "Xvfb did not start";
    }
    // The fleet's profile at the first start; a later start finds the one
    // the program saved when it ended.
    if (!profileWritten_ && !fleet.WriteProfile(setUp.DataFolder())) {
        return ::testing::AssertionFailure() << "the profile is not written";
    }
    profileWritten_ = true;
    std::vector<std::string> command{setUp.program.string()};
    if (!options.workingFolder.empty()) {
        // The shell takes the folder as $0 and the program as $1, so spaces in either path need no
        // further quoting. exec replaces the shell, so pid() is the viewer's own process id, which
        // the window search below relies on.
        command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"", options.workingFolder.string(),
                   setUp.program.string()};
    }
    // An earlier program's guard goes before the program it watches.
    endProgram_.reset();
    program = std::make_unique<testkit::ChildProcess>(
        command, testkit::SpawnOptions{.env = setUp.env, .stderrFile = errors.string()});
    if (!program->started()) {
        return ::testing::AssertionFailure() << "the program did not start";
    }
    // Made in place: a copy's end would end the program.
    endProgram_.reset(new KillOnExit{*program});
    window = x.WaitForWindow("Pelorix Pro", toolOut, program->pid());
    if (window.empty()) {
        return ::testing::AssertionFailure() << "no main window: " << Errors();
    }
    if (!options.viewFromCameraOne) {
        // Here `view` comes from the window's position plus the fixed place of the tab control, so
        // no camera picture is needed.
        const QPoint origin = x.WindowGeometry(window, toolOut).topLeft();
        if (origin.x() < 0) {
            return ::testing::AssertionFailure() << "the main window has no place on the screen";
        }
        view = origin + main_geometry::kTabMain.topLeft();
        return ::testing::AssertionSuccess();
    }
    QRect single;
    // The picture may take a while to appear, so this polls until the colour of camera 1 spans
    // nine tenths of the panel's width. The check is repeated below because the wait can also end
    // by running out of time.
    testkit::WaitUntil([&] {
        single = AreaOfColour(Screen(), ColourOf(fleet, 1));
        return single.width() >= kSingleViewPanel.width * 9 / 10;
    });
    if (single.width() < kSingleViewPanel.width * 9 / 10) {
        return ::testing::AssertionFailure() << "camera 1 is not on the screen";
    }
    // The picture lies inside the border: the panel starts kBorder before it.
    view = single.bottomRight() + QPoint(1 + kBorder, 1 + kBorder) -
           QPoint(kSingleViewPanel.left + kSingleViewPanel.width,
                  kSingleViewPanel.top + kSingleViewPanel.height);
    return ::testing::AssertionSuccess();
}

QImage ViewerOnScreen::Screen() const {
    return Screen(kWholeScreen);
}

QImage ViewerOnScreen::Screen(QRect area) const {
    return Grab(xvfb.display(), area);
}

QPoint ViewerOnScreen::WindowOrigin() const {
    // Undoes the offset between window and view, so it holds for both ways in which Start finds
    // `view`.
    return view - main_geometry::kTabMain.topLeft();
}

QPoint ViewerOnScreen::ElementCentre(std::string_view element) const {
    return WindowOrigin() + SkinElementCentre(skin, element);
}

void ViewerOnScreen::Click(std::string_view element) {
    x.Click(ElementCentre(element), toolOut);
}

void ViewerOnScreen::MovePointer(QPoint at) {
    x.Tool({"mousemove", std::to_string(at.x()), std::to_string(at.y())}, toolOut);
}

int ViewerOnScreen::VisibleWindows() {
    // xdotool prints one window id per line, and --all makes a window meet every condition given.
    // No output counts as 0.
    const std::string found = x.Tool(
        {"search", "--all", "--onlyvisible", "--pid", std::to_string(program->pid()), "--name", ""},
        toolOut);
    std::istringstream lines(found);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.empty() ? 0 : 1;
    }
    return count;
}

bool ViewerOnScreen::PressWhenMenuOpen(int windowsBefore, const std::string& key, int times) {
    // Keys sent before the menu is open would go to another window, so nothing is pressed if no
    // new window appears in time.
    if (!testkit::WaitUntil([&] { return VisibleWindows() > windowsBefore; })) {
        return false;
    }
    std::vector<std::string> keys = {"key", "--delay", "100"};
    // For the key "Down" and times = 2 the command is "key --delay 100 Down Down Return". The
    // result true means that the keys were sent, not that the choice took effect.
    for (int i = 0; i < times; ++i) {
        keys.push_back(key);
    }
    keys.push_back("Return");
    x.Tool(keys, toolOut);
    return true;
}

bool ViewerOnScreen::ChooseFromPopupAt(QPoint at, const std::string& key, int times) {
    // Counted before the click; if the menu were already in this number, the wait for a higher one
    // would fail.
    const int before = VisibleWindows();
    // Button 3 is the right mouse button.
    x.Tool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "3"}, toolOut);
    return PressWhenMenuOpen(before, key, times);
}

bool ViewerOnScreen::ChooseFromElementMenu(std::string_view element, const std::string& key,
                                           int times) {
    const int before = VisibleWindows();
    Click(element);
    return PressWhenMenuOpen(before, key, times);
}

bool ViewerOnScreen::AnswerSaveDialog(const std::string& title, const std::filesystem::path& file) {
    const pid_t pid = program->pid();
    const bool written = x.AnswerFileDialog(
        title, file, pid,
        [&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; },
        toolOut);
    // The main window takes clicks again once the dialog is gone.
    return written && testkit::WaitUntil([&] { return !x.Shown(title, pid, toolOut); });
}

std::string ViewerOnScreen::Errors() const {
    return testkit::ReadText(errors);
}

}  // namespace pv::viewer
