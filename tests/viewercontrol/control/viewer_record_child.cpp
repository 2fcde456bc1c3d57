// A process that records a loopback MPEG-4 camera until it is killed, for
// the tests of what a crash leaves of a recording:
//   viewer_record_child <control port> <stream port> <record folder>
// A viewer control with sound on opens the camera on 127.0.0.1 and starts
// a recording into the folder, never split; then the process only runs its
// event loop.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/dispatch/dispatch.h"
#include "platform/window/qt_host.h"
#include "recording_renderer.h"
#include "stream_pictures.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace {

using namespace pv;
using namespace pv::viewercontrol;
using dispatch::Variant;

bool Call(ZelViewer& viewer, dispatch::DispId id, std::initializer_list<Variant> args = {}) {
    Variant result;
    return dispatch::InvokeMethod(viewer, id, args, &result) == dispatch::S_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: viewer_record_child <control port> <stream port> <folder>\n");
        return 2;
    }
    window::Application app(argc, argv);
    ViewerServices services;
    services.timings = testing::QuickTimings();
    services.makeRenderer = [](window::Handle) {
        return std::make_shared<testing::RecordingRenderer>();
    };
    services.showMessage = [](window::Handle, const std::string& text) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    };
    ZelViewer viewer(std::move(services));
    const bool ready =
        Call(viewer, dispid::SetRemoteIP, {Variant::BStr("127.0.0.1")}) &&
        Call(viewer, dispid::SetBasePortNumber, {Variant::BStr(argv[1])}) &&
        Call(viewer, dispid::SetStreamPortNumber, {Variant::BStr(argv[2])}) &&
        Call(viewer, dispid::SetClientCookie, {Variant::BStr("123456789012345")}) &&
        Call(viewer, dispid::SetFilePath, {Variant::BStr(argv[3])}) &&
        dispatch::PutProperty(viewer, dispid::FileSize, Variant::I4(-1)) == dispatch::S_OK &&
        Call(viewer, dispid::AudioStart) && Call(viewer, dispid::ViewerOpen) &&
        Call(viewer, dispid::StartVideoRecord);
    if (!ready) {
        std::fprintf(stderr, "viewer_record_child: the control refused a call\n");
        return 1;
    }
    return app.exec();
}
