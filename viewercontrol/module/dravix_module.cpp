// The Dravix control library: its class module (the ZelViewer class with its
// identity and registry values) and the self-registration entries.
#include <memory>

#include "platform/dispatch/self_register.h"
#include "viewercontrol/control/zel_viewer.h"

namespace {

using pv::dispatch::ClassInfo;
using pv::dispatch::Guid;

ClassInfo DescribeClass() {
    ClassInfo viewer;
    viewer.clsid = *Guid::Parse("{C7731537-5A9D-46B9-8BF8-3AFFC0772BEF}");
    viewer.description = "Dravix Control";
    viewer.progId = "ZELVIEWER.ZelViewerCtrl.1";
    viewer.threadingModel = "Apartment";
    viewer.typeLib = *Guid::Parse("{2F943ED1-B99F-4ECF-9C27-7D1FC05D96DB}");
    viewer.version = "1.0";
    // The control writes files at paths its caller gives (recordings,
    // pictures), so it is not marked safe for scripting or for
    // initialisation by untrusted callers.
    viewer.extra = {
        {"Control", ""},     {"Insertable", ""},          {"ToolboxBitmap32", "Dravix, 1"},
        {"MiscStatus", "0"}, {"MiscStatus\\1", "131473"}, {"TypeLibName", "ZELVIEWERLib"},
    };
    viewer.create = [] { return std::make_unique<pv::viewercontrol::ZelViewer>(); };
    return viewer;
}

}  // namespace

PV_EXPORT_ONE_CLASS_MODULE("Dravix", DescribeClass)
