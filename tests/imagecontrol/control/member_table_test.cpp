// The one member table of IImage and _IImageEvents against the code that
// uses it: the table is sound (unique DISPIDs and names, known types), every
// DISPID constant is its row's number under its row's name, every handler
// the control registers (all features) is a row of the table with that kind
// and every row has a handler of each of its kinds, and every event the control fires is the event
// the message table names, with the row's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "pv/base/text.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::DispId;
using dispatch::MemberInfo;
using dispatch::ParamDir;
using dispatch::TypeInfo;
using dispatch::Variant;
using foundation_test::RecordingSink;
using namespace std::chrono_literals;

struct Constant {
    DispId value;
    const char* name;
};

// Every constant the code can name, with the name it is named by.
const std::vector<Constant> kMemberConstants = {
#define PV_IIMAGE_MEMBER(id, name, ...) {dispid::name, #name},
#include "imagecontrol/control/iimage_members.def"
#undef PV_IIMAGE_MEMBER
};
const std::vector<Constant> kEventConstants = {
#define PV_IIMAGE_EVENT(id, name, ...) {event::name, #name},
#include "imagecontrol/control/iimage_members.def"
#undef PV_IIMAGE_EVENT
};

void ExpectSound(const TypeInfo& type, std::size_t rows) {
    SCOPED_TRACE(std::string(type.name()));
    EXPECT_EQ(type.members().size(), rows);
    std::set<DispId> ids;
    std::set<std::string> names;
    for (const MemberInfo& m : type.members()) {
        SCOPED_TRACE(std::string(m.name));
        EXPECT_TRUE(ids.insert(m.id).second) << "DISPID twice";
        // Hosts look names up regardless of letter case.
        EXPECT_TRUE(names.insert(base::ToLowerAscii(m.name)).second) << "name twice";
        EXPECT_NE(m.kinds, 0);
        if ((m.kinds & dispatch::kMethod) == 0) {
            EXPECT_TRUE(type.typeOf(m.propertyType).has_value()) << m.propertyType;
        }
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            EXPECT_TRUE(type.typeOf(m.params[i].type).has_value()) << m.params[i].type;
            if (m.params[i].dir == ParamDir::Retval) {
                EXPECT_EQ(i + 1, m.params.size()) << "the result is not last";
            }
        }
    }
}

void ExpectConstantsAreTheirRows(const TypeInfo& type, const std::vector<Constant>& constants) {
    EXPECT_EQ(constants.size(), type.members().size());
    for (const Constant& c : constants) {
        const MemberInfo* row = type.find(c.value);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->name, c.name);
        EXPECT_EQ(type.idOfName(c.name), c.value) << c.name;
    }
}

TEST(MemberTable, TheTableIsSoundAndEveryConstantIsItsRow) {
    ExpectSound(IImageInterface(), 199);
    ExpectSound(ImageEventsInterface(), 10);
    ExpectConstantsAreTheirRows(IImageInterface(), kMemberConstants);
    ExpectConstantsAreTheirRows(ImageEventsInterface(), kEventConstants);
}

TEST(MemberTable, EveryHandlerOfEveryFeatureIsARowWithItsKind) {
    // A feature that registers a member the table lacks, or a kind the row
    // does not have, makes the control fail here as it is made.
    std::unique_ptr<ImageServer> server;
    ASSERT_NO_THROW(server = std::make_unique<ImageServer>(ControlSettings{}));
    const auto handled = server->handledMembers();
    EXPECT_FALSE(handled.empty());
    for (const auto& [id, kind] : handled) {
        const MemberInfo* row = IImageInterface().find(id);
        ASSERT_NE(row, nullptr) << "DISPID 0x" << std::hex << id;
        EXPECT_NE(row->kinds & kind, 0) << row->name;
    }
    // The members the object answers itself, by name.
    for (const char* name : {"Run", "Stop", "PutNewStatus", "Status", "hwnd", "BKText"}) {
        const std::optional<DispId> id = IImageInterface().idOfName(name);
        ASSERT_TRUE(id.has_value()) << name;
        EXPECT_TRUE(std::any_of(handled.begin(), handled.end(), [&](const auto& h) {
            return h.first == *id;
        })) << name;
    }
}

