// A control library for the program test under Xvfb: an image control with
// the real member table that accepts every call and whose Status never
// reaches 0, registered under the image control's ProgID in a registry file
// of the test's own.
#include <memory>

#include "fake_control.h"
#include "imagecontrol/control/iimage_members.h"
#include "platform/dispatch/self_register.h"

namespace {

using pv::dispatch::ClassInfo;
using pv::dispatch::Guid;

ClassInfo DescribeClass() {
    ClassInfo image;
    image.clsid = *Guid::Parse("{2288CDC8-4183-4D0D-AB18-D76AFC605CDD}");
    image.description = "Image control whose thread never ends";
    image.progId = "Pictavox.Image.1";
    image.versionIndependentProgId = "Pictavox.Image";
    image.create = [] {
        auto control = std::make_unique<pv::testkit::ui::FakeControl>(
            pv::imagecontrol::IImageInterface(), pv::imagecontrol::ImageEventsInterface());
        control->SetResult(pv::imagecontrol::dispid::Status, pv::dispatch::Variant::I4(1));
        return control;
    };
    return image;
}

}  // namespace

PV_EXPORT_ONE_CLASS_MODULE("StuckImage", DescribeClass)
