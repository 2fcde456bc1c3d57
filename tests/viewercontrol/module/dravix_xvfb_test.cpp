// The Dravix control on a real X server: the control host (a separate
// program that loads the built library through the class registry) shows
// the kit's MPEG-4 camera, and what the window system shows of the control
// is the camera's picture as ffmpeg decodes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "mpeg4_camera.h"
#include "reference_pictures.h"
#include "temp_folder.h"
#include "xvfb.h"

namespace pv::viewercontrol::testing {
namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
// The on-screen text covers the top lines; they are left out of the
// comparison.
constexpr int kTextLines = 24;

// The shown picture as the player's buffer holds one (bottom line first).
imagekit::Picture24 FromImage(const QImage& image) {
    imagekit::Picture24 picture = imagekit::Picture24::Black(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* line = picture.pixels.data() + picture.rowBytes() * (image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            line[x * 3] = static_cast<uint8_t>(qBlue(p));
            line[x * 3 + 1] = static_cast<uint8_t>(qGreen(p));
            line[x * 3 + 2] = static_cast<uint8_t>(qRed(p));
        }
    }
    return picture;
}

void BlankTextLines(imagekit::Picture24& picture) {
    for (int y = 0; y < kTextLines; ++y) {
        uint8_t* line = picture.pixels.data() + picture.rowBytes() * (picture.height - 1 - y);
        std::fill(line, line + picture.width * 3, 0);
    }
}

TEST(DravixOnX, ControlShowsTheKitCamerasVideo) {
    pv::testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const char* registry = std::getenv("PV_CLASS_REGISTRY");
    ASSERT_NE(registry, nullptr);

    const std::vector<testkit::Mpeg4Picture> pictures =
        testkit::PatternMpeg4Pictures(100, kWidth, kHeight, 25);
    ASSERT_EQ(pictures.size(), 100U);
    std::vector<imagekit::Picture24> references = FfmpegPictures(pictures, kWidth, kHeight);
    ASSERT_EQ(references.size(), pictures.size());
    for (imagekit::Picture24& r : references) {
        BlankTextLines(r);
    }

    testkit::Mpeg4CameraOptions options;
    options.pictures = pictures;
    options.cookie = "123456789012345";
    options.interval = std::chrono::milliseconds(40);
    options.loopPictures = true;
    testkit::Mpeg4Camera camera(options);

    pv::testkit::TempFolder folder;
    const std::string png = (folder / "grab.png").string();
    pv::testkit::SpawnOptions spawn;
    spawn.env = xvfb.Environment();
    spawn.stdoutFile = (folder / "out.txt").string();
    spawn.stderrFile = (folder / "err.txt").string();
    const std::vector<std::string> host = {
        PV_CONTROLHOST, "ZELVIEWER.ZelViewerCtrl.1",
        "--registry",   registry,
        "--size",       std::to_string(kWidth) + "x" + std::to_string(kHeight),
        "--call",       "SetRemoteIP=127.0.0.1",
        "--call",       "SetBasePortNumber=" + std::to_string(camera.controlPort()),
        "--call",       "SetStreamPortNumber=" + std::to_string(camera.streamPort()),
        "--call",       "SetClientCookie=123456789012345",
        "--call",       "ViewerOpen",
        "--grab",       png,
        "--quit-after", "8000",
    };
    const int rc = pv::testkit::Run(host, spawn, std::chrono::seconds(90));
    ASSERT_EQ(rc, 0) << pv::testkit::ReadText(folder / "err.txt");

    const QImage grabbed(QString::fromStdString(png));
    ASSERT_FALSE(grabbed.isNull());
    ASSERT_EQ(grabbed.size(), QSize(kWidth, kHeight));
    imagekit::Picture24 shown = FromImage(grabbed);
    BlankTextLines(shown);
    // One of the camera's pictures, as ffmpeg decodes it; the viewer's
    // deblocking changes samples along block edges only.
    const auto [index, psnr] = ClosestReference(shown, references);
    std::printf("the screen shows picture %d at %.1f dB\n", index, psnr);
    EXPECT_GT(psnr, 30.0) << "closest picture " << index;
    EXPECT_EQ(camera.errors(), std::vector<std::string>{});
    EXPECT_GE(camera.streamConnections(), 1);
}

}  // namespace
}  // namespace pv::viewercontrol::testing
