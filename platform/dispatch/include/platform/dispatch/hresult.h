// Result codes of the dispatch layer, with the values hosts and controls
// exchange (the automation convention: negative is failure).
#pragma once

#include <cstdint>

namespace pv::dispatch {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
// A success code other than S_OK: Succeeded accepts it, but a comparison with S_OK does not.
inline constexpr HRESULT S_FALSE = 1;
// The failure codes are written as unsigned literals because they exceed the int32_t range; the
// cast keeps the bits and makes the value negative, here -2147467263.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);

// Tests the sign only, so any code with the top bit clear counts as success, and Failed is its
// exact opposite.
constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
    return hr < 0;
}

}  // namespace pv::dispatch
