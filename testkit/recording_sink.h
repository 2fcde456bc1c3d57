// An event sink that keeps every event a control fires, with its arguments,
// for tests that host a control.
#pragma once

#include <span>
#include <vector>

#include "platform/dispatch/events.h"
#include "platform/dispatch/variant.h"

namespace pv::testkit {

struct RecordedEvent {
    dispatch::DispId id = 0;
    std::vector<dispatch::Variant> args;
};

class RecordingSink : public dispatch::IEventSink {
public:
    dispatch::HRESULT OnEvent(dispatch::DispId id,
                              std::span<const dispatch::Variant> args) override {
        events.push_back({id, {args.begin(), args.end()}});
        return dispatch::S_OK;
    }

    std::vector<RecordedEvent> events;
};

}  // namespace pv::testkit
