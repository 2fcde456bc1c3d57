/*
 * Builds the main window and gives other code access to its parts. The constructor makes the tab
 * pages, the camera panels with their border skins, the timers, the settings controls and a hidden
 * park. Settings controls are entered in controls_ under name and index, where Control finds them
 * again. Input goes outward through callbacks: PanelMouse turns mouse events into OnPicCamMouseUp
 * and OnPicCamDblClick, while event and closeEvent call OnActivate, OnQueryUnload and OnUnload. A
 * callback that is not set is skipped.
 */
#include "viewer/core/forms/frm_main.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "viewer/core/forms/settings_design.h"

namespace pv::viewer {

using ui::Milliseconds;

// The lambda keeps `this`, so a FormTimer must stay at one address while its timer lives. It reads
// skip_ and handler_ on each tick, so both can be set after construction; a tick does nothing
// while skip_ answers true or no handler is set.
FormTimer::FormTimer(ui::Runtime& runtime, std::string name, Milliseconds interval)
    : timer_(runtime, std::move(name), [this] {
          if (skip_ && skip_()) {
              return;
          }
          if (handler_) {
              handler_();
          }
      }) {
    timer_.SetInterval(interval);
}

// Hands the mouse releases and double clicks on a camera panel, and on its
// border skin, to the window's panel events with the panel's index, and
// keeps the border skin the panel's size.
class frmMain::PanelMouse : public QObject {
public:
    // The form is the QObject parent, so the filter is deleted along with it.
    PanelMouse(frmMain& form, int index, QWidget* panel, QWidget* border)
        : QObject(&form), form_(form), index_(index), panel_(panel), border_(border) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the panel's own resize counts; the border's resize, which this call brings about,
        // just passes through.
        if (watched == panel_ && event->type() == QEvent::Resize) {
            // The border skin covers the whole panel in every layout, so
            // its docked borders frame the panel's own picture.
            border_->setGeometry(panel_->rect());
        } else if (event->type() == QEvent::MouseButtonRelease && form_.OnPicCamMouseUp) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The release may have come from the border, so the point goes by way of global
            // coordinates and is relative to the panel in both cases.
            const QPoint at = panel_->mapFromGlobal(mouse->globalPosition().toPoint());
            form_.OnPicCamMouseUp(index_, ButtonOf(mouse->button()), ShiftOf(mouse->modifiers()),
                                  at.x(), at.y());
        } else if (event->type() == QEvent::MouseButtonDblClick && form_.OnPicCamDblClick) {
            form_.OnPicCamDblClick(index_);
        }
        // The base class returns false, so the panel or border still gets the event after the
        // callback.
        return QObject::eventFilter(watched, event);
    }

