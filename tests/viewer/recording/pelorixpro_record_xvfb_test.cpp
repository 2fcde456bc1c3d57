// Pelorix Pro under a real X server records four of the kit's loopback
// cameras (families 1, 2 and 4, and the MPEG-4 camera behind its web login)
// started by the operator's Record command, with the smallest split the
// settings allow (10 MB) and recycling by the smallest quota (200 MB), on a
// disk the test makes that the run would fill up to its reserve without
// recycling: every
// recording ffprobe and ffmpeg read without an error, every camera's folder
// within its quota, the disk above the reserve, and no recording that stops
// before the program ends. And the "Play" command: a recording chosen in the
// playback dialog reaches the desktop's opener as its one argument.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_environment.h"
#include "child_process.h"
#include "http_server.h"
#include "mpeg4_camera.h"
#include "picture_kit.h"
#include "platform/dispatch/control_factory.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "pv/viewer/core/language_file.h"
#include "pv/viewer/core/recording_sizes.h"
#include "small_disk.h"
#include "stream_camera.h"
#include "temp_folder.h"
#include "ulvond_camera.h"
#include "video_probe.h"
#include "viewer/core/forms/control_clients.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMegabyte = 1048576;
// The smallest quota, reserve and split the settings allow.
constexpr std::uint64_t kQuota = 200 * kMegabyte;
constexpr std::uint64_t kReserve = 500 * kMegabyte;
// Room for the reserve and the four quotas the start of the fourth
// recording asks for, and little more.
constexpr std::uint64_t kDisk = 1340 * kMegabyte;
constexpr int kCameras = 4;
// Slots 1 to 3 the JPEG families, slot 4 the MPEG-4 camera.
constexpr std::array<std::int32_t, kCameras> kFamilies{1, 2, 4, 3};
constexpr int kMpeg4Slot = 4;
const std::string kUser = "kit";
const std::string kPassword = "kit";

// The recordings of a folder: name and size.
std::map<std::string, std::uintmax_t> Recordings(const stdfs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(folder, error)) {
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        if (!sizeError && entry.path().extension() == ".avi") {
            files[entry.path().filename().string()] = size;
        }
    }
    return files;
}

std::uintmax_t FolderBytes(const stdfs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(folder, error)) {
        std::error_code sizeError;
        const std::uintmax_t size = entry.file_size(sizeError);
        total += sizeError ? 0 : size;
    }
    return total;
}

std::uint64_t FreeBytes(const stdfs::path& folder) {
    std::error_code error;
    return stdfs::space(folder, error).available;
}

// The login text the MPEG-4 camera's web form takes for the account: the
// viewer control's encoded credential, form-encoded.
std::string UlvondLogin() {
    dispatch::RegistryControlFactory factory(PV_CLASS_REGISTRY_FILE);
    std::shared_ptr<dispatch::Control> control;
    EXPECT_EQ(factory.Create(kZelViewerProgId, control), dispatch::S_OK);
    if (!control) {
        return {};
    }
    ZelViewerClient encoder(control);
    encoder.SetID(kUser);
    encoder.SetPwd(kPassword);
    return common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(encoder.encode())));
}

// What one camera has recorded so far, as the test sees its folder.
struct CameraWatch {
    stdfs::path folder;
    std::map<std::string, std::uintmax_t> largest;  // every recording seen
    std::set<std::string> deleted;
    Clock::time_point lastGrowth{};

    // Looks at the folder again; true when a recording grew or began.
    bool Look() {
        const auto now = Recordings(folder);
        bool grew = false;
        for (const auto& [name, size] : now) {
            std::uintmax_t& seen = largest[name];
            grew = grew || size > seen;
            seen = std::max(seen, size);
        }
        for (const auto& [name, size] : largest) {
            if (!now.contains(name)) {
                deleted.insert(name);
            }
        }
        if (grew) {
            lastGrowth = Clock::now();
        }
        return grew;
    }
    std::uintmax_t Written() const {
        std::uintmax_t total = 0;
        for (const auto& [name, size] : largest) {
            total += size;
        }
        return total;
    }
};

class RecordingOnX : public ::testing::Test {
protected:
    RecordingOnX() : setUp_(PV_PELORIXPRO, xvfb_.Environment(), PV_CLASS_REGISTRY_FILE) {}

    const stdfs::path& Folder() const { return setUp_.folder.Path(); }
    stdfs::path Skin() const { return Folder() / "Lang" / "Standard" / "MainSkin.skn"; }
    stdfs::path ToolOut() const { return Folder() / "xdotool.txt"; }
    stdfs::path Errors() const { return Folder() / "err.txt"; }

