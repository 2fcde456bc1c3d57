/*
 * Builds the descriptions of the member and event interfaces from one definition list, included
 * once for each with a different macro defined. Both are made on the first call and shared by
 * later callers, who hold references to them.
 */
#include "platform/im4viewer/im4viewer_members.h"

#include <vector>

namespace pv::im4viewer {

using dispatch::In;
using dispatch::kMethod;
using dispatch::kPropertyGet;
using dispatch::kPropertyPut;
using dispatch::MemberInfo;
using dispatch::Out;
using dispatch::Retval;
using dispatch::TypeInfo;

namespace {

// The DISPID, kinds and type come straight from the list; the name becomes text, and the trailing
// arguments form the parameter list.
std::vector<MemberInfo> Members() {
    return {
#define PV_IM4VIEWER_MEMBER(id, name, kinds, type, ...) {id, #name, kinds, type, {__VA_ARGS__}},
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_MEMBER
    };
}

// Events carry no kinds or type in the list, so each is entered as a method with an empty type.
std::vector<MemberInfo> Events() {
    return {
#define PV_IM4VIEWER_EVENT(id, name, ...) {id, #name, kMethod, "", {__VA_ARGS__}},
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_EVENT
    };
}

}  // namespace

const TypeInfo& Im4ViewerInterface() {
    static const TypeInfo info("_DIM4Viewer", "{6B1F0E52-3C8D-4F7A-9E21-5D4C3B2A1908}", Members());
    return info;
}

const TypeInfo& Im4ViewerEventsInterface() {
    static const TypeInfo info("_DIM4ViewerEvents", "{6B1F0E53-3C8D-4F7A-9E21-5D4C3B2A1908}",
                               Events());
    return info;
}

}  // namespace pv::im4viewer