TEST(MemberTable, EveryRowOfTheTableHasAHandlerOfEachOfItsKinds) {
    // The other way round: no member a host finds in the table answers
    // E_NOTIMPL.
    ImageServer server{ControlSettings{}};
    const auto handled = server.handledMembers();
    for (const MemberInfo& row : IImageInterface().members()) {
        for (const dispatch::InvokeKind kind :
             {dispatch::kMethod, dispatch::kPropertyGet, dispatch::kPropertyPut}) {
            if ((row.kinds & kind) == 0) {
                continue;
            }
            EXPECT_TRUE(
                std::any_of(handled.begin(), handled.end(),
                            [&](const auto& h) { return h.first == row.id && h.second == kind; }))
                << row.name << ": no handler of kind " << static_cast<int>(kind);
        }
    }
}

TEST(MemberTable, EveryEventTheControlFiresIsTheNamedRowWithItsParameters) {
    // The window's message table: each message fires the event it names.
    const uint32_t U = window::WM_USER;
    struct Case {
        uint32_t msg;
        int64_t wParam, lParam;
        const char* event;
    };
    const Case cases[] = {
        {U, 6, 0, "GetImageEvent"},
        {U + 2, 1, 0, "EndProbeDevice"},
        {U + 3, 1, 0, "EndSearchDevice"},
        {U + 4, 0, 1, "EndLoginCamera"},
        {U + 5, 1, 0, "EndGetImageConfig"},
        {U + 7, 1, 0, "EndPTCmd"},
        {window::WM_LBUTTONDBLCLK, 0, 0x00050004, "LButtonDblClk"},
        {window::WM_RBUTTONUP, 0, 0x00050004, "RButtonUp"},
        {window::WM_LBUTTONDOWN, 0, 0x00050004, "LButtonDown"},
    };
    ImageServer server{ControlSettings{}};
    auto sink = std::make_shared<RecordingSink>();
    server.events().Advise(sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        sink->events.clear();
        ASSERT_TRUE(window::PostMessage(server.WindowHandle(), c.msg, c.wParam, c.lParam));
        ASSERT_TRUE(window::PumpUntil([&] { return !sink->events.empty(); }, 10s));
        const auto& fired = sink->events.front();
        const MemberInfo* row = ImageEventsInterface().find(fired.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, c.event);
        // The arguments as the row declares them, in number and type.
        ASSERT_EQ(fired.args.size(), row->params.size());
        for (std::size_t i = 0; i < fired.args.size(); ++i) {
            EXPECT_EQ(fired.args[i].type(), ImageEventsInterface().typeOf(row->params[i].type))
                << row->params[i].name;
        }
    }
    // The members that fire an event at once name theirs too.
    const struct {
        const char* member;
        const char* event;
    } direct[] = {{"_OnGetImageEvents", "GetImageEvent"},
                  {"_OnProbeDevice", "EndProbeDevice"},
                  {"_OnSearchDevice", "EndSearchDevice"}};
    for (const auto& d : direct) {
        SCOPED_TRACE(d.member);
        sink->events.clear();
        DispId member = 0;
        ASSERT_EQ(server.GetIDsOfNames(d.member, member), dispatch::S_OK);
        ASSERT_EQ(dispatch::InvokeMethod(server, member, {Variant::I4(3)}), dispatch::S_OK);
        ASSERT_EQ(sink->events.size(), 1u);
        EXPECT_EQ(ImageEventsInterface().find(sink->events[0].id)->name, d.event);
    }
}

}  // namespace
}  // namespace pv::imagecontrol