    // The general settings: one storage folder, recycling by the smallest
    // quota, the smallest split and reserve, the single view.
    void WriteSettings(const stdfs::path& storage) {
        GlobalState state;
        InitDefaults(state, Folder(), setUp_.DataFolder(), std::chrono::system_clock::now());
        state.StorageCount = 1;
        state.StorageList(1) = {storage.string(), true};
        state.UseRecycleFlag = 1;
        state.RecycleMode = 0;
        state.RecycleSpaceValue = 0;
        state.SplitFileMode = 0;
        state.FileSize = 0;
        state.ReserveSpace = 0;
        state.ViewMode = 1;
        ASSERT_TRUE(SaveMainIni(state));
    }
    // A profile of cameras at these ports, in slots 1 to n, each started.
    void WriteProfile(const std::vector<std::pair<std::int32_t, std::uint16_t>>& cameras) {
        GlobalState state;
        InitDefaults(state, Folder(), setUp_.DataFolder(), std::chrono::system_clock::now());
        for (int p = 1; p <= kDisplayPositions; ++p) {
            state.CameraOrder(p) = static_cast<std::int16_t>(p);
        }
        state.CamCount = static_cast<std::int16_t>(cameras.size());
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            CameraRecord& rec = state.Cameras(static_cast<int>(i + 1));
            rec.Assign = true;
            rec.Enable = true;
            rec.IPAddress = "127.0.0.1";
            rec.Protocol = cameras[i].first;
            rec.Port = cameras[i].second;
            rec.UserName = kUser;
            rec.Password = kPassword;
            rec.ServerName = "Kit " + std::to_string(i + 1);
        }
        ASSERT_TRUE(SaveCameraConfig(state, state.CfgFileName));
    }
    void StartViewer() {
        viewer_ = std::make_unique<testkit::ChildProcess>(
            std::vector<std::string>{setUp_.program.string()},
            testkit::SpawnOptions{.env = setUp_.env, .stderrFile = Errors().string()});
        ASSERT_TRUE(viewer_->started());
        // Made in place: a copy's end would end the program.
        kill_.reset(new KillOnExit{*viewer_});
        ASSERT_FALSE(x_.WaitForWindow("Pelorix Pro", ToolOut(), viewer_->pid()).empty())
            << testkit::ReadText(Errors());
    }
    // The program's windows on the screen (its pop-up menus included).
    std::size_t VisibleWindows() {
        const std::string found = x_.Tool({"search", "--all", "--onlyvisible", "--pid",
                                           std::to_string(viewer_->pid()), "--name", ""},
                                          ToolOut());
        return static_cast<std::size_t>(std::count(found.begin(), found.end(), '\n'));
    }
    void Click(std::string_view element) {
        x_.Click(SkinElementCentre(Skin(), element), ToolOut());
    }
    // Ends the program as the desktop does; it saves and stops on its way out.
    void EndViewer() {
        kill(viewer_->pid(), SIGTERM);
        EXPECT_EQ(viewer_->WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(Errors());
    }
    std::string EventText(int message) {
        LanguageFile language;
        EXPECT_TRUE(language.Load(Folder() / "Lang" / "Standard"));
        return language.Text("frmMain", NumberedKey("Message", message));
    }

    testkit::Xvfb xvfb_;
    ViewerOnX setUp_;
    XProgram x_{setUp_.env};
    std::unique_ptr<testkit::ChildProcess> viewer_;
    std::unique_ptr<KillOnExit> kill_;
};

