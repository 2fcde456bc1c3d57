// The IImage members of the HTTP request layer and the CGI parameter table:
// CGIAPNAME, GetCGIConfig, PostCGIConfig, CGIALLValue, DeviceSerialNo,
// ParameterNum, GetParameterName, GetParameterValue(Ex),
// SetParameterValue(Ex), ClearParameter, PostCmd, Base64En and Base64De.
#pragma once

#include <functional>
#include <memory>

#include "imagecontrol/control/server_state.h"
#include "imagecontrol/http/cgi_session.h"
#include "platform/dispatch/dispatch.h"

namespace pv::http {

// Registers one handler with the control (DispatchObject::on).
using MemberRegistrar =
    std::function<void(dispatch::DispId, dispatch::InvokeKind, dispatch::DispatchObject::Handler)>;

// Registers the members above over `state`, replacing any handler the
// control has for them, and returns the request layer they share. The
// control keeps it for the workers of the other web protocols, which use the
// same layer and table.
std::shared_ptr<CgiSession> RegisterHttpMembers(const MemberRegistrar& on,
                                                std::shared_ptr<imagecontrol::ServerState> state);

// The text that SetParameterValue(Ex) stores for a VARIANT: a text as it is,
// a number as its decimal text, an empty value "0"; nullopt for a value that
// is none of these.
std::optional<std::string> ParameterValueText(const dispatch::Variant& value);

}  // namespace pv::http
