/*
 * Drives the camera page from the operator's and the probe control's side, so a test can state
 * devices and clicks instead of control calls. Script installs answers on the fake control that
 * look up the current device each time they are asked; Search builds on it and then plays the
 * events a real search would send. The row helpers select what the page acts on next, and the
 * login helpers queue a handler that runs once the page opens its dialog. The lists, the order of
 * slots and the camera records are read from the running application, so StartQuiet or another
 * start has to come first.
 */
#include "camera_page_support.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <set>

#include "platform/control_clients/client_members.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/cameras/frm_login.h"
#include "viewer/core/forms/camera_list_rows.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer::test {

namespace iimage = controls::iimage;
using dispatch::Variant;

// The address is recorded before the lookup, so asked also holds the addresses that turn out to be
// free. The comparison is on the exact text.
bool ListPinger::Ping(std::string_view address) {
    asked.emplace_back(address);
    return std::find(taken_.begin(), taken_.end(), address) != taken_.end();
}

QTreeWidget& CameraPageFixture::CameraRows() {
    return CameraList(App().Form());
}

QTreeWidget& CameraPageFixture::SearchRows() {
    return SearchList(App().Form());
}

void CameraPageFixture::FillCameraList() {
    QTreeWidget& list = CameraRows();
    list.clear();
    list.setColumnCount(4);
    for (int p = 1; p <= State().CamCount; ++p) {
        const CameraRecord& camera = State().Cameras(State().CameraOrder(p));
        auto* row = new QTreeWidgetItem;
        // The key is worked out from the rows already in the list, so it has to be made before
        // this row is added and after the rows above it.
        row->setData(0, kRowKeyRole, QString::fromStdString(NextFreeListKey(list)));
        row->setText(0, QString::number(p));
        row->setText(1, QString::fromStdString(camera.ServerName));
        row->setText(2, QString::fromStdString(camera.IPAddress));
        row->setText(3, QString::fromStdString(CameraListMac(camera.MacAddress)));
        list.addTopLevelItem(row);
    }
}

// The answers outlive this call, so they hold copies of the devices; only the control is held by
// reference. Each answer reads the last FoundIndex put at the moment it is asked. With two
// devices, 0 and 1 give an entry, while -1 or 2 gives `probed`; before the first put the index
// counts as 0.
void CameraPageFixture::Script(const std::vector<KitDevice>& devices, const KitDevice& probed) {
    testkit::ui::FakeControl& cam = CamTemp();
    auto current = [&cam, devices, probed]() -> KitDevice {
        const auto puts = cam.CallsTo(iimage::FoundIndex.id);
        const int index = puts.empty() ? 0 : puts.back().args[0].toI4().value_or(0);
        if (index < 0 || index >= static_cast<int>(devices.size())) {
            return probed;
        }
        return devices[static_cast<std::size_t>(index)];
    };
    auto text = [current](std::string KitDevice::*field) {
        return [current, field](const std::vector<Variant>&) {
            return Variant::BStr(dispatch::Text(current().*field));
        };
    };
    auto number = [current](std::int32_t KitDevice::*field) {
        return
            [current, field](const std::vector<Variant>&) { return Variant::I4(current().*field); };
    };
    cam.SetAnswer(iimage::FoundDeviceName.id, text(&KitDevice::name));
    cam.SetAnswer(iimage::FoundIPAddress.id, text(&KitDevice::ip));
    cam.SetAnswer(iimage::FoundMACAddress.id, text(&KitDevice::mac));
    cam.SetAnswer(iimage::FoundProtocol.id, number(&KitDevice::family));
    cam.SetAnswer(iimage::FoundProp.id, number(&KitDevice::prop));
    cam.SetAnswer(iimage::RemoteWebPort.id, number(&KitDevice::webPort));
    cam.SetAnswer(iimage::FoundString.id, [current](const std::vector<Variant>& args) {
        const KitDevice device = current();
        const int index = args.empty() ? 0 : args[0].toI4().value_or(0);
        return Variant::BStr(dispatch::Text(index == 0 ? device.foundUser : device.foundPassword));
    });
}

void CameraPageFixture::Search(const std::vector<KitDevice>& devices) {
    Script(devices);
    CamTemp().SetResult(iimage::SearchDevice.id, Variant::I4(-1));
    Facade().SearchDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        CamTemp().Fire(iimage::event::GetImageEvent, {Variant::I4(static_cast<int>(i) + 1)});
        CamTemp().Fire(iimage::event::GetImageEvent, {Variant::I4(controls::kDeviceFoundEvent)});
    }
    CamTemp().Fire(iimage::event::EndSearchDevice, {Variant::I4(0)});
}

void CameraPageFixture::SelectSearchRow(int row) {
    SearchRows().clearSelection();
    SearchRows().topLevelItem(row - 1)->setSelected(true);
}

void CameraPageFixture::SelectCameraRow(int row) {
    CameraRows().clearSelection();
    CameraRows().topLevelItem(row - 1)->setSelected(true);
}

// The handler runs later, inside the call that opens the dialog, and therefore copies both texts.
// Queue it before that call. The reference cast throws if another dialog is shown.
void CameraPageFixture::NextLogin(const std::string& user, const std::string& password) {
    Runtime().OnNextModal([user, password](QDialog& dialog) {
        auto& login = dynamic_cast<frmLogin&>(dialog);
        login.txtUserName->setText(QString::fromStdString(user));
        login.txtPassword->setText(QString::fromStdString(password));
        login.cmdOK->click();
    });
}

void CameraPageFixture::NextLoginCancelled() {
    Runtime().OnNextModal(
        [](QDialog& dialog) { dynamic_cast<frmLogin&>(dialog).cmdCancel->click(); });
}

bool CameraPageFixture::PageEnabled() {
    return App().Form().Control("cmdSearch")->isEnabled() &&
           App().Form().Control("ListViewCamera")->isEnabled();
}

std::vector<std::string> CameraPageFixture::BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : Runtime().Boxes()) {
        texts.push_back(box.prompt);
    }
    return texts;
}

// Sixteen slots, each within 1 to 16 and all different, can only be a permutation, which is why
// the range is asserted before the set's size is compared. A failed ASSERT leaves this helper
// alone; a caller that must stop has to look at HasFailure itself.
void CameraPageFixture::ExpectConsistentOrder() {
    const GlobalState& state = State();
    std::set<int> usedSlots;
    for (int p = 1; p <= 16; ++p) {
        const int slot = state.CameraOrder(p);
        ASSERT_GE(slot, 1) << "position " << p;
        ASSERT_LE(slot, 16) << "position " << p;
        usedSlots.insert(slot);
        EXPECT_EQ(state.Cameras(slot).Assign, p <= state.CamCount) << "position " << p;
    }
    EXPECT_EQ(usedSlots.size(), 16u) << "the display order holds a slot twice";
    const QTreeWidget& list = CameraList(App().Form());
    ASSERT_EQ(list.topLevelItemCount(), state.CamCount);
    std::set<QString> keys;
    for (int r = 1; r <= state.CamCount; ++r) {
        const QTreeWidgetItem* row = list.topLevelItem(r - 1);
        EXPECT_EQ(row->text(0), QString::number(r));
        EXPECT_EQ(row->text(2).toStdString(), state.Cameras(state.CameraOrder(r)).IPAddress);
        keys.insert(row->data(0, kRowKeyRole).toString());
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(state.CamCount)) << "two rows share a key";
}

}  // namespace pv::viewer::test