TEST_F(RecordingOnX, FourKitCamerasRecordedWithinTheirQuotaOnADiskTheyWouldFill) {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    // The JPEG cameras send pictures of 95,000 bytes (the image control
    // takes up to 100,000), 25 a second: the test pattern grown by comments,
    // so that the bytes add up fast while the pictures decode fast.
    std::vector<std::string> jpegs = testkit::PatternJpegs(8, 320, 240);
    ASSERT_EQ(jpegs.size(), 8u);
    for (std::string& jpeg : jpegs) {
        jpeg = testkit::PadJpeg(std::move(jpeg), 95000);
    }
    std::uintmax_t largestPicture = 0;
    for (const std::string& jpeg : jpegs) {
        largestPicture = std::max<std::uintmax_t>(largestPicture, jpeg.size());
    }
    ASSERT_LT(largestPicture, 100000u);
    std::vector<std::unique_ptr<testkit::StreamCamera>> jpegCameras;
    for (int slot = 1; slot <= 3; ++slot) {
        testkit::StreamCameraOptions options;
        options.dialect = kFamilies[static_cast<std::size_t>(slot - 1)] == 4
                              ? testkit::StreamDialect::kGoform
                              : testkit::StreamDialect::kCgi;
        options.pictures = jpegs;
        options.interval = 40ms;
        jpegCameras.push_back(std::make_unique<testkit::StreamCamera>(options));
    }
    // The MPEG-4 camera: about 280 KB a second, so that its control splits
    // a file once it is a minute old.
    testkit::Mpeg4CameraOptions mpeg4;
    mpeg4.pictures = testkit::PatternMpeg4Pictures(250, 640, 480, 10, true, 6, 10);
    ASSERT_EQ(mpeg4.pictures.size(), 250u);
    mpeg4.loopPictures = true;
    mpeg4.interval = 80ms;
    mpeg4.controlFrame.videoMode = 0;
    mpeg4.controlFrame.bitRate = 256000;
    testkit::Mpeg4Camera mpeg4Camera(mpeg4);
    testkit::UlvondCameraConfig web;
    web.login = UlvondLogin();
    ASSERT_FALSE(web.login.empty());
    web.portPage = "MD-CONTROL-PORT=" + std::to_string(mpeg4Camera.controlPort()) +
                   "@MD-STREAM-PORT=" + std::to_string(mpeg4Camera.streamPort()) +
                   "@PLX-SERVER-PORT=6100@";
    testkit::HttpServer webServer;
    testkit::UlvondCamera ulvond(webServer, web);

    // The disk, seen by this thread and the program it starts.
    testkit::SmallDisk disk(kDisk);
    const stdfs::path storage = disk.path() / "Recordings";
    WriteSettings(storage);
    WriteProfile({{1, jpegCameras[0]->port()},
                  {2, jpegCameras[1]->port()},
                  {4, jpegCameras[2]->port()},
                  {3, webServer.port()}});
    StartViewer();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& camera : jpegCameras) {
        ASSERT_TRUE(camera->waitForPictures(3, 3 * testkit::kPatience));
    }
    ASSERT_TRUE(testkit::WaitUntil([&] { return !mpeg4Camera.sentVideo().empty(); },
                                   3 * testkit::kPatience))
        << "the MPEG-4 camera does not stream";

    // The operator records each camera by hand: Record, then the menu's
    // first tool (manual recording), from camera 1 on through "Down".
    std::array<CameraWatch, kCameras> watch;
    for (int slot = 1; slot <= kCameras; ++slot) {
        SCOPED_TRACE("camera " + std::to_string(slot));
        watch[static_cast<std::size_t>(slot - 1)].folder =
            storage / ("CAM" + std::to_string(slot) + "_Kit " + std::to_string(slot));
        if (slot > 1) {
            Click("Down");
        }
        CameraWatch& camera = watch[static_cast<std::size_t>(slot - 1)];
        bool recording = false;
        for (int attempt = 0; attempt < 3 && !recording; ++attempt) {
            // The menu grabs the keyboard once it shows: Down selects its
            // first tool.
            const std::size_t windows = VisibleWindows();
            Click("Record");
            testkit::WaitUntil([&] { return VisibleWindows() > windows; }, testkit::kPatience);
            x_.Tool({"key", "--delay", "100", "Down", "Return"}, ToolOut());
            recording = testkit::WaitUntil([&] { return !Recordings(camera.folder).empty(); },
                                           testkit::kPatience);
            if (!recording) {
                x_.Tool({"key", "Escape"}, ToolOut());
            }
        }
        ASSERT_TRUE(recording) << testkit::ReadText(Errors());
        camera.Look();
    }

    // Until the run has written more than the disk holds above its reserve
    // (without recycling every recording would have ended there: none
    // records into the reserve) and each JPEG camera's recordings were
    // recycled: each look checks the quotas, the reserve and that every
    // camera goes on recording.
    std::uintmax_t written = 0;
    const auto recycled = [&] {
        for (int i = 0; i < 3; ++i) {
            if (watch[static_cast<std::size_t>(i)].deleted.empty()) {
                return false;
            }
        }
        return true;
    };
    const auto end = Clock::now() + 8min;
    while ((written <= kDisk - kReserve || !recycled()) && Clock::now() < end) {
        std::this_thread::sleep_for(1s);
        written = 0;
        for (int i = 0; i < kCameras; ++i) {
            CameraWatch& camera = watch[static_cast<std::size_t>(i)];
            camera.Look();
            written += camera.Written();
            // The quota holds after each split's check; the file being
            // written may pass the split by its last picture.
            EXPECT_LE(FolderBytes(camera.folder), kQuota + largestPicture) << "camera " << i + 1;
            EXPECT_LT(Clock::now() - camera.lastGrowth, 30s)
                << "camera " << i + 1 << " stopped recording";
        }
        EXPECT_GE(FreeBytes(storage), kReserve);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(written, kDisk - kReserve) << "the run wrote less than the disk holds";
    EXPECT_TRUE(recycled()) << "no recording was recycled";
    // The MPEG-4 camera's control split its files too; the program ends
    // while its newest file holds pictures.
    CameraWatch& mpeg4Watch = watch[kMpeg4Slot - 1];
    EXPECT_GE(mpeg4Watch.largest.size(), 2u) << "the MPEG-4 recording was never split";
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            const auto files = Recordings(mpeg4Watch.folder);
            return !files.empty() && files.rbegin()->second > 500000;
        },
        3 * testkit::kPatience));
    EndViewer();

    for (int slot = 1; slot <= kCameras; ++slot) {
        const CameraWatch& camera = watch[static_cast<std::size_t>(slot - 1)];
        std::error_code error;
        for (const auto& entry : stdfs::directory_iterator(camera.folder, error)) {
            SCOPED_TRACE(entry.path().string());
            const testkit::ProbeResult probe = testkit::ProbeFile(entry.path());
            ASSERT_TRUE(probe.ran) << probe.errors;
            EXPECT_EQ(probe.errors, "");
            ASSERT_FALSE(probe.streams.empty());
            if (entry.path().extension() == ".avi") {
                EXPECT_EQ(probe.streams[0].codecName, slot == kMpeg4Slot ? "mpeg4" : "mjpeg");
                EXPECT_GT(probe.streams[0].framesRead, 0);
                EXPECT_EQ(testkit::DecodeComplaints(entry.path()), "");
            }
        }
        // Started once by the operator, stopped once by the program's end;
        // never short of room.
        const std::vector<std::string> events =
            LoggedEvents(setUp_.DataFolder() / "Log" / ("Cam" + std::to_string(slot) + "Log"));
        const auto count = [&](int message) {
            return std::count(events.begin(), events.end(), EventText(message));
        };
        EXPECT_EQ(count(12), 1) << "camera " << slot;
        EXPECT_EQ(count(13), 1) << "camera " << slot;
        EXPECT_EQ(count(1) + count(2), 0) << "camera " << slot;
    }
}

