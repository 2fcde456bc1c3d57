// Every member the wizard calls on its image control and its MPEG-4 viewer
// control resolves, by name, to the DISPID the wizard's clients use.
#include <gtest/gtest.h>

#include "app_environment.h"
#include "client_members.h"
#include "platform/dispatch/registry.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/zel_viewer_client.h"

namespace pv::wizard {
namespace {

TEST(WizardClients, EveryDispidResolvesThroughTheRegisteredControl) {
    dispatch::RegistryControlFactory factory(dispatch::DefaultRegistryPath().path);
    testkit::ui::ExpectMembersResolve(factory, kImageControlProgId, ImageControlClient::Members());
    testkit::ui::ExpectMembersResolve(factory, kZelViewerProgId, ZelViewerClient::Members());
}

}  // namespace
}  // namespace pv::wizard
