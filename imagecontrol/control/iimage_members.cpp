/*
 * Builds the type descriptions of the IImage interface and of its events from one list,
 * iimage_members.def. The list is included twice, each time under a different macro, which turns
 * its entries into member rows or event rows. A new member or event therefore belongs in the list,
 * not here.
 */
#include "imagecontrol/control/iimage_members.h"

#include <vector>

namespace pv::imagecontrol {

using dispatch::In;
using dispatch::kMethod;
using dispatch::kPropertyGet;
using dispatch::kPropertyPut;
using dispatch::MemberInfo;
using dispatch::Out;
using dispatch::Retval;
using dispatch::TypeAlias;
using dispatch::TypeInfo;
using dispatch::VarType;

namespace {

// Declared types that are not automation base types.
std::vector<TypeAlias> Aliases() {
    return {{"AviFileModeType", VarType::I4},
            {"RecTextModeType", VarType::I4},
            {"OLE_COLOR", VarType::I4}};
}

std::vector<MemberInfo> Members() {
    return {
#define PV_IIMAGE_MEMBER(id, name, kinds, type, ...) {id, #name, kinds, type, {__VA_ARGS__}},
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_MEMBER
    };
}

std::vector<MemberInfo> Events() {
    return {
#define PV_IIMAGE_EVENT(id, name, ...) {id, #name, kMethod, "", {__VA_ARGS__}},
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_EVENT
    };
}

}  // namespace

const TypeInfo& IImageInterface() {
    // Built on the first call, once even if several threads make it, and kept, so the returned
    // reference stays valid.
    static const TypeInfo type("IImage", kIImageIid, Members(), Aliases());
    return type;
}

const TypeInfo& ImageEventsInterface() {
    static const TypeInfo type("_IImageEvents", kImageEventsIid, Events(), Aliases());
    return type;
}

}  // namespace pv::imagecontrol
