/*
 * Wraps property reads, property writes and method calls on a dispatch control so that a failed
 * result becomes an exception. The member's number goes to the control, and its name goes into the
 * error text.
 */
#include "viewer/core/forms/control_client.h"

#include <cstdio>
#include <vector>

namespace pv::viewer {

namespace {

// The cast lets a negative code print as eight hex digits: a type mismatch reads 0x80020005. That
// takes 10 characters and a terminator, which fits the buffer.
std::string ErrorText(std::string_view member, dispatch::HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return "the control failed " + std::string(member) + " (" + code + ")";
}

}  // namespace

// The code is kept beside the text, so a handler need not parse the message.
ControlCallError::ControlCallError(std::string_view member, dispatch::HRESULT hr)
    : std::runtime_error(ErrorText(member, hr)), hr_(hr) {}

ControlClient::ControlClient(std::shared_ptr<dispatch::Control> control)
    : control_(std::move(control)) {
    // Refusing null here lets the other methods use the control without a test.
    if (!control_) {
        throw std::invalid_argument("a control client needs a control");
    }
}

ControlClient::~ControlClient() = default;

dispatch::Variant ControlClient::Get(const ClientMember& member) const {
    dispatch::Variant value;
    const dispatch::HRESULT hr = dispatch::GetProperty(*control_, member.id, value);
    if (dispatch::Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
    return value;
}

void ControlClient::Put(const ClientMember& member, dispatch::Variant value) const {
    const dispatch::HRESULT hr = dispatch::PutProperty(*control_, member.id, std::move(value));
    if (dispatch::Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
}

// For an output argument, pass a reference to a variant that outlives the call.
dispatch::Variant ControlClient::Call(const ClientMember& member,
                                      std::initializer_list<dispatch::Variant> args) const {
    dispatch::Variant result;
    const dispatch::HRESULT hr = dispatch::InvokeMethod(*control_, member.id, args, &result);
    if (dispatch::Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
    return result;
}

// A value that does not convert to a 32-bit integer is reported like a failed call, with the type
// mismatch code.
std::int32_t ControlClient::GetLong(const ClientMember& member) const {
    const std::optional<std::int32_t> value = Get(member).toI4();
    if (!value) {
        throw ControlCallError(member.name, dispatch::DISP_E_TYPEMISMATCH);
    }
    return *value;
}

}  // namespace pv::viewer
