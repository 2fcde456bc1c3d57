// The member table of IImage against the documented interface (a copy of
// its table in data/iimage_members.txt): every row's DISPID, name, kind and
// parameter types, and no member more or less.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imagecontrol/control/iimage_members.h"
#include "platform/dispatch/dispatch.h"

namespace pv::imagecontrol {
namespace {

using dispatch::MemberInfo;
using dispatch::ParamDir;

// One line of the documented table. The DISPID is parsed to a number, while the kind and type stay
// text and are compared with what KindText and TypeText build from the member table.
struct Row {
    dispatch::DispId id = 0;
    std::string name, kind, type;
};

// Strips spaces only, so a tab stays in the text. A cell of nothing but spaces becomes an empty
// string.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(' ');
    const auto end = s.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

std::vector<Row> DocumentedRows() {
    // Without PV_SOURCE_DIR the path is taken from the working directory. A file that does not
    // open yields no lines and so an empty list, which the row count in the first test catches.
    const char* source = std::getenv("PV_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") +
                     "/tests/foundation/data/iimage_members.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, '|')) {
            cells.push_back(Trim(cell));
        }
        // A table line starts with a bar, so cell 0 is empty and cells 1 to 4 are DISPID, name,
        // kind and type. Shorter lines are skipped. A line with five cells must hold a hexadecimal
        // number in cell 1, because std::stoi throws on anything else.
        if (cells.size() < 5) {
            continue;
        }
        rows.push_back({static_cast<dispatch::DispId>(std::stoi(cells[1], nullptr, 16)), cells[2],
                        cells[3], cells[4]});
    }
    return rows;
}

std::string KindText(const MemberInfo& m) {
    // Compared for equality, not as a bit test: a member that had property bits beside the method
    // bit would go on to the property texts and fail against "method".
    if (m.kinds == dispatch::kMethod) {
        return "method";
    }
    const bool get = (m.kinds & dispatch::kPropertyGet) != 0;
    const bool put = (m.kinds & dispatch::kPropertyPut) != 0;
    return get && put ? "get/put" : get ? "get" : put ? "put" : "?";
}

// The documented form: "in long mode, out short x; result: long pVal".
std::string TypeText(const MemberInfo& m) {
    if (m.kinds != dispatch::kMethod) {
        return std::string(m.propertyType);
    }
    std::string params, result = "none";
    for (const auto& p : m.params) {
        // The return value is a parameter in the member table but stands after "; result: " in the
        // document, so it is taken out of the list wherever it occurs.
        if (p.dir == ParamDir::Retval) {
            result = std::string(p.type) + " " + std::string(p.name);
            continue;
        }
        if (!params.empty()) {
            params += ", ";
        }
        params += (p.dir == ParamDir::In ? "in " : "out ") + std::string(p.type) + " " +
                  std::string(p.name);
    }
    return (params.empty() ? "none" : params) + "; result: " + result;
}

TEST(IImageMembers, EveryDocumentedRowMatchesTheTable) {
    const std::vector<Row> rows = DocumentedRows();
    // The fixed count stops the test when the file is absent or cut, where the loop below would
    // otherwise pass with few rows or none.
    ASSERT_EQ(rows.size(), 199u);
    const dispatch::TypeInfo& type = IImageInterface();
    // Equal counts, together with finding each row by its DISPID below, leave no room for an
    // undocumented member as long as the documented DISPIDs differ.
    EXPECT_EQ(type.members().size(), rows.size());
    EXPECT_EQ(type.iid(), "{D11A1FB5-0C27-4749-B0B2-DCC7D0DCCA2F}");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MemberInfo* m = type.find(row.id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, row.name);
        EXPECT_EQ(KindText(*m), row.kind);
        EXPECT_EQ(TypeText(*m), row.type);
        // Every declared type maps to an automation type.
        if (m->kinds != dispatch::kMethod) {
            EXPECT_TRUE(type.typeOf(m->propertyType).has_value());
        }
        for (const auto& p : m->params) {
            EXPECT_TRUE(type.typeOf(p.type).has_value()) << p.type;
        }
        // The lookup by name must lead back to the same DISPID, since a host may ask for the id by
        // name first.
        const auto byName = type.idOfName(row.name);
        ASSERT_TRUE(byName.has_value());
        EXPECT_EQ(*byName, row.id);
    }
}

TEST(IImageMembers, UnusedDispidsAreNotMembers) {
    const dispatch::TypeInfo& type = IImageInterface();
    for (dispatch::DispId id : {0x11, 0x12, 0x13, 0x14, 0x58, 0x5d, 0x71, 0x72, 0xb5}) {
        EXPECT_EQ(type.find(id), nullptr) << id;
    }
}

TEST(IImageMembers, EventInterfaceHasTheTenEventsWithTheirTypes) {
    const dispatch::TypeInfo& events = ImageEventsInterface();
    const std::map<dispatch::DispId, std::string> expected = {
        {1, "EndProbeDevice"}, {2, "GetImageEvent"},     {3, "EndSearchDevice"},
        {4, "LButtonDblClk"},  {5, "RButtonUp"},         {6, "LButtonDown"},
        {7, "EndLoginCamera"}, {8, "EndGetImageConfig"}, {9, "NewImage"},
        {10, "EndPTCmd"}};
    // With the counts equal, finding the ten expected ids also rules out an eleventh event.
    ASSERT_EQ(events.members().size(), expected.size());
    for (const auto& [id, name] : expected) {
        const MemberInfo* m = events.find(id);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->name, name);
        EXPECT_EQ(m->kinds, dispatch::kMethod);
    }
    const MemberInfo* config = events.find(event::EndGetImageConfig);
    // One long followed by seven shorts: the result, then the seven image settings.
    ASSERT_EQ(config->params.size(), 8u);
    EXPECT_EQ(config->params[0].type, "long");
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(config->params[i].type, "short");
    }
}

}  // namespace
}  // namespace pv::imagecontrol