private:
    static int ButtonOf(Qt::MouseButton button) {
        switch (button) {
            case Qt::LeftButton:
                return ui::kLeftButton;
            case Qt::RightButton:
                return ui::kRightButton;
            case Qt::MiddleButton:
                return ui::kMiddleButton;
            default:
                return 0;
        }
    }
    // A bit mask with Shift as 1, Ctrl as 2 and Alt as 4, so Shift and Alt together give 5.
    static int ShiftOf(Qt::KeyboardModifiers modifiers) {
        return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
               (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
               (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
    }

    frmMain& form_;
    int index_;
    QWidget* panel_;
    QWidget* border_;
};

frmMain::frmMain(ui::Runtime& runtime)
    : tmrMotionLed(runtime, "tmrMotionLed", Milliseconds(1000)),
      tmrMusicLed(runtime, "tmrMusicLed", Milliseconds(250)),
      tmrTrig(runtime, "tmrTrig", Milliseconds(200)),
      tmrTime(runtime, "tmrTime", Milliseconds(1000)),
      tmrStart(runtime, "tmrStart", Milliseconds(500)),
      tmrCheck(runtime, "tmrCheck", Milliseconds(5000)),
      tmrSchedule(runtime, "tmrSchedule", Milliseconds(250)),
      tmrScan(runtime, "tmrScan", Milliseconds(1000)),
      tmrZoom(runtime, "tmrZoom", Milliseconds(100)),
      tbr_(runtime) {
    setObjectName("frmMain");
    // The skin draws the frame: no border, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QFont font("Arial");
    font.setPointSize(12);
    setFont(font);

    sknMain_ = new ui::SkinForm(this);
    sknMain_->setObjectName("sknMain");

    tabMain_ = new KeyedTabs(this);
    tabMain_->setObjectName("tabMain");
    tabMain_->HideHeaders();
    // No frame around the pages: the layouts place panels up to the view's
    // last column and row, which a frame would hide.
    tabMain_->setDocumentMode(true);
    picture1_ = new QWidget;
    picture1_->setObjectName("Picture1");
    picture2_ = new QWidget;
    picture2_->setObjectName("Picture2");
    picZoomBG_ = new QWidget;
    picZoomBG_->setObjectName("picZoomBG");
    picZoomBG_->setStyleSheet("background-color: black;");
    // Three levels: the black page holds picZoomParent, which holds the picZoom panel, so the
    // panel can be moved within its parent and clipped by it.
    picZoomParent_ = new QWidget(picZoomBG_);
    picZoomParent_->setObjectName("picZoomParent");
    picZoom_ = std::make_unique<window::Panel>(picZoomParent_);
    picZoom_->widget()->setObjectName("picZoom");
    auto* setting = new QWidget;
    setting->setObjectName("Setting");
    auto* web = new QWidget;
    web->setObjectName("Web");
    // The order counts: BuildSettings fetches the web page as index 4, so a page put in before it
    // would send the web controls to the wrong page.
    tabMain_->AddPage(picture1_, "View");
    tabMain_->AddPage(picture2_, "Mask");
    tabMain_->AddPage(picZoomBG_, "Zoom");
    tabMain_->AddPage(setting, "Setting");
    tabMain_->AddPage(web, "Web");

    for (int i = 0; i < main_geometry::kCameraPanels; ++i) {
        const auto index = static_cast<std::size_t>(i);
        picCams_[index] = std::make_unique<window::Panel>(picture1_);
        QWidget* panel = picCams_[index]->widget();
        panel->setObjectName(QString("PicCam(%1)").arg(i + 1));
        // The skin is a child that covers the whole panel, so the mouse reaches it first; that is
        // why the same filter goes on both widgets below.
        sknCams_[index] = new ui::SkinForm(panel);
        sknCams_[index]->setObjectName(QString("sknCam(%1)").arg(i + 1));
        sknCams_[index]->setGeometry(panel->rect());
        auto* mouse = new PanelMouse(*this, i + 1, panel, sknCams_[index]);
        panel->installEventFilter(mouse);
        sknCams_[index]->installEventFilter(mouse);
    }
    for (int slot = 1; slot <= 16; ++slot) {
        // Held by pointer, so each timer keeps the address its tick callback refers to.
        tmrMotion_[static_cast<std::size_t>(slot - 1)] = std::make_unique<FormTimer>(
            runtime, "tmrMotion(" + std::to_string(slot) + ")", Milliseconds(10000));
    }

    pvlbPanel_ = std::make_unique<ui::ListPanel>(this);
    pvlbPanel_->Widget()->setObjectName("pvlbPanel");

    // The parent has to be `setting`, because BuildSettings takes the settings panel from
    // tab_->parentWidget(); tab_ must also exist before that call.
    tab_ = new KeyedTabs(setting);
    tab_->setObjectName("tab");
    tab_->HideHeaders();
    BuildSettings();

    // A holding place for controls that need a parent window but must not be seen: children of a
    // hidden widget stay invisible. Its handle lets code that works with window handles name it as
    // the parent.
    park_ = new QWidget(this);
    park_->setObjectName("ControlPark");
    park_->setGeometry(main_geometry::kProbeControl);
    park_->hide();
    parkHandle_ = window::RegisterWidget(park_);
}

frmMain::~frmMain() = default;

void frmMain::BuildSettings() {
    // Tab page 1 of the settings pages is the root's and never shown; page n
    // lies on tab page n + 1.
    std::array<QWidget*, 15> pages{};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i] = new QWidget;
        tab_->AddPage(pages[i], "");
    }
    QWidget* settingPanel = tab_->parentWidget();
    QWidget* webPanel = tabMain_->widget(4);
    std::map<QWidget*, int> placed;
    for (const DesignedControl& control : SettingsControls()) {
        // Apart from the two panel constants, the page number indexes `pages` directly, so it must
        // lie in 0 to 14.
        QWidget* page = control.page == kSettingPanel ? settingPanel
                        : control.page == kWebPanel   ? webPanel
                                                    : pages[static_cast<std::size_t>(control.page)];
        QWidget* widget = MakeDesignedControl(control, page);
        // A plain designed place: two columns of rows within the page
        // stack's width; the settings panel and the pages that need more lay
        // themselves out when they are built.
        const int n = placed[page]++;
        const bool large = control.type == ControlType::ListView ||
                           control.type == ControlType::Tabs ||
                           control.type == ControlType::Picture;
        // Half the page width after a margin of 10 on each side; the widget is 10 narrower than
        // its column, which leaves the gap. The control with n = 5 goes to the second column (5 %
        // 2 is 1) at y = 10 + 2 * 30 = 70.
        constexpr int kColumnPitch = (main_geometry::kSettingPages.width() - 20) / 2;
        widget->setGeometry(10 + (n % 2) * kColumnPitch, 10 + (n / 2) * 30, kColumnPitch - 10,
                            large ? 120 : 24);
        controls_.emplace(ControlKey(control.name, control.index), widget);
    }
    // tab_ is not made from the design table, so it is entered by hand under its plain name.
    controls_.emplace("tab", tab_);
}

