// Motion detection in the control against the kit's MPEG-4 camera, with
// captures that alternate between two pictures: the first motion only arms,
// later ones fire OnMotion, beep and write the motion picture, and SendEmail
// follows only a picture that was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mpeg4_camera.h"
#include "platform/imagekit/jpeg.h"
#include "stream_pictures.h"
#include "temp_folder.h"
#include "viewer_fixture.h"
#include "viewercontrol/protocol/status_word.h"

namespace pv::viewercontrol::testing {
namespace {

using dispatch::Variant;

constexpr int kWidth = 160;
constexpr int kHeight = 112;

int EventsOf(ViewerFixture& f, dispatch::DispId id) {
    int n = 0;
    for (const testkit::RecordedEvent& e : f.sink().events) {
        n += e.id == id ? 1 : 0;
    }
    return n;
}

TEST(ViewerMotion, MotionArmsThenFiresAndMailsOnlyAWrittenPicture) {
    struct Case {
        const char* name;
        int32_t mode;
        bool lockEmailFile;
        bool writable;  // the motion picture's folder exists
        bool beeps, picture, mail;
    };
    const Case cases[] = {
        {"beep, picture and mail", 5, false, true, true, true, true},
        {"mail file locked", 5, true, true, true, false, false},
        {"picture not writable", 4, false, false, false, false, false},
        {"host's bits only", 2, false, true, false, false, false},
    };
    testkit::Mpeg4CameraOptions options;
    options.pictures = FirstPictures(50);
    options.loopPictures = true;
    options.cookie = "123456789012345";
    testkit::Mpeg4Camera camera(options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempFolder folder;
        const std::filesystem::path picture =
            c.writable ? folder / "motion.jpg" : folder / "missing" / "motion.jpg";
        ViewerFixture f;
        int beeps = 0;
        f.onRenderer = [&](RecordingRenderer& r) {
            // A dark and a light picture, with a bright mark to read back.
            std::vector<uint8_t> dark(kWidth * kHeight * 3, 20);
            std::vector<uint8_t> light(kWidth * kHeight * 3, 220);
            for (std::vector<uint8_t>* p : {&dark, &light}) {
                std::fill_n(p->begin(), kWidth * 3 * 10, 255);  // the bottom ten rows white
            }
            r.captures = {dark, light};
            r.captureWidth = kWidth;
            r.captureHeight = kHeight;
        };
        f.beep = [&] { ++beeps; };
        f.PointAt(camera.controlPort(), camera.streamPort());
        f.Put(dispid::MotionFileName, Variant::BStr(picture.string()));
        f.Put(dispid::LockEmailFile,
              Variant::Bool(c.lockEmailFile ? dispatch::VARIANT_TRUE : dispatch::VARIANT_FALSE));
        f.Call(dispid::ViewerOpen);
        ASSERT_TRUE(f.PumpUntil([&] { return f.Status() == kStatusStreaming; }));
        f.Put(dispid::MotionDetectMode, Variant::I4(c.mode));
        ASSERT_TRUE(f.PumpUntil([&] { return EventsOf(f, event::OnMotion) >= 2; }));
        // The first motion after the mode write only armed.
        EXPECT_GE(f.renderer()->captureCalls, 3);
        EXPECT_EQ(beeps > 0, c.beeps);
        EXPECT_EQ(std::filesystem::exists(picture), c.picture);
        EXPECT_EQ(EventsOf(f, event::SendEmail) > 0, c.mail);
        if (c.picture) {
            const std::vector<uint8_t> jpeg = testkit::ReadBytes(picture);
            const auto read = imagekit::DecodeJpeg(jpeg);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->width, kWidth);
            EXPECT_EQ(read->height, kHeight);
            // Bottom line first in both: the white rows stay at the bottom.
            EXPECT_GT(read->pixels[0], 240);
            EXPECT_LT(read->pixels[read->rowBytes() * (kHeight - 1)], 230);
        }
        // Mode 0 stops the checks.
        f.Put(dispid::MotionDetectMode, Variant::I4(0));
        const int calls = f.renderer()->captureCalls;
        f.PumpUntil([] { return false; }, std::chrono::milliseconds(600));
        EXPECT_EQ(f.renderer()->captureCalls, calls);
        f.Call(dispid::ViewerClose);
    }
}

}  // namespace
}  // namespace pv::viewercontrol::testing
