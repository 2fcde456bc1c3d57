// The Tools page on the harness with the virtual clock: for each family the
// road of a firmware upgrade as the calls the page makes (the image
// control's members and the camera services, in order), the bounds that end
// an upgrade that stands still, each with its message and the camera
// started again, the resets with their question and results, and the
// page's loader and camera choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "forwarding_camera_services.h"
#include "live_fixture.h"
#include "platform/control_clients/client_members.h"
#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/firmware_copy.h"
#include "viewer/settings/tools_page.h"

namespace pv::viewer::test {
namespace {

namespace fs = std::filesystem;
namespace member = controls::iimage;
using dispatch::Text;
using dispatch::Variant;
using Lines = std::vector<std::string>;

constexpr const char* kCameraMac = "00-0A-3B-11-22-33";

// The camera services as the page calls them, each call a line in one log
// with the page's own calls of the slot's image control (the calls the
// services make themselves are left out), and passed on to the real ones.
class RecordingCameras : public ForwardingCameraServices {
public:
    RecordingCameras(CameraServices& real, Lines& log, std::function<Lines()> camLines)
        : ForwardingCameraServices(real), log_(log), camLines_(std::move(camLines)) {}

    void PutSettingToCamera(int slot) override {
        Around("PutSettingToCamera(" + std::to_string(slot) + ")",
               [&] { real_.PutSettingToCamera(slot); });
    }
    void CamStart(int slot, bool stopFirst) override {
        Around("CamStart(" + std::to_string(slot) + ")", [&] { real_.CamStart(slot, stopFirst); });
    }
    void CamStop(int slot) override {
        Around("CamStop(" + std::to_string(slot) + ")", [&] { real_.CamStop(slot); });
    }

    // The page's calls of the image control since the last service call.
    void TakeCamCalls() {
        const Lines lines = camLines_();
        for (std::size_t k = seen_; k < lines.size(); ++k) {
            log_.push_back(lines[k]);
        }
        seen_ = lines.size();
    }

private:
    template <class Fn>
    void Around(const std::string& line, Fn&& fn) {
        TakeCamCalls();
        log_.push_back(line);
        fn();
        seen_ = camLines_().size();
    }

    Lines& log_;
    std::function<Lines()> camLines_;
    std::size_t seen_ = 0;
};

// A TFTP client that takes the file the page gives it (its bytes and where
// it lies are kept) and then does what the test scripted.
struct SenderScript {
    enum class Ends { Done, Failed, Silent };
    Ends ends = Ends::Done;
    std::string host;
    fs::path file;
    std::string bytes;
    fs::perms folderPerms = fs::perms::none;
    int starts = 0;
};

class ScriptedSender : public FirmwareSender {
public:
    explicit ScriptedSender(SenderScript& script) : script_(script) {}
    void Start(const std::string& host, const fs::path& file, StatusHandler onStatus) override {
        ++script_.starts;
        script_.host = host;
        script_.file = file;
        std::ifstream in(file, std::ios::binary);
        script_.bytes.assign(std::istreambuf_iterator<char>(in), {});
        script_.folderPerms = fs::status(file.parent_path()).permissions();
        const SenderScript::Ends ends = script_.ends;
        QMetaObject::invokeMethod(
            &context_,
            [onStatus, ends] {
                if (ends == SenderScript::Ends::Silent) {
                    return;
                }
                onStatus(kSendProgress, 40);
                onStatus(kSendProgress, 100);
                onStatus(ends == SenderScript::Ends::Done ? kSendDone : kSendFailed, 0);
            },
            Qt::QueuedConnection);
    }

private:
    SenderScript& script_;
    QObject context_;
};

class ToolsPageTest : public LiveFixture {
public:
    void TearDown() override { page_.reset(); }

    // Cameras of these families in slots 1 on; slot 1 has kCameraMac and is
    // started when `started`.
    void StartCameras(const std::vector<std::int32_t>& families, bool started = true) {
        StartQuiet(static_cast<int>(families.size()), [&](int slot, CameraRecord& rec) {
            rec.Protocol = families[static_cast<std::size_t>(slot - 1)];
            rec.IPAddress = "127.0.0.1";
            rec.MacAddress = kCameraMac;
            rec.ServerName = "cam" + std::to_string(slot);
        });
        State().Cameras(1).Enable = started;
        cameras_ = std::make_unique<RecordingCameras>(*App().Services().cameras, log_,
                                                      [this] { return CamCalls(1); });
        services_ = App().Services();
        services_.cameras = cameras_.get();
        page_ = std::make_unique<ToolsPage>(App().Context(), services_, [this] {
            return std::make_unique<ScriptedSender>(sender_);
        });
        ASSERT_TRUE(page_->LoadToolsPage());
        ClearAllCalls();
        Runtime().ClearRecords();
        log_.clear();
    }

