// Pelorix Pro on a private X server with a fleet of the kit's loopback
// cameras in its profile: started (again, after it ended), with where its
// view lies on the screen (found from camera 1's single view, which the
// program starts in, or from its main window's place), and the
// means to click its skin elements, grab the screen and choose pop-up menu
// entries with the keyboard. The program ends with the object at once.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "camera_fleet.h"
#include "child_process.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {

class ViewerOnScreen {
public:
    // The width of the border skin around each panel's picture.
    static constexpr int kBorder = 3;

    ViewerOnScreen(testkit::FleetOptions fleetOptions, const std::string& builtProgram,
                   const std::string& classRegistry);

    struct StartOptions {
        // The folder the program starts in; empty for the test's own.
        std::filesystem::path workingFolder;
        // Where the view lies: found from camera 1's single view (a fleet
        // of one-colour pictures), or from the main window's place (any
        // pictures).
        bool viewFromCameraOne = true;
    };
    // Starts the program (again, after it ended) and waits for its main
    // window and, with viewFromCameraOne, for camera 1's single view. The
    // fleet's profile is written at the first start only.
    ::testing::AssertionResult Start(const StartOptions& options);
    ::testing::AssertionResult Start() { return Start(StartOptions{}); }

    // The whole screen, or only `area` of it (quicker to grab).
    QImage Screen() const;
    QImage Screen(QRect area) const;
    // A left click on a skin element of the main window.
    void Click(std::string_view element);
    // The pointer moved to `at` with no click (away from every element, so
    // that each shows the look it keeps when the pointer leaves).
    void MovePointer(QPoint at);
    // A right click at `at`, then `key` pressed `times` once the pop-up menu
    // is open, and Return: the entry chosen. False (and no key pressed) when
    // no menu opened.
    [[nodiscard]] bool ChooseFromPopupAt(QPoint at, const std::string& key, int times);
    // The same for the menu a skin element opens.
    [[nodiscard]] bool ChooseFromElementMenu(std::string_view element, const std::string& key,
                                             int times);
    // A save dialog of the program answered with `file`, waited for until
    // the dialog is gone; false when no dialog came, no file was written or
    // the dialog stayed.
    bool AnswerSaveDialog(const std::string& title, const std::filesystem::path& file);

    // Where a skin element's centre lies on the screen.
    QPoint ElementCentre(std::string_view element) const;
    // The main window's origin on the screen.
    QPoint WindowOrigin() const;
    // The program's error output so far.
    std::string Errors() const;

    testkit::CameraFleet fleet;
    testkit::Xvfb xvfb;
    ViewerOnX setUp;
    XProgram x;
    const std::filesystem::path toolOut;
    const std::filesystem::path errors;
    const std::filesystem::path skin;
    std::unique_ptr<testkit::ChildProcess> program;
    // The program's main window (its X window id).
    std::string window;
    // The view's origin (the tab that holds the panels) on the screen.
    QPoint view;

private:
    // Waits until the program shows one more window than `before` (a pop-up
    // menu opened).
    int VisibleWindows();
    bool PressWhenMenuOpen(int windowsBefore, const std::string& key, int times);

    std::unique_ptr<KillOnExit> endProgram_;
    bool profileWritten_ = false;
};

}  // namespace pv::viewer
