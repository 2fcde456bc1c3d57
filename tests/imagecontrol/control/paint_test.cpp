// The control's own painting: in design mode the name on the container's
// background, in user mode BKText in yellow on BackColor. Checked call by
// call and by the pixels of the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "bk_text_picture.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using foundation_test::CountNear;
using foundation_test::ExpectBKTextOnBackColor;
using foundation_test::kBKTextYellow;
using namespace std::chrono_literals;

// Records every drawing call as one line of text.
class RecordingPainter : public window::Painter {
public:
    // Each call becomes one string in calls, so a single vector comparison checks the calls, their
    // arguments and their order together.
    void fillRect(const window::Rect& r, uint32_t colour) override {
        calls.push_back("fill " + RectText(r) + " " + std::to_string(colour));
    }
    void setFont(const std::string& family, int height, int weight) override {
        calls.push_back("font " + family + " " + std::to_string(height) + " " +
                        std::to_string(weight));
    }
    void setTextColour(uint32_t colour) override {
        calls.push_back("colour " + std::to_string(colour));
    }
    void drawText(const window::Rect& r, const std::string& text, unsigned flags) override {
        calls.push_back("text " + RectText(r) + " '" + text + "' " + std::to_string(flags));
    }
    // Writes the four edges, not a size: "2,1,100,100" is a rectangle 98 wide and 99 high.
    static std::string RectText(const window::Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    std::vector<std::string> calls;
};

// The two backgrounds differ, so the colour found in a picture or a call tells which mode painted
// it.
constexpr uint32_t kAmbientBack = window::Rgb(10, 120, 200);
constexpr uint32_t kBackColor = window::Rgb(0, 0, 128);

class PaintTest : public ::testing::Test {
protected:
    // May be called again on the same control to change its mode, as the first test does. The size
    // fixes the 240 by 120 that the pixel checks count on.
    void Show(bool userMode) {
        server->Activate(0, 240, 120, dispatch::Ambient{userMode, kAmbientBack});
    }
    QImage Grab() {
        QWidget* widget = window::WidgetOf(server->WindowHandle());
        EXPECT_NE(widget, nullptr);
        // Gives pending window events 50 ms to run before the picture is taken. With no widget the
        // result is an empty image of width 0, so the callers' width check stops the test before
        // it reads pixels.
        window::ProcessEvents(50ms);
        return widget ? widget->grab().toImage() : QImage();
    }

    ControlSettings settings;
    std::unique_ptr<ImageServer> server = std::make_unique<ImageServer>(settings);
};

TEST_F(PaintTest, DrawingCallsInBothModes) {
    ASSERT_EQ(dispatch::PutProperty(*server, dispid::BKText, Variant::BStr("Cam 1")), S_OK);
    ASSERT_EQ(dispatch::PutProperty(*server, dispid::BackColor, Variant::I4(kBackColor)), S_OK);
    const window::Rect bounds{0, 0, 240, 120};

    Show(false);
    RecordingPainter design;
    server->Paint(design, bounds);
    // BKText and BackColor are already set, yet neither appears: design mode uses the ambient
    // colour and a fixed caption centred in the whole bounds, and sets no font.
    EXPECT_EQ(design.calls, (std::vector<std::string>{
                                "fill 0,0,240,120 " + std::to_string(kAmbientBack), "colour 0",
                                "text 0,0,240,120 'ImageServer Controller' " +
                                    std::to_string(window::kAlignCenter | window::kAlignVCenter |
                                                   window::kSingleLine)}));

    Show(true);
    RecordingPainter user;
    server->Paint(user, bounds);
    // The text rectangle ends at 100,100 although the bounds reach 240,120. Only vertical centring
    // is asked for, so the text starts at the left edge, 2 pixels in.
    EXPECT_EQ(user.calls,
              (std::vector<std::string>{
                  "font Arial 16 100", "fill 0,0,240,120 " + std::to_string(kBackColor),
                  "colour " + std::to_string(window::Rgb(240, 250, 0)),
                  "text 2,1,100,100 'Cam 1' " + std::to_string(window::kAlignVCenter)}));
}

TEST_F(PaintTest, DesignModeShowsTheNameOnTheAmbientBackground) {
    Show(false);
    const QImage image = Grab();
    ASSERT_EQ(image.width(), 240);
    const QColor ambient(10, 120, 200);
    // The two points lie 2 pixels in from opposite corners: the last column is 239 and the last
    // row 119. Together they show that the fill covers the whole window.
    EXPECT_EQ(image.pixelColor(2, 2), ambient);
    EXPECT_EQ(image.pixelColor(237, 117), ambient);
    // Dark text across the middle, nothing of it in the corners.
    EXPECT_GT(CountNear(image, QRect(20, 40, 200, 40), QColor(0, 0, 0), 90), 20);
    // The top 20 rows are searched over the full width, so a caption drawn at the top instead of
    // the middle would be found here.
    EXPECT_EQ(CountNear(image, QRect(0, 0, 240, 20), QColor(0, 0, 0), 90), 0);
}

TEST_F(PaintTest, UserModeShowsBKTextInYellowOnBackColor) {
    ASSERT_EQ(dispatch::PutProperty(*server, dispid::BKText, Variant::BStr("WWWW")), S_OK);
    ASSERT_EQ(dispatch::PutProperty(*server, dispid::BackColor, Variant::I4(kBackColor)), S_OK);
    Show(true);
    const QImage image = Grab();
    ASSERT_EQ(image.width(), 240);
    ExpectBKTextOnBackColor(image);
    // Vertically centred: nothing in the top of the text rectangle.
    EXPECT_EQ(CountNear(image, QRect(2, 1, 98, 30), kBKTextYellow, 40), 0);
}

}  // namespace
}  // namespace pv::imagecontrol