    QLabel& lblUpdate() { return App().Form().ControlAs<QLabel>("lblUpdate"); }
    QComboBox& cboToolSetting() { return App().Form().ControlAs<QComboBox>("cboToolSetting"); }
    void Click(const char* button) { App().Form().ControlAs<QPushButton>(button).click(); }

    // A firmware file chosen on the page.
    fs::path ChooseFirmware(const std::string& bytes, bool readOnly = false) {
        const fs::path file = folder.Path() / "camera.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        if (readOnly) {
            fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
        }
        Runtime().AnswerNextFileDialog(file);
        Click("cmdBrowse");
        return file;
    }

    // The road as one list: the page's image-control calls and service calls.
    Lines Road() {
        cameras_->TakeCamCalls();
        return log_;
    }
    std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const auto& box : Runtime().Boxes()) {
            prompts.push_back(box.prompt);
        }
        return prompts;
    }
    std::string Text(std::string_view section, int message) {
        return GetLanguageText(State(), section, NumberedKey("Message", message));
    }
    std::string SettingText(int message) {
        return App().Context().texts.SettingMessages[static_cast<std::size_t>(message - 1)];
    }
    fs::path CopyFolder() { return data.path() / FirmwareCopy::kFolderName; }
    bool CopiesLeft() { return fs::exists(CopyFolder()) && !fs::is_empty(CopyFolder()); }

    // The HTTP upload as the fake control reports it: the progress values in
    // turn (the last one stays), the error code and the finish answer.
    void ScriptUpload(std::vector<double> progress, std::int32_t code, std::string finish,
                      std::int32_t started = -1) {
        testkit::ui::FakeControl& cam = CamOf(1);
        cam.SetResult(member::UpdateFirmware.id, Variant::I4(started));
        cam.SetResult(member::longErrCode.id, Variant::I4(code));
        auto values = std::make_shared<std::deque<double>>(progress.begin(), progress.end());
        cam.SetAnswer(member::UpdataP.id, [values](const std::vector<Variant>&) {
            const double value = values->front();
            if (values->size() > 1) {
                values->pop_front();
            }
            return Variant::R8(value);
        });
        cam.SetResult(member::GetCGIConfig.id, Variant::I4(-1));
        cam.SetResult(member::GetParameterValue.id, Variant::BStr(dispatch::Text(finish)));
        cam.SetResult(member::Reset.id, Variant::I4(-1));
    }
    // The probe after a TFTP transfer: answered by a device with `mac`.
    void ScriptProbe(std::int32_t result, const std::string& mac) {
        testkit::ui::FakeControl& cam = CamOf(1);
        cam.SetResult(member::RequestDownload.id, Variant::I4(0));
        cam.SetResult(member::RemoteHost.id, Variant::BStr(dispatch::Text("127.0.0.1")));
        cam.SetResult(member::ProbeDevice.id, Variant::I4(result));
        cam.SetResult(member::FoundMACAddress.id, Variant::BStr(dispatch::Text(mac)));
        cam.SetResult(member::FoundProtocol.id, Variant::I4(2));
        cam.SetResult(member::FoundFWVersion.id, Variant::BStr(dispatch::Text("2.0")));
        cam.SetResult(member::FoundDeviceName.id, Variant::BStr(dispatch::Text("renamed")));
        cam.SetResult(member::RemotePort.id, Variant::I4(8481));
    }
    // The operator waits in each modal dialog while the clock runs, until
    // the dialog has closed itself or `bound` has passed.
    void WaitInDialogs(std::initializer_list<ui::Milliseconds> bounds) {
        for (const ui::Milliseconds bound : bounds) {
            Runtime().OnNextModal([this, bound](QDialog& dialog) {
                for (ui::Milliseconds waited{0}; dialog.isVisible() && waited < bound;
                     waited += ui::Milliseconds(100)) {
                    Runtime().Advance(ui::Milliseconds(100));
                }
            });
        }
    }

    SenderScript sender_;
    Lines log_;
    std::unique_ptr<RecordingCameras> cameras_;
    ViewerServices services_;
    std::unique_ptr<ToolsPage> page_;
};

