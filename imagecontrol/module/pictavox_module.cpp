// The Pictavox control library: its class module (the ImageServer class with
// its identity and registry values) and the self-registration entries.
#include <memory>

#include "imagecontrol/control/image_server.h"
#include "platform/dispatch/self_register.h"

namespace {

using pv::dispatch::ClassInfo;
using pv::dispatch::Guid;

ClassInfo DescribeClass() {
    ClassInfo image;
    // The text has to be a well-formed GUID, since the parse result is dereferenced directly.
    image.clsid = *Guid::Parse("{2288CDC8-4183-4D0D-AB18-D76AFC605CDD}");
    image.description = "Image Class";
    image.progId = "Pictavox.Image.1";
    image.versionIndependentProgId = "Pictavox.Image";
    // COM creates such an object in a single-threaded apartment, so calls from other threads are
    // marshalled to the thread that owns it.
    image.threadingModel = "Apartment";
    image.typeLib = *Guid::Parse("{2AD3F909-0E31-4A5C-B695-19A5C9A17A1D}");
    image.version = "1.0";
    // In MiscStatus, the subkey 1 holds the value for the content aspect and takes precedence
    // there over the general one.
    image.extra = {
        {"Programmable", ""},
        {"Control", ""},
        {"Insertable", ""},
        {"ToolboxBitmap32", "Pictavox, 101"},
        {"MiscStatus", "0"},
        {"MiscStatus\\1", "131473"},
        {"TypeLibName", "PICTAVOXLib"},
        {"TypeLibHelp", "Pictavox 1.0"},
    };
    image.create = [] { return std::make_unique<pv::imagecontrol::ImageServer>(); };
    return image;
}

}  // namespace

PV_EXPORT_ONE_CLASS_MODULE("Pictavox", DescribeClass)
