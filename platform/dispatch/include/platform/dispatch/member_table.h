// The member table of a dispatch interface as data: DISPID, name, kind and
// parameter types. The dispatch layer checks every call against it, hosts
// look names up in it, and tests compare it with the documented interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dispatch/variant.h"

namespace pv::dispatch {

using DispId = int32_t;

// How a member is invoked. A property with a getter and a setter has one row
// with both bits.
enum InvokeKind : uint8_t {
    kMethod = 1,
    kPropertyGet = 2,
    kPropertyPut = 4,
};

enum class ParamDir : uint8_t {
    In,      // [in]
    Out,     // [out]: passed by reference, zero-filled before the call
    Retval,  // [out, retval]: the method's result, always the last parameter
};

struct ParamInfo {
    std::string_view type;  // as declared: "long", "short", "BSTR", "VARIANT_BOOL", an enum name
    std::string_view name;
    ParamDir dir = ParamDir::In;
};

// The parameter forms of the rows of a control's member table.
constexpr ParamInfo In(std::string_view type, std::string_view name) {
    return {type, name, ParamDir::In};
}
constexpr ParamInfo Out(std::string_view type, std::string_view name) {
    return {type, name, ParamDir::Out};
}
constexpr ParamInfo Retval(std::string_view type, std::string_view name) {
    return {type, name, ParamDir::Retval};
}

struct MemberInfo {
    DispId id = 0;
    std::string_view name;
    uint8_t kinds = 0;              // InvokeKind bits
    std::string_view propertyType;  // for properties: the declared type
    std::vector<ParamInfo> params;  // for methods: in order, a Retval last
};

// Declared type names that are not automation base types map to one:
// enums and OLE_COLOR are VT_I4, VARIANT accepts any value.
struct TypeAlias {
    std::string_view name;
    VarType type;
};

// A dispatch interface: its name, its IID text and its members.
class TypeInfo {
public:
    TypeInfo(std::string_view name, std::string_view iid, std::vector<MemberInfo> members,
             std::vector<TypeAlias> aliases = {});

    std::string_view name() const { return name_; }
    std::string_view iid() const { return iid_; }
    std::span<const MemberInfo> members() const { return members_; }
    const MemberInfo* find(DispId id) const;
    // Case-insensitive, as automation names are.
    std::optional<DispId> idOfName(std::string_view name) const;
    // The automation type of a declared type name; nullopt if unknown.
    std::optional<VarType> typeOf(std::string_view declared) const;

private:
    std::string_view name_;
    std::string_view iid_;
    std::vector<MemberInfo> members_;
    std::vector<TypeAlias> aliases_;
};

}  // namespace pv::dispatch