const Lines kProbeAndRefresh = {
    "ProbeDevice(0,False)", "FoundIndex=-1",    "FoundMACAddress?", "FoundFWVersion?",
    "FoundProtocol?",       "RemotePort?",      "LocalCamera?",     "FoundMACAddress?",
    "FoundServerModel?",    "FoundDeviceName?", "FoundHWVersion?",  "FoundROMVersion?",
};

Lines Joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// --- each family's road

struct RoadRow {
    const char* what;
    std::int32_t family;
    bool started;
    Lines road;
};

const Lines kHttpRoad = {"CamStop(1)",
                         "TimeOut=30",
                         "CGIAPNAME=\"/goform/update\"",
                         "UpdateFirmware(\"FILE\")",
                         "longErrCode?",
                         "UpdataP?",
                         "longErrCode?",
                         "UpdataP?",
                         "CGIAPNAME=\"goform/finish\"",
                         "GetCGIConfig(1)",
                         "GetParameterValue(\"finish\")",
                         "Reset()"};
const Lines kTftpRoad = {"CamStop(1)", "RequestDownload()", "RemoteHost?"};

const RoadRow kRoads[] = {
    {"family4_started", 4, true, Joined({kHttpRoad, {"CamStart(1)"}})},
    {"family4_stopped", 4, false, kHttpRoad},
    {"family0_started", 0, true,
     Joined({kTftpRoad, kProbeAndRefresh, {"PutSettingToCamera(1)", "CamStart(1)"}})},
    {"family1_started", 1, true,
     Joined({kTftpRoad, kProbeAndRefresh, {"PutSettingToCamera(1)", "CamStart(1)"}})},
    {"family2_stopped", 2, false, Joined({kTftpRoad, kProbeAndRefresh, {"PutSettingToCamera(1)"}})},
};

class ToolsRoadTest : public ToolsPageTest, public ::testing::WithParamInterface<RoadRow> {};

TEST_P(ToolsRoadTest, UpgradeCallsTheCameraInOrderAndEndsWell) {
    const RoadRow& row = GetParam();
    StartCameras({row.family}, row.started);
    const std::string firmware = "firmware image\x01\x02";
    const fs::path file = ChooseFirmware(firmware, /*readOnly=*/true);
    ScriptUpload({0.5, 1.0}, 20, "1");
    ScriptProbe(-1, "00:0a:3b:11:22:33");
    // Upload: 10 s countdown after the finish; TFTP: the transfer's dialog,
    // then its 50 s countdown.
    WaitInDialogs(row.family == 4 ? std::initializer_list<ui::Milliseconds>{ui::Milliseconds(20000)}
                                  : std::initializer_list<ui::Milliseconds>{
                                        ui::Milliseconds(0), ui::Milliseconds(60000)});
    Click("cmdUpdate");

    Lines expected = row.road;
    for (std::string& line : expected) {
        if (line == "UpdateFirmware(\"FILE\")") {
            line = "UpdateFirmware(\"" + file.string() + "\")";
        }
    }
    EXPECT_EQ(Road(), expected);
    // The countdown ran to its end: the normal end's message and nothing else.
    EXPECT_EQ(Prompts(), Lines{Text("frmProgress", 1)});
    EXPECT_EQ(State().Cameras(1).Enable, row.started);
    EXPECT_EQ(Runtime().Pointer(), ui::PointerShape::Default);
    if (row.family != 4) {
        // The private copy held the file's bytes, lay in an owner-only folder
        // of the data folder, and is gone.
        EXPECT_EQ(sender_.bytes, firmware);
        EXPECT_EQ(sender_.host, "127.0.0.1");
        EXPECT_EQ(sender_.file.parent_path(), CopyFolder());
        EXPECT_EQ(sender_.folderPerms & fs::perms::all, fs::perms::owner_all);
        EXPECT_FALSE(CopiesLeft());
        // The record took what the camera answered.
        EXPECT_EQ(State().Cameras(1).Protocol, 2);
        EXPECT_EQ(State().Cameras(1).FWVersion, "2.0");
        EXPECT_EQ(State().Cameras(1).ServerName, "renamed");
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ToolsRoadTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.what); });

// --- the bounds and the early ends: each ends with its message, and a camera
// that ran before runs again.

