// The dispatch interface _DZelViewer and the event interface
// _DZelViewerEvents of the viewer control, built from their one table
// (platform/members/zelviewer_members.def): the type information the
// dispatch layer checks every call against, and the DISPID constants the
// code names members and events by. A constant is made from its table row,
// so its number cannot differ from the table's.
#pragma once

#include "platform/dispatch/member_table.h"

namespace pv::viewercontrol {

inline constexpr const char* kZelViewerIid = "{384CB1E7-0670-4D9B-9380-AD5121E79612}";
inline constexpr const char* kZelViewerEventsIid = "{ABB30ADF-BAC3-4963-BFD2-B0A09C6309ED}";

const dispatch::TypeInfo& ZelViewerInterface();
const dispatch::TypeInfo& ZelViewerEventsInterface();

// DISPIDs of _DZelViewer.
namespace dispid {
enum : dispatch::DispId {
#define PV_ZELVIEWER_MEMBER(id, name, ...) name = id,
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_MEMBER
};
}  // namespace dispid

// DISPIDs of _DZelViewerEvents.
namespace event {
enum : dispatch::DispId {
#define PV_ZELVIEWER_EVENT(id, name, ...) name = id,
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_EVENT
};
}  // namespace event

}  // namespace pv::viewercontrol
