// What the control host does with a control through late binding: puts
// properties and calls methods given as text, and describes results and
// events as text.
#pragma once

#include <span>
#include <string>

#include "host_options.h"
#include "platform/dispatch/dispatch.h"

namespace pv::tools {

// Runs one --set or --call; `report` says what happened.
dispatch::HRESULT RunAction(dispatch::IDispatch& object, const HostAction& action,
                            std::string& report);

std::string HResultText(dispatch::HRESULT hr);
std::string FormatValue(const dispatch::Variant& v);  // "VT_I4 5", "VT_BSTR \"x\""
// "Name(VT_I4 5, VT_I2 1)", or "#<dispid>(...)" for an event not in the table.
std::string FormatEvent(const dispatch::TypeInfo& events, dispatch::DispId id,
                        std::span<const dispatch::Variant> args);

}  // namespace pv::tools
