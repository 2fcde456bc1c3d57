// The plug-in point of the image control. A feature is one part of the
// control with its own state record, workers and IImage members (LAN search,
// configuration, a camera family's session, pan/tilt, motion, recording,
// snapshots, mail, audio, firmware, ...). It lives in files of its own:
//
//   <name>_state.h     its record (in control_records.h when other parts
//                      use it, else private to the feature);
//   <name>_feature.cpp a Feature subclass and its factory
//                      `std::unique_ptr<Feature> Make<Name>Feature(FeatureHost&)`:
//                      the member handlers, the workers it starts through the
//                      host, the messages its workers post, a frame stage when
//                      it needs the frames;
//   its protocol code in a library of its own or in fetch/, when it has any.
//
// and joins the control with two lines in features.cpp (the factory's
// declaration and its entry in the list). The member table
// (iimage_members.def) already holds every member.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <string>

#include "imagecontrol/control/control_records.h"
#include "imagecontrol/control/window_messages.h"
#include "platform/dispatch/dispatch.h"
#include "platform/window/window.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

// Registers member handlers of IImage with the control. A handler runs on
// the window thread; a member without one answers E_NOTIMPL.
class MemberRegistry {
public:
    using Handler = dispatch::DispatchObject::Handler;
    using Register = std::function<void(dispatch::DispId, dispatch::InvokeKind, Handler)>;

    explicit MemberRegistry(Register on) : on_(std::move(on)) {}

    void on(dispatch::DispId id, dispatch::InvokeKind kind, Handler handler) const {
        on_(id, kind, std::move(handler));
    }
    void method(dispatch::DispId id, Handler handler) const;
    void get(dispatch::DispId id, std::function<dispatch::Variant()> value) const;
    void put(dispatch::DispId id,
             std::function<dispatch::HRESULT(const dispatch::Variant&)> store) const;

    // Properties that read and write one field and do nothing else. The field
    // must live as long as the control.
    void longGet(dispatch::DispId id, const std::atomic<int32_t>& field) const;
    void longProperty(dispatch::DispId id, std::atomic<int32_t>& field) const;
    // A port: a put outside 1 to 65535 fails with E_INVALIDARG and leaves
    // the field as it was.
    void portProperty(dispatch::DispId id, std::atomic<int32_t>& field) const;
    // A VARIANT_BOOL kept in a 32-bit field and read back as stored, so -1
    // reads -1 and 1 reads 1.
    void boolProperty(dispatch::DispId id, std::atomic<int32_t>& field) const;
    template <std::size_t N>
    void textGet(dispatch::DispId id, const base::TextField<N>& field) const {
        get(id, [&field] { return dispatch::Variant::BStr(field.get()); });
    }
    template <std::size_t N>
    void textProperty(dispatch::DispId id, base::TextField<N>& field) const {
        textGet(id, field);
        put(id, [&field](const dispatch::Variant& v) {
            field.set(v.text().str());
            return dispatch::S_OK;
        });
    }
    // A put that is accepted and changes nothing.
    void ignoredPut(dispatch::DispId id) const;

private:
    Register on_;
};

// What a feature gets of the control.
class FeatureHost {
public:
    using WorkerBody = std::function<void(std::stop_token)>;

    virtual const ControlRecords& records() const = 0;
    // Posts to the control's window from any thread; a worker keeps a copy.
    virtual const WindowPoster& poster() const = 0;
    // Runs `body` on a tracked worker thread: its id, or 0 when no thread
    // could be made. The stop token is signalled when the control goes away;
    // the control waits for its workers within a bound.
    virtual uint32_t StartWorker(std::string name, WorkerBody body) = 0;
    // Fires an event of _IImageEvents now (window thread only).
    virtual void FireEvent(dispatch::DispId id, std::initializer_list<dispatch::Variant> args) = 0;
    // Repaints the control's window.
    virtual void Invalidate() = 0;

protected:
    ~FeatureHost() = default;
};

class Feature {
public:
    virtual ~Feature() = default;
    // Registers the feature's member handlers; once, when the control is made.
    virtual void RegisterMembers(const MemberRegistry& members) = 0;
    // A message of the control's window; true when it was the feature's (its
    // workers' reports). Window thread.
    virtual bool HandleMessage(const window::Message&) { return false; }
    // The host's Stop: end the feature's transfers in progress (they report
    // their failure as usual). Window thread.
    virtual void OnStop() {}
    // The control is going away: wake the feature's workers from blocking
    // waits (close their sockets). Window thread, before the control waits
    // for its workers.
    virtual void WakeWorkers() {}
};

using FeatureFactory = std::unique_ptr<Feature> (*)(FeatureHost& host);

// Every feature of the control, in the order they register (features.cpp).
std::vector<std::unique_ptr<Feature>> MakeFeatures(FeatureHost& host);

}  // namespace pv::imagecontrol
