// The control's member and event tables against the documented interfaces
// in zelviewer_members.md and zelviewer_events.md beside this test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "member_check.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::membertable {
namespace {

TEST(ZelViewerMembers, MatchTheDocumentedTables) {
    struct Case {
        const char* file;
        const dispatch::TypeInfo& info;
        std::size_t rows;
    };
    const Case cases[] = {
        {"zelviewer_members.md", viewercontrol::ZelViewerInterface(), 61},
        {"zelviewer_events.md", viewercontrol::ZelViewerEventsInterface(), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ParseResult table =
            ParseTable(ReadSourceFile(std::string("tests/viewercontrol/control/") + c.file));
        EXPECT_EQ(table.errors, std::vector<std::string>{});
        EXPECT_EQ(table.rows.size(), c.rows);
        EXPECT_EQ(TableDifferences(c.info, table.rows), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace pv::membertable
