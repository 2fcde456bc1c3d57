// The model family's pages by table: the port page's pairs (split at "@"
// into the parameter table as the control splits them) over the family's
// defaults, and the camera name in the video settings page's form field.
#include <gtest/gtest.h>

#include "imagecontrol/http/parameter_table.h"
#include "imagecontrol/http/ulvond_pages.h"

namespace pv::http {
namespace {

// Takes a page through the same two steps as the control: split into name and value pairs, then
// pick out the known names. The table is gone once the function returns, so the values handed back
// must not point into it.
UlvondPortValues PortsOf(std::string_view body) {
    ParameterTable table;
    table.Split(body, kPortPageSeparator);
    return ReadPortPairs(table.items());
}

// Each value falls back to its default independently: a page that names two ports keeps 5100 for
// the third. The last pair needs no closing "@", unknown names are skipped, and names match in
// their exact letter case, so "md-control-port=7000" leaves 5000. An empty page or an HTML error
// text yields nothing but defaults.
TEST(UlvondPortPage, NamedValuesOverTheDefaults) {
    struct Row {
        const char* body;
        int32_t control, stream, server;
        const char* version;
        const char* model;
        // Tells a model read from the page from the default one, which the model text alone does
        // not show.
        bool modelNamed;
    };
    const Row rows[] = {
        {"MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@", 6000, 6001, 5100, "1.57.0000.0000(default)",
         "VX-NODE8", false},
        {"MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=6100", 6000, 6001, 6100,
         "1.57.0000.0000(default)", "VX-NODE8", false},
        {"VERSION=2.01.0004.0001@MODEL=VX-NODE9@OTHER=1@", 5000, 5001, 5100, "2.01.0004.0001",
         "VX-NODE9", true},
        {"", 5000, 5001, 5100, "1.57.0000.0000(default)", "VX-NODE8", false},
        {"<html>not found</html>", 5000, 5001, 5100, "1.57.0000.0000(default)", "VX-NODE8", false},
        {"md-control-port=7000@", 5000, 5001, 5100, "1.57.0000.0000(default)", "VX-NODE8", false},
    };
    for (const Row& row : rows) {
        const UlvondPortValues v = PortsOf(row.body);
        EXPECT_EQ(v.controlPort, row.control) << row.body;
        EXPECT_EQ(v.streamPort, row.stream) << row.body;
        EXPECT_EQ(v.serverPort, row.server) << row.body;
        EXPECT_EQ(v.firmwareVersion, row.version) << row.body;
        EXPECT_EQ(v.model, row.model) << row.body;
        EXPECT_EQ(v.modelNamed, row.modelNamed) << row.body;
    }
}

// Other attributes may stand between the field's name and its value. An empty value is a find and
// gives an empty string; a missing field, a missing value or an unclosed quote gives no result at
// all. Callers have to keep these two apart.
TEST(UlvondNamePage, ValueOfTheLocationField) {
    // Longer than the 127 characters that are kept, so the last row checks the cut.
    const std::string long200(200, 'n');
    struct Row {
        std::string page;
        std::optional<std::string> name;
    };
    const Row rows[] = {
        {R"(<input name="f_ZEL_LOCATION" value="Front door">)", "Front door"},
        {R"(<input name="f_ZEL_LOCATION" size=20 value="">)", ""},
        {R"(<input name="f_OTHER" value="x">)", std::nullopt},
        {R"(<input name="f_ZEL_LOCATION" value="unclosed)", std::nullopt},
        {R"(<input name="f_ZEL_LOCATION">)", std::nullopt},
        {"<input name=\"f_ZEL_LOCATION\" value=\"" + long200 + "\">", long200.substr(0, 127)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FindLocationValue(row.page), row.name) << row.page;
    }
}

}  // namespace
}  // namespace pv::http
