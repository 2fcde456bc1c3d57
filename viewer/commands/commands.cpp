/*
 * Builds the command handlers, connects them to the main window's skin, toolbar and timers, and
 * forwards the calls of other subsystems to them. The handlers share single instances of the
 * status panel, the looks, the zoom, the snapshot and the audio parts, so a change made through a
 * skin button and one made through the toolbar act on the same objects. The connections last
 * exactly as long as this object: the constructor makes them and the destructor removes them.
 */
#include "viewer/commands/commands.h"

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

Commands::Commands(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      statusPanel_(context),
      looks_(context, statusPanel_),
      paging_(context, services, looks_, statusPanel_),
      zoom_(context, services),
      edgeCursors_(context),
      snapshotAndLock_(context, services),
      audio_(context),
      skin_(context, services, paging_, looks_, statusPanel_, zoom_, snapshotAndLock_, audio_),
      tools_(context, services, zoom_, snapshotAndLock_, audio_) {
    // The timer handlers are connected without RunGuarded, unlike the skin and toolbar handlers,
    // so their failures reach the timer.
    c_.form.tmrZoom.SetHandler([this] { edgeCursors_.tmrZoom_Timer(); });
    ui::SkinForm& skin = c_.form.sknMain();
    skin.SetOnClick([this](ui::SkinElement& element) {
        // The guard ends a failing click here, under its own name, and keeps the exception from
        // travelling on into the skin's event code.
        ui::RunGuarded("sknMain_Click", [&] { skin_.sknMain_Click(element.Name()); });
    });
    // A mouse handler that fails ends without a change of look.
    skin.SetOnElementDown([this](ui::SkinElement& element, const ui::SkinMouse& mouse) {
        ui::RunGuarded("sknMain_ElementDown",
                       [&] { looks_.sknMain_ElementDown(element, mouse.button); });
    });
    skin.SetOnElementOver([this](ui::SkinElement& element, const ui::SkinMouse&) {
        ui::RunGuarded("sknMain_ElementOver", [&] { looks_.sknMain_ElementOver(element); });
    });
    skin.SetOnElementLeave([this](ui::SkinElement& element, const ui::SkinMouse&) {
        ui::RunGuarded("sknMain_ElementLeave", [&] { looks_.sknMain_ElementLeave(element); });
    });
    skin.SetOnElementUp([this](ui::SkinElement& element, const ui::SkinMouse& mouse) {
        ui::RunGuarded("sknMain_ElementUp",
                       [&] { looks_.sknMain_ElementUp(element, mouse.button); });
    });
    // The toolbar and the skin clicks reach the same zoom, lock and audio objects, through tools_
    // and skin_.
    c_.form.tbr().SetOnToolClick([this](ui::Tool& tool) {
        ui::RunGuarded("tbr_ToolClick", [&] { tools_.tbr_ToolClick(tool); });
    });
    c_.form.tmrTime.SetHandler([this] { statusPanel_.tmrTime_Timer(); });
    // A scan tick that fails is reported by the timer, once until a tick
    // succeeds again.
    c_.form.tmrScan.SetHandler([this] { paging_.tmrScan_Timer(); });
}

// The form is only referenced and can outlive this object, while its handlers hold a pointer to
// it. Each handler set in the constructor is therefore cleared here; one added there needs its
// line here too, or a late click or tick would use a destroyed object.
Commands::~Commands() {
    ui::SkinForm& skin = c_.form.sknMain();
    skin.SetOnClick(nullptr);
    skin.SetOnElementDown(nullptr);
    skin.SetOnElementOver(nullptr);
    skin.SetOnElementLeave(nullptr);
    skin.SetOnElementUp(nullptr);
    c_.form.tbr().SetOnToolClick(nullptr);
    c_.form.tmrTime.SetHandler(nullptr);
    c_.form.tmrScan.SetHandler(nullptr);
    c_.form.tmrZoom.SetHandler(nullptr);
}

void Commands::RefreshButtonStates() {
    looks_.RefreshButtonStates();
}

// Paging owns the border because its scan timer has to move it as well.
void Commands::PutActiveBorder(int slot) {
    paging_.PutActiveBorder(slot);
}

void Commands::SkinToolTips() {
    looks_.SkinToolTips();
}

void Commands::RefreshStatusPanel() {
    statusPanel_.RefreshStatusPanel();
}

void Commands::ZoomCommand() {
    zoom_.ZoomCommand();
}

void Commands::ExitCommand() {
    tools_.Exit();
}

}  // namespace pv::viewer
