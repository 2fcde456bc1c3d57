/*
 * Checks the table that CGI texts are split into, looked up and changed in, and joined from again
 * for posting. Most tests split a text with the helper below, either a page of lines with sections
 * or pairs joined by an ampersand, and then read single slots or the joined text. Changes mark an
 * item, and joining writes the marked items and the section headers, so the state of a slot
 * decides what a camera gets back. The limits are covered as well: 200 slots, 63 characters to a
 * name or value, and a count that bounds every scan.
 */
#include "imagecontrol/http/parameter_table.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::http {
namespace {

// Fills slots 0 to 5: [Network], IP, Mask, [Video], IP, Rate. The name IP stands in both sections,
// which lets the tests tell a scoped lookup from a plain one.
const char kFamily4Page[] =
    "[Network]\r\nIP=10.0.0.2\r\nMask=255.255.255.0\r\n[Video]\r\nIP=1\r\nRate=30\r\n";

ParameterTable Parsed(std::string_view text, std::string_view separator = "\r\n") {
    ParameterTable t;
    t.Split(text, separator);
    return t;
}

TEST(ParameterSplit, SectionsPairsAndTheFinalPiece) {
    // A piece is divided at its first equals sign, so C keeps x=y. Pieces without one and empty
    // pieces take no slot, and neither does a section header at the very end with no separator
    // after it.
    ParameterTable t = Parsed("[Net]\r\nA=1\r\nB=\r\nC=x=y\r\nnoequals\r\n\r\n[Last]");
    const std::vector<ParameterItem> expected = {
        {"[Net]", "", kParameterSection},
        {"A", "1", kParameterUnchanged},
        {"B", "", kParameterUnchanged},
        {"C", "x=y", kParameterUnchanged},
    };
    EXPECT_EQ(t.items(), expected);
    EXPECT_EQ(t.count(), 4);

    // A final name=value piece runs to the end of the text.
    ParameterTable last = Parsed("A=1&B=2&C=", "&");
    ASSERT_EQ(last.count(), 3);
    EXPECT_EQ(last.slot(1), (ParameterItem{"B", "2", kParameterUnchanged}));
    EXPECT_EQ(last.slot(2), (ParameterItem{"C", "", kParameterUnchanged}));
}

TEST(ParameterSplit, NamesAndValuesAreCutAtTheirFieldAndTheTableHolds200) {
    std::string longName(100, 'n');
    std::string longValue(100, 'v');
    ParameterTable t = Parsed(longName + "=" + longValue + "\r\n");
    EXPECT_EQ(t.slot(0).name, std::string(63, 'n'));
    EXPECT_EQ(t.slot(0).value, std::string(63, 'v'));

    // Of 250 pairs the first 200 stay, P0 to P199; the rest are dropped without an error.
    std::string many;
    for (int i = 0; i < 250; ++i) {
        many += "P" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    ParameterTable full = Parsed(many);
    EXPECT_EQ(full.count(), 200);
    EXPECT_EQ(full.Find("P199"), "199");
    EXPECT_FALSE(full.Find("P200"));
}

TEST(ParameterLookup, SectionScopeBySubstring) {
    ParameterTable t = Parsed(kFamily4Page);
    // The section is matched by a part of its header, so Net finds [Network]. The search ends at
    // the next header: Mask exists, but not under [Video]. A lookup without a section takes the
    // first match in the table.
    EXPECT_EQ(t.FindInSection("Video", "IP"), "1");
    EXPECT_EQ(t.Find("IP"), "10.0.0.2");
    EXPECT_EQ(t.FindInSection("Net", "IP"), "10.0.0.2");
    EXPECT_EQ(t.FindInSection("Video", "Mask"), std::nullopt);
    EXPECT_EQ(t.FindInSection("Audio", "IP"), std::nullopt);
    EXPECT_EQ(t.Find("[Video]"), std::nullopt);  // headers are not parameters
    EXPECT_EQ(t.Name(3), "[Video]");
    EXPECT_EQ(t.Name(6), std::nullopt);
    EXPECT_EQ(t.Name(-1), std::nullopt);
}

TEST(ParameterChange, SetChangesOnlyExistingItems) {
    ParameterTable t = Parsed(kFamily4Page);
    EXPECT_FALSE(t.Set("Gateway", "10.0.0.1"));
    EXPECT_EQ(t.count(), 6);
    EXPECT_TRUE(t.Set("IP", std::string(80, '9')));
    // The new value is cut to 63 characters, just as in a split.
    EXPECT_EQ(t.slot(1), (ParameterItem{"IP", std::string(63, '9'), kParameterChanged}));
    EXPECT_EQ(t.slot(4).state, kParameterUnchanged);  // only the first IP
}

TEST(ParameterChange, SetInSectionChangesOrAppends) {
    ParameterTable t = Parsed(kFamily4Page);
    EXPECT_TRUE(t.SetInSection("Vid", "IP", "2"));
    EXPECT_EQ(t.slot(4), (ParameterItem{"IP", "2", kParameterChanged}));
    // Found section without the name: appended at the end of the list.
    EXPECT_TRUE(t.SetInSection("Network", "Gateway", "10.0.0.1"));
    EXPECT_EQ(t.count(), 7);
    EXPECT_EQ(t.slot(6), (ParameterItem{"Gateway", "10.0.0.1", kParameterChanged}));
    // Missing section: header and item appended.
    EXPECT_TRUE(t.SetInSection("Audio", "Volume", "5"));
    EXPECT_EQ(t.count(), 9);
    EXPECT_EQ(t.slot(7), (ParameterItem{"[Audio]", "", kParameterSection}));
    EXPECT_EQ(t.slot(8), (ParameterItem{"Volume", "5", kParameterChanged}));
    EXPECT_EQ(t.FindInSection("Audio", "Volume"), "5");
}

TEST(ParameterJoin, ChangedItemsAndEverySectionHeader) {
    ParameterTable t = Parsed(kFamily4Page);
    t.SetInSection("Video", "Rate", "15");
    t.SetInSection("Audio", "Volume", "5");
    // The [Network] header is written although nothing under it changed. Each line ends with the
    // separator, the last one included.
    EXPECT_EQ(t.Join("\r\n"), "[Network]\r\n[Video]\r\nRate=15\r\n[Audio]\r\nVolume=5\r\n");

    ParameterTable pairs = Parsed("user=a&pass=b&mode=1", "&");
    pairs.Set("pass", "x&y=z");  // passed on as the cameras expect it
    // An emptied value still counts as a change and is sent as a bare name and equals sign.
    pairs.Set("mode", "");
    EXPECT_EQ(pairs.Join("&"), "pass=x&y=z&mode=&");
    EXPECT_EQ(ParameterTable().Join("&"), "");
}

TEST(ParameterJoin, LineBreaksInALineJoinedItemAreRefused) {
    ParameterTable value = Parsed("A=1\r\n");
    // The break would turn one item into two lines, so joining by lines gives no text at all.
    // Joined by an ampersand, the same item passes.
    value.Set("A", "1\r\nAdmin=evil");
    EXPECT_EQ(value.Join("\r\n"), std::nullopt);
    EXPECT_EQ(value.Join("&"), "A=1\r\nAdmin=evil&");

    // A camera's own lone LF inside a section header that is posted back.
    ParameterTable header = Parsed("[Net\nX]\r\nA=1\r\n");
    EXPECT_EQ(header.Join("\r\n"), std::nullopt);
}

TEST(ParameterJoin, ATextAboveTheReplyStoreIsRefused) {
    ParameterTable t;
    // The first call adds the header as well, so 151 slots are in use, well within 200. It is the
    // length that is refused: 5 characters for the header and 68 to 70 for each item make 10395.
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(t.SetInSection("S", "N" + std::to_string(i), std::string(63, 'v')));
    }
    EXPECT_EQ(t.Join("\r\n"), std::nullopt);  // 151 lines of about 70 bytes
}

TEST(ParameterCount, PutIsKeptWithinTheTableAndLimitsTheScan) {
    ParameterTable t = Parsed(kFamily4Page);
    t.setCount(1000);
    EXPECT_EQ(t.count(), 200);
    EXPECT_EQ(t.Name(199), "");  // an empty slot, never outside the table
    EXPECT_EQ(t.Name(200), std::nullopt);
    EXPECT_EQ(t.Join("\r\n"), "[Network]\r\n[Video]\r\n");
    t.setCount(-3);
    EXPECT_EQ(t.count(), 0);
    // Lowering the count hides slots without erasing them: after a count of 0, a count of 2 brings
    // IP back, while Mask in slot 2 stays out of reach for reading and Rate for changing.
    t.setCount(2);
    EXPECT_EQ(t.Find("IP"), "10.0.0.2");
    EXPECT_EQ(t.Find("Mask"), std::nullopt);
    EXPECT_FALSE(t.Set("Rate", "1"));
    t.Clear();
    EXPECT_EQ(t.count(), 0);
    EXPECT_TRUE(t.items().empty());
}

TEST(ParameterCount, AppendingIntoAFullTableIsRefused) {
    std::string page = "[S]\r\n";
    for (int i = 0; i < 198; ++i) {
        page += "P" + std::to_string(i) + "=1\r\n";
    }
    ParameterTable t = Parsed(page);
    ASSERT_EQ(t.count(), 199);
    // One slot is free, but a new section takes a header and an item. Nothing is added by halves,
    // so the count stays at 199.
    EXPECT_FALSE(t.SetInSection("Other", "X", "1"));  // needs two slots
    EXPECT_EQ(t.count(), 199);
    EXPECT_TRUE(t.SetInSection("S", "X", "1"));
    EXPECT_EQ(t.count(), 200);
    EXPECT_FALSE(t.SetInSection("S", "Y", "1"));
    EXPECT_TRUE(t.SetInSection("S", "X", "2"));  // changing needs no room
}

}  // namespace
}  // namespace pv::http