TEST_F(ToolsPageTest, UploadThatStandsStillFor30SecondsFailsAndTheCameraRunsAgain) {
    StartCameras({4});
    ChooseFirmware("fw");
    ScriptUpload({0.1, 0.2, 0.3}, 20, "1");
    // More than enough: the dialog ends itself 30 s after the last progress.
    WaitInDialogs({ui::Milliseconds(600000)});
    const std::int64_t before = Runtime().TickCount();
    Click("cmdUpdate");
    EXPECT_EQ(Prompts(), Lines{Text("frmProgress", 2)});
    const Lines road = Road();
    ASSERT_GE(road.size(), 3u);
    // The upload is stopped, then the camera started again.
    EXPECT_EQ(road[road.size() - 2], "Stop()");
    EXPECT_EQ(road.back(), "CamStart(1)");
    EXPECT_EQ(std::count(road.begin(), road.end(), "Reset()"), 0);
    EXPECT_TRUE(State().Cameras(1).Enable);
    // The failure came 30 s after the progress stopped rising, not earlier.
    EXPECT_GE(Runtime().TickCount() - before, 30000);
    EXPECT_LT(Runtime().TickCount() - before, 40000);
}

TEST_F(ToolsPageTest, FinishNeverReportedFailsAfter120SecondsAndTheCameraRunsAgain) {
    StartCameras({4});
    ChooseFirmware("fw");
    // Sent at once; the camera answers "finish" with 0 for ever.
    ScriptUpload({1.0}, 20, "0");
    WaitInDialogs({ui::Milliseconds(600000)});
    const std::int64_t before = Runtime().TickCount();
    Click("cmdUpdate");
    EXPECT_EQ(Prompts(), Lines{Text("frmProgress", 2)});
    const Lines road = Road();
    EXPECT_EQ(road.back(), "CamStart(1)");
    EXPECT_EQ(std::count(road.begin(), road.end(), "Reset()"), 0);
    EXPECT_GE(Runtime().TickCount() - before, 120000);
    EXPECT_LT(Runtime().TickCount() - before, 130000);
}

struct EndRow {
    const char* what;
    std::int32_t code;     // longErrCode during the upload
    std::string finish;    // the camera's "finish" answer
    std::int32_t started;  // UpdateFirmware's result
    std::string message;   // section and number, or "none"
    bool dialogShown;
};

TEST_F(ToolsPageTest, UploadEndsReportTheirOutcome) {
    StartCameras({4});
    const EndRow rows[] = {
        {"upload refused: no dialog", 20, "1", 0, "frmProgress.2", false},
        {"error 12", 12, "1", -1, "frmProgress.2", true},
        {"error 14", 14, "1", -1, "frmProgress.2", true},
        {"error 15", 15, "1", -1, "frmProgress.2", true},
        {"camera reports finish 2", 0, "2", -1, "frmProgress.2", true},
        {"no finish parameter", -1, "ERROR", -1, "frmProgress.2", true},
        {"finish 1 with code -1", -1, "1", -1, "frmProgress.1", true},
    };
    for (const EndRow& row : rows) {
        SCOPED_TRACE(row.what);
        State().Cameras(1).Enable = true;
        ChooseFirmware("fw");
        ScriptUpload({0.4, 1.0}, row.code, row.finish, row.started);
        if (row.dialogShown) {
            WaitInDialogs({ui::Milliseconds(600000)});
        }
        Runtime().ClearRecords();
        log_.clear();
        Click("cmdUpdate");
        const std::string expected =
            row.message == "frmProgress.1" ? Text("frmProgress", 1) : Text("frmProgress", 2);
        EXPECT_EQ(Prompts(), Lines{expected});
        EXPECT_EQ(Runtime().ModalForms().size(), row.dialogShown ? 1u : 0u);
        EXPECT_EQ(Road().back(), "CamStart(1)");
        EXPECT_TRUE(State().Cameras(1).Enable);
    }
}

struct TftpEndRow {
    const char* what;
    std::int32_t download;  // RequestDownload's result
    SenderScript::Ends ends;
    std::int32_t probe;
    std::string mac;
    Lines messages;  // section.number
    bool refreshed;
};

