// The table-row reader: well-formed rows of each kind, and rows it must refuse.
#include <gtest/gtest.h>

#include "member_rows.h"

namespace pv::membertable {
namespace {

TEST(MemberRows, ReadsPropertiesAndMethods) {
    auto p = ParseRow("| 0x16 | `SplitFileMode` | get/put | AviFileModeType | stored |");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->dispid, 0x16);
    EXPECT_EQ(p->name, "SplitFileMode");
    // The kinds are separate flags, so a get/put row sets two of them and leaves method unset.
    EXPECT_TRUE(p->get && p->put && !p->method);
    EXPECT_EQ(p->propertyType, "AviFileModeType");
    EXPECT_TRUE(p->params.empty());

    auto put = ParseRow("| 0x18 | `FoundIndex` | put | long | Selects the record |");
    ASSERT_TRUE(put.has_value());
    EXPECT_TRUE(put->put && !put->get);

    auto m = ParseRow(
        "| 0x3e | `GetUser` | method | in short siIndex, out BSTR psUserName, out BSTR "
        "psPassword, out short psiUserPrivilege; result: long pVal | Read a user |");
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->method);
    // Parameters keep the order of the row. The result after the semicolon is not kept apart but
    // becomes the last entry, marked Retval: long pVal follows the four in and out parameters
    // here.
    const std::vector<Param> expected = {{"short", "siIndex", Direction::In},
                                         {"BSTR", "psUserName", Direction::Out},
                                         {"BSTR", "psPassword", Direction::Out},
                                         {"short", "psiUserPrivilege", Direction::Out},
                                         {"long", "pVal", Direction::Retval}};
    EXPECT_EQ(m->params, expected);

    // The word none stands for an empty list both before and after the semicolon, so neither part
    // adds a parameter.
    auto none = ParseRow("| 0x6 | `Stop` | method | none; result: none | Ask the threads to end |");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->params.empty());
}

TEST(MemberRows, RefusesMalformedRows) {
    const char* rows[] = {
        "| 1 | `A` | get | long | x |",                        // DISPID not hexadecimal
        "| 0xZZ | `A` | get | long | x |",                     // bad digits
        "| 0x1 | A | get | long | x |",                        // name without backticks
        "| 0x1 | `A` | fetch | long | x |",                    // unknown kind
        "| 0x1 | `A` | get | two words | x |",                 // property type
        "| 0x1 | `A` | method | in long a | x |",              // no result part
        "| 0x1 | `A` | method | long a; result: none | x |",   // no direction
        "| 0x1 | `A` | method | in long; result: none | x |",  // no name
        "| 0x1 | `A` |",                                       // too few columns
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        // A refused row must also say why. The text is declared inside the loop, so a reason from
        // the row before cannot pass for this one.
        std::string why;
        EXPECT_FALSE(ParseRow(row, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
    // Plain text and the heading row count neither as rows nor as errors. The row for 0x2 lacks
    // its backticks and gives the one error, without costing the good row before it.
    const ParseResult table = ParseTable(
        "text\n| DISPID | member |\n| 0x1 | `A` | get | long | x |\n"
        "| 0x2 | B | get | long | x |\n");
    EXPECT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.errors.size(), 1u);
}

}  // namespace
}  // namespace pv::membertable
