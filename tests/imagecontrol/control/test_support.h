// Helpers of the foundation tests: the Qt application for the whole test
// program and an event sink that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/events.h"
#include "platform/dispatch/variant.h"
#include "recording_sink.h"
#include "waits.h"

namespace pv::foundation_test {

using testkit::RecordedEvent;

class RecordingSink : public testkit::RecordingSink {
public:
    // The lEvent values of the GetImageEvent events received, in order.
    std::vector<int32_t> imageEvents() const;
};

// Pumps the window thread's messages until `count` GetImageEvent events have
// arrived or the time-out passed.
bool PumpUntilImageEvents(const RecordingSink& sink, std::size_t count,
                          std::chrono::milliseconds timeout = testkit::kPatience);

// A member of the control called, read or written by DISPID; a result other
// than the expected one fails the test, naming the member.
dispatch::Variant CallMember(dispatch::IDispatch& object, dispatch::DispId member,
                             std::initializer_list<dispatch::Variant> args,
                             dispatch::HRESULT expected = dispatch::S_OK);
dispatch::Variant GetMember(dispatch::IDispatch& object, dispatch::DispId member);
void PutMember(dispatch::IDispatch& object, dispatch::DispId member, dispatch::Variant value);

// A fixture whose Call, Get and Put reach the control MemberTarget() names.
class MemberCallsTest : public ::testing::Test {
protected:
    virtual dispatch::IDispatch& MemberTarget() = 0;

    dispatch::Variant Call(dispatch::DispId member, std::initializer_list<dispatch::Variant> args,
                           dispatch::HRESULT expected = dispatch::S_OK) {
        return CallMember(MemberTarget(), member, args, expected);
    }
    dispatch::Variant Get(dispatch::DispId member) { return GetMember(MemberTarget(), member); }
    void Put(dispatch::DispId member, dispatch::Variant value) {
        PutMember(MemberTarget(), member, std::move(value));
    }
};

}  // namespace pv::foundation_test
