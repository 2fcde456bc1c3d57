/*
 * Takes the main window from its hidden load to its closed state. Load fills the form, the shared
 * state and the window variables with start values, Activate sends the settings to the cameras and
 * makes the window live, and QueryUnload and Unload take it down again. Flags in the window
 * variables keep the order: Loaded lets Activate run, FirstActivationPending limits it to one run,
 * IgnoreCameraEvents silences the camera timers and Closed marks the end. Many calls for a single
 * camera run inside RunGuarded, so that one failure does not keep the others from their turn.
 */
#include "viewer/mainwindow/main_window_life.h"

#include <QLabel>
#include <QTreeWidget>

#include "platform/ui/entry_point.h"
#include "pv/fs/file_system.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/control_fonts.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/core/forms/language_texts.h"
#include "viewer/mainwindow/display_delay.h"

namespace pv::viewer {

namespace {

using ui::Milliseconds;

void Report(std::string_view where, std::string_view problem) {
    ui::LogUiProblem(where, problem);
}

}  // namespace

MainWindowLife::MainWindowLife(ViewerContext& context, const ViewerServices& services,
                               UnloadWait wait)
    : c_(context), services_(services), wait_(wait) {}

// A skin or menu file that cannot be loaded is reported and the load goes on without it. UiState
// is set to kUiLoading on the way, in which the panel mouse handlers return at once.
void MainWindowLife::Load() {
    frmMain& form = c_.form;
    GlobalState& state = c_.state;
    MainWindowVariables& w = c_.window;
    // 1.
    w.FirstActivationPending = true;
    form.hide();
    form.tmrMotionLed.SetEnabled(true);
    form.tmrMusicLed.SetEnabled(true);
    // 2. The skin.
    if (const ui::SkinLoad skin =
            form.sknMain().LoadSkin(fs::JoinFolder(state.LanguageFolder, "MainSkin.skn"));
        !skin) {
        Report("Load", skin.error);
    }
    // 3. Places and sizes.
    form.setFixedSize(main_geometry::kWindow);
    form.sknMain().setGeometry(QRect(QPoint(0, 0), main_geometry::kWindow));
    form.tabMain().setGeometry(main_geometry::kTabMain);
    form.tabMain().raise();
    for (QWidget* panel : {&form.Picture1(), &form.Picture2(), &form.picZoomBG()}) {
        panel->resize(main_geometry::kPanel);
    }
    form.picZoomParent().setGeometry(main_geometry::kZoomFrame);
    form.pvlbPanel().Widget()->setGeometry(main_geometry::kListPanel);
    form.pvlbPanel().Widget()->raise();
    // 4. The pop-up menus.
    if (const ui::ToolLoad menus =
            form.tbr().LoadLayout(fs::JoinFolder(state.LanguageFolder, "main.atb"));
        !menus) {
        Report("Load", menus.error);
    }
    // 5. Texts and fonts.
    LoadLanguageTexts(form, state, c_.texts);
    ApplyControlFonts(form, state);
    // 6.
    form.setWindowTitle(QString::fromStdString(state.AppTitle));
    // 7.
    services_.cameras->InitialCamSetting();
    // 8. The identity display order and the panels' border skins.
    const std::filesystem::path camSkin = fs::JoinFolder(state.LanguageFolder, "Cam.skn");
    for (int i = 1; i <= kDisplayPositions; ++i) {
        state.CameraOrder(i) = static_cast<std::int16_t>(i);
        // The same skin file serves all positions, so a failure is reported for the first one
        // alone instead of once for each.
        if (const ui::SkinLoad skin = form.sknCam(i).LoadSkin(camSkin); !skin && i == 1) {
            Report("Load", skin.error);
        }
    }
    // 9.
    for (bool& wanted : w.EditorPictureWanted) {
        wanted = false;
    }
    // 10. Start values.
    w.PageCamera = 1;
    w.ChosenSearchRow = 1;
    w.FoundCount = 0;
    w.m_iPage = 1;
    w.CameraJobBusy = false;
    w.DrawArmed = false;
    w.Dragging = false;
    w.UiState = kUiLoading;
    w.StatusPanelMode = 0;
    w.LoadedOperatorUser = state.OperatorUser;
    w.LoadedOperatorPassword = state.OperatorPassword;
    w.LoadedCheckPasswordAtStart = state.CheckPasswordAtStart;
    // 11. The settings tree with page 1 selected.
    services_.settings->BuildSettingTree();
    const std::string& firstPage = c_.texts.SettingPageKeys[1];
    if (QTreeWidgetItem* root = NodeByKey(form.treSetting(), "root")) {
        root->setExpanded(true);
    }
    if (QTreeWidgetItem* node = NodeByKey(form.treSetting(), firstPage)) {
        form.treSetting().setCurrentItem(node);
    }
    w.CurrentPageKey = firstPage;
    // 12.
    form.tabMain().SelectKey("View");
    form.tab().SelectKey(firstPage);
    if (auto* icon = qobject_cast<QLabel*>(form.Control("picIcon"))) {
        icon->setPixmap(form.windowIcon().pixmap(32, 32));
    }
    // 13.
    state.CurrentCamera = 1;
    // 14. The HTTP server's settings; it is never started.
    form.Svr().SetProperty3(5000);
    form.Svr().SetRootFolder("d:\\Http");
    form.Svr().SetPort(80);
    // 15.
    state.ViewMode = 1;
    services_.mainWindow->LayoutSingleView();
    // 16. The camera web page shows the empty picture.
    if (auto* browser = qobject_cast<QLabel*>(form.Control("WebBrowser1"))) {
        browser->setPixmap(QPixmap(
            QString::fromStdString(fs::JoinFolder(state.LanguageFolder, "empty.jpg").string())));
    }
    // 17.
    w.m_bSearch = false;
    w.IgnoreCameraEvents = false;
    // Comes last: Activate returns until this is true, and LoadMainWindow would load again if an
    // error had cut the load short before it.
    w.Loaded = true;
}

// Called by the form's activation event and by ShowMainWindow; only the first call after a
// finished load gets past the test.
void MainWindowLife::Activate() {
    MainWindowVariables& w = c_.window;
    if (!w.FirstActivationPending || !w.Loaded || w.Closed) {
        return;
    }
    // Cleared before the work, because form.show() and DoEvents below can raise another activation
    // while this one is still running.
    w.FirstActivationPending = false;
    frmMain& form = c_.form;
    GlobalState& state = c_.state;
    // 1.
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    services_.commands->RefreshButtonStates();
    // 2. Every camera's settings into its controls.
    for (int slot = 1; slot <= state.CamCount; ++slot) {
        ui::RunGuarded("PutSettingToCamera", [&] { services_.cameras->PutSettingToCamera(slot); });
    }
    // 3. One empty row per camera in the camera list.
    ui::ListPanel& list = form.pvlbPanel();
    list.Clear();
    for (int row = 1; row <= state.CamCount; ++row) {
        list.AddRow(row - 1);
    }
    // 4. The skin's text elements take the window's font.
    ui::SkinElement* root = form.sknMain().HasSkin() ? &form.sknMain().RootElement() : nullptr;
    // Elements are optional: without a skin, without the named element or with a size of 0 or
    // less, the font is left as it is. QFont takes only point sizes above 0.
    auto textFont = [&](std::string_view element, double size) {
        if (root == nullptr || size <= 0) {
            return;
        }
        if (ui::SkinElement* found = root->FindElement(element)) {
            QFont font = form.font();
            font.setPointSizeF(size);
            found->SetFont(font);
        }
    };
    textFont("Time", 12);
    textFont("LineID", 16);
    // 5. The spare panels out of sight.
    for (int position = 17; position <= main_geometry::kCameraPanels; ++position) {
        form.PicCam(position).widget()->setGeometry(1, 1, 1, 1);
    }
    // 6. The status lines' font and the image controls' frame interval.
    const std::int32_t delay = DisplayDelayFor(state.CamCount);
    // All image controls get the same interval, worked out from the camera count; each call is
    // guarded on its own, so one failing control does not end the loop.
    for (int i = 1; i <= 16; ++i) {
        textFont("Line" + std::to_string(i), state.FontSize1);
        ui::RunGuarded("DisplayDelay", [&] { c_.cameraSlots.Cam(i).DisplayDelay(delay); });
    }
    // 7.
    services_.commands->PutActiveBorder(state.CurrentCamera);
    form.show();
    // 8.
    form.tmrTrig.SetEnabled(true);
    form.tmrTime.SetEnabled(true);
    w.RegionsChanged = false;
    w.ApplyBusy = false;
    w.MenuBusy = false;
    w.LastMouseButton = 0;
    // From here on the panel and list handlers act on cameras, as they test for kUiLive; the start
    // timer is switched on only after that.
    w.UiState = kUiLive;
    form.tmrStart.SetEnabled(true);
    // 9.
    services_.commands->RefreshButtonStates();
    services_.commands->SkinToolTips();
    services_.commands->RefreshStatusPanel();
    // 10.
    list.SetVisible(false);
    services_.commands->RefreshStatusPanel();
    c_.runtime.DoEvents();
    list.SetVisible(true);
    // 11.
    form.tmrCheck.SetEnabled(true);
    ui::RunGuarded("camTemp", [&] { c_.cameraSlots.camTemp().TimeOut(10); });
    c_.runtime.SetPointer(ui::PointerShape::Default);
}

// tmrStart, tmrTrig and the motion timers are not stopped here; the guards set by MainWindow
// silence them from the first step of Unload.
void MainWindowLife::QueryUnload() {
    frmMain& form = c_.form;
    for (FormTimer* timer : {&form.tmrCheck, &form.tmrScan, &form.tmrSchedule, &form.tmrZoom,
                             &form.tmrTime, &form.tmrMotionLed, &form.tmrMusicLed}) {
        timer->SetEnabled(false);
    }
}

// A save that fails is reported and the unload carries on, so a full disk does not keep the window
// from closing. The order counts: camera events are shut off first, since DoEvents below still
// handles what is pending, and Closed, which MainWindowClosed reports, is set last.
void MainWindowLife::Unload() {
    MainWindowVariables& w = c_.window;
    GlobalState& state = c_.state;
    // 1. From here on no camera event and no camera timer does anything.
    w.IgnoreCameraEvents = true;
    c_.runtime.SetPointer(ui::PointerShape::Hourglass);
    // 2. The camera profile, then the general settings.
    if (const fs::WriteResult saved = SaveCameraConfig(state, state.CfgFileName); !saved) {
        Report("Unload", "cannot save the camera profile: " + saved.error);
    }
    if (const fs::WriteResult saved = SaveMainIni(state); !saved) {
        Report("Unload", "cannot save main.ini: " + saved.error);
    }
    // 3. Every assigned camera stops; alarm sounds end.
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        // Slots without a camera are skipped, for the sound as well. The two calls are guarded
        // apart, so the sound is still stopped when stopping the camera fails.
        if (state.Cameras(slot).Assign) {
            ui::RunGuarded("CamStop", [&] { services_.cameras->CamStop(slot); });
            if (state.Cameras(slot).SoundPlaying) {
                ui::RunGuarded("StopMusic", [&] { services_.recording->StopMusic(slot); });
            }
        }
    }
    // 4.
    c_.form.Svr().Stop();
    // 5. The image controls' threads end, within bounds.
    WaitForImageControls();
    // 6. The event lists' pending lines.
    for (int position = 1; position <= 16; ++position) {
        // The order entry is used as a list index, so a position that holds no slot from 1 to 16
        // is passed over.
        const int n = state.CameraOrder(position);
        if (n >= 1 && n <= 16) {
            const int rows = c_.form.lvLogList(n).topLevelItemCount();
            ui::RunGuarded("SaveLog", [&] { services_.recording->SaveLog(n, rows); });
        }
    }
    // 7. About four seconds for what is pending.
    for (int pass = 0; pass < 100; ++pass) {
        c_.runtime.Sleep(Milliseconds(40));
        c_.runtime.DoEvents();
    }
    // 8.
    c_.runtime.SetPointer(ui::PointerShape::Default);
    w.Closed = true;
}

