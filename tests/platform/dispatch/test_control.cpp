// A tiny control library for the tests of the class registry and the control
// host: a few properties, a method with an out parameter, one event. Built
// twice with different identities (PV_TEST_CONTROL_VARIANT 1 and 2).
#include <memory>
#include <thread>

#include "platform/dispatch/control.h"
#include "platform/dispatch/self_register.h"
#include "platform/window/window.h"

#ifndef PV_TEST_CONTROL_VARIANT
// Used when the build sets no variant. Only the class ids, ProgIDs and type library id depend on
// it; the control behaves the same in both builds.
#define PV_TEST_CONTROL_VARIANT 1
#endif

namespace {

using namespace pv::dispatch;

enum : DispId {
    kBackColor = 1,
    kText = 2,
    kCount = 3,
    kAdd = 4,
    kPing = 5,
    kInstances = 6,
    kPingLater = 7,
};
// Events are numbered in a table of their own, so 1 here does not clash with kBackColor.
enum : DispId { kPinged = 1 };

// Clients look members up by the names in this table, which can differ from the constants: kText
// is reached as "BKText".
const TypeInfo& Methods() {
    static const TypeInfo type(
        "ITestControl", "{5E0A3C10-0001-4000-8000-00000000A001}",
        {
            {kBackColor, "BackColor", kPropertyGet | kPropertyPut, "OLE_COLOR", {}},
            {kText, "BKText", kPropertyGet | kPropertyPut, "BSTR", {}},
            {kCount, "Count", kPropertyGet | kPropertyPut, "short", {}},
            {kAdd,
             "Add",
             kMethod,
             {},
             {{"long", "a"}, {"long", "b"}, {"long", "sum", ParamDir::Out}}},
            {kPing, "Ping", kMethod, {}, {}},
            {kInstances, "Instances", kPropertyGet, "long", {}},
            {kPingLater, "PingLater", kMethod, {}, {}},
        });
    return type;
}

// ping() must pass its arguments in this order and with these types: a long, then a short.
const TypeInfo& Events() {
    static const TypeInfo type(
        "_ITestControlEvents", "{5E0A3C10-0002-4000-8000-00000000A001}",
        {{kPinged, "Pinged", kMethod, {}, {{"long", "count"}, {"short", "code"}}}});
    return type;
}

// Counts live objects of this library, to show the library stays loaded and
// shared while objects live.
int& LiveObjects() {
    // One counter for each loaded copy of the library. It is a plain int without a lock, so
    // controls must be created and destroyed on one thread.
    static int count = 0;
    return count;
}

// The window exists only after the first Activate, so each member that uses it must cope with its
// absence. Properties are kept in fields and work without a window.
class TestControl : public Control {
public:
    TestControl() : Control(Methods(), Events()) {
        ++LiveObjects();
        // The colour is unsigned here but travels as a signed I4. The casts keep all 32 bits, so a
        // colour with the top bit set is negative on the way and comes back unchanged.
        onGet(kBackColor, [this] { return Variant::I4(static_cast<int32_t>(backColor_)); });
        onPut(kBackColor, [this](const Variant& v) {
            backColor_ = static_cast<uint32_t>(v.i4());
            // Without a window the colour is just stored, and the first paint picks it up.
            if (window_) {
                window_->invalidate();
            }
            return S_OK;
        });
        onGet(kText, [this] { return Variant::BStr(text_); });
        onPut(kText, [this](const Variant& v) {
            text_ = v.text();
            if (window_) {
                window_->invalidate();
            }
            return S_OK;
        });
        onGet(kCount, [this] { return Variant::I2(count_); });
        onPut(kCount, [this](const Variant& v) {
            count_ = v.i2();
            return S_OK;
        });
        on(kAdd, kMethod, [](Call& call) {
            call.out(0) = Variant::I4(call.i4(0) + call.i4(1));
            return S_OK;
        });
        on(kPing, kMethod, [this](Call&) {
            ping();
            return S_OK;
        });
        // A worker reports by posting to the control's window; the event
        // fires on the owner thread when the message arrives.
        on(kPingLater, kMethod, [this](Call&) {
            if (!window_) {
                return E_FAIL;
            }
            // Assigning to a std::thread that is still joinable ends the program, so the previous
            // worker is joined first. It does no more than post one message, so the wait is short.
            if (worker_.joinable()) {
                worker_.join();
            }
            // Captures the handle by value and not the control, so the worker thread touches no
            // member.
            worker_ = std::thread(
                [h = window_->handle()] { pv::window::PostMessage(h, pv::window::WM_USER, 0, 0); });
            return S_OK;
        });
        onGet(kInstances, [] { return Variant::I4(LiveObjects()); });
    }
    // The order matters. The worker is joined first, so it cannot post to a window that is gone;
    // then the window goes while the fields its callbacks read are still alive.
    ~TestControl() override {
        if (worker_.joinable()) {
            worker_.join();
        }
        window_.reset();
        --LiveObjects();
    }

