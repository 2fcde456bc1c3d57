// Outgoing event interfaces: a connection point keeps the advised sinks and
// fires an event to each of them in the order they were advised.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/hresult.h"
#include "platform/dispatch/member_table.h"

namespace pv::dispatch {

// What a host implements to receive events: one call per event, with the
// event's DISPID and its arguments as the control typed them.
class IEventSink {
public:
    virtual ~IEventSink() = default;
    virtual HRESULT OnEvent(DispId id, std::span<const Variant> args) = 0;
};

class ConnectionPoint {
public:
    // events: the event interface's table (each event is a method row).
    explicit ConnectionPoint(const TypeInfo& events) : events_(events) {}
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    const TypeInfo& eventInterface() const { return events_; }
    // A cookie that Unadvise takes (never 0); 0 for a null sink.
    uint32_t Advise(std::shared_ptr<IEventSink> sink);
    // CONNECT_E_NOCONNECTION for an unknown cookie.
    HRESULT Unadvise(uint32_t cookie);
    // Calls every sink advised at the moment of the call, in advise order,
    // with the arguments converted to the types the event declares. A sink
    // may advise or unadvise during the call: one advised then waits for the
    // next event, one unadvised is not called any more. Fire on the owner
    // thread. A sink may also destroy the connection point (the host
    // releases the control from inside an event): the round ends there.
    void Fire(DispId id, std::span<const Variant> args);
    size_t sinkCount() const { return sinks_.size(); }

private:
    const TypeInfo& events_;
    uint32_t nextCookie_ = 1;
    std::vector<std::pair<uint32_t, std::shared_ptr<IEventSink>>> sinks_;
    // False once this object is destroyed; a Fire in progress holds a copy.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pv::dispatch
