/*
 * Builds automation values and converts them between types. Most numeric conversions meet in toR8,
 * which turns any convertible value into a double that is then rounded and range-checked; 64-bit
 * integers take direct paths where a double would lose digits. Reads look through a by-reference
 * value first, so they act on the slot it points to. A value that does not convert gives nullopt,
 * which changeType reports as a type mismatch.
 */
#include "platform/dispatch/variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "pv/base/text.h"

namespace pv::dispatch {

namespace {

// Automation rounds a double to an integer half to even ("banker's rounding").
std::optional<double> RoundHalfEven(double v) {
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    // So 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
}

// A number written in a text: optional blanks around a decimal or floating
// point number. "True"/"False" are not numbers here.
std::optional<double> ParseNumber(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    // An empty or blank text is no number, and neither is a null text, which arrives here as "".
    if (b == std::string::npos) {
        return std::nullopt;
    }
    size_t e = s.find_last_not_of(" \t");
    std::string body = s.substr(b, e - b + 1);
    // strtod would also accept hex, "inf" and "nan"; automation does not.
    for (char c : body) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
              c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(body.c_str(), &end);
    // The whole body must be used up: in "1e" or "1-2" strtod stops after the 1, so the text is
    // refused. ERANGE catches numbers such as 1e999.
    if (end != body.c_str() + body.size() || errno == ERANGE) {
        return std::nullopt;
    }
    return v;
}

// For 16- and 32-bit targets, whose limits a double holds exactly. The 64-bit maximum would round
// up to 2^63 in this comparison, so toI8 has its own check.
template <typename Int>
std::optional<Int> ToInteger(std::optional<double> v) {
    if (!v) {
        return std::nullopt;
    }
    auto r = RoundHalfEven(*v);
    // The range is tested after rounding: for int16_t, 32767.4 becomes 32767 and fits, but 32767.5
    // becomes 32768 and is refused.
    if (!r || *r < std::numeric_limits<Int>::min() || *r > std::numeric_limits<Int>::max()) {
        return std::nullopt;
    }
    return static_cast<Int>(*r);
}

std::string FormatDouble(double v) {
    // The shortest form that reads back to the same value.
    char buf[40];
    // 17 significant digits always restore a double, so the loop needs no more. For 0.25, one
    // digit reads back as another value and two give "0.25". NaN equals nothing, so it runs
    // through all the steps.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) {
            break;
        }
    }
    return buf;
}

}  // namespace

const std::string& Text::str() const {
    // Static, so the reference returned for a null text stays valid after the call.
    static const std::string kEmpty;
    return value_ ? *value_ : kEmpty;
}

Variant Variant::I2(int16_t v) {
    Variant r;
    r.value_ = v;
    return r;
}

Variant Variant::I4(int32_t v) {
    Variant r;
    r.value_ = v;
    return r;
}

Variant Variant::I8(int64_t v) {
    Variant r;
    r.value_ = v;
    return r;
}

Variant Variant::R8(double v) {
    Variant r;
    r.value_ = v;
    return r;
}

// VariantBool is the same C++ type as the I2 payload, so the value is wrapped in BoolValue to
// select a different alternative of the variant.
Variant Variant::Bool(VariantBool v) {
    Variant r;
    // Kept as given: a 16-bit boolean is any nonzero value for true, and a
    // callee that stores it returns the same value (1 stays 1). Conversions
    // from other types spell true as -1.
    r.value_ = BoolValue{v};
    return r;
}

Variant Variant::BStr(Text v) {
    Variant r;
    r.value_ = std::move(v);
    return r;
}

Variant Variant::Ref(Variant& target) {
    Variant r;
    // A reference to a reference is flattened here to the final slot, which is why deref follows
    // just one pointer.
    r.value_ = &target.deref();
    return r;
}

Variant Variant::ZeroOf(VarType type) {
    switch (type) {
        case VarType::I2:
            return I2(0);
        case VarType::I4:
            return I4(0);
        case VarType::I8:
            return I8(0);
        case VarType::R8:
            return R8(0.0);
        case VarType::Bool:
            return Bool(VARIANT_FALSE);
        case VarType::BStr:
            return BStr(Text::Null());
        case VarType::Empty:
        // Neither has a zero of its own, so the result is VT_EMPTY.
        case VarType::Variant:
            break;
    }
    return Variant();
}

VarType Variant::type() const {
    const Variant& v = deref();
    // The numbers are positions in the type list of value_, where the 64-bit integer comes last,
    // after the pointer. Reordering that list means changing these cases too.
    switch (v.value_.index()) {
        case 1:
            return VarType::I2;
        case 2:
            return VarType::I4;
        case 3:
            return VarType::R8;
        case 4:
            return VarType::Bool;
        case 5:
            return VarType::BStr;
        case 7:
            return VarType::I8;
        default:
            return VarType::Empty;
    }
}

Variant& Variant::deref() {
    if (auto* p = std::get_if<Variant*>(&value_)) {
        return **p;
    }
    return *this;
}

const Variant& Variant::deref() const {
    if (auto* p = std::get_if<Variant*>(&value_)) {
        return **p;
    }
    return *this;
}

std::optional<double> Variant::toR8() const {
    const Variant& v = deref();
    switch (v.type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::I2:
            return v.get<int16_t>();
        case VarType::I4:
            return v.get<int32_t>();
        case VarType::I8:
            // Above 2^53 in magnitude a double cannot hold every integer, so the last digits may
            // change here.
            return static_cast<double>(v.get<int64_t>());
        case VarType::R8:
            return v.get<double>();
        case VarType::Bool:
            // The stored number is used as it is: VARIANT_TRUE reads as -1.0, and a boolean kept
            // as 1 reads as 1.0.
            return v.get<BoolValue>().v;
        case VarType::BStr:
            return ParseNumber(v.get<Text>().str());
        case VarType::Variant:
            break;
    }
    return std::nullopt;
}

