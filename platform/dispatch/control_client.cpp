/*
 * Carries the calls of the typed clients to a shared control and turns its answers into C++
 * values. Get, Put and Call throw on a failed HRESULT; the conversion helpers throw the same
 * exception type with DISP_E_TYPEMISMATCH when a value does not convert, so one catch covers both
 * cases.
 */
#include "platform/dispatch/control_client.h"

#include <cstdio>
#include <vector>

namespace pv::dispatch {

namespace {

// DISP_E_TYPEMISMATCH from Status reads "the control failed Status (0x80020005)". The code takes
// ten characters and a terminator, which fit the buffer.
std::string ErrorText(std::string_view member, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return "the control failed " + std::string(member) + " (" + code + ")";
}

}  // namespace

std::int32_t LongOf(const Variant& value, std::string_view member) {
    const std::optional<std::int32_t> number = value.toI4();
    if (!number) {
        throw ControlCallError(member, DISP_E_TYPEMISMATCH);
    }
    return *number;
}

std::string TextOf(const Variant& value, std::string_view member) {
    const std::optional<Text> text = value.toText();
    if (!text) {
        throw ControlCallError(member, DISP_E_TYPEMISMATCH);
    }
    return text->str();
}

// Compares with VARIANT_FALSE, so any nonzero flag counts as true, not just -1.
bool BoolOf(const Variant& value, std::string_view member) {
    const std::optional<VariantBool> flag = value.toBool();
    if (!flag) {
        throw ControlCallError(member, DISP_E_TYPEMISMATCH);
    }
    return *flag != VARIANT_FALSE;
}

ControlCallError::ControlCallError(std::string_view member, HRESULT hr)
    : std::runtime_error(ErrorText(member, hr)), hr_(hr) {}

// Refusing null here lets Get, Put and Call dereference the control unchecked. The test reads the
// field because the parameter is empty after the move.
ControlClient::ControlClient(std::shared_ptr<dispatch::Control> control)
    : control_(std::move(control)) {
    if (!control_) {
        throw std::invalid_argument("a control client needs a control");
    }
}

ControlClient::~ControlClient() = default;

Variant ControlClient::Get(const ClientMember& member) const {
    Variant value;
    const HRESULT hr = GetProperty(*control_, member.id, value);
    if (Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
    return value;
}

void ControlClient::Put(const ClientMember& member, Variant value) const {
    const HRESULT hr = PutProperty(*control_, member.id, std::move(value));
    if (Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
}

// The result comes back even when the method gives none; callers of such methods drop it.
Variant ControlClient::Call(const ClientMember& member, std::initializer_list<Variant> args) const {
    Variant result;
    const HRESULT hr = InvokeMethod(*control_, member.id, args, &result);
    if (Failed(hr)) {
        throw ControlCallError(member.name, hr);
    }
    return result;
}

std::int32_t ControlClient::GetLong(const ClientMember& member) const {
    const std::optional<std::int32_t> value = Get(member).toI4();
    if (!value) {
        throw ControlCallError(member.name, DISP_E_TYPEMISMATCH);
    }
    return *value;
}

}  // namespace pv::dispatch
