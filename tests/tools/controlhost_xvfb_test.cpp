// The control host on a real X server: what the window system shows of a
// control's window is what the control painted.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "child_process.h"
#include "xvfb.h"

namespace {

// Runs the control host as a client of an Xvfb server, has it save a picture of the control's
// window, and judges that picture by its pixels. HostAndGrab does the run and loads the picture;
// PixelsOtherThan counts what is not background, so text is recognised by a pixel count and not by
// exact glyph shapes. The server is a fixture member, so it is constructed before SetUp checks its
// display.
class ControlHostOnX : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pv-controlhost-x-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the host on the X server and returns the grabbed picture.
    QImage HostAndGrab(std::vector<std::string> args) {
        std::string png = (dir_ / "grab.png").string();
        args.insert(args.begin(), PV_CONTROLHOST);
        for (const char* a : {"--grab", png.c_str(), "--quit-after", "1500"}) {
            args.push_back(a);
        }
        pv::testing::SpawnOptions o;
        o.env = xvfb_.ClientEnvironment();
        o.stdoutFile = (dir_ / "out.txt").string();
        o.stderrFile = (dir_ / "err.txt").string();
        int rc = pv::testing::WaitFor(pv::testing::Start(args, o), std::chrono::seconds(60));
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failed run the picture may be null, so callers check that first.
        EXPECT_EQ(rc, 0) << Read("err.txt");
        return QImage(QString::fromStdString(png));
    }
    std::string Read(const char* name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    pv::testing::Xvfb xvfb_;
    std::filesystem::path dir_;
};

// Pixels of `image` inside `area` that are not `background`.
int PixelsOtherThan(const QImage& image, QColor background, QRect area) {
    int n = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside becomes empty, with its
    // bottom above its top, and the count is 0.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += QColor(image.pixel(x, y)) != background;
        }
    }
    return n;
}

TEST_F(ControlHostOnX, TestControlPaintsItsTextOnItsColour) {
    std::string registry = (dir_ / "classes.reg").string();
    ASSERT_EQ(pv::testing::Run({PV_PVREGSVR, "--registry", registry, PV_TEST_CONTROL_A}), 0);
    QImage image = HostAndGrab({"PvTest.Control", "--registry", registry, "--size", "320x240",
                                "--set", "BackColor=0x00FF00", "--set", "BKText=Shown"});
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240));
    const QColor green(0, 255, 0);
    EXPECT_EQ(QColor(image.pixel(3, 3)), green);
    EXPECT_EQ(QColor(image.pixel(316, 236)), green);
    // The area covers columns 80 to 239 and rows 90 to 149, the middle of the 320x240 window; the
    // top 40 rows, checked next, must be pure background.
    EXPECT_GT(PixelsOtherThan(image, green, QRect(80, 90, 160, 60)), 50) << "no text shown";
    EXPECT_EQ(PixelsOtherThan(image, green, QRect(0, 0, 320, 40)), 0);
}

#ifdef PV_HAVE_PICTAVOX
TEST_F(ControlHostOnX, ImageControlPaintsBKTextOnBackColor) {
    // The image control as the build registered it.
    const char* registry = std::getenv("PV_CLASS_REGISTRY");
    ASSERT_NE(registry, nullptr);
    QImage image = HostAndGrab({"Pictavox.Image", "--registry", registry, "--size", "320x240",
                                "--set", "BackColor=0xFF0000", "--set", "BKText=Camera 1"});
    ASSERT_FALSE(image.isNull());
    const QColor blue(0, 0, 255);  // OLE colour 0xFF0000
    EXPECT_EQ(QColor(image.pixel(316, 236)), blue);
    EXPECT_EQ(QColor(image.pixel(160, 200)), blue);
    // Here the text is looked for in the top left 120x110 pixels, away from both points probed
    // above.
    EXPECT_GT(PixelsOtherThan(image, blue, QRect(0, 0, 120, 110)), 20) << "no BKText shown";
}
#endif

}  // namespace
