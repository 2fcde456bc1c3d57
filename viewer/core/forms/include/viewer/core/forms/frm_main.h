// The design of the viewer's main window, passive: the skinned frame, the
// main tab control with its panels (view, mask, zoom, settings, web page),
// the 26 camera panels with their border skins, the camera list panel, the
// pop-up menus, the settings pages' controls, the event lists, the timers
// and the place where the hidden controls live. It holds no logic: its
// events go to the handlers the main window's subsystem sets.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/http_server_stub.h"
#include "platform/ui/list_panel.h"
#include "platform/ui/skin_form.h"
#include "platform/ui/timer.h"
#include "platform/ui/toolbars.h"
#include "platform/window/qt_host.h"
#include "viewer/core/forms/keyed_tabs.h"

class QTreeWidget;

namespace pv::viewer {

// The places and sizes of the window's design, in pixels.
namespace main_geometry {
inline constexpr QSize kWindow{1024, 768};
inline constexpr QRect kTabMain{352, 18, 650, 490};
inline constexpr QSize kPanel{650, 490};  // view, mask and zoom background
inline constexpr QRect kZoomFrame{5, 5, 640, 480};
// The settings panel: the tree on the left, the page stack on its right and
// the page's buttons below the stack.
inline constexpr QRect kSettingTree{5, 5, 165, 480};
inline constexpr QRect kSettingPages{175, 5, 470, 446};
inline constexpr int kSettingButtonsTop = 456;
inline constexpr QRect kListPanel{27, 300, 294, 212};
inline constexpr QRect kProbeControl{-10000, -10000, 1, 1};
inline constexpr int kCameraPanels = 26;
inline constexpr int kEventLists = 16;
}  // namespace main_geometry

// A window timer with the handler a subsystem gives it later.
class FormTimer {
public:
    FormTimer(ui::Runtime& runtime, std::string name, ui::Milliseconds interval);
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    // While `skip` holds, a tick returns at once without the handler.
    void SetGuard(std::function<bool()> skip) { skip_ = std::move(skip); }
    void SetEnabled(bool enabled) { timer_.SetEnabled(enabled); }
    bool Enabled() const { return timer_.Enabled(); }
    void SetInterval(ui::Milliseconds interval) { timer_.SetInterval(interval); }
    ui::Milliseconds Interval() const { return timer_.Interval(); }
    const std::string& Name() const { return timer_.Name(); }

private:
    std::function<void()> handler_;
    std::function<bool()> skip_;
    ui::Timer timer_;
};

class frmMain : public QWidget {
public:
    explicit frmMain(ui::Runtime& runtime);
    ~frmMain() override;

    // --- the design
    ui::SkinForm& sknMain() const { return *sknMain_; }
    KeyedTabs& tabMain() const { return *tabMain_; }
    QWidget& Picture1() const { return *picture1_; }
    QWidget& Picture2() const { return *picture2_; }
    QWidget& picZoomBG() const { return *picZoomBG_; }
    QWidget& picZoomParent() const { return *picZoomParent_; }
    window::Panel& picZoom() const { return *picZoom_; }
    // The page of tabMain that fills it, against which the settings
    // controls are scaled.
    QWidget& SSActiveTabPanel13() const { return *picture1_; }
    ui::ListPanel& pvlbPanel() const { return *pvlbPanel_; }
    ui::ToolBars& tbr() { return tbr_; }
    ui::HttpServerStub& Svr() { return svr_; }
    // The settings tree and the settings pages (tab page n+1 holds page n).
    QTreeWidget& treSetting() const;
    KeyedTabs& tab() const { return *tab_; }
    // Camera panels and their border skins, display positions 1 to 26.
    window::Panel& PicCam(int position) const;
    ui::SkinForm& sknCam(int position) const;
    // Event lists, display positions 1 to 16.
    QTreeWidget& lvLogList(int position) const;
    // A control of the settings pages by name (and index in its array); null
    // when there is none.
    QWidget* Control(std::string_view name, int index = -1) const;
    template <class T>
    T& ControlAs(std::string_view name, int index = -1) const {
        T* control = dynamic_cast<T*>(Control(name, index));
        if (control == nullptr) {
            throw std::out_of_range("the main window has no control " + std::string(name));
        }
        return *control;
    }
    // Every settings control, by key ("name" or "name(index)").
    const std::map<std::string, QWidget*>& Controls() const { return controls_; }
    // Where the controls of the camera slots live: a hidden widget.
    window::Handle ControlPark() const { return parkHandle_; }

    // --- timers
    FormTimer tmrMotionLed;
    FormTimer tmrMusicLed;
    FormTimer tmrTrig;
    FormTimer tmrTime;
    FormTimer tmrStart;
    FormTimer tmrCheck;
    FormTimer tmrSchedule;
    FormTimer tmrScan;
    FormTimer tmrZoom;
    FormTimer& tmrMotion(int slot) const;

    // --- events, handled by the main window's subsystem
    std::function<void()> OnActivate;
    std::function<void()> OnQueryUnload;
    std::function<void()> OnUnload;
    // A mouse button released over camera panel `index` (1 to 26): the button
    // (1 left, 2 right, 4 middle), the shift keys (1 Shift, 2 Ctrl, 4 Alt)
    // and the point in the panel; and a double click on the panel.
    std::function<void(int index, int button, int shift, int x, int y)> OnPicCamMouseUp;
    std::function<void(int index)> OnPicCamDblClick;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class PanelMouse;
    void BuildSettings();

    ui::SkinForm* sknMain_ = nullptr;
    KeyedTabs* tabMain_ = nullptr;
    QWidget* picture1_ = nullptr;
    QWidget* picture2_ = nullptr;
    QWidget* picZoomBG_ = nullptr;
    QWidget* picZoomParent_ = nullptr;
    std::unique_ptr<window::Panel> picZoom_;
    std::unique_ptr<ui::ListPanel> pvlbPanel_;
    ui::ToolBars tbr_;
    ui::HttpServerStub svr_;
    KeyedTabs* tab_ = nullptr;
    std::array<std::unique_ptr<window::Panel>, main_geometry::kCameraPanels> picCams_;
    std::array<ui::SkinForm*, main_geometry::kCameraPanels> sknCams_{};
    std::array<std::unique_ptr<FormTimer>, 16> tmrMotion_;
    std::map<std::string, QWidget*> controls_;
    QWidget* park_ = nullptr;
    window::Handle parkHandle_ = 0;
    bool closing_ = false;
};

}  // namespace pv::viewer
