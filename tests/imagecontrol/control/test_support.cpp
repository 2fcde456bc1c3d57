#include "test_support.h"

#include <gtest/gtest.h>

#include "app_environment.h"
#include "imagecontrol/control/iimage_members.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"

namespace pv::foundation_test {
std::vector<int32_t> RecordingSink::imageEvents() const {
    std::vector<int32_t> codes;
    for (const RecordedEvent& e : events) {
        if (e.id == imagecontrol::event::GetImageEvent) {
            codes.push_back(e.args.at(0).i4());
        }
    }
    return codes;
}

bool PumpUntilImageEvents(const RecordingSink& sink, std::size_t count,
                          std::chrono::milliseconds timeout) {
    return window::PumpUntil([&] { return sink.imageEvents().size() >= count; }, timeout);
}

dispatch::Variant CallMember(dispatch::IDispatch& object, dispatch::DispId member,
                             std::initializer_list<dispatch::Variant> args,
                             dispatch::HRESULT expected) {
    dispatch::Variant result;
    EXPECT_EQ(dispatch::InvokeMethod(object, member, args, &result), expected) << member;
    return result;
}

dispatch::Variant GetMember(dispatch::IDispatch& object, dispatch::DispId member) {
    dispatch::Variant value;
    EXPECT_EQ(dispatch::GetProperty(object, member, value), dispatch::S_OK) << member;
    return value;
}

void PutMember(dispatch::IDispatch& object, dispatch::DispId member, dispatch::Variant value) {
    EXPECT_EQ(dispatch::PutProperty(object, member, std::move(value)), dispatch::S_OK) << member;
}

}  // namespace pv::foundation_test
