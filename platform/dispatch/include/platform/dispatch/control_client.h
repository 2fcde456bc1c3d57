// The base of a program's typed control clients: each member is a C++ call
// that goes to the control by its DISPID through the dispatch layer
// (cam.PreviewWidth(320)). A call the control fails is a run-time error: the
// client throws ControlCallError, and the entry point of the event or timer
// that made the call catches it.
#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dispatch/control.h"

namespace pv::dispatch {

class ControlCallError : public std::runtime_error {
public:
    ControlCallError(std::string_view member, HRESULT hr);
    HRESULT Result() const { return hr_; }

private:
    HRESULT hr_;
};

// A member a client calls: its name in the control's interface and its DISPID.
struct ClientMember {
    std::string_view name;
    DispId id;
};

// Arguments of a member call.
inline Variant ArgText(const std::string& value) {
    return Variant::BStr(Text(value));
}
inline Variant ArgLong(std::int32_t value) {
    return Variant::I4(value);
}
inline Variant ArgBool(bool value) {
    return Variant::Bool(value ? VARIANT_TRUE : VARIANT_FALSE);
}

// The result of a member as the type the client expects; a control that
// answers with another type fails the call (DISP_E_TYPEMISMATCH).
std::int32_t LongOf(const Variant& value, std::string_view member);
std::string TextOf(const Variant& value, std::string_view member);
bool BoolOf(const Variant& value, std::string_view member);

class ControlClient {
public:
    explicit ControlClient(std::shared_ptr<dispatch::Control> control);
    virtual ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    dispatch::Control& Control() const { return *control_; }
    const std::shared_ptr<dispatch::Control>& Shared() const { return control_; }

protected:
    Variant Get(const ClientMember& member) const;
    void Put(const ClientMember& member, Variant value) const;
    Variant Call(const ClientMember& member, std::initializer_list<Variant> args) const;

    std::int32_t GetLong(const ClientMember& member) const;

private:
    std::shared_ptr<dispatch::Control> control_;
};

}  // namespace pv::dispatch
