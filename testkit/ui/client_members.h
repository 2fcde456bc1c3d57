// Checks a typed control client against the control it talks to: every
// member the client calls resolves by name to the DISPID the client uses,
// and every property the client reads is one the control has built.
#pragma once

#include <span>
#include <string_view>

#include "platform/dispatch/control_client.h"
#include "platform/dispatch/control_factory.h"

namespace pv::testkit::ui {

void ExpectMembersResolve(dispatch::ControlFactory& factory, std::string_view progId,
                          std::span<const dispatch::ClientMember> members);

}  // namespace pv::testkit::ui
