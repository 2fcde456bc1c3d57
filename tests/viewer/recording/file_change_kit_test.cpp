// Recording file changes of a real viewer control against the kit's MPEG-4
// camera, on the harness: recorded by hand with a split of 1 MB, every file
// the control closes makes the viewer check the storage and start the next
// one in the camera's folder; each file is read by ffprobe and decoded by
// ffmpeg, and between two files at most one picture is missing.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTreeWidget>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "../cameras/scripted_dispids.h"
#include "child_process.h"
#include "live_fixture.h"
#include "mpeg4_camera.h"
#include "platform/window/window.h"
#include "video_probe.h"
#include "viewer/core/forms/frm_main.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

namespace stdfs = std::filesystem;
using dispatch::Variant;
using namespace std::chrono_literals;

// Pictures of 640 x 480 with grain, each a key picture of about 300 KB: a
// file of the 1 MB split closes after four of them.
constexpr int kPictures = 48;
constexpr auto kPictureInterval = 400ms;
// The files the test waits for: three changes.
constexpr std::size_t kFiles = 4;

// The recorder's clock runs a minute for every real second, so a file may
// be split by size (only once it is a minute old) as soon as it is large
// enough.
viewercontrol::LocalMoment FastClock() {
    static const std::time_t start = std::time(nullptr);
    return viewercontrol::LocalMomentOf(start + (std::time(nullptr) - start) * 60);
}

std::vector<stdfs::path> Recordings(const stdfs::path& folder) {
    std::vector<stdfs::path> files;
    if (stdfs::is_directory(folder)) {
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            if (entry.path().extension() == ".avi") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The MD5 of each video packet of a file that holds data, in order.
std::vector<std::string> PacketHashes(const stdfs::path& file) {
    const testkit::ProgramResult r =
        testkit::RunForOutput({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0",
                               "-show_packets", "-show_data_hash", "MD5", "-show_entries",
                               "packet=size,data_hash", "-of", "default=nw=1", file.string()});
    std::vector<std::string> hashes;
    std::istringstream lines(r.output);
    bool empty = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("size=")) {
            empty = line == "size=0";
        } else if (line.starts_with("data_hash=MD5:") && !empty) {
            hashes.push_back(line.substr(14));
        }
    }
    return hashes;
}

class FileChangeKit : public LiveFixture {};

TEST_F(FileChangeKit, EveryFileOfASplitRecordingIsReadableAndFollowsTheLastOne) {
    const std::vector<testkit::Mpeg4Picture> pictures =
        testkit::PatternMpeg4Pictures(kPictures, 640, 480, 1, true, 2, 40);
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kPictures));
    // A recorded picture is padded to an even length.
    std::map<std::string, int> pictureOf;
    for (int i = 0; i < kPictures; ++i) {
        QByteArray bytes = QByteArray::fromStdString(pictures[static_cast<std::size_t>(i)].bytes);
        if (bytes.size() % 2 != 0) {
            bytes.append('\0');
        }
        pictureOf[QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString()] =
            i;
    }
    testkit::Mpeg4CameraOptions options;
    options.pictures = pictures;
    options.interval = kPictureInterval;
    options.controlFrame.videoMode = 0;
    options.controlFrame.bitRate = 64000;

    testkit::Mpeg4Camera camera(options);
    Program().controls.realZelViewerSlots = {1};
    Program().controls.zelViewerClock = FastClock;
    StartQuiet(1, [](int, CameraRecord& rec) {
        rec.Protocol = 3;
        rec.IPAddress = "127.0.0.1";
        rec.ServerName = "Kit MPEG-4";
    });
    // The slot's image control logs in and names the camera's ports.
    testkit::ui::FakeControl& cam = CamOf(1);
    cam.SetResult(kUlvondLogin, Variant::I4(-1));
    cam.SetResult(kUlvondCPort, Variant::I4(camera.controlPort()));
    cam.SetResult(kUlvondSPort, Variant::I4(camera.streamPort()));
    cam.SetResult(kUlvondFWVERSION, Variant::BStr("1.57.0000.0000"));
    ZelViewerClient& zel = App().Slots().ZelViewer(1);
    zel.FileSize(1);

    ASSERT_TRUE(App().Services().recording->StartRecord(1, 1));
    const stdfs::path folder = stdfs::path(State().StorageList(1).Path) / "CAM1_Kit MPEG-4";
    // Enough files, the newest with a picture in it.
    ASSERT_TRUE(window::PumpUntil(
        [&] {
            const std::vector<stdfs::path> files = Recordings(folder);
            return files.size() >= kFiles && stdfs::file_size(files.back()) > 100000;
        },
        4 * testkit::kPatience))
        << Recordings(folder).size() << " files";
    App().Services().recording->StopRecord(1);
    ASSERT_TRUE(window::PumpUntil([&] { return zel.xStatus() != 2 && (zel.Status() & 4) == 0; },
                                  testkit::kPatience));
    App().Services().cameras->CamStop(1);
    EXPECT_TRUE(window::PumpUntil([&] { return (zel.Status() & 1) != 0; }, testkit::kPatience));

    // Only the viewer's own rows, started and stopped: a split adds none.
    EXPECT_TRUE(Program().controls.zelViewerMessages.empty());
    QTreeWidget& rows = App().Form().lvLogList(1);
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    const auto& events = App().Context().texts.EventTexts;
    EXPECT_EQ(rows.topLevelItem(0)->text(2).toStdString(), events[11]);
    EXPECT_EQ(rows.topLevelItem(1)->text(2).toStdString(), events[12]);
    const std::vector<stdfs::path> files = Recordings(folder);
    ASSERT_GE(files.size(), kFiles);
    int lastPicture = -1;
    for (const stdfs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const testkit::ProbeResult probe = testkit::ProbeFile(file);
        ASSERT_TRUE(probe.ran) << probe.errors;
        EXPECT_EQ(probe.errors, "");
        ASSERT_GE(probe.streams.size(), 1u);
        EXPECT_EQ(probe.streams[0].codecName, "mpeg4");
        EXPECT_GT(probe.streams[0].framesRead, 0);
        EXPECT_EQ(testkit::DecodeComplaints(file), "");
        EXPECT_TRUE(stdfs::exists(stdfs::path(file).replace_extension(".sub")));
        // The first picture of a file follows the last of the file before
        // with at most one picture between. (Inside a file a lost picture's
        // place is filled with the next one.)
        const std::vector<std::string> hashes = PacketHashes(file);
        ASSERT_FALSE(hashes.empty());
        for (const std::string& hash : hashes) {
            ASSERT_TRUE(pictureOf.contains(hash)) << "a packet that is no picture of the camera";
        }
        const int first = pictureOf[hashes.front()];
        if (lastPicture >= 0) {
            EXPECT_GT(first, lastPicture);
            EXPECT_LE(first - lastPicture, 2) << "pictures lost before picture " << first;
        }
        lastPicture = pictureOf[hashes.back()];
    }
}

}  // namespace
}  // namespace pv::viewer::test
