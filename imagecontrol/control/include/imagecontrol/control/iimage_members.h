// The dispatch interface IImage and the event interface _IImageEvents of the
// image control, built from their one table (iimage_members.def): the type
// information the dispatch layer checks every call against, and the DISPID
// constants the code names members and events by. A constant is made from
// its table row, so its number cannot differ from the table's.
#pragma once

#include "platform/dispatch/member_table.h"

namespace pv::imagecontrol {

inline constexpr const char* kIImageIid = "{D11A1FB5-0C27-4749-B0B2-DCC7D0DCCA2F}";
inline constexpr const char* kImageEventsIid = "{5D6A8B41-7E3C-4C1F-9B2A-6E0D4F8A1C37}";

const dispatch::TypeInfo& IImageInterface();
const dispatch::TypeInfo& ImageEventsInterface();

// DISPIDs of IImage.
namespace dispid {
enum : dispatch::DispId {
#define PV_IIMAGE_MEMBER(id, name, ...) name = id,
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_MEMBER
};
}  // namespace dispid

// DISPIDs of _IImageEvents.
namespace event {
enum : dispatch::DispId {
#define PV_IIMAGE_EVENT(id, name, ...) name = id,
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_EVENT
};
}  // namespace event

}  // namespace pv::imagecontrol
