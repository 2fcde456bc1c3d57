/*
 * Shows one camera's log at a time by switching between sixteen event lists that lie on the same
 * spot. Loading refills the camera choice and opens its first entry; after that, a new choice in
 * the box runs the same switch. The position in the choice, counted from 1, is also the number of
 * the list shown.
 */
#include "viewer/settings/log_page.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/camera_choice.h"
#include "viewer/settings/page_table.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

namespace {

constexpr std::size_t kNoCameraMessage = 2;  // [frmSetting] Message3
constexpr int kEventLists = 16;

}  // namespace

LogPage::LogPage(PageContext& context) : p_(context) {
    auto& choice = p_.c.form.ControlAs<QComboBox>("cboLogList");
    choice_ = QObject::connect(&choice, &QComboBox::currentIndexChanged, [this](int index) {
        ui::RunGuarded("cboLogList_Click", [&] { ChooseCamera(index); });
    });
    // The sixteen lists share one place; the chosen one shows.
    const QRect place = p_.c.form.lvLogList(1).geometry();
    // The place was copied before the loop, so moving list 1 does not push the later lists down a
    // second time.
    for (int position = 1; position <= kEventLists; ++position) {
        p_.c.form.lvLogList(position).setGeometry(
            place.x(), place.y() + 30, main_geometry::kSettingPages.width() - 2 * place.x(), 380);
        p_.c.form.lvLogList(position).setVisible(position == shown_);
    }
}

LogPage::~LogPage() {
    // The handler captures this page, so it must not stay connected to the form's control after
    // the page is gone.
    QObject::disconnect(choice_);
}

bool LogPage::Load() {
    GlobalState& state = p_.c.state;
    auto& choice = p_.c.form.ControlAs<QComboBox>("cboLogList");
    p_.window.ShowButtons(kNoButtons);
    {
        const QSignalBlocker quiet(choice);
        choice.clear();
    }
    p_.c.window.PageCamera = 0;
    if (state.CamCount < 1) {
        p_.window.SelectNode(kPageCameraList);
        p_.window.ExpandNode(kPageCameraList);
        p_.c.form.treSetting().setFocus();
        p_.c.runtime.MsgBox(p_.c.texts.SettingMessages[kNoCameraMessage], ui::vbOKOnly,
                            state.AppTitle);
        return false;
    }
    choice.setEnabled(true);
    {
        // Adding the first item to an empty box already makes it current; with signals blocked,
        // only the direct ChooseCamera(0) below opens the list.
        const QSignalBlocker quiet(choice);
        for (int position = 1; position <= std::min<int>(state.CamCount, kEventLists); ++position) {
            choice.addItem(QString::fromStdString(CameraChoiceText(state, position)));
        }
        choice.setCurrentIndex(0);
    }
    ChooseCamera(0);
    return true;
}

void LogPage::ChooseCamera(int index) {
    const int position = index + 1;
    // Index -1, no entry chosen, gives position 0: the list shown so far stays.
    if (position < 1 || position > kEventLists) {
        return;
    }
    shown_ = position;
    for (int list = 1; list <= kEventLists; ++list) {
        p_.c.form.lvLogList(list).setVisible(list == position);
    }
}

}  // namespace pv::viewer