QTreeWidget& frmMain::treSetting() const {
    return ControlAs<QTreeWidget>("treSetting");
}

// Positions count from 1 and the array from 0; a position outside 1 to kCameraPanels throws, so
// the caller never gets a null panel.
window::Panel& frmMain::PicCam(int position) const {
    if (position < 1 || position > main_geometry::kCameraPanels) {
        throw std::out_of_range("no camera panel " + std::to_string(position));
    }
    return *picCams_[static_cast<std::size_t>(position - 1)];
}

ui::SkinForm& frmMain::sknCam(int position) const {
    if (position < 1 || position > main_geometry::kCameraPanels) {
        throw std::out_of_range("no camera panel skin " + std::to_string(position));
    }
    return *sknCams_[static_cast<std::size_t>(position - 1)];
}

QTreeWidget& frmMain::lvLogList(int position) const {
    if (position < 1 || position > main_geometry::kEventLists) {
        throw std::out_of_range("no event list " + std::to_string(position));
    }
    // The event lists are settings controls, so they come from the lookup by name and index and
    // exist only once BuildSettings has run.
    return ControlAs<QTreeWidget>("lvLogList", position);
}

// Gives null for an unknown name or index instead of throwing, so the caller must test the result,
// as ApplyControlFonts does.
QWidget* frmMain::Control(std::string_view name, int index) const {
    const auto found = controls_.find(ControlKey(name, index));
    return found == controls_.end() ? nullptr : found->second;
}

FormTimer& frmMain::tmrMotion(int slot) const {
    if (slot < 1 || slot > 16) {
        throw std::out_of_range("no motion timer " + std::to_string(slot));
    }
    return *tmrMotion_[static_cast<std::size_t>(slot - 1)];
}

bool frmMain::event(QEvent* event) {
    // Runs each time the window becomes the active one, before Qt's own handling of the event.
    if (event->type() == QEvent::WindowActivate && OnActivate) {
        OnActivate();
    }
    return QWidget::event(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The query never cancels the close; a close asked for again while the
    // unload runs (it pumps messages) is taken as the same close.
    if (closing_) {
        event->accept();
        return;
    }
    // Set before the callbacks, so a close that arrives while they pump messages takes the branch
    // above and does not run the unload a second time.
    closing_ = true;
    if (OnQueryUnload) {
        OnQueryUnload();
    }
    // Runs after the query and before the event is accepted; Qt hides the window only once this
    // handler returns, so both callbacks still find it in place.
    if (OnUnload) {
        OnUnload();
    }
    event->accept();
}

}  // namespace pv::viewer
