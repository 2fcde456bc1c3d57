/*
 * Routes every member of the methods table to Handle, which records the call and then answers it
 * from maps keyed by DISPID. A test fills those maps through the Set functions, before or between
 * calls, and reads the records afterwards.
 */
#include "fake_control.h"

namespace pv::testkit::ui {

using dispatch::Call;
using dispatch::DispId;
using dispatch::HRESULT;
using dispatch::InvokeKind;
using dispatch::Variant;

FakeControl::FakeControl(const dispatch::TypeInfo& methods, const dispatch::TypeInfo& events)
    : Control(methods, events) {
    for (const dispatch::MemberInfo& member : methods.members()) {
        // kinds is a set of bits, so a property that can be read and written gets two handlers,
        // each knowing its own kind.
        for (InvokeKind kind :
             {dispatch::kMethod, dispatch::kPropertyGet, dispatch::kPropertyPut}) {
            if ((member.kinds & kind) != 0) {
                on(member.id, kind,
                   [this, id = member.id, kind](Call& call) { return Handle(id, kind, call); });
            }
        }
    }
}

HRESULT FakeControl::Handle(DispId id, InvokeKind kind, Call& call) {
    CallRecord record{id, kind, {}};
    for (std::size_t i = 0; i < call.inCount(); ++i) {
        record.args.push_back(call.in(i));
    }
    // Recorded before the failure check, so failed calls show up too.
    calls_.push_back(std::move(record));
    // Checked before the put is stored: a failing put leaves the kept value unchanged.
    if (const auto failure = failures_.find(id); failure != failures_.end()) {
        return failure->second;
    }
    if (kind == dispatch::kPropertyPut) {
        if (call.inCount() > 0) {
            // The value put is the last argument, after any index arguments. Only the DISPID is
            // the key, so puts with different indexes overwrite each other.
            properties_[id] = call.in(call.inCount() - 1);
        }
        return dispatch::S_OK;
    }
    // An answer function wins over a fixed result, and a fixed result over the value last put.
    // With none of them, the result is left as the call came in.
    if (const auto answer = answers_.find(id); answer != answers_.end()) {
        call.result() = answer->second(calls_.back().args);
    } else if (const auto result = results_.find(id); result != results_.end()) {
        call.result() = result->second;
    } else if (const auto kept = properties_.find(id);
               kind == dispatch::kPropertyGet && kept != properties_.end()) {
        call.result() = kept->second;
    }
    if (const auto outs = outValues_.find(id); outs != outValues_.end()) {
        // The layer gives the out slots in declaration order.
        std::size_t outCount = 0;
        for (const dispatch::ParamInfo& param : GetTypeInfo().find(id)->params) {
            outCount += param.dir == dispatch::ParamDir::Out ? 1 : 0;
        }
        // The shorter list sets the limit: three scripted values for two out parameters write two,
        // and one value leaves the second slot alone.
        for (std::size_t i = 0; i < outs->second.size() && i < outCount; ++i) {
            call.out(i) = outs->second[i];
        }
    }
    return dispatch::S_OK;
}

std::vector<FakeControl::CallRecord> FakeControl::CallsTo(DispId id) const {
    std::vector<CallRecord> found;
    for (const CallRecord& call : calls_) {
        if (call.id == id) {
            found.push_back(call);
        }
    }
    return found;
}

std::vector<FakeControl::CallRecord> FakeControl::CallsTo(std::string_view name) const {
    // A name that the interface lacks gives an empty list, the same as a member that was never
    // called.
    const auto id = GetTypeInfo().idOfName(name);
    return id ? CallsTo(*id) : std::vector<CallRecord>{};
}

void FakeControl::SetResult(DispId id, Variant value) {
    results_[id] = std::move(value);
}

void FakeControl::SetAnswer(DispId id, Answer answer) {
    answers_[id] = std::move(answer);
}

void FakeControl::SetOutValues(DispId id, std::vector<Variant> values) {
    outValues_[id] = std::move(values);
}

void FakeControl::SetFailure(DispId id, HRESULT hr) {
    failures_[id] = hr;
}

void FakeControl::Fire(DispId event, std::vector<Variant> args) {
    events().Fire(event, args);
}

void FakeControl::Activate(int32_t parent, int, int, const dispatch::Ambient&) {
    parent_ = parent;
}

}  // namespace pv::testkit::ui
