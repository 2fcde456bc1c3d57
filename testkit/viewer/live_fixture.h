// The viewer on the harness with cameras of chosen families: a profile of
// camera records written before the start, the fake controls of each slot by
// kind, and each control's calls as readable lines ("RemotePort=80",
// "SetMotionBlock(0,20,40,200,240)", "Status?") in the order made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace pv::viewer::test {

// The calls recorded by a fake control, one line each, named by its
// interface: "Name=value" for a put, "Name?" for a get, "Name(a,b)" for a
// method. Texts are quoted, booleans True/False.
std::vector<std::string> CallLines(const testkit::ui::FakeControl& control,
                                   const dispatch::TypeInfo& type);

class LiveFixture : public ViewerFixture {
protected:
    // A profile of `count` cameras; `edit` changes each slot's record first.
    void WriteCameras(int count, const std::function<void(int slot, CameraRecord&)>& edit);
    // WriteCameras, the program's start, then the start-up timer and the
    // watchdog off and every control's calls and the boxes forgotten, so a
    // test sees only what it does itself.
    void StartQuiet(int count, const std::function<void(int slot, CameraRecord&)>& edit);

    // One camera of `family` in slot 1, shown by the real image control and
    // aimed at a kit camera on loopback `port` with the user "admin" and
    // this password; `edit` changes its record further. Started as
    // StartQuiet starts.
    void StartWithRealImageControl(std::int32_t family, int port, const std::string& password,
                                   const std::function<void(CameraRecord&)>& edit = {});
    // Clicks an element of the main skin as the operator does.
    void ClickSkin(std::string_view element);

    // The fake controls of slot 1 to 16 by kind.
    testkit::ui::FakeControl& CamOf(int slot);
    testkit::ui::FakeControl& ZelOf(int slot);
    testkit::ui::FakeControl& Im4Of(int slot);
    testkit::ui::FakeControl& CamTemp();
    testkit::ui::FakeControl& ZelTemp();

    // The event texts of the rows of the event list of display position
    // `position`, oldest first.
    std::vector<std::string> Rows(int position);

    std::vector<std::string> CamCalls(int slot);
    // The probe control's calls.
    std::vector<std::string> TempCalls();
    std::vector<std::string> ZelCalls(int slot);
    std::vector<std::string> Im4Calls(int slot);
    // Forgets what every control recorded so far.
    void ClearAllCalls();

private:
    testkit::ui::FakeControl& Made(std::string_view progId, int index);
};

}  // namespace pv::viewer::test