TEST_F(RecordingOnX, PlayOpensTheChosenRecordingWithTheDesktopsOpener) {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    // The desktop's opener: a test program first on the program's PATH that
    // writes down its arguments.
    const stdfs::path bin = Folder() / "bin";
    stdfs::create_directories(bin);
    const stdfs::path opened = Folder() / "opened.txt";
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened.string() << "'\n";
    stdfs::permissions(bin / "xdg-open", stdfs::perms::owner_all);
    setUp_.env.push_back("PATH=" + bin.string() + ":/usr/bin:/bin");
    // A recording in the first storage folder, its name with a blank.
    const stdfs::path storage = Folder() / "Recordings";
    stdfs::create_directories(storage);
    const stdfs::path recording = storage / "20240517 120000.avi";
    std::ofstream(recording) << "x";
    WriteSettings(storage);
    WriteProfile({});
    StartViewer();
    ASSERT_FALSE(HasFatalFailure());

    Click("Play");
    const std::string dialog = x_.WaitForWindow("Play Back a Recording", ToolOut(), viewer_->pid());
    ASSERT_FALSE(dialog.empty()) << "no playback dialog";
    // The file list's first row, double-clicked.
    const std::string geometry = x_.Tool({"getwindowgeometry", "--shell", dialog}, ToolOut());
    const auto value = [&](const std::string& name) {
        const auto at = geometry.find(name + "=");
        return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + name.size() + 1));
    };
    const QPoint firstRow(value("X") + 3225 / 15 + 40, value("Y") + 105 / 15 + 10);
    x_.Tool({"mousemove", std::to_string(firstRow.x()), std::to_string(firstRow.y()), "click",
             "--repeat", "2", "--delay", "80", "1"},
            ToolOut());
    ASSERT_TRUE(testkit::WaitUntil([&] { return stdfs::exists(opened); }, testkit::kPatience))
        << testkit::ReadText(Errors());
    EXPECT_TRUE(testkit::WaitUntil(
        [&] { return testkit::ReadText(opened) == recording.string() + "\n"; }, testkit::kPatience))
        << testkit::ReadText(opened);
    EndViewer();
}

}  // namespace
}  // namespace pv::viewer
