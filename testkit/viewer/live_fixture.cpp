/*
 * Starts the viewer on a prepared camera profile and lets tests read back what it did to its fake
 * controls. WriteCameras saves the profile first, StartQuiet then starts the program and clears
 * what the start recorded, and StartWithRealImageControl does the same with a real control in slot
 * 1. The accessors by slot go through Made, which finds a control by its ProgID and its place in
 * the order of creation. CallLines turns a control's recorded calls into text that tests can
 * compare.
 */
#include "live_fixture.h"

#include <QTreeWidget>

#include "imagecontrol/control/iimage_members.h"
#include "platform/im4viewer/im4viewer_members.h"
#include "pv/viewer/core/camera_profile.h"
#include "ui_driver.h"
#include "viewer/core/forms/frm_main.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewer::test {

namespace {

// Texts keep their quotes so that the string "1" and the number 1 read differently. A double has
// six decimals, so 0.5 becomes "0.500000", and a Boolean with any non-zero value is "True". Types
// not listed here give "?".
std::string ValueText(const dispatch::Variant& value) {
    switch (value.type()) {
        case dispatch::VarType::I2:
            return std::to_string(value.i2());
        case dispatch::VarType::I4:
            return std::to_string(value.i4());
        case dispatch::VarType::R8:
            return std::to_string(value.r8());
        case dispatch::VarType::Bool:
            return value.boolean() != 0 ? "True" : "False";
        case dispatch::VarType::BStr:
            return "\"" + value.text().str() + "\"";
        default:
            return "?";
    }
}

}  // namespace

std::vector<std::string> CallLines(const testkit::ui::FakeControl& control,
                                   const dispatch::TypeInfo& type) {
    std::vector<std::string> lines;
    for (const auto& call : control.Calls()) {
        // An id that the interface does not know is still shown, as "#" and its number, so that no
        // call disappears from the list.
        const dispatch::MemberInfo* member = type.find(call.id);
        std::string line =
            member != nullptr ? std::string(member->name) : "#" + std::to_string(call.id);
        if (call.kind == dispatch::kPropertyGet) {
            line += "?";
        } else if (call.kind == dispatch::kMethod) {
            line += "(";
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                line += (i == 0 ? "" : ",") + ValueText(call.args[i]);
            }
            line += ")";
        } else {
            // The value of a put is its last argument. A put without arguments ends in a bare "=".
            line += "=" + (call.args.empty() ? std::string() : ValueText(call.args.back()));
        }
        lines.push_back(line);
    }
    return lines;
}

void LiveFixture::WriteCameras(int count,
                               const std::function<void(int slot, CameraRecord&)>& edit) {
    GlobalState state;
    InitDefaults(state, folder.Path(), data.path(), std::chrono::system_clock::now());
    // Identity order: position 1 holds 1, position 2 holds 2, and so on, so tests can use one
    // number for both.
    for (int p = 1; p <= kDisplayPositions; ++p) {
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    state.CamCount = static_cast<std::int16_t>(count);
    for (int slot = 1; slot <= count; ++slot) {
        CameraRecord& rec = state.Cameras(slot);
        rec.Assign = true;
        rec.IPAddress = "127.0.0." + std::to_string(slot);
        rec.Protocol = 1;
        // `edit` runs after the defaults above, so it can override any of them, even Assign.
        if (edit) {
            edit(slot, rec);
        }
    }
    ASSERT_TRUE(SaveCameraConfig(state, state.CfgFileName));
}

void LiveFixture::StartQuiet(int count, const std::function<void(int slot, CameraRecord&)>& edit) {
    WriteCameras(count, edit);
    ASSERT_EQ(Start(), StartOutcome::Running);
    // The timers go off before the records are cleared; the other way round, a tick in between
    // could leave calls that the test did not make.
    App().Form().tmrStart.SetEnabled(false);
    App().Form().tmrCheck.SetEnabled(false);
    ClearAllCalls();
    Runtime().ClearRecords();
}

void LiveFixture::StartWithRealImageControl(std::int32_t family, int port,
                                            const std::string& password,
                                            const std::function<void(CameraRecord&)>& edit) {
    // This must be set before the start, because the factory looks at it when it creates a
    // control. Program() builds the program without starting it. CamOf(1) throws afterwards, since
    // slot 1 then has no fake.
    Program().controls.realImageSlots = {1};
    StartQuiet(1, [&](int, CameraRecord& rec) {
        rec.Protocol = family;
        rec.IPAddress = "127.0.0.1";
        rec.Port = port;
        rec.UserName = "admin";
        rec.Password = password;
        // The caller's edit comes last and can replace the family, address, port or account set
        // above.
        if (edit) {
            edit(rec);
        }
    });
}

void LiveFixture::ClickSkin(std::string_view element) {
    testkit::ui::ClickElement(App().Form().sknMain(), element, &Runtime());
}

// `index` counts from 1 among the controls of this ProgID alone. Real controls have an empty entry
// in `made` and are counted too, so with slot 1 real, index 2 still finds the control of slot 2.
// An empty entry or an index out of range throws.
testkit::ui::FakeControl& LiveFixture::Made(std::string_view progId, int index) {
    int seen = 0;
    for (const auto& [id, control] : Program().controls.made) {
        if (id == progId && ++seen == index) {
            if (!control) {
                throw std::out_of_range("that control is a real one");
            }
            return *control;
        }
    }
    throw std::out_of_range("no such control was made");
}

testkit::ui::FakeControl& LiveFixture::CamOf(int slot) {
    return Made(kImageControlProgId, slot);
}
testkit::ui::FakeControl& LiveFixture::ZelOf(int slot) {
    return Made(kZelViewerProgId, slot);
}
testkit::ui::FakeControl& LiveFixture::Im4Of(int slot) {
    return Made(kIm4ViewerProgId, slot);
}
testkit::ui::FakeControl& LiveFixture::CamTemp() {
    // The slots take the first 16 image controls, so the temporary one is number 17.
    return Made(kImageControlProgId, 17);
}
std::vector<std::string> LiveFixture::TempCalls() {
    return CallLines(CamTemp(), imagecontrol::IImageInterface());
}
testkit::ui::FakeControl& LiveFixture::ZelTemp() {
    return Made(kZelViewerProgId, 17);
}

std::vector<std::string> LiveFixture::Rows(int position) {
    std::vector<std::string> rows;
    QTreeWidget& list = App().Form().lvLogList(position);
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        // Column 2 holds the event text.
        rows.push_back(list.topLevelItem(i)->text(2).toStdString());
    }
    return rows;
}

std::vector<std::string> LiveFixture::CamCalls(int slot) {
    return CallLines(CamOf(slot), imagecontrol::IImageInterface());
}
std::vector<std::string> LiveFixture::ZelCalls(int slot) {
    return CallLines(ZelOf(slot), viewercontrol::ZelViewerInterface());
}
std::vector<std::string> LiveFixture::Im4Calls(int slot) {
    return CallLines(Im4Of(slot), im4viewer::Im4ViewerInterface());
}

void LiveFixture::ClearAllCalls() {
    for (const auto& [id, control] : Program().controls.made) {
        // Real controls are empty entries here and have no recorded calls to clear.
        if (control) {
            control->ClearCalls();
        }
    }
}

}  // namespace pv::viewer::test
