/*
 * Gets the credential token by calling encode after SetID and SetPwd have put the account into the
 * control; each member goes out under the DISPID paired with its name in one table.
 */
#include "wizard/core/zel_viewer_client.h"

#include <array>

namespace pv::wizard {

using dispatch::ClientMember;

namespace {

namespace zel {
constexpr ClientMember SetID{"SetID", 1};
constexpr ClientMember SetPwd{"SetPwd", 3};
constexpr ClientMember encode{"encode", 29};

// A member added above has to be listed here too, or Members leaves it out.
constexpr std::array kAll{SetID, SetPwd, encode};
}  // namespace zel

}  // namespace

std::span<const ClientMember> ZelViewerClient::Members() {
    return zel::kAll;
}

void ZelViewerClient::SetID(const std::string& user) {
    Put(zel::SetID, dispatch::ArgText(user));
}

void ZelViewerClient::SetPwd(const std::string& password) {
    Put(zel::SetPwd, dispatch::ArgText(password));
}

std::string ZelViewerClient::encode() {
    return dispatch::TextOf(Call(zel::encode, {}), "encode");
}

}  // namespace pv::wizard
