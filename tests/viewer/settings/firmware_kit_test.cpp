// The firmware dialogs against the kit's cameras: a 1 MiB firmware file sent
// by the TFTP dialog to the kit's TFTP receiver arrives byte for byte, with
// the progress seen rising and the countdown run to its end; the Tools page's
// HTTP road through the real image control ends with the camera told to
// finish, reset, and the countdown. The clock is the harness's, moved on
// only while the real peers get real time to answer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware_upload_page.h"
#include "http_server.h"
#include "live_fixture.h"
#include "loopback_listener.h"
#include "pv/viewer/core/language_file.h"
#include "tftp_receiver.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/firmware_sender.h"
#include "viewer/settings/frm_progress.h"
#include "viewer/settings/frm_tftp_progress.h"
#include "viewer/settings/tools_page.h"
#include "waits.h"
#include "web_form_camera.h"

namespace pv::viewer::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The harness's clock, paced while it pumps: each step of 2 ms of the clock
// lets 1 ms of real time pass, so a peer on another thread keeps up with it.
class PacedRuntime : public ui::FakeRuntime {
public:
    bool PumpUntil(const std::function<bool()>& condition, ui::Milliseconds bound) override {
        const std::int64_t deadline = TickCount() + bound.count();
        for (;;) {
            DoEvents();
            if (condition()) {
                return true;
            }
            if (TickCount() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
            Advance(2ms);
        }
    }
};

// The operator in a modal dialog: the clock runs, paced, until the dialog
// has closed itself or the real-time bound has passed.
void WaitPaced(ui::FakeRuntime& runtime, QDialog& dialog, std::chrono::milliseconds pace) {
    const auto until = std::chrono::steady_clock::now() + 10 * testkit::kPatience;
    while (dialog.isVisible() && std::chrono::steady_clock::now() < until) {
        runtime.Advance(100ms);
        std::this_thread::sleep_for(pace);
    }
}

class FirmwareKitTest : public LiveFixture {};

TEST_F(FirmwareKitTest, TftpDialogSendsTheWholeFileAndCountsDown) {
    StartQuiet(1, nullptr);
    testkit::TftpReceiver receiver;
    const std::string image = testkit::KitFirmwareImage(1024 * 1024);
    const fs::path file = data.path() / "firmware.bin";
    std::ofstream(file, std::ios::binary) << image;

    PacedRuntime runtime;
    bool countdownEnded = false;
    frmTFTPProgress dialog(
        State(), runtime, std::make_unique<TftpFirmwareSender>(receiver.port()),
        [&] {
            auto countdown =
                std::make_unique<frmProgress>(State(), runtime, App().Slots(), nullptr);
            QObject::connect(countdown.get(), &QDialog::finished,
                             [&, c = countdown.get()] { countdownEnded = c->Succeeded(); });
            return countdown;
        },
        nullptr);
    dialog.TFTPServer = "127.0.0.1";
    dialog.FirmwareFile = file.string();
    std::vector<int> progress;
    QObject::connect(dialog.progressbar, &QProgressBar::valueChanged,
                     [&](int value) { progress.push_back(value); });
    runtime.OnNextModal([](QDialog&) {});
    runtime.OnNextModal([&](QDialog& countdown) { WaitPaced(runtime, countdown, 0ms); });
    runtime.ShowModal(dialog);

    EXPECT_EQ(dialog.State(), frmTFTPProgress::kDone);
    ASSERT_TRUE(receiver.complete());
    const std::vector<uint8_t> got = receiver.file();
    EXPECT_EQ(got.size(), image.size());
    EXPECT_TRUE(std::string(got.begin(), got.end()) == image);
    // The progress rose step by step to the whole file.
    ASSERT_GT(progress.size(), 10u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(dialog.lblProgress->text(), "100%");
    // The 50 s countdown ran to its end, with its message.
    EXPECT_TRUE(countdownEnded);
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, GetLanguageText(State(), "frmProgress", "Message1"));
}

TEST_F(FirmwareKitTest, HttpRoadUploadsTheFileThenFinishesResetsAndCountsDown) {
    testkit::HttpServer server;
    testkit::WebFormCameraConfig config;
    config.family = 4;
    testkit::WebFormCamera camera(server, config);
    testkit::FirmwareUploadPage upload(server, "/goform/update", {"HTTP/1.0 200 OK\r\n\r\n"});
    const std::string finish = testkit::HttpText(
        "HTTP/1.0 200 OK", {"Content-Type: text/plain", "Content-Length: 10"}, "finish=1\r\n");
    server.route("/goform/finish", testkit::Respond(finish));
    server.route("goform/finish", testkit::Respond(finish));
    StartWithRealImageControl(4, server.port(), config.password);
    State().Cameras(1).Enable = true;

    const std::string image = testkit::KitFirmwareImage(256 * 1024);
    const fs::path file = data.path() / "firmware.bin";
    std::ofstream(file, std::ios::binary) << image;
    ToolsPage page(App().Context(), App().Services());
    ASSERT_TRUE(page.LoadToolsPage());
    Runtime().AnswerNextFileDialog(file);
    App().Form().ControlAs<QPushButton>("cmdBrowse").click();
    Runtime().OnNextModal([&](QDialog& dialog) { WaitPaced(Runtime(), dialog, 20ms); });
    App().Form().ControlAs<QPushButton>("cmdUpdate").click();

    const std::vector<testkit::ReceivedUpload> uploads = upload.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].file == image);
    EXPECT_EQ(camera.resets(), 1);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, GetLanguageText(State(), "frmProgress", "Message1"));
    // The camera runs again.
    EXPECT_TRUE(State().Cameras(1).Enable);
}

