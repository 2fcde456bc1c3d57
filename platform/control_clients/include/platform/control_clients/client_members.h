// The members of the three controls as their clients call them: a
// ClientMember (name and DISPID) for every row of each control's member
// table, and the DISPID of every event, made from the table itself by its row
// macros. A client names a member by its row; a name the table does not have
// does not compile, and the number is always the table's.
#pragma once

#include "platform/dispatch/control_client.h"

namespace pv::controls {

// The image control (IImage, _IImageEvents).
namespace iimage {
#define PV_IIMAGE_MEMBER(id, name, ...) inline constexpr dispatch::ClientMember name{#name, id};
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_MEMBER
namespace event {
#define PV_IIMAGE_EVENT(id, name, ...) inline constexpr dispatch::DispId name = id;
#include "platform/members/iimage_members.def"
#undef PV_IIMAGE_EVENT
}  // namespace event
}  // namespace iimage

// The MPEG-4 viewer control (_DZelViewer, _DZelViewerEvents).
namespace zelviewer {
#define PV_ZELVIEWER_MEMBER(id, name, ...) inline constexpr dispatch::ClientMember name{#name, id};
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_MEMBER
namespace event {
#define PV_ZELVIEWER_EVENT(id, name, ...) inline constexpr dispatch::DispId name = id;
#include "platform/members/zelviewer_members.def"
#undef PV_ZELVIEWER_EVENT
}  // namespace event
}  // namespace zelviewer

// The family-5 MPEG-4 control.
namespace im4viewer {
#define PV_IM4VIEWER_MEMBER(id, name, ...) inline constexpr dispatch::ClientMember name{#name, id};
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_MEMBER
namespace event {
#define PV_IM4VIEWER_EVENT(id, name, ...) inline constexpr dispatch::DispId name = id;
#include "platform/members/im4viewer_members.def"
#undef PV_IM4VIEWER_EVENT
}  // namespace event
}  // namespace im4viewer

}  // namespace pv::controls
