/*
 * Builds a viewer whose outside services are replaced by callbacks into the fixture, then drives
 * it through dispatch calls by id. The callbacks store the latest renderer and the messages under
 * one mutex, and the accessors return copies taken under it, so other threads may record while a
 * test reads. Get and Call report a failed result themselves, while Put hands its result back for
 * the test to judge.
 */
#include "viewer_fixture.h"

#include "app_environment.h"
#include "platform/window/window.h"

namespace pv::viewercontrol::testing {

using namespace std::chrono_literals;

ViewerFixture::ViewerFixture(ChannelTimings timings, MakeRenderer makeRenderer,
                             std::function<LocalMoment()> clock) {
    ViewerServices services;
    services.timings = timings;
    services.clock = std::move(clock);
    services.makeRenderer = [this](window::Handle) {
        auto renderer = std::make_shared<RecordingRenderer>();
        if (onRenderer) {
            onRenderer(*renderer);
        }
        // Locked only after onRenderer has run, so the hook may call renderer() or messages()
        // without a deadlock; renderer() still gives the previous open's renderer at that point.
        std::lock_guard lock(mutex_);
        renderer_ = renderer;
        return renderer;
    };
    services.showMessage = [this](window::Handle, const std::string& text) {
        std::lock_guard lock(mutex_);
        messages_.push_back({text, std::this_thread::get_id()});
    };
    // Replaces the factory above completely: onRenderer is then not called and renderer() stays
    // null.
    if (makeRenderer) {
        services.makeRenderer = std::move(makeRenderer);
    }
    services.chooseFolder = [this](window::Handle, const std::string&) { return folderAnswer; };
    services.chooseSnapshotFile = [this](window::Handle) { return snapshotAnswer; };
    // The member is looked up at each beep, so a test can set it after construction. Calling it
    // while empty would throw, hence the check.
    services.beep = [this] {
        if (beep) {
            beep();
        }
    };
    viewer_ = std::make_unique<ZelViewer>(std::move(services));
    viewer_->events().Advise(sink_);
}

// The viewer is the first member declared and would be destroyed last, after the mutex and lists
// its callbacks use, so it is released here first. After Release() this does nothing.
ViewerFixture::~ViewerFixture() {
    viewer_.reset();
}

std::shared_ptr<RecordingRenderer> ViewerFixture::renderer() const {
    std::lock_guard lock(mutex_);
    return renderer_;
}

std::vector<ViewerFixture::Message> ViewerFixture::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

dispatch::Variant ViewerFixture::Get(dispatch::DispId id) {
    dispatch::Variant value;
    EXPECT_EQ(dispatch::GetProperty(*viewer_, id, value), dispatch::S_OK) << "get " << id;
    return value;
}

dispatch::HRESULT ViewerFixture::Put(dispatch::DispId id, dispatch::Variant value) {
    return dispatch::PutProperty(*viewer_, id, std::move(value));
}

dispatch::Variant ViewerFixture::Call(dispatch::DispId id,
                                      std::initializer_list<dispatch::Variant> args) {
    dispatch::Variant result;
    EXPECT_EQ(dispatch::InvokeMethod(*viewer_, id, args, &result), dispatch::S_OK) << "call " << id;
    return result;
}

void ViewerFixture::PointAt(uint16_t controlPort, uint16_t streamPort, const std::string& cookie) {
    Call(dispid::SetRemoteIP, {dispatch::Variant::BStr("127.0.0.1")});
    Call(dispid::SetBasePortNumber, {dispatch::Variant::BStr(std::to_string(controlPort))});
    Call(dispid::SetStreamPortNumber, {dispatch::Variant::BStr(std::to_string(streamPort))});
    Call(dispid::SetClientCookie, {dispatch::Variant::BStr(cookie)});
}

bool ViewerFixture::PumpUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
    return window::PumpUntil(condition, timeout);
}

}  // namespace pv::viewercontrol::testing