TEST_F(ToolsPageTest, TftpEndsKeepOrRefreshTheRecordAndTheCameraRunsAgain) {
    StartCameras({1});
    const TftpEndRow rows[] = {
        {"download mode refused",
         12,
         SenderScript::Ends::Done,
         -1,
         kCameraMac,
         {"frmSetting.7"},
         false},
        {"no progress for 30 s",
         0,
         SenderScript::Ends::Silent,
         -1,
         kCameraMac,
         {"frmTFTPProgress.2"},
         true},
        {"transfer failed",
         0,
         SenderScript::Ends::Failed,
         -1,
         kCameraMac,
         {"frmTFTPProgress.2"},
         true},
        {"no answer to the probe",
         0,
         SenderScript::Ends::Done,
         0,
         kCameraMac,
         {"frmProgress.1", "frmTFTPProgress.4"},
         false},
        {"another device answers",
         0,
         SenderScript::Ends::Done,
         -1,
         "00-0A-3B-99-99-99",
         {"frmProgress.1", "frmTFTPProgress.5"},
         false},
    };
    for (const TftpEndRow& row : rows) {
        SCOPED_TRACE(row.what);
        CameraRecord& camera = State().Cameras(1);
        camera.Enable = true;
        camera.Protocol = 1;
        camera.FWVersion = "1.0";
        ChooseFirmware("fw");
        ScriptProbe(row.probe, row.mac);
        CamOf(1).SetResult(member::RequestDownload.id, Variant::I4(row.download));
        sender_ = {};
        sender_.ends = row.ends;
        // The transfer's dialog, and the countdown after a transfer done.
        if (row.download == 0) {
            WaitInDialogs({ui::Milliseconds(0)});
        }
        if (row.download == 0 && row.ends == SenderScript::Ends::Done) {
            WaitInDialogs({ui::Milliseconds(60000)});
        }
        Runtime().ClearRecords();
        log_.clear();
        const std::int64_t before = Runtime().TickCount();
        Click("cmdUpdate");

        Lines expected;
        for (const std::string& message : row.messages) {
            const auto dot = message.find('.');
            const std::string section = message.substr(0, dot);
            const int number = std::stoi(message.substr(dot + 1));
            expected.push_back(section == "frmSetting" ? SettingText(number)
                                                       : Text(section, number));
        }
        EXPECT_EQ(Prompts(), expected);
        const Lines road = Road();
        EXPECT_EQ(road.back(), "CamStart(1)");
        EXPECT_EQ(std::count(road.begin(), road.end(), "PutSettingToCamera(1)"),
                  row.refreshed ? 1 : 0);
        EXPECT_EQ(camera.FWVersion, row.refreshed ? "2.0" : "1.0");
        EXPECT_EQ(camera.MacAddress, kCameraMac);
        EXPECT_TRUE(camera.Enable);
        EXPECT_FALSE(CopiesLeft());
        EXPECT_EQ(sender_.starts, row.download == 0 ? 1 : 0);
        if (row.ends == SenderScript::Ends::Silent) {
            EXPECT_GE(Runtime().TickCount() - before, 30000);
        }
    }
}

// --- resets

struct ResetRow {
    const char* what;
    const char* button;
    std::int32_t family;
    ui::MsgBoxResult answer;
    std::int32_t result;
    Lines road;
    std::string failure;  // "" none, else the message with its number
};

TEST_F(ToolsPageTest, ResetsAskFirstAndReportAFailure) {
    StartCameras({1, 5});
    const std::string reset = SettingText(4);
    const std::string factory = SettingText(5);
    const ResetRow rows[] = {
        {"reset answered No", "cmdReset", 1, ui::vbNo, -1, {}, ""},
        {"reset done", "cmdReset", 1, ui::vbYes, -1, {"Reset()"}, ""},
        {"reset failed", "cmdReset", 1, ui::vbYes, 0, {"Reset()"}, reset + "\r\n0"},
        {"reset failed, family 5", "cmdReset", 5, ui::vbYes, 7, {"Reset()"}, reset},
        {"factory reset done", "cmdFactoryReset", 1, ui::vbYes, -1, {"FactoryReset()"}, ""},
        {"factory reset failed, family 5",
         "cmdFactoryReset",
         5,
         ui::vbYes,
         3,
         {"FactoryReset()"},
         factory + "\r\n3"},
    };
    for (const ResetRow& row : rows) {
        SCOPED_TRACE(row.what);
        State().Cameras(1).Protocol = row.family;
        CamOf(1).SetResult(member::Reset.id, Variant::I4(row.result));
        CamOf(1).SetResult(member::FactoryReset.id, Variant::I4(row.result));
        ClearAllCalls();
        Runtime().ClearRecords();
        Runtime().AnswerNextBox(row.answer);
        const std::int64_t before = Runtime().TickCount();
        Click(row.button);
        EXPECT_EQ(CamCalls(1), row.road);
        Lines prompts = {SettingText(30)};
        if (!row.failure.empty()) {
            prompts.push_back(row.failure);
        }
        EXPECT_EQ(Prompts(), prompts);
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbYesNo | ui::vbExclamation);
        // A reset the camera took is followed by its 3 s wait.
        EXPECT_EQ(Runtime().TickCount() - before,
                  row.result == -1 && row.answer == ui::vbYes ? 3000 : 0);
        EXPECT_EQ(Runtime().Pointer(), ui::PointerShape::Default);
    }
}

