// A control for tests of its hosts: it accepts every member of its dispatch
// interface, records each call (DISPID, kind, arguments), keeps what a
// property put gives it for later gets, answers with scripted results, out
// values and failures, and fires its events when the test says so.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/dispatch/control.h"

namespace pv::testkit::ui {

class FakeControl : public dispatch::Control {
public:
    struct CallRecord {
        dispatch::DispId id = 0;
        dispatch::InvokeKind kind = dispatch::kMethod;
        std::vector<dispatch::Variant> args;  // the In arguments, converted
    };

    FakeControl(const dispatch::TypeInfo& methods, const dispatch::TypeInfo& events);

    const std::vector<CallRecord>& Calls() const { return calls_; }
    // The calls of one member (of any kind), in order.
    std::vector<CallRecord> CallsTo(dispatch::DispId id) const;
    // The calls of one member by its name in the interface.
    std::vector<CallRecord> CallsTo(std::string_view name) const;
    void ClearCalls() { calls_.clear(); }

    // What a get or a method of `id` returns from now on (a get without a
    // scripted result returns the last value put, else the type's zero).
    void SetResult(dispatch::DispId id, dispatch::Variant value);
    // What a get or a method of `id` returns, made from the call's In
    // arguments (a camera that answers per field or command); it takes the
    // place of a scripted result.
    using Answer = std::function<dispatch::Variant(const std::vector<dispatch::Variant>& args)>;
    void SetAnswer(dispatch::DispId id, Answer answer);
    // What a method writes to its out parameters, in order.
    void SetOutValues(dispatch::DispId id, std::vector<dispatch::Variant> values);
    // Every call of `id` fails with `hr` (and is still recorded).
    void SetFailure(dispatch::DispId id, dispatch::HRESULT hr);

    // Fires an event to the advised sinks, as the control's window would on
    // the UI thread.
    void Fire(dispatch::DispId event, std::vector<dispatch::Variant> args = {});

    void Activate(int32_t parent, int width, int height, const dispatch::Ambient& ambient) override;
    int32_t WindowHandle() const override { return 0; }
    int32_t ParentWindow() const { return parent_; }

private:
    dispatch::HRESULT Handle(dispatch::DispId id, dispatch::InvokeKind kind, dispatch::Call& call);

    std::vector<CallRecord> calls_;
    std::map<dispatch::DispId, dispatch::Variant> results_;
    std::map<dispatch::DispId, Answer> answers_;
    std::map<dispatch::DispId, dispatch::Variant> properties_;
    std::map<dispatch::DispId, std::vector<dispatch::Variant>> outValues_;
    std::map<dispatch::DispId, dispatch::HRESULT> failures_;
    int32_t parent_ = 0;
};

}  // namespace pv::testkit::ui
