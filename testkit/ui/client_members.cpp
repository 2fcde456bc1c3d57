#include "client_members.h"

#include <gtest/gtest.h>

#include <memory>

namespace pv::testkit::ui {

void ExpectMembersResolve(dispatch::ControlFactory& factory, std::string_view progId,
                          std::span<const dispatch::ClientMember> members) {
    std::shared_ptr<dispatch::Control> control;
    ASSERT_EQ(factory.Create(progId, control), dispatch::S_OK) << progId;
    for (const dispatch::ClientMember& member : members) {
        dispatch::DispId id = -1;
        EXPECT_EQ(control->GetIDsOfNames(member.name, id), dispatch::S_OK) << member.name;
        EXPECT_EQ(id, member.id) << member.name;
        // A property the client reads or writes is one the control has built:
        // reading it does not answer "not implemented".
        const dispatch::MemberInfo* info = control->GetTypeInfo().find(member.id);
        if (info != nullptr && (info->kinds & dispatch::kPropertyGet) != 0) {
            dispatch::Variant value;
            EXPECT_NE(dispatch::GetProperty(*control, member.id, value), dispatch::E_NOTIMPL)
                << progId << " " << member.name;
        }
    }
}

}  // namespace pv::testkit::ui
