// The message table: 1-based entries, empty until set, out-of-range indexes
// read as empty and never write, two entries joined by CR LF.
#include <gtest/gtest.h>

#include "wizard/core/message_table.h"

namespace pv::wizard {
namespace {

TEST(MessageTableTest, EntriesAreOneBasedAndBadIndexesAreEmpty) {
    MessageTable table;
    EXPECT_EQ(table.Msg(1), "");
    table.Set(1, "first");
    table.Set(27, "last");
    table.Set(0, "never");
    table.Set(28, "never");
    EXPECT_EQ(table.Msg(1), "first");
    EXPECT_EQ(table.Msg(27), "last");
    for (const int bad : {-1, 0, 28, 1000}) {
        EXPECT_EQ(table.Msg(bad), "") << bad;
    }
    EXPECT_EQ(table.Joined(1, 27), "first\r\nlast");
    EXPECT_EQ(table.Joined(2, 3), "\r\n");
    table.Clear();
    EXPECT_EQ(table.Msg(1), "");
}

}  // namespace
}  // namespace pv::wizard
