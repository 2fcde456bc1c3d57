// Late-bound calls by DISPID. A host holds an IDispatch and calls Invoke; a
// control derives from DispatchObject, which checks each call against the
// member table, converts the arguments to the declared types, zero-fills the
// out and result slots, and runs the handler registered for the member.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/member_table.h"

namespace pv::dispatch {

class IDispatch {
public:
    virtual ~IDispatch() = default;
    virtual const TypeInfo& GetTypeInfo() const = 0;
    // args: the parameters in declaration order, without the Retval one; an
    // Out parameter is passed as Variant::Ref. A put passes the new value as
    // its only argument. result receives a get's value or a method's Retval
    // (it may be null when the caller does not want it).
    virtual HRESULT Invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                           Variant* result) = 0;

    HRESULT GetIDsOfNames(std::string_view name, DispId& id) const;
};

// What a member's handler sees: the converted arguments and the slots to
// write. in(i) counts only the In parameters; out(i) only the Out ones.
class Call {
public:
    Call(std::span<Variant> in, std::span<Variant*> out, Variant& result)
        : in_(in), out_(out), result_(result) {}

    const Variant& in(size_t i) const { return in_[i]; }
    int32_t i4(size_t i) const { return in_[i].i4(); }
    int16_t i2(size_t i) const { return in_[i].i2(); }
    double r8(size_t i) const { return in_[i].r8(); }
    VariantBool boolean(size_t i) const { return in_[i].boolean(); }
    const Text& text(size_t i) const { return in_[i].text(); }
    Variant& out(size_t i) { return *out_[i]; }
    Variant& result() { return result_; }
    size_t inCount() const { return in_.size(); }

private:
    std::span<Variant> in_;
    std::span<Variant*> out_;
    Variant& result_;
};

class DispatchObject : public IDispatch {
public:
    using Handler = std::function<HRESULT(Call&)>;

    explicit DispatchObject(const TypeInfo& type) : type_(type) {}

    const TypeInfo& GetTypeInfo() const override { return type_; }
    // Unknown DISPID or kind: DISP_E_MEMBERNOTFOUND. Wrong argument count:
    // DISP_E_BADPARAMCOUNT. An argument that does not convert:
    // DISP_E_TYPEMISMATCH. A member in the table without a handler: E_NOTIMPL.
    HRESULT Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;

    // The members and kinds that have a handler, in DISPID order.
    std::vector<std::pair<DispId, InvokeKind>> handledMembers() const;

protected:
    // Register the handler of one kind of one member; the member must be in
    // the table with that kind.
    void on(DispId id, InvokeKind kind, Handler handler);

    // Shorthands for plain properties.
    void onGet(DispId id, std::function<Variant()> get);
    void onPut(DispId id, std::function<HRESULT(const Variant&)> put);

private:
    const TypeInfo& type_;
    std::map<std::pair<DispId, uint8_t>, Handler> handlers_;
};

// The handler of a property get that answers `get()`, and of a put that
// passes the new value (the last argument) to `put`.
DispatchObject::Handler GetHandler(std::function<Variant()> get);
DispatchObject::Handler PutHandler(std::function<HRESULT(const Variant&)> put);

// Host-side convenience: call by DISPID with plain values.
HRESULT InvokeMethod(IDispatch& object, DispId id, std::initializer_list<Variant> args,
                     Variant* result = nullptr);
HRESULT GetProperty(IDispatch& object, DispId id, Variant& value);
HRESULT PutProperty(IDispatch& object, DispId id, Variant value);

}  // namespace pv::dispatch
