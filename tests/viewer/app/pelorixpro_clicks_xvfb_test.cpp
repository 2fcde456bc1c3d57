// Pelorix Pro under a real X server with four of the kit's loopback cameras
// (each streaming a colour of its own; camera 1 with pan/tilt and output
// triggers, camera 3 of the family with sound): the skin buttons and the
// pop-up menus' tools that no other test clicks, each clicked as an
// operator does, each with what it visibly does: a picture on a panel, a
// button's look, a file, or a request the camera received.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_kit.h"
#include "screen_colours.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"
#include "viewer_on_screen.h"
#include "waits.h"

namespace pv::viewer {
namespace {

constexpr int kCameras = 4;
// Family 1, with pan/tilt and output triggers in the profile.
constexpr int kControlled = 1;
// Family 4: the family with sound.
constexpr int kWithSound = 3;
// How far inside a panel its picture shows for sure.
constexpr int kInside = 8;

// Whether a grabbed pixel is `colour`, within what the pictures' scaling
// and the JPEG pictures change.
bool NearColour(QRgb pixel, QRgb colour) {
    return testkit::NearColour(pixel, colour, 40);
}

// True when two grabs of one area differ in at most a twentieth of it.
bool Alike(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return false;
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += NearColour(a.pixel(x, y), b.pixel(x, y)) ? 0 : 1;
        }
    }
    return differing * 20 <= a.width() * a.height();
}

