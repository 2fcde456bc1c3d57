// The wizard's client of the MPEG-4 viewer control (ZelViewer1): the
// credential token of the family-3 login, made by the control's own
// scrambler from the account put into it.
#pragma once

#include <span>
#include <string>

#include "platform/dispatch/control_client.h"

namespace pv::wizard {

inline constexpr std::string_view kZelViewerProgId = "ZELVIEWER.ZelViewerCtrl.1";

class ZelViewerClient : public dispatch::ControlClient {
public:
    using ControlClient::ControlClient;
    static std::span<const dispatch::ClientMember> Members();

    void SetID(const std::string& user);
    void SetPwd(const std::string& password);
    std::string encode();
};

}  // namespace pv::wizard
