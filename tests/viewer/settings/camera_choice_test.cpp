// The address of a camera's own web page and the text of its entry in the
// camera choices, as tables.
#include <gtest/gtest.h>

#include "viewer/settings/camera_choice.h"

namespace pv::viewer {
namespace {

// Runs WebPageAddress over a table of cameras and page tables, and checks CameraChoiceText on a
// few display positions. Each address case is copied into a fresh GlobalState and CameraRecord, so
// no case depends on another. The expected address is the camera's IP address, the port, a
// backslash and the page picked by the server model.
struct AddressCase {
    const char* name;
    std::int32_t protocol;
    std::int32_t port;
    const char* model;
    std::vector<CfgPageEntry> table;
    // Kept apart from the table's size so that a count of 0 and one beyond the table can both be
    // tried.
    std::int32_t deviceCount;
    const char* address;
};

class WebPageAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebPageAddressTest, PortAndPage) {
    const AddressCase& c = GetParam();
    GlobalState state;
    state.DefaultPage = "Content.htm";
    state.CfgPageTable = c.table;
    state.DeviceCount = c.deviceCount;
    CameraRecord camera;
    camera.IPAddress = "127.0.0.9";
    camera.Protocol = c.protocol;
    camera.Port = c.port;
    camera.ServerModel = c.model;
    EXPECT_EQ(WebPageAddress(state, camera), c.address);
}

// The order matters: a model holding NC-7 also holds NC, so with the two entries swapped the model
// NC-7 would get family.htm.
const std::vector<CfgPageEntry> kTable = {{"NC-7", "seven.htm"}, {"NC", "family.htm"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, WebPageAddressTest,
    ::testing::Values(
        AddressCase{
            "Family0On8481UsesPort80", 0, 8481, "", {}, 0, "http://127.0.0.9:80\\Content.htm"},
        AddressCase{"Family0OtherPort", 0, 8080, "", {}, 0, "http://127.0.0.9:8080\\Content.htm"},
        AddressCase{"OtherFamilyOn8481", 2, 8481, "", {}, 0, "http://127.0.0.9:8481\\Content.htm"},
        AddressCase{"FirstMatchInOrderWins", 1, 80, "  NC-7 ", kTable, 2,
                    "http://127.0.0.9:80\\seven.htm"},
        AddressCase{"SubstringMatch", 1, 80, "XNC-9", kTable, 2, "http://127.0.0.9:80\\family.htm"},
        AddressCase{"CaseSensitive", 1, 80, "nc-7", kTable, 2, "http://127.0.0.9:80\\Content.htm"},
        AddressCase{"EmptyModelMatchesAll",
                    1,
                    80,
                    "Any",
                    {{"", "all.htm"}},
                    1,
                    "http://127.0.0.9:80\\all.htm"},
        AddressCase{"CountZeroUsesDefault", 1, 80, "NC-7", kTable, 0,
                    "http://127.0.0.9:80\\Content.htm"},
        AddressCase{"CountBeyondTableIsHeld", 1, 80, "NC-1", kTable, 9,
                    "http://127.0.0.9:80\\family.htm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraChoiceTextTest, IdBlanksAndStoredName) {
    GlobalState state;
    for (int p = 1; p <= kDisplayPositions; ++p) {
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    // Position 2 shows camera 5, so the ID text must come from the position (index 1, counted from
    // zero) and the name from the camera.
    state.CameraOrder(2) = 5;
    state.CameraIDTexts[1] = "Camera 2";
    state.Cameras(5).ServerName = "Door &#20013;";
    EXPECT_EQ(CameraChoiceText(state, 2), "Camera 2     Door &#20013;");
    // A position holding camera 0 gives an empty text, and so does position 17 below.
    state.CameraOrder(3) = 0;
    EXPECT_EQ(CameraChoiceText(state, 3), "");
    EXPECT_EQ(CameraChoiceText(state, 17), "");
}

}  // namespace
}  // namespace pv::viewer
