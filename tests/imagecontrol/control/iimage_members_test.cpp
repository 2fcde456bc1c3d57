// The control's IImage member table against the documented interface in
// iimage_members.md beside this test: every row's DISPID, name, kind,
// property type and parameters (types, names, directions) must match, and
// nothing may be missing or extra on either side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "imagecontrol/control/iimage_members.h"
#include "member_rows.h"

namespace pv::membertable {
namespace {

using dispatch::MemberInfo;
using dispatch::ParamDir;

std::string ReadDataFile(const std::string& name) {
    const char* source = std::getenv("PV_SOURCE_DIR");
    std::ifstream in(std::string(source != nullptr ? source : ".") +
                     "/tests/imagecontrol/control/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Direction Of(ParamDir d) {
    switch (d) {
        case ParamDir::In:
            return Direction::In;
        case ParamDir::Out:
            return Direction::Out;
        case ParamDir::Retval:
            return Direction::Retval;
    }
    return Direction::In;
}

TEST(IImageMembers, EveryRowMatchesTheControlsTable) {
    const ParseResult table = ParseTable(ReadDataFile("iimage_members.md"));
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.rows.size(), 199u);

    const dispatch::TypeInfo& info = imagecontrol::IImageInterface();
    EXPECT_EQ(info.members().size(), table.rows.size());
    std::set<int32_t> seen;
    for (const Row& row : table.rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(seen.insert(row.dispid).second) << "DISPID twice in the table";
        const MemberInfo* m = info.find(row.dispid);
        ASSERT_NE(m, nullptr) << "DISPID 0x" << std::hex << row.dispid << " missing";
        EXPECT_EQ(m->name, row.name);
        EXPECT_EQ((m->kinds & dispatch::kPropertyGet) != 0, row.get);
        EXPECT_EQ((m->kinds & dispatch::kPropertyPut) != 0, row.put);
        EXPECT_EQ((m->kinds & dispatch::kMethod) != 0, row.method);
        if (!row.method) {
            EXPECT_EQ(m->propertyType, row.propertyType);
            EXPECT_TRUE(m->params.empty());
            continue;
        }
        ASSERT_EQ(m->params.size(), row.params.size());
        for (size_t i = 0; i < row.params.size(); ++i) {
            SCOPED_TRACE(row.params[i].name);
            EXPECT_EQ(m->params[i].type, row.params[i].type);
            EXPECT_EQ(m->params[i].name, row.params[i].name);
            EXPECT_EQ(Of(m->params[i].dir), row.params[i].dir);
        }
        EXPECT_EQ(info.idOfName(row.name), row.dispid);
    }
}

}  // namespace
}  // namespace pv::membertable