    // The window is created once; later calls attach the same one to the given parent at the given
    // size.
    void Activate(int32_t parent, int width, int height, const Ambient&) override {
        if (!window_) {
            window_ = std::make_unique<pv::window::ControlWindow>(
                [this](const pv::window::Message& m) {
                    // The message posted by PingLater arrives here, so the event fires from the
                    // window's message handling and not from the worker. False marks other
                    // messages as not handled.
                    if (m.msg == pv::window::WM_USER) {
                        ping();
                        return true;
                    }
                    return false;
                },
                [this](pv::window::Painter& p, const pv::window::Rect& bounds) {
                    // Colour and text are read at paint time, which is why the put handlers need
                    // only invalidate the window.
                    p.fillRect(bounds, backColor_);
                    p.setFont("DejaVu Sans", 28, 700);
                    p.setTextColour(0x00000000);
                    p.drawText(bounds, text_.str(),
                               pv::window::kAlignCenter | pv::window::kAlignVCenter |
                                   pv::window::kSingleLine);
                });
        }
        window_->attach(parent, width, height);
    }
    // 0 means that the control has not been activated yet.
    int32_t WindowHandle() const override { return window_ ? window_->handle() : 0; }

private:
    uint32_t backColor_ = 0x00FFFFFF;
    Text text_ = Text("");
    int16_t count_ = 0;
    int32_t pings_ = 0;
    std::unique_ptr<pv::window::ControlWindow> window_;
    std::thread worker_;

    // The counter is raised first, so the first event carries 1. The current Count property goes
    // out as the event's code. The array is local, so a sink that wants the values later has to
    // copy them.
    void ping() {
        ++pings_;
        const Variant args[] = {Variant::I4(pings_), Variant::I2(count_)};
        events().Fire(kPinged, args);
    }
};

#if PV_TEST_CONTROL_VARIANT == 1
// The registry tests repeat these ids and ProgIDs as literals, so a change here must be made there
// too.
constexpr const char* kClsid = "{5E0A3C10-1111-4000-8000-00000000A001}";
constexpr const char* kProgId = "PvTest.Control.1";
constexpr const char* kIndependentProgId = "PvTest.Control";
constexpr const char* kTypeLib = "{5E0A3C10-0003-4000-8000-00000000A001}";
#else
constexpr const char* kClsid = "{5E0A3C10-2222-4000-8000-00000000A002}";
constexpr const char* kProgId = "PvTest.Other.1";
constexpr const char* kIndependentProgId = "PvTest.Other";
constexpr const char* kTypeLib = "{5E0A3C10-0003-4000-8000-00000000A002}";
#endif

// Built once, on first use, and kept for the life of the library. Both ids are dereferenced
// straight from Parse, so the constants above must be well formed.
const ModuleInfo& Module() {
    static const ModuleInfo module = [] {
        ModuleInfo m;
        m.name = "PvTestControl";
        ClassInfo c;
        c.clsid = *Guid::Parse(kClsid);
        c.description = "Test control";
        c.progId = kProgId;
        c.versionIndependentProgId = kIndependentProgId;
        c.typeLib = *Guid::Parse(kTypeLib);
        c.extra = {{"Control", ""}, {"MiscStatus", "0"}};
        // Each call makes a new control, which is what raises the live count.
        c.create = [] { return std::make_unique<TestControl>(); };
        m.classes.push_back(std::move(c));
        return m;
    }();
    return module;
}

}  // namespace

PV_EXPORT_CONTROL_MODULE(Module())
