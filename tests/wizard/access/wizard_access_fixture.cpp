/*
 * Makes the fake controls from the real controls' interface and event descriptions and takes
 * DISPIDs by name from the wizard's typed clients, so that an answer scripted by name meets the id
 * the wizard calls.
 */
#include "wizard_access_fixture.h"

#include "imagecontrol/control/iimage_members.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::wizard::kit {

namespace {

template <typename Client>
dispatch::DispId MemberOf(std::string_view name) {
    for (const dispatch::ClientMember& member : Client::Members()) {
        if (member.name == name) {
            return member.id;
        }
    }
    // ADD_FAILURE records the failure without leaving the function, which an ASSERT could not do
    // here because a value is returned; the caller goes on with id 0.
    ADD_FAILURE() << "the client has no member " << name;
    return 0;
}

}  // namespace

std::shared_ptr<testkit::ui::FakeControl> MakeFakeImageControl() {
    return std::make_shared<testkit::ui::FakeControl>(imagecontrol::IImageInterface(),
                                                      imagecontrol::ImageEventsInterface());
}

std::shared_ptr<testkit::ui::FakeControl> MakeFakeZelViewer() {
    return std::make_shared<testkit::ui::FakeControl>(viewercontrol::ZelViewerInterface(),
                                                      viewercontrol::ZelViewerEventsInterface());
}

dispatch::DispId ImageMember(std::string_view name) {
    return MemberOf<ImageControlClient>(name);
}

dispatch::DispId ZelMember(std::string_view name) {
    return MemberOf<ZelViewerClient>(name);
}

MessageTable NumberedMessages() {
    MessageTable table;
    for (int n = 1; n <= MessageTable::kCount; ++n) {
        table.Set(n, "Msg(" + std::to_string(n) + ")");
    }
    return table;
}

}  // namespace pv::wizard::kit
