// Pelorix Pro under a real X server with one of the kit's loopback cameras
// set for every motion action: its picture changes for a few seconds and
// then stays still. The viewer lights the motion indicator (its event row),
// plays the alarm sound into ALSA's file output, records on motion until
// 10 s after the picture stopped changing (a file ffprobe reads without an
// error), switches the camera's output trigger on and off again, and the
// image control mails the picture to aiosmtpd.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alsa_file_device.h"
#include "child_process.h"
#include "picture_kit.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "pv/viewer/core/language_file.h"
#include "smtp_server_peers.h"
#include "stream_camera.h"
#include "temp_folder.h"
#include "video_probe.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The test pattern's pictures in turn while moving, its first for ever while
// still.
class MotionOnDemand : public testkit::PictureFeed {
public:
    explicit MotionOnDemand(std::vector<std::string> jpegs) {
        for (std::string& jpeg : jpegs) {
            pictures_.push_back(std::make_shared<const std::string>(std::move(jpeg)));
        }
    }
    int Count() const override { return static_cast<int>(pictures_.size()); }
    std::shared_ptr<const std::string> Picture(int index) const override {
        return moving ? pictures_[static_cast<std::size_t>(index)] : pictures_.front();
    }
    std::atomic<bool> moving{false};

private:
    std::vector<std::shared_ptr<const std::string>> pictures_;
};

