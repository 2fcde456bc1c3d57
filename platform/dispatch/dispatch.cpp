/*
 * Carries a late-bound call from a DISPID to the handler stored for it. Invoke works out the
 * expected slots from the member table, converts the inputs, zero-fills the outputs, runs the
 * handler and then brings the outputs back to their declared types. Handlers enter the map through
 * on, which onGet and onPut also use, under the same id and kind pair that Invoke looks up. The
 * free functions at the end wrap Invoke for hosts that hold plain values.
 */
#include "platform/dispatch/dispatch.h"

#include <stdexcept>
#include <vector>

namespace pv::dispatch {

namespace {

// One parameter slot of a call as the caller passes it.
struct Slot {
    std::string_view declared;
    ParamDir dir = ParamDir::In;
};

// The slots a call of `kind` passes and the declared type of its result
// (empty when it has none). Properties may take index parameters, which the
// table lists in `params`; a put passes the new value after them.
struct CallShape {
    std::vector<Slot> slots;
    std::string_view resultType;
};

// For a property of type BSTR with one long index, a get yields one slot (long) and the result
// type BSTR, while a put yields two slots (long, BSTR) and no result.
CallShape ShapeOf(const MemberInfo& member, InvokeKind kind) {
    CallShape shape;
    for (const ParamInfo& p : member.params) {
        if (p.dir == ParamDir::Retval) {
            if (kind == kMethod) {
                shape.resultType = p.type;
            }
            continue;
        }
        shape.slots.push_back({p.type, p.dir});
    }
    if (kind == kPropertyGet) {
        shape.resultType = member.propertyType;
    } else if (kind == kPropertyPut) {
        shape.slots.push_back({member.propertyType, ParamDir::In});
    }
    return shape;
}

// Kinds are bits, so a combined value must be refused before the mask tests: 2 | 4 = 6 would match
// a row that has only the getter, since 6 & 2 is not zero.
bool IsSingleKind(InvokeKind kind) {
    return kind == kMethod || kind == kPropertyGet || kind == kPropertyPut;
}

}  // namespace

HRESULT IDispatch::GetIDsOfNames(std::string_view name, DispId& id) const {
    auto found = GetTypeInfo().idOfName(name);
    if (!found) {
        return DISP_E_UNKNOWNNAME;
    }
    id = *found;
    return S_OK;
}

HRESULT DispatchObject::Invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                               Variant* result) {
    Variant localResult;
    Variant& res = result != nullptr ? *result : localResult;
    // Cleared before the first check, so a refused call does not leave an old value in the
    // caller's result.
    res = Variant();

    if (!IsSingleKind(kind)) {
        return E_INVALIDARG;
    }
    const MemberInfo* member = type_.find(id);
    if (member == nullptr || (member->kinds & kind) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const CallShape shape = ShapeOf(*member, kind);
    if (args.size() != shape.slots.size()) {
        return DISP_E_BADPARAMCOUNT;
    }

    // Convert every argument before anything is written, so a refused call
    // leaves the caller's out slots untouched.
    std::vector<Variant> in;
    std::vector<Variant*> out;
    std::vector<VarType> outTypes;
    for (size_t i = 0; i < args.size(); ++i) {
        auto type = type_.typeOf(shape.slots[i].declared);
        if (!type) {
            return DISP_E_TYPEMISMATCH;
        }
        // An Out slot must be a reference, and the value it holds on entry is not converted or
        // read here. In and Out slots are packed separately: for (In, Out, In) the third argument
        // becomes in(1) and the second out(0).
        if (shape.slots[i].dir == ParamDir::Out) {
            if (!args[i].isRef()) {
                return DISP_E_TYPEMISMATCH;
            }
            out.push_back(&args[i].deref());
            outTypes.push_back(*type);
            continue;
        }
        Variant converted;
        if (args[i].changeType(*type, converted) != S_OK) {
            return DISP_E_TYPEMISMATCH;
        }
        in.push_back(std::move(converted));
    }
    // Resolved before the zero-fill below, because an unknown result type also refuses the call.
    std::optional<VarType> resultType;
    if (!shape.resultType.empty()) {
        resultType = type_.typeOf(shape.resultType);
        if (!resultType) {
            return DISP_E_TYPEMISMATCH;
        }
    }

    for (size_t i = 0; i < out.size(); ++i) {
        *out[i] = Variant::ZeroOf(outTypes[i]);
    }
    if (resultType) {
        res = Variant::ZeroOf(*resultType);
    }

    // The lookup follows the zero-fill, so a caller that gets E_NOTIMPL still finds typed zeros in
    // its out slots.
    auto handler = handlers_.find({id, static_cast<uint8_t>(kind)});
    if (handler == handlers_.end()) {
        return E_NOTIMPL;
    }
    // The Call only refers to these local vectors and to res, so a handler must not keep it after
    // returning.
    Call call(in, out, res);
    HRESULT hr = handler->second(call);

    // The caller always gets the declared types back, as a typed out pointer
    // would give them.
    for (size_t i = 0; i < out.size(); ++i) {
        // Runs even when the handler failed. A value that does not convert becomes a typed zero
        // and turns success into a mismatch, but an earlier failure code is kept.
        if (out[i]->changeType(outTypes[i], *out[i]) != S_OK) {
            *out[i] = Variant::ZeroOf(outTypes[i]);
            if (Succeeded(hr)) {
                hr = DISP_E_TYPEMISMATCH;
            }
        }
    }
    if (resultType) {
        if (res.changeType(*resultType, res) != S_OK) {
            res = Variant::ZeroOf(*resultType);
            if (Succeeded(hr)) {
                hr = DISP_E_TYPEMISMATCH;
            }
        }
    } else {
        res = Variant();
    }
    return hr;
}

std::vector<std::pair<DispId, InvokeKind>> DispatchObject::handledMembers() const {
    std::vector<std::pair<DispId, InvokeKind>> members;
    for (const auto& [key, handler] : handlers_) {
        members.emplace_back(key.first, static_cast<InvokeKind>(key.second));
    }
    return members;
}

// Applies the same kind and table tests as Invoke, so a handler that no call could reach throws at
// registration. Registering the same id and kind again replaces the earlier handler.
void DispatchObject::on(DispId id, InvokeKind kind, Handler handler) {
    const MemberInfo* member = type_.find(id);
    if (!IsSingleKind(kind) || member == nullptr || (member->kinds & kind) == 0) {
        throw std::invalid_argument("handler for a member that the table does not have: " +
                                    std::to_string(id));
    }
    handlers_[{id, static_cast<uint8_t>(kind)}] = std::move(handler);
}

// The handler reports S_OK whatever the getter returns; a get that must report a failure code
// needs its own handler through on.
DispatchObject::Handler GetHandler(std::function<Variant()> get) {
    return [get = std::move(get)](Call& call) {
        call.result() = get();
        return S_OK;
    };
}

DispatchObject::Handler PutHandler(std::function<HRESULT(const Variant&)> put) {
    // ShapeOf puts the new value last, so a put with one index has inCount() 2 and reads in(1).
    // That slot exists for every put, which keeps the subtraction from wrapping.
    return [put = std::move(put)](Call& call) { return put(call.in(call.inCount() - 1)); };
}

void DispatchObject::onGet(DispId id, std::function<Variant()> get) {
    on(id, kPropertyGet, GetHandler(std::move(get)));
}

void DispatchObject::onPut(DispId id, std::function<HRESULT(const Variant&)> put) {
    on(id, kPropertyPut, PutHandler(std::move(put)));
}

HRESULT InvokeMethod(IDispatch& object, DispId id, std::initializer_list<Variant> args,
                     Variant* result) {
    // Invoke takes a span of mutable Variants, and the elements of an initializer_list are const,
    // hence the copy.
    std::vector<Variant> list(args);
    return object.Invoke(id, kMethod, list, result);
}

HRESULT GetProperty(IDispatch& object, DispId id, Variant& value) {
    return object.Invoke(id, kPropertyGet, {}, &value);
}

HRESULT PutProperty(IDispatch& object, DispId id, Variant value) {
    // The span covers the by-value parameter, which lives until Invoke returns. It passes one
    // argument, so a property with index parameters answers DISP_E_BADPARAMCOUNT.
    return object.Invoke(id, kPropertyPut, std::span<Variant>(&value, 1), nullptr);
}

}  // namespace pv::dispatch
