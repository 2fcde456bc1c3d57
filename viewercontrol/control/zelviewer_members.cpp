/*
 * Builds two dispatch type descriptions, one for the control's members and one for its events, by
 * including the same .def list twice, each time with a different macro defined to turn its entries
 * into table rows.
 */
#include "viewercontrol/control/zelviewer_members.h"

#include <vector>

namespace pv::viewercontrol {

using dispatch::In;
using dispatch::kMethod;
using dispatch::kPropertyGet;
using dispatch::kPropertyPut;
using dispatch::MemberInfo;
using dispatch::Out;
using dispatch::Retval;
using dispatch::TypeInfo;

namespace {

std::vector<MemberInfo> Members() {
    return {
#define PV_ZELVIEWER_MEMBER(id, name, kinds, type, ...) {id, #name, kinds, type, {__VA_ARGS__}},
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_MEMBER
    };
}

std::vector<MemberInfo> Events() {
    return {
#define PV_ZELVIEWER_EVENT(id, name, ...) {id, #name, kMethod, "", {__VA_ARGS__}},
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_EVENT
    };
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const TypeInfo& ZelViewerInterface() {
    static const TypeInfo info("_DZelViewer", kZelViewerIid, Members());
    return info;
}

const TypeInfo& ZelViewerEventsInterface() {
    static const TypeInfo info("_DZelViewerEvents", kZelViewerEventsIid, Events());
    return info;
}

}  // namespace pv::viewercontrol
