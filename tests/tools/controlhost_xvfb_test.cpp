// The control host on a real X server: what the window system shows of a
// control's window is what the control painted.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <memory>

#include "child_process.h"
#include "temp_folder.h"
#include "xvfb.h"
#ifdef PV_HAVE_PICTAVOX
#include "bk_text_picture.h"
#endif

namespace {

// One X server for all tests of this program.
class ControlHostOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb_ = std::make_unique<pv::testkit::Xvfb>(); }
    static void TearDownTestSuite() { xvfb_.reset(); }
    void SetUp() override { ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start"; }

    // Runs the host on the X server and returns the grabbed picture.
    QImage HostAndGrab(std::vector<std::string> args) {
        std::string png = (dir_ / "grab.png").string();
        args.insert(args.begin(), PV_CONTROLHOST);
        for (const char* a : {"--grab", png.c_str(), "--quit-after", "1500"}) {
            args.push_back(a);
        }
        const int rc = pv::testkit::Run(args,
                                        {.env = xvfb_->Environment(),
                                         .stdoutFile = (dir_ / "out.txt").string(),
                                         .stderrFile = (dir_ / "err.txt").string()},
                                        std::chrono::seconds(120));
        EXPECT_EQ(rc, 0) << pv::testkit::ReadText(dir_ / "err.txt");
        return QImage(QString::fromStdString(png));
    }

    static std::unique_ptr<pv::testkit::Xvfb> xvfb_;
    pv::testkit::TempFolder folder_;
    const std::filesystem::path& dir_ = folder_.path();
};

std::unique_ptr<pv::testkit::Xvfb> ControlHostOnX::xvfb_;

// Pixels of `image` inside `area` that are not `background`.
int PixelsOtherThan(const QImage& image, QColor background, QRect area) {
    int n = 0;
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
    ASSERT_EQ(pv::testkit::Run({PV_PVREGSVR, "--registry", registry, PV_TEST_CONTROL_A}), 0);
    QImage image = HostAndGrab({"PvTest.Control", "--registry", registry, "--size", "320x240",
                                "--set", "BackColor=0x00FF00", "--set", "BKText=Shown"});
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240));
    const QColor green(0, 255, 0);
    EXPECT_EQ(QColor(image.pixel(3, 3)), green);
    EXPECT_EQ(QColor(image.pixel(316, 236)), green);
    EXPECT_GT(PixelsOtherThan(image, green, QRect(80, 90, 160, 60)), 50) << "no text shown";
    EXPECT_EQ(PixelsOtherThan(image, green, QRect(0, 0, 320, 40)), 0);
}

#ifdef PV_HAVE_PICTAVOX
TEST_F(ControlHostOnX, ImageControlPaintsBKTextOnBackColor) {
    // The image control as the build registered it.
    const char* registry = std::getenv("PV_CLASS_REGISTRY");
    ASSERT_NE(registry, nullptr);
    const std::string backColor = std::to_string(0x800000);  // RGB(0, 0, 128)
    QImage image = HostAndGrab({"Pictavox.Image", "--registry", registry, "--size", "240x120",
                                "--set", "BackColor=" + backColor, "--set", "BKText=WWWW"});
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(240, 120));
    pv::foundation_test::ExpectBKTextOnBackColor(image);
}
#endif

}  // namespace