// --- the loader, the camera choice and the file checks

TEST_F(ToolsPageTest, CameraChoiceShowsTheFirmwareFrameByFamilyAndForgetsTheFile) {
    StartCameras({1, 3, 5, 4, 9});
    QGroupBox& frame = App().Form().ControlAs<QGroupBox>("fraUpdateFW");
    EXPECT_EQ(cboToolSetting().count(), 5);
    // Each choice a change of the entry, as the operator makes it.
    const std::pair<int, bool> shown[] = {{1, false}, {0, true}, {2, false}, {3, true}, {4, true}};
    for (const auto& [entry, visible] : shown) {
        ChooseFirmware("fw");
        ASSERT_FALSE(lblUpdate().text().isEmpty());
        cboToolSetting().setCurrentIndex(entry);
        EXPECT_TRUE(lblUpdate().text().isEmpty()) << entry;
        EXPECT_EQ(!frame.isHidden(), visible) << entry;
        // The file and the buttons of an upgrade go with their frame.
        for (const char* control : {"lblUpdate", "cmdBrowse", "cmdUpdate"}) {
            EXPECT_EQ(App().Form().ControlAs<QWidget>(control).isVisibleTo(frame.parentWidget()),
                      visible)
                << control << " " << entry;
        }
    }
    // A family outside 0 to 5: Update does nothing at all.
    ChooseFirmware("fw");
    ClearAllCalls();
    log_.clear();
    Click("cmdUpdate");
    EXPECT_TRUE(Road().empty());
    EXPECT_TRUE(Runtime().Boxes().empty());
    // The file dialog as the page asks for it.
    const auto& dialog = Runtime().FileDialogs().back();
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.options.title, "Open Profile");
    EXPECT_EQ(dialog.options.filter, "*.bin|*.bin");
    EXPECT_EQ(dialog.options.initialFolder, State().AppFolder);
}

TEST_F(ToolsPageTest, UpdateWithoutAFileDoesNothingAndAMissingFileIsReported) {
    StartCameras({1});
    Click("cmdUpdate");
    EXPECT_TRUE(Road().empty());
    EXPECT_TRUE(Runtime().Boxes().empty());

    const fs::path file = ChooseFirmware("fw");
    // A cancelled choice keeps the file chosen.
    Runtime().AnswerNextFileDialog(std::nullopt);
    Click("cmdBrowse");
    EXPECT_EQ(lblUpdate().text().toStdString(), file.string());
    fs::remove(file);
    Click("cmdUpdate");
    EXPECT_TRUE(Road().empty());
    EXPECT_EQ(Prompts(), Lines{SettingText(6)});
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation);
}

class ToolsPageWithoutCameras : public LiveFixture {};

TEST_F(ToolsPageWithoutCameras, LoaderReportsThatNoCameraIsConfigured) {
    StartQuiet(0, nullptr);
    // The camera settings node of the window's tree, made here when the
    // window has not built its tree.
    QTreeWidget& tree = App().Form().treSetting();
    const QString key = QString::fromStdString(App().Context().texts.SettingPageKeys[1]);
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->data(0, kRowKeyRole).toString() == key) {
            node = *it;
            break;
        }
    }
    if (node == nullptr) {
        node = new QTreeWidgetItem(&tree);
        node->setData(0, kRowKeyRole, key);
        new QTreeWidgetItem(node);
    }
    node->setExpanded(false);
    ToolsPage page(App().Context(), App().Services());
    EXPECT_FALSE(page.LoadToolsPage());
    EXPECT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].prompt, App().Context().texts.SettingMessages[2]);
    EXPECT_EQ(tree.currentItem(), node);
    EXPECT_TRUE(node->isExpanded());
    for (const char* hidden : {"cmdApply", "cmdOpen", "cmdSaveAs"}) {
        EXPECT_TRUE(App().Form().ControlAs<QPushButton>(hidden).isHidden()) << hidden;
    }
}

}  // namespace
}  // namespace pv::viewer::test
