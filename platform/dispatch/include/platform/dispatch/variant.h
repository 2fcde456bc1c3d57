// The automation value that travels through Invoke: empty, 16-, 32- and
// 64-bit integers, a 16-bit boolean, a double, a text (a null text is
// distinct from an empty one) and a by-reference slot that a callee writes
// an out value to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/dispatch/hresult.h"

namespace pv::dispatch {

// The type tags keep the automation numbering, so tables and tests can speak
// of VT_I2, VT_I4 and so on.
enum class VarType : uint16_t {
    Empty = 0,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    BStr = 8,
    Bool = 11,
    Variant = 12,  // only as a declared parameter type: any value is accepted
    I8 = 20,
};

using VariantBool = int16_t;
inline constexpr VariantBool VARIANT_TRUE = -1;
inline constexpr VariantBool VARIANT_FALSE = 0;

// A text that may be null. Hosts may pass a null text where an empty one is
// expected; the control decides what that means.
class Text {
public:
    Text() = default;  // null
    Text(std::string s) : value_(std::move(s)) {}
    Text(const char* s) : value_(std::string(s)) {}
    static Text Null() { return Text(); }

    bool isNull() const { return !value_.has_value(); }
    // The text, or "" for a null text.
    const std::string& str() const;
    bool operator==(const Text&) const = default;

private:
    std::optional<std::string> value_;
};

class Variant {
public:
    Variant() = default;  // VT_EMPTY
    static Variant I2(int16_t v);
    static Variant I4(int32_t v);
    static Variant I8(int64_t v);
    static Variant R8(double v);
    // The value as given (1 stays 1; any nonzero value is true).
    static Variant Bool(VariantBool v);
    static Variant BStr(Text v);
    // A by-reference slot: the callee writes through it into `target`, which
    // must outlive the call. The target is not owned.
    static Variant Ref(Variant& target);
    // The zero value of a type: 0, 0.0, VARIANT_FALSE or a null text.
    static Variant ZeroOf(VarType type);

    VarType type() const;  // of the value itself, never of a reference
    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool isRef() const { return std::holds_alternative<Variant*>(value_); }
    // The slot a reference points to, or this value itself.
    Variant& deref();
    const Variant& deref() const;

    // Typed reads with the automation coercions between numbers (and a text
    // holding a number); nullopt when the value does not convert.
    std::optional<int16_t> toI2() const;
    std::optional<int32_t> toI4() const;
    // Exact for the integer types; other values by the coercions above.
    std::optional<int64_t> toI8() const;
    std::optional<double> toR8() const;
    std::optional<VariantBool> toBool() const;
    std::optional<Text> toText() const;
    // The value converted to `type`, as the dispatch layer does with
    // arguments; DISP_E_TYPEMISMATCH when it does not convert.
    HRESULT changeType(VarType type, Variant& out) const;

    // Direct access when the type is known; calling the wrong one throws
    // std::bad_variant_access.
    int16_t i2() const { return deref().get<int16_t>(); }
    int32_t i4() const { return deref().get<int32_t>(); }
    int64_t i8() const { return deref().get<int64_t>(); }
    double r8() const { return deref().get<double>(); }
    VariantBool boolean() const { return deref().get<BoolValue>().v; }
    const Text& text() const { return deref().get<Text>(); }

    bool operator==(const Variant& other) const;

private:
    struct BoolValue {
        VariantBool v;
        bool operator==(const BoolValue&) const = default;
    };
    template <typename T>
    const T& get() const {
        return std::get<T>(value_);
    }

    std::variant<std::monostate, int16_t, int32_t, double, BoolValue, Text, Variant*, int64_t>
        value_;
};

const char* VarTypeName(VarType type);  // "VT_I4" and so on

}  // namespace pv::dispatch
