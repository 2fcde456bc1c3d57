// "Snapshot" against the kit's cameras of families 1, 2, 4 and 50, each
// shown by the real image control in its slot: the file named in the
// answered save dialog is written as a JPEG of that camera's picture.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "camera_fleet.h"
#include "live_fixture.h"
#include "picture_kit.h"
#include "viewer/core/forms/frm_main.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

using SnapshotKitTest = LiveFixture;

TEST_F(SnapshotKitTest, ASnapshotIsAJpegOfTheCurrentCamerasPicture) {
    testkit::CameraFleet fleet(testkit::FleetOptions{.count = 4});
    ASSERT_TRUE(fleet.WriteProfile(data.path()));
    Program().controls.realImageSlots = {1, 2, 3, 4};
    ASSERT_EQ(Start(), StartOutcome::Running);
    for (int slot = 1; slot <= fleet.Count(); ++slot) {
        SCOPED_TRACE("family " + std::to_string(fleet.Family(slot)));
        ASSERT_TRUE(testkit::WaitUntil([&] {
            Runtime().DoEvents();
            return State().Cameras(slot).Connected;
        }));
        State().CurrentCamera = static_cast<std::int16_t>(slot);
        const std::filesystem::path file =
            data / "tmp" / ("camera" + std::to_string(slot) + ".jpg");
        Runtime().AnswerNextFileDialog(file);
        ClickSkin("Snapshot");
        // The control writes the file on its own time: wait until it reads
        // back whole as the camera's picture.
        const QImage& sent = fleet.Picture(slot);
        QImage written;
        const bool same = testkit::WaitUntil([&] {
            Runtime().DoEvents();
            return std::filesystem::exists(file) &&
                   written.load(QString::fromStdString(file.string()), "JPEG") &&
                   written.size() == sent.size() &&
                   testkit::MeanDifference(written, 0, 0, written.width(), written.height(), sent) <
                       8.0;
        });
        EXPECT_TRUE(same) << "written " << written.width() << " x " << written.height();
    }
}

}  // namespace
}  // namespace pv::viewer::test