// Two limits apply to each slot, its own and the common one. With the default 3000 and 10000 ms,
// three controls that never stop use about 9000 ms, the fourth gets the 1000 left, and each later
// slot has its status read once without a wait.
void MainWindowLife::WaitForImageControls() {
    const int64_t allEnd = c_.runtime.TickCount() + wait_.total.count();
    for (int slot = 1; slot <= kCameraSlots; ++slot) {
        const int64_t end = std::min(allEnd, c_.runtime.TickCount() + wait_.perControl.count());
        bool stopped = false;
        bool failed = false;
        while (!stopped && !failed) {
            ui::RunGuarded("Status", [&] {
                // The error is noted and then passed on to RunGuarded; without the flag the loop
                // would ask a failing control again until its time is up.
                try {
                    stopped = c_.cameraSlots.Cam(slot).Status() == 0;
                } catch (...) {
                    failed = true;
                    throw;
                }
            });
            if (stopped || failed || c_.runtime.TickCount() >= end) {
                break;
            }
            c_.runtime.Sleep(wait_.poll);
        }
        // A failed control has already had its error handed to the guard, so only a real timeout
        // is reported here.
        if (!stopped && !failed) {
            Report("Unload", "the image control of camera slot " + std::to_string(slot) +
                                 " did not stop in time; the exit goes on");
        }
    }
}

}  // namespace pv::viewer