// A family-4 camera that takes the first 64 KiB of the upload and then stops
// reading: the upload stands still, the dialog fails within its bound with
// the failure message, and the camera is started again.
TEST_F(FirmwareKitTest, CameraThatStopsAnsweringMidUploadFailsWithinTheBoundAndRunsAgain) {
    testkit::LoopbackListener listener("stalling camera");
    std::atomic<std::size_t> taken{0};
    std::jthread camera([&] {
        const int fd = listener.acceptNext();
        if (fd < 0) {
            return;
        }
        std::array<char, 4096> buffer{};
        while (taken < 64 * 1024 && listener.waitReadable(fd, testkit::kPatience)) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            taken += static_cast<std::size_t>(n);
        }
        // Holds the connection without reading until the test ends.
        listener.pause(10 * testkit::kPatience);
        ::close(fd);
    });
    StartWithRealImageControl(4, listener.port(), "secret");
    State().Cameras(1).Enable = true;
    const fs::path file = data.path() / "firmware.bin";
    std::ofstream(file, std::ios::binary) << testkit::KitFirmwareImage(16 * 1024 * 1024);

    ToolsPage page(App().Context(), App().Services());
    ASSERT_TRUE(page.LoadToolsPage());
    Runtime().AnswerNextFileDialog(file);
    App().Form().ControlAs<QPushButton>("cmdBrowse").click();
    std::int64_t shown = 0;
    std::int64_t ended = 0;
    Runtime().OnNextModal([&](QDialog& dialog) {
        shown = Runtime().TickCount();
        WaitPaced(Runtime(), dialog, 20ms);
        ended = Runtime().TickCount();
    });
    App().Form().ControlAs<QPushButton>("cmdUpdate").click();

    EXPECT_GE(taken.load(), 64u * 1024);
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, GetLanguageText(State(), "frmProgress", "Message2"));
    // Within the bound: 30 s of the clock after the progress stood still.
    EXPECT_GE(ended - shown, 30000);
    EXPECT_LT(ended - shown, 60000);
    EXPECT_TRUE(State().Cameras(1).Enable);
    listener.wake();
}

}  // namespace
}  // namespace pv::viewer::test