// The request of `camera` that holds `text`, by its place among all its
// requests; -1 when none does.
int LastRequestWith(const testkit::StreamCamera& camera, const std::string& text) {
    const std::vector<std::string> requests = camera.requests();
    for (int i = static_cast<int>(requests.size()) - 1; i >= 0; --i) {
        if (requests[static_cast<std::size_t>(i)].find(text) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

class PelorixProClicksOnX : public ::testing::Test {
protected:
    PelorixProClicksOnX()
        : on({.count = kCameras, .panTiltAndTriggers = {kControlled}}, PV_PELORIXPRO,
             PV_CLASS_REGISTRY_FILE) {}

    void SetUp() override { ASSERT_TRUE(on.Start()); }

    // The single view's panel on the screen.
    QRect SinglePanel() const {
        return {on.view + QPoint(kSingleViewPanel.left, kSingleViewPanel.top),
                QSize(kSingleViewPanel.width, kSingleViewPanel.height)};
    }
    // True when the panels show their cameras, waited for.
    bool Showing(const PagePanels& panels) {
        std::vector<int> missing;
        const bool shown = testkit::WaitUntil([&] {
            missing = PanelsWithoutTheirCamera(on.fleet, on.Screen(), panels);
            return missing.empty();
        });
        EXPECT_TRUE(shown) << "panels without their camera: " << Positions(missing);
        return shown;
    }
    // How an element looks once the pointer has passed over it and left it
    // for the middle of the view: the look that tells its state.
    QImage Look(std::string_view element) {
        const QPoint centre = on.ElementCentre(element);
        on.MovePointer(centre);
        on.MovePointer(on.view + QPoint(kSingleViewPanel.width / 2, kSingleViewPanel.height / 2));
        return on.Screen(QRect(centre - QPoint(5, 5), QSize(11, 11)));
    }
    // Waits until `element` looks like `look` (or, with `alike` false, until
    // it looks different).
    bool LooksLike(std::string_view element, const QImage& look, bool alike = true) {
        return testkit::WaitUntil([&] { return Alike(Look(element), look) == alike; });
    }
    testkit::StreamCamera& Camera(int i) { return on.fleet.Camera(i); }
    bool Received(int camera, const std::string& text) {
        return testkit::WaitUntil([&] { return LastRequestWith(Camera(camera), text) >= 0; });
    }

    ViewerOnScreen on;
};

TEST_F(PelorixProClicksOnX, EverySkinButtonAndMenuToolDoesWhatItSays) {
    const QRect single = SinglePanel();

    // Down and Up page through the cameras in the single view.
    on.Click("Down");
    EXPECT_TRUE(Showing({{2, single}})) << "Down did not show camera 2";
    on.Click("Up");
    EXPECT_TRUE(Showing({{1, single}})) << "Up did not show camera 1 again";

    // The pan/tilt buttons: each sends its step (or the swing) to the
    // current camera.
    const struct {
        const char* element;
        const char* form;
    } panTilt[] = {
        {"PT-LU", "PanTiltSingleMove=0\r\n"}, {"PT-U", "PanTiltSingleMove=1\r\n"},
        {"PT-RU", "PanTiltSingleMove=2\r\n"}, {"PT-L", "PanTiltSingleMove=3\r\n"},
        {"PT-H", "PanTiltSingleMove=4\r\n"},  {"PT-R", "PanTiltSingleMove=5\r\n"},
        {"PT-LD", "PanTiltSingleMove=6\r\n"}, {"PT-D", "PanTiltSingleMove=7\r\n"},
        {"PT-RD", "PanTiltSingleMove=8\r\n"}, {"PT-S", "PanTiltSwingMode=2\r\n"},
    };
    for (const auto& button : panTilt) {
        SCOPED_TRACE(button.element);
        on.Click(button.element);
        EXPECT_TRUE(Received(kControlled, button.form)) << "the camera got no " << button.form;
    }

    // Status: the camera list gives way to the current camera's details,
    // and comes back.
    const QRect list(on.WindowOrigin() + main_geometry::kListPanel.topLeft(),
                     main_geometry::kListPanel.size());
    const QImage listShown = on.Screen(list);
    on.Click("Status");
    EXPECT_TRUE(testkit::WaitUntil([&] { return !Alike(on.Screen(list), listShown); }))
        << "Status did not show the details";
    on.Click("Status");
    EXPECT_TRUE(testkit::WaitUntil([&] { return Alike(on.Screen(list), listShown); }))
        << "Status did not bring the camera list back";

    // Lock: the lock button shows it is on and the layout buttons are
    // disabled and ignore a click; Lock again unlocks (no operator account,
    // so no login).
    const QImage unlocked = Look("Lock");
    const QImage layoutButton = Look("Mode-2");
    on.Click("Lock");
    EXPECT_TRUE(LooksLike("Lock", unlocked, false)) << "Lock does not show the lock";
    EXPECT_TRUE(LooksLike("Mode-2", layoutButton, false)) << "Mode-2 is not disabled";
    on.Click("Mode-2");
    on.Click("Lock");
    EXPECT_TRUE(LooksLike("Lock", unlocked)) << "Lock did not unlock";
    EXPECT_TRUE(LooksLike("Mode-2", layoutButton)) << "Mode-2 is not enabled again";
    EXPECT_TRUE(Showing({{1, single}})) << "a layout button worked while locked";

    // The scan: camera after camera in the single view, until a layout
    // button ends it.
    on.Click("Mode-Scan");
    EXPECT_TRUE(Showing({{2, single}})) << "the scan did not move on";
    on.Click("Mode-2");
    const PagePanels four = PanelsOf(kViewFour, 1, on.view, kCameras);
    ASSERT_TRUE(Showing(four)) << "the four-panel layout did not end the scan";
    // Every panel's border shows whole, its right column and bottom row
    // too: nothing of the view's edge lies over them. (Plain borders are
    // black, the current camera's red.)
    for (const auto& [position, rect] : four) {
        SCOPED_TRACE("panel " + std::to_string(position));
        const QPoint edges[] = {{rect.right() - 1, rect.center().y()},
                                {rect.center().x(), rect.bottom() - 1}};
        for (const QPoint edge : edges) {
            EXPECT_TRUE(testkit::WaitUntil([&] {
                const QRgb shown = on.Screen(QRect(edge, QSize(1, 1))).pixel(0, 0);
                return (qRed(shown) < 12 || qRed(shown) > 200) && qGreen(shown) < 12 &&
                       qBlue(shown) < 12;
            })) << "no border at "
                << edge.x() << ", " << edge.y();
        }
    }
    const QRect controlled = four[kControlled - 1].second;
    const QRect withSound = four[kWithSound - 1].second;

    // The camera menu of camera 1: Snapshot, through the save dialog.
    const std::filesystem::path snapshot = on.setUp.folder.Path() / "menu-snapshot.jpg";
    ASSERT_TRUE(on.ChooseFromPopupAt(controlled.center(), "Down", 2)) << "no menu";
    ASSERT_TRUE(on.AnswerSaveDialog("Save Image", snapshot)) << "no snapshot at " << snapshot;
    QImage saved;
    EXPECT_TRUE(testkit::WaitUntil(
        [&] { return saved.load(QString::fromStdString(snapshot.string()), "JPG"); }));
    EXPECT_GT(PixelsOfColour(saved.convertToFormat(QImage::Format_RGB32),
                             ColourOf(on.fleet, kControlled)),
              saved.width() * saved.height() / 2)
        << "the snapshot is not camera 1's picture";

    // Rotate by its check mark: the white mark moves to the bottom right
    // corner, and back.
    const QPoint topLeft = controlled.topLeft() + QPoint(2 * kInside, 2 * kInside);
    const QPoint bottomRight = controlled.bottomRight() - QPoint(2 * kInside, 2 * kInside);
    const QRgb white = qRgb(255, 255, 255);
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned" : "turned back");
        ASSERT_TRUE(on.ChooseFromPopupAt(controlled.center(), "Down", 3)) << "no menu";
        EXPECT_TRUE(testkit::WaitUntil([&] {
            const QImage now = on.Screen(controlled);
            const QPoint mark = (turned ? bottomRight : topLeft) - controlled.topLeft();
            const QPoint gone = (turned ? topLeft : bottomRight) - controlled.topLeft();
            return NearColour(now.pixel(mark), white) && !NearColour(now.pixel(gone), white);
        }));
    }

    // The output triggers, counted from the menu's end: each on, then off
    // by the same entry, whose caption the camera's states decide.
    const struct {
        int upsFromTheEnd;
        const char* on;
        const char* off;
    } triggers[] = {{3, "Trigger1=1\r\n", "Trigger1=0\r\n"},
                    {2, "Trigger2=1\r\n", "Trigger2=0\r\n"}};
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.on);
        ASSERT_TRUE(on.ChooseFromPopupAt(controlled.center(), "Up", trigger.upsFromTheEnd))
            << "no menu";
        ASSERT_TRUE(Received(kControlled, trigger.on)) << "the output was not switched on";
        ASSERT_TRUE(on.ChooseFromPopupAt(controlled.center(), "Up", trigger.upsFromTheEnd))
            << "no menu";
        EXPECT_TRUE(testkit::WaitUntil([&] {
            return LastRequestWith(Camera(kControlled), trigger.off) >
                   LastRequestWith(Camera(kControlled), trigger.on);
        })) << "the output was not switched off";
    }

    // Zoom Mode: the zoom view shows camera 1's picture; the skin's Zoom
    // leaves it for the four panels.
    ASSERT_TRUE(on.ChooseFromPopupAt(controlled.center(), "Up", 4)) << "no menu";
    const QRect viewport(on.view + main_geometry::kZoomFrame.topLeft(),
                         main_geometry::kZoomFrame.size());
    EXPECT_TRUE(testkit::WaitUntil([&] {
        return AreaOfColour(on.Screen(viewport), ColourOf(on.fleet, kControlled)).width() >= 300;
    })) << "the zoom view did not open";
    on.Click("Zoom");
    EXPECT_TRUE(Showing(four)) << "the zoom view did not give the panels back";

    // Audio of camera 3 (chosen by its panel): the skin button and the
    // camera menu's check entry, each on and off. On, the camera is asked
    // for its sound and the button shows it is on.
    on.x.Click(withSound.center(), on.toolOut);
    const QImage silent = Look("Audio");
    const std::string soundRequest = "GET /goform/audio2 ";
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "camera menu" : "skin button");
        const int requestsBefore = static_cast<int>(Camera(kWithSound).requests().size());
        const auto switchAudio = [&] {
            if (fromMenu) {
                ASSERT_TRUE(on.ChooseFromPopupAt(withSound.center(), "Down", 4)) << "no menu";
            } else {
                on.Click("Audio");
            }
        };
        switchAudio();
        EXPECT_TRUE(LooksLike("Audio", silent, false)) << "Audio does not show it is on";
        EXPECT_TRUE(testkit::WaitUntil([&] {
            return LastRequestWith(Camera(kWithSound), soundRequest) >= requestsBefore;
        })) << "the camera was not asked for its sound";
        switchAudio();
        EXPECT_TRUE(LooksLike("Audio", silent)) << "Audio does not show it is off";
    }

    // The power menu: Minimize asks the window manager to iconify the
    // window; Exit ends the program.
    IconifyRequests iconify(on.xvfb.display());
    ASSERT_TRUE(on.ChooseFromElementMenu("Power", "Down", 2)) << "no menu";
    EXPECT_TRUE(iconify.WaitForOne()) << "Minimize did not minimise the window";
    ASSERT_TRUE(on.ChooseFromElementMenu("Power", "Down", 1)) << "no menu";
    EXPECT_EQ(on.program->WaitFor(3 * testkit::kPatience), 0) << on.Errors();
}

}  // namespace
}  // namespace pv::viewer
