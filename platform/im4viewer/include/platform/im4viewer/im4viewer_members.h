// The dispatch interface of the family-5 MPEG-4 control and its events, built
// from their one table (platform/members/im4viewer_members.def): the members
// are known by DISPID; the names are ours. A constant is made from its table
// row, so its number cannot differ from the table's.
#pragma once

#include "platform/dispatch/member_table.h"

namespace pv::im4viewer {

const dispatch::TypeInfo& Im4ViewerInterface();
const dispatch::TypeInfo& Im4ViewerEventsInterface();

namespace dispid {
enum : dispatch::DispId {
#define PV_IM4VIEWER_MEMBER(id, name, ...) name = id,
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_MEMBER
};
}  // namespace dispid

// Events, by their place in the event interface.
namespace event {
enum : dispatch::DispId {
#define PV_IM4VIEWER_EVENT(id, name, ...) name = id,
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_EVENT
};
}  // namespace event

}  // namespace pv::im4viewer
