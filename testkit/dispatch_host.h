// A test host's side of a control's dispatch interface: members called by
// name, as a host program calls them (name to DISPID, then Invoke).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/dispatch/control.h"
#include "platform/dispatch/dispatch.h"

namespace pv::testkit {

class DispatchHost {
public:
    explicit DispatchHost(dispatch::IDispatch& control) : control_(control) {}

    void Put(const char* name, dispatch::Variant value) {
        ASSERT_EQ(dispatch::PutProperty(control_, Id(name), std::move(value)), dispatch::S_OK)
            << name;
    }
    // A long property's value; -12345 when it cannot be read.
    int32_t Get(const char* name) {
        dispatch::Variant value;
        if (dispatch::GetProperty(control_, Id(name), value) != dispatch::S_OK) {
            return -12345;
        }
        return value.toI4().value_or(-12345);
    }
    dispatch::Variant Call(const char* name, std::initializer_list<dispatch::Variant> args = {}) {
        dispatch::Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(control_, Id(name), args, &result), dispatch::S_OK)
            << name;
        return result;
    }

private:
    dispatch::DispId Id(const char* name) {
        dispatch::DispId id = 0;
        EXPECT_EQ(control_.GetIDsOfNames(name, id), dispatch::S_OK) << name;
        return id;
    }

    dispatch::IDispatch& control_;
};

}  // namespace pv::testkit
