/*
 * Keeps a description of one interface's members and answers three lookups on it: a member by its
 * number, a number by its name, and the value type behind a declared type name. The lists are
 * handed over at construction and scanned in order, so the first match wins when two entries share
 * a key.
 */
#include "platform/dispatch/member_table.h"

#include <string>

#include "pv/base/text.h"

namespace pv::dispatch {

namespace {

// The automation base types by their declared names.
constexpr TypeAlias kBaseTypes[] = {
    {"long", VarType::I4},     {"LONG", VarType::I4},           {"int", VarType::I4},
    {"BOOL", VarType::I4},     {"OLE_COLOR", VarType::I4},      {"short", VarType::I2},
    {"SHORT", VarType::I2},    {"double", VarType::R8},         {"DATE", VarType::R8},
    {"BSTR", VarType::BStr},   {"VARIANT_BOOL", VarType::Bool}, {"VARIANT", VarType::Variant},
    {"LONGLONG", VarType::I8}, {"hyper", VarType::I8},
};

}  // namespace

TypeInfo::TypeInfo(std::string_view name, std::string_view iid, std::vector<MemberInfo> members,
                   std::vector<TypeAlias> aliases)
    : name_(name), iid_(iid), members_(std::move(members)), aliases_(std::move(aliases)) {}

// The result points into this table's own list, so it must not be used after the TypeInfo is gone.
const MemberInfo* TypeInfo::find(DispId id) const {
    for (const MemberInfo& m : members_) {
        if (m.id == id) {
            return &m;
        }
    }
    return nullptr;
}

// Member names match without regard to case, while the declared type names in typeOf must match
// exactly.
std::optional<DispId> TypeInfo::idOfName(std::string_view name) const {
    for (const MemberInfo& m : members_) {
        if (base::EqualsIgnoreCase(m.name, name)) {
            return m.id;
        }
    }
    return std::nullopt;
}

std::optional<VarType> TypeInfo::typeOf(std::string_view declared) const {
    // The interface's own aliases come before the base types, so a table may give a base name such
    // as "long" another meaning.
    for (const TypeAlias& a : aliases_) {
        if (a.name == declared) {
            return a.type;
        }
    }
    for (const TypeAlias& a : kBaseTypes) {
        if (a.name == declared) {
            return a.type;
        }
    }
    return std::nullopt;
}

}  // namespace pv::dispatch
