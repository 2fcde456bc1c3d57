#include "viewer/cameras/cameras.h"

#include <QTreeWidget>

#include "viewer/cameras/camera_page.h"

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/control_clients.h"
#include "viewer/core/forms/control_event_router.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

Cameras::Cameras(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      start_(context, services),
      push_(context),
      events_(context, services, start_),
      watchdog_(context, services, start_),
      panTilt_(context),
      dialogs_(context),
      search_(context),
      add_(context, services, start_, push_, dialogs_),
      addressChange_(context, dialogs_, search_),
      delete_(context, services, start_) {
    frmMain& form = c_.form;
    form.tmrStart.SetHandler(
        [this] { ui::RunGuarded("tmrStart_Timer", [this] { watchdog_.StartTick(); }); });
    form.tmrCheck.SetHandler(
        [this] { ui::RunGuarded("tmrCheck_Timer", [this] { watchdog_.CheckTick(); }); });
    c_.router.On(ControlKind::Image, kGetImageEvent,
                 [this](int slot, std::span<const dispatch::Variant> args) {
                     const std::int32_t code = args.empty() ? 0 : args[0].toI4().value_or(-1);
                     events_.GetImageEvent(slot, code);
                 });
    c_.router.On(ControlKind::Image, kEndPTCmd,
                 [this](int slot, std::span<const dispatch::Variant> args) {
                     const std::int32_t status = args.empty() ? 0 : args[0].toI4().value_or(0);
                     panTilt_.EndPTCmd(slot, status);
                 });
    // The probe control's answers: a found device, the ends of the search,
    // the probe and the threaded login.
    auto status = [](std::span<const dispatch::Variant> args) {
        return args.empty() ? 0 : args[0].toI4().value_or(0);
    };
    c_.router.On(ControlKind::ProbeImage, kGetImageEvent,
                 [this, status](int, std::span<const dispatch::Variant> args) {
                     search_.GetImageEvent(status(args));
                 });
    c_.router.On(ControlKind::ProbeImage, controls::kEndSearchDevice,
                 [this](int, std::span<const dispatch::Variant>) { search_.EndSearchDevice(); });
    c_.router.On(ControlKind::ProbeImage, controls::kEndProbeDevice,
                 [this, status](int, std::span<const dispatch::Variant> args) {
                     add_.EndProbeDevice(status(args));
                 });
    c_.router.On(ControlKind::ProbeImage, controls::kEndLoginCamera,
                 [this, status](int, std::span<const dispatch::Variant> args) {
                     add_.EndLoginCamera(status(args));
                 });
    // A row's check box starts or stops the camera at that display position
    // when its check state changes; other changes of the row do nothing.
    if (auto* list = qobject_cast<QTreeWidget*>(form.Control("ListViewCamera"))) {
        listCheck_ = QObject::connect(
            list->model(), &QAbstractItemModel::dataChanged,
            [this, list](const QModelIndex& first, const QModelIndex& last,
                         const QList<int>& roles) {
                if (!roles.contains(Qt::CheckStateRole) || first.column() != 0 ||
                    first.parent().isValid()) {
                    return;
                }
                for (int index = first.row(); index <= last.row(); ++index) {
                    const QTreeWidgetItem* item = list->topLevelItem(index);
                    const bool checked = item != nullptr && item->checkState(0) == Qt::Checked;
                    ui::RunGuarded("ListViewCamera_ItemCheck",
                                   [&] { watchdog_.CameraListCheck(index + 1, checked); });
                }
            });
    }
}

Cameras::~Cameras() {
    QObject::disconnect(listCheck_);
    c_.form.tmrStart.SetHandler(nullptr);
    c_.form.tmrCheck.SetHandler(nullptr);
    c_.router.On(ControlKind::Image, kGetImageEvent, nullptr);
    c_.router.On(ControlKind::Image, kEndPTCmd, nullptr);
    for (const dispatch::DispId event : {kGetImageEvent, controls::kEndSearchDevice,
                                         controls::kEndProbeDevice, controls::kEndLoginCamera}) {
        c_.router.On(ControlKind::ProbeImage, event, nullptr);
    }
}

void Cameras::InitialCamSetting() {
    push_.InitialCamSetting();
}

void Cameras::PutSettingToCamera(int slot) {
    push_.PutSettingToCamera(slot);
}

void Cameras::CamStart(int slot, bool stopFirst) {
    start_.CamStart(slot, stopFirst);
}

void Cameras::CamStop(int slot) {
    start_.CamStop(slot);
}

void Cameras::ImageEvent(int slot, std::int32_t code) {
    events_.GetImageEvent(slot, code);
}

void Cameras::AddCamera(int index) {
    ui::RunGuarded("cmdAddCamera_Click", [&] { add_.cmdAddCamera_Click(index); });
}

void Cameras::SearchDevices() {
    ui::RunGuarded("cmdSearch_Click", [&] { search_.cmdSearch_Click(); });
}

void Cameras::SearchListMouseUp(int button) {
    search_.MouseUp(button);
}

void Cameras::SearchListDoubleClick() {
    if (search_.DoubleClickAdds()) {
        AddCamera(0);
    }
}

void Cameras::ChangeDeviceAddress() {
    ui::RunGuarded("cmdChangeIP_Click", [&] { addressChange_.cmdChangeIP_Click(); });
}

void Cameras::DeleteCamera() {
    ui::RunGuarded("cmdDeleteCamera_Click", [&] { delete_.cmdDeleteCamera_Click(); });
}

std::string Cameras::NextFreeListKey(const QTreeWidget& list) {
    return viewer::NextFreeListKey(list);
}

void Cameras::SendPanTilt(int slot, std::int16_t code) {
    panTilt_.SendPanTilt(slot, code);
}

}  // namespace pv::viewer
