// The IM4Viewer control library: the family-5 control class and the
// self-registration entries.
#include <memory>

#include "platform/dispatch/self_register.h"
#include "platform/im4viewer/im4viewer.h"

namespace {

using pv::dispatch::ClassInfo;
using pv::dispatch::Guid;

ClassInfo DescribeClass() {
    ClassInfo viewer;
    // The parsed value is dereferenced at once, so this text and the type library's must stay
    // well-formed GUIDs.
    viewer.clsid = *Guid::Parse("{9D3E2B71-6A4C-4E1F-8B5D-2C7A9F0E4B36}");
    viewer.description = "Family-5 MPEG-4 viewer (stand-in)";
    viewer.progId = "IM4ViewerCtl.CIM4V.1";
    // This is the progId without its final version number; the two have to change together.
    viewer.versionIndependentProgId = "IM4ViewerCtl.CIM4V";
    viewer.threadingModel = "Apartment";
    viewer.typeLib = *Guid::Parse("{9D3E2B72-6A4C-4E1F-8B5D-2C7A9F0E4B36}");
    viewer.version = "1.0";
    viewer.extra = {{"Control", ""}, {"MiscStatus", "0"}};
    // Each call makes a separate control, so stored values and the window are not shared between
    // instances.
    viewer.create = [] { return std::make_unique<pv::im4viewer::Im4Viewer>(); };
    return viewer;
}

}  // namespace

PV_EXPORT_ONE_CLASS_MODULE("IM4Viewer", DescribeClass)