std::optional<int16_t> Variant::toI2() const {
    // Going through a double loses nothing that matters, because it holds every 16-bit value
    // exactly and larger ones fail the range check anyway.
    return ToInteger<int16_t>(toR8());
}

std::optional<int32_t> Variant::toI4() const {
    const Variant& v = deref();
    // A 64-bit integer is compared and narrowed as an integer, with no rounding on the way.
    if (v.type() == VarType::I8) {
        const int64_t x = v.get<int64_t>();
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(x);
    }
    return ToInteger<int32_t>(toR8());
}

std::optional<int64_t> Variant::toI8() const {
    const Variant& v = deref();
    // Integers are copied directly: as a double, 9007199254740993 would come back as
    // 9007199254740992. An empty value takes the default path and becomes 0.
    switch (v.type()) {
        case VarType::I2:
            return v.get<int16_t>();
        case VarType::I4:
            return v.get<int32_t>();
        case VarType::I8:
            return v.get<int64_t>();
        case VarType::Bool:
            return v.get<BoolValue>().v;
        default:
            break;
    }
    // Doubles and number texts; past 2^63 there is no 64-bit value.
    const std::optional<double> d = RoundHalfEven(v.toR8().value_or(std::nan("")));
    // The lower limit, -2^63, is itself a valid int64_t and is let in. The upper one is 2^63, one
    // more than the maximum, so it is excluded; casting it would be undefined.
    if (!d || *d < -9223372036854775808.0 || *d >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*d);
}

std::optional<VariantBool> Variant::toBool() const {
    const Variant& v = deref();
    if (v.type() == VarType::Bool) {
        // Returned unchanged, so 1 stays 1, whereas true from another type becomes -1.
        return v.get<BoolValue>().v;
    }
    if (v.type() == VarType::BStr) {
        const std::string& s = v.get<Text>().str();
        if (base::EqualsIgnoreCase(s, "true")) {
            return VARIANT_TRUE;
        }
        if (base::EqualsIgnoreCase(s, "false")) {
            return VARIANT_FALSE;
        }
    }
    // Texts other than the two words must be numbers: "5" is true, "0" is false, and "yes" or a
    // null text does not convert.
    auto d = v.toR8();
    if (!d || std::isnan(*d)) {
        return std::nullopt;
    }
    return *d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
}

std::optional<Text> Variant::toText() const {
    const Variant& v = deref();
    switch (v.type()) {
        case VarType::Empty:
            // An empty value becomes an empty text, not a null one; only a null text stays null.
            return Text("");
        case VarType::I2:
            return Text(std::to_string(v.get<int16_t>()));
        case VarType::I4:
            return Text(std::to_string(v.get<int32_t>()));
        case VarType::I8:
            return Text(std::to_string(v.get<int64_t>()));
        case VarType::R8:
            return Text(FormatDouble(v.get<double>()));
        case VarType::Bool:
            // Any true value is written as "-1", so a boolean stored as 1 does not keep its number
            // in text form.
            return Text(v.get<BoolValue>().v != 0 ? "-1" : "0");
        case VarType::BStr:
            return v.get<Text>();
        case VarType::Variant:
            break;
    }
    return std::nullopt;
}

// The result is written only after the conversion has succeeded, so on a mismatch `out` keeps its
// old value. If `out` holds a reference, the reference is replaced, not written through.
HRESULT Variant::changeType(VarType type, Variant& out) const {
    const Variant& v = deref();
    switch (type) {
        case VarType::Variant:
            // Copies the value behind a reference, so the result no longer depends on the slot.
            out = v;
            return S_OK;
        case VarType::Empty:
            out = Variant();
            return S_OK;
        case VarType::I2:
            if (auto x = v.toI2()) {
                out = I2(*x);
                return S_OK;
            }
            break;
        case VarType::I4:
            if (auto x = v.toI4()) {
                out = I4(*x);
                return S_OK;
            }
            break;
        case VarType::I8:
            if (auto x = v.toI8()) {
                out = I8(*x);
                return S_OK;
            }
            break;
        case VarType::R8:
            if (auto x = v.toR8()) {
                out = R8(*x);
                return S_OK;
            }
            break;
        case VarType::Bool:
            if (auto x = v.toBool()) {
                out = Bool(*x);
                return S_OK;
            }
            break;
        case VarType::BStr:
            if (auto x = v.toText()) {
                out = BStr(std::move(*x));
                return S_OK;
            }
            break;
    }
    return DISP_E_TYPEMISMATCH;
}

bool Variant::operator==(const Variant& other) const {
    // Compares type and content without conversion or dereferencing: I2(1) differs from I4(1), and
    // two references are equal only when they point to the same slot.
    return value_ == other.value_;
}

const char* VarTypeName(VarType type) {
    switch (type) {
        case VarType::Empty:
            return "VT_EMPTY";
        case VarType::I2:
            return "VT_I2";
        case VarType::I4:
            return "VT_I4";
        case VarType::I8:
            return "VT_I8";
        case VarType::R8:
            return "VT_R8";
        case VarType::BStr:
            return "VT_BSTR";
        case VarType::Bool:
            return "VT_BOOL";
        case VarType::Variant:
            return "VT_VARIANT";
    }
    // Reached when a number outside the enumerators was cast to VarType.
    return "VT_?";
}

}  // namespace pv::dispatch
