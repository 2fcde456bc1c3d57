// The control's IImage member table against the documented interface in
// iimage_members.md beside this test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagecontrol/control/iimage_members.h"
#include "member_check.h"

namespace pv::membertable {
namespace {

TEST(IImageMembers, EveryRowMatchesTheControlsTable) {
    const ParseResult table =
        ParseTable(ReadSourceFile("tests/imagecontrol/control/iimage_members.md"));
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.rows.size(), 199u);
    EXPECT_EQ(TableDifferences(imagecontrol::IImageInterface(), table.rows),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace pv::membertable
