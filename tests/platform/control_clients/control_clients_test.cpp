// Every member the programs call on the three controls, made by the ProgID
// the programs use, resolves by name to the DISPID the typed client calls it
// by, and every property a client uses is built in the control.
#include <gtest/gtest.h>

#include "app_environment.h"
#include "client_members.h"
#include "platform/control_clients/im4viewer_client.h"
#include "platform/control_clients/image_control_client.h"
#include "platform/control_clients/zel_viewer_client.h"
#include "platform/dispatch/registry.h"

namespace pv::controls {
namespace {

TEST(ControlClients, EveryDispidResolvesThroughTheRegisteredControl) {
    dispatch::RegistryControlFactory factory(dispatch::DefaultRegistryPath().path);
    testkit::ui::ExpectMembersResolve(factory, kImageControlProgId, ImageControlClient::Members());
    testkit::ui::ExpectMembersResolve(factory, kZelViewerProgId, ZelViewerClient::Members());
    testkit::ui::ExpectMembersResolve(factory, kIm4ViewerProgId, Im4ViewerClient::Members());
}

}  // namespace
}  // namespace pv::controls
