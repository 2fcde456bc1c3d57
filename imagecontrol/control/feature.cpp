/*
 * Turns typed getters and setters into dispatch handlers and registers them by member id and call
 * kind. The property helpers build on get and put and capture the field by reference, so the field
 * must live as long as the handler. They read and write it atomically, with no lock across several
 * members.
 */
#include "imagecontrol/control/feature.h"

#include "imagecontrol/net/port_number.h"

namespace pv::imagecontrol {

using dispatch::DispId;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;

void MemberRegistry::method(DispId id, Handler handler) const {
    on(id, dispatch::kMethod, std::move(handler));
}

void MemberRegistry::get(DispId id, std::function<Variant()> value) const {
    on(id, dispatch::kPropertyGet, dispatch::GetHandler(std::move(value)));
}

void MemberRegistry::put(DispId id, std::function<HRESULT(const Variant&)> store) const {
    on(id, dispatch::kPropertyPut, dispatch::PutHandler(std::move(store)));
}

void MemberRegistry::longGet(DispId id, const std::atomic<int32_t>& field) const {
    get(id, [&field] { return Variant::I4(field.load()); });
}

void MemberRegistry::longProperty(DispId id, std::atomic<int32_t>& field) const {
    longGet(id, field);
    put(id, [&field](const Variant& v) {
        field = v.i4();
        return S_OK;
    });
}

void MemberRegistry::portProperty(DispId id, std::atomic<int32_t>& field) const {
    longGet(id, field);
    put(id, [&field](const Variant& v) {
        // The test comes before the store, so a refused number never becomes visible to other
        // threads.
        if (!net::IsPortNumber(v.i4())) {
            return dispatch::E_INVALIDARG;  // refused: the port stays as it was
        }
        field = v.i4();
        return S_OK;
    });
}

// The field is a 32-bit number, narrowed when read: the 1 that LocalTest stores in LocalCamera is
// passed on as 1.
void MemberRegistry::boolProperty(DispId id, std::atomic<int32_t>& field) const {
    get(id, [&field] { return Variant::Bool(static_cast<dispatch::VariantBool>(field.load())); });
    put(id, [&field](const Variant& v) {
        field = v.boolean();
        return S_OK;
    });
}

// For members that callers may assign without an error although the value is dropped.
void MemberRegistry::ignoredPut(DispId id) const {
    put(id, [](const Variant&) { return S_OK; });
}

}  // namespace pv::imagecontrol
