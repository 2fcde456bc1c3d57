#include "platform/dispatch/events.h"

namespace pv::dispatch {

ConnectionPoint::~ConnectionPoint() {
    *alive_ = false;
}

uint32_t ConnectionPoint::Advise(std::shared_ptr<IEventSink> sink) {
    if (!sink) {
        return 0;
    }
    uint32_t cookie = nextCookie_++;
    if (nextCookie_ == 0) {
        nextCookie_ = 1;
    }
    sinks_.emplace_back(cookie, std::move(sink));
    return cookie;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

namespace {

// The arguments as the event interface declares them (an event declared with
// a short parameter reaches every sink as VT_I2, whatever the control passed).
// Arguments that do not match the declaration are passed as they are.
std::vector<Variant> Typed(const TypeInfo& events, DispId id, std::span<const Variant> args) {
    std::vector<Variant> typed(args.begin(), args.end());
    const MemberInfo* event = events.find(id);
    if (event == nullptr || event->params.size() != args.size()) {
        return typed;
    }
    for (size_t i = 0; i < typed.size(); ++i) {
        auto type = events.typeOf(event->params[i].type);
        Variant converted;
        if (type && !typed[i].isRef() && typed[i].changeType(*type, converted) == S_OK) {
            typed[i] = std::move(converted);
        }
    }
    return typed;
}

}  // namespace

void ConnectionPoint::Fire(DispId id, std::span<const Variant> given) {
    const std::vector<Variant> args = Typed(events_, id, given);
    // The sinks advised now, in advise order. A sink advised during this round
    // waits for the next one; a sink unadvised during it (by itself or by
    // another sink) is not called any more.
    std::vector<uint32_t> round;
    round.reserve(sinks_.size());
    for (const auto& entry : sinks_) {
        round.push_back(entry.first);
    }
    const std::shared_ptr<bool> alive = alive_;
    for (uint32_t cookie : round) {
        if (!*alive) {
            return;  // a sink destroyed this connection point
        }
        std::shared_ptr<IEventSink> sink;
        for (const auto& entry : sinks_) {
            if (entry.first == cookie) {
                sink = entry.second;  // kept alive for the call even if unadvised in it
                break;
            }
        }
        if (sink) {
            sink->OnEvent(id, args);
        }
    }
}

}  // namespace pv::dispatch