// The recording files of a folder and their sizes.
std::vector<std::pair<stdfs::path, std::uintmax_t>> Recordings(const stdfs::path& folder) {
    std::vector<std::pair<stdfs::path, std::uintmax_t>> files;
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(folder, error)) {
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        if (!sizeError && entry.path().extension() == ".avi") {
            files.emplace_back(entry.path(), size);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool HasRequest(const testkit::StreamCamera& camera, const std::string& form) {
    const std::vector<std::string> requests = camera.requests();
    return std::any_of(requests.begin(), requests.end(), [&](const std::string& request) {
        return request.starts_with("POST /IOCONTROL.CGI") &&
               request.find(form) != std::string::npos;
    });
}

TEST(PelorixProAlarmsOnX, MotionLightsSoundsRecordsTriggersAndMails) {
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    // The image control's mailer speaks to port 25: a loopback address of
    // this test's own.
    testkit::AiosmtpdPeer mailServer(
        {"operator", "c0rrect", true, testkit::PrivateLoopbackAddress(), 25});
    if (!mailServer.started()) {
        GTEST_SKIP() << "no SMTP server on port 25 (it needs root)";
    }
    testkit::AlsaFileDevice sound;
    std::vector<std::string> jpegs = testkit::PatternJpegs(10, 320, 240);
    ASSERT_EQ(jpegs.size(), 10u) << "ffmpeg makes the test pictures";
    auto feed = std::make_shared<MotionOnDemand>(std::move(jpegs));
    testkit::StreamCameraOptions options;
    options.feed = feed;
    options.interval = 100ms;
    testkit::StreamCamera camera(options);

    ViewerOnX setUp(PV_PELORIXPRO, xvfb.Environment(), PV_CLASS_REGISTRY_FILE);
    setUp.env.push_back("ALSA_CONFIG_PATH=" + std::string(std::getenv("ALSA_CONFIG_PATH")));
    const stdfs::path folder = setUp.folder.Path();
    const stdfs::path alarm = folder / "alarm sound.wav";
    ASSERT_EQ(testkit::Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=8000:duration=1", "-c:a", "pcm_s16le",
                            alarm.string()}),
              0);
    const stdfs::path storage = folder / "Recordings";
    {
        GlobalState state;
        InitDefaults(state, folder, setUp.DataFolder(), std::chrono::system_clock::now());
        state.StorageCount = 1;
        state.StorageList(1) = {storage.string(), true};
        state.ViewMode = 1;
        state.MailServer = mailServer.host();
        state.MailFrom = "viewer@example.org";
        state.MailTo = "operator@example.org";
        state.MailSubject = "Motion";
        state.MailUserName = "operator";
        state.MailPassword = "c0rrect";
        state.MailIntervalTime = 5;
        // The camera's record mode comes back at the start: record on motion.
        state.RestoreRecordStatus = 1;
        ASSERT_TRUE(SaveMainIni(state));
        for (int p = 1; p <= kDisplayPositions; ++p) {
            state.CameraOrder(p) = static_cast<std::int16_t>(p);
        }
        state.CamCount = 1;
        CameraRecord& rec = state.Cameras(1);
        rec.Assign = true;
        rec.Enable = true;
        rec.IPAddress = testkit::StreamCamera::kHost;
        rec.Port = camera.port();
        rec.Protocol = 1;
        rec.UserName = "kit";
        rec.Password = "kit";
        rec.ServerName = "Yard";
        rec.RecordMode = 3;
        rec.SendEmail = 1;
        rec.PlayMusic = 1;
        rec.MusicFile = alarm.string();
        rec.MusicInterval = 2;
        rec.SupplyTrig = true;
        rec.Triggers(1).Enabled = 1;
        rec.Triggers(1).OnTime = 2;
        ASSERT_TRUE(SaveCameraConfig(state, state.CfgFileName));
    }

    const stdfs::path toolOut = folder / "xdotool.txt";
    const stdfs::path errors = folder / "err.txt";
    testkit::ChildProcess viewer({setUp.program.string()},
                                 {.env = setUp.env, .stderrFile = errors.string()});
    ASSERT_TRUE(viewer.started());
    const KillOnExit endProgram{viewer};
    XProgram x(setUp.env);
    ASSERT_FALSE(x.WaitForWindow("Pelorix Pro", toolOut, viewer.pid()).empty())
        << testkit::ReadText(errors);
    // Still pictures first: nothing moves, nothing is recorded.
    ASSERT_TRUE(camera.waitForPictures(30, 3 * testkit::kPatience)) << testkit::ReadText(errors);
    const stdfs::path recordings = storage / "CAM1_Yard";
    EXPECT_TRUE(Recordings(recordings).empty());

    // Motion for a few seconds.
    feed->moving = true;
    EXPECT_TRUE(
        testkit::WaitUntil([&] { return !Recordings(recordings).empty(); }, 3 * testkit::kPatience))
        << "no motion recording";
    EXPECT_TRUE(
        testkit::WaitUntil([&] { return HasRequest(camera, "Trigger1=1"); }, testkit::kPatience))
        << "the output was not switched on";
    EXPECT_TRUE(testkit::WaitUntil([&] { return stdfs::file_size(sound.played()) > 0; },
                                   testkit::kPatience))
        << "no alarm sound";
    const std::optional<testkit::ReceivedMail> mail =
        mailServer.waitForMail(1, 3 * testkit::kPatience);
    feed->moving = false;
    const Clock::time_point still = Clock::now();

    // The recording goes on for 10 s after the last motion and then ends:
    // its file stops growing.
    std::uintmax_t size = 0;
    Clock::time_point lastGrowth = Clock::now();
    const auto ended = [&] {
        std::uintmax_t now = 0;
        for (const auto& [file, bytes] : Recordings(recordings)) {
            now += bytes;
        }
        if (now != size) {
            size = now;
            lastGrowth = Clock::now();
        }
        return Clock::now() - lastGrowth > 3s;
    };
    EXPECT_TRUE(testkit::WaitUntil(ended, 20s + 3 * testkit::kPatience))
        << "the recording never ended";
    // The recording's writes are buffered, so its file may stop growing up
    // to a buffer's worth of pictures before the recording ends, and under
    // load the last growth is seen late: a margin of half the 10 s still
    // tells a recording that runs on after the motion from one that ends at once.
    EXPECT_GE(lastGrowth - still, 5s) << "the recording ended soon after the motion";
    EXPECT_TRUE(
        testkit::WaitUntil([&] { return HasRequest(camera, "Trigger1=0"); }, testkit::kPatience))
        << "the output was not switched off after its on-time";

    ASSERT_TRUE(mail.has_value()) << "no motion mail";
    const auto picture = std::find_if(mail->parts.begin(), mail->parts.end(), [](const auto& part) {
        return part.payload.starts_with("\xFF\xD8") && part.payload.ends_with("\xFF\xD9");
    });
    EXPECT_NE(picture, mail->parts.end()) << "the mail has no picture";
    EXPECT_EQ(mail->recipients, std::vector<std::string>{"operator@example.org"});

    kill(viewer.pid(), SIGTERM);
    ASSERT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
    const auto files = Recordings(recordings);
    ASSERT_FALSE(files.empty());
    for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(file.string());
        const testkit::ProbeResult probe = testkit::ProbeFile(file);
        ASSERT_TRUE(probe.ran) << probe.errors;
        EXPECT_EQ(probe.errors, "");
        ASSERT_FALSE(probe.streams.empty());
        EXPECT_GT(probe.streams[0].framesRead, 0);
    }
    // The event log: the indicator's motion row, and one motion recording
    // started and stopped.
    LanguageFile language;
    ASSERT_TRUE(language.Load(folder / "Lang" / "Standard"));
    const auto text = [&](int message) {
        return language.Text("frmMain", NumberedKey("Message", message));
    };
    const std::vector<std::string> events = LoggedEvents(setUp.DataFolder() / "Log" / "Cam1Log");
    const auto count = [&](int message) {
        return std::count(events.begin(), events.end(), text(message));
    };
    EXPECT_GE(count(17), 1) << "the motion indicator was never lit";
    EXPECT_EQ(count(12), 1);
    EXPECT_GE(count(13), 1);
}

}  // namespace
}  // namespace pv::viewer
