// PT_CMD called by DISPID as a host calls it, against the pan/tilt pages of
// the kit's HTTP cameras: what each command sends per family (exactly, in
// order) and the result EndPTCmd reports, a refused swing stop, and two
// quick commands that overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "pan_tilt_pages.h"
#include "platform/window/window.h"
#include "test_support.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using testkit::HttpServer;
using testkit::PanTiltPages;
namespace id = dispid;

// In the table below families 0, 1, 2 and 50 open each command with this request, even a command
// that ends with 0. The strings are compared whole, so a changed parameter fails the test.
const std::string kSwingStop = "POST /pantiltcontrol.cgi PanTiltSwingMode=0";

// The command number goes into the request unchanged: command 4 gives PanTiltSingleMove=4, with
// both degrees fixed at 1.
std::string Step(int n) {
    return "POST /pantiltcontrol.cgi "
           "PanSingleMoveDegree=1&TiltSingleMoveDegree=1&PanTiltSingleMove=" +
           std::to_string(n);
}
// One direction per request, so a diagonal of family 3 takes two: command 0 is expected as "up"
// and then "left".
std::string Direction(const char* d) {
    return std::string("GET /goform/CfgPT_Direction?f_PT_DIRECTION=") + d;
}
// Moves carry negative actions in the table, such as -3 for command 3. The request for command 4
// has no step parameters, so its row spells it out instead of calling this.
std::string Action(int a) {
    return "GET /goform/ptact?f_mvaction=" + std::to_string(a) + "&f_ptHstep=-1&f_ptVstep=-1";
}

// One control aimed at one kit camera with its pan/tilt pages.
struct PanTiltRig {
    // The default password is one the pages accept; another one makes them answer 401. The sink is
    // advised before a command can be sent, so no EndPTCmd is missed.
    explicit PanTiltRig(int32_t family, const std::string& password = "secret")
        : pages(std::make_unique<PanTiltPages>(server)) {
        control->events().Advise(sink);
        Put(id::RemoteHost, Variant::BStr(Text("127.0.0.1")));
        Put(id::RemotePort, Variant::I4(server.port()));
        Put(id::Protocol, Variant::I4(family));
        Put(id::UserName, Variant::BStr(Text("admin")));
        Put(id::Password, Variant::BStr(Text(password)));
    }
    void Put(dispatch::DispId member, Variant value) {
        EXPECT_EQ(dispatch::PutProperty(*control, member, std::move(value)), S_OK);
    }
    // Returns what PT_CMD itself returns, which these tests expect to be -1 even where the command
    // later ends with 0 or 401. The outcome has to be read from Ends.
    int32_t Command(int32_t command) {
        Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(*control, id::PT_CMD, {Variant::I4(command)}, &result),
                  S_OK);
        return result.i4();
    }
    // The results of the EndPTCmd events so far.
    std::vector<int32_t> Ends() const {
        // Built anew from the sink on each call, in order of arrival, so a test can poll it while
        // events still come in.
        std::vector<int32_t> out;
        for (const auto& e : sink->events) {
            if (e.id == event::EndPTCmd) {
                out.push_back(e.args.at(0).i4());
            }
        }
        return out;
    }
    // A count and not a flag: it reads 2 while two commands wait on the camera.
    int32_t busy() const { return control->records().panTilt->PTBusy.load(); }

    // Members are built in this order and destroyed in reverse. The pages need the server at
    // construction, and the control goes away before the camera it talks to.
    HttpServer server;
    std::unique_ptr<PanTiltPages> pages;
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
    std::shared_ptr<foundation_test::RecordingSink> sink =
        std::make_shared<foundation_test::RecordingSink>();
};

// True once each rig has at least the given number of EndPTCmd events, false when kPatience runs
// out first. Surplus events pass here; the tests catch those by comparing the whole list from
// Ends.
bool PumpUntilEnds(const std::vector<std::unique_ptr<PanTiltRig>>& rigs, std::size_t each) {
    return window::PumpUntil(
        [&] {
            for (const auto& rig : rigs) {
                if (rig->Ends().size() < each) {
                    return false;
                }
            }
            return true;
        },
        testkit::kPatience);
}

TEST(PanTiltCommands, EachFamilySendsExactlyItsRequests) {
    struct Row {
        int32_t family;
        int32_t command;
        std::vector<std::string> sent;
        // What EndPTCmd carries: -1 also for a command that the family takes without sending
        // anything, such as 51 of family 3, and 0 for the numbers 9 and 60.
        int32_t result;
    };
    const std::vector<Row> rows = {
        {1, 4, {kSwingStop, Step(4)}, -1},
        {1, 0, {kSwingStop, Step(0)}, -1},
        {2, 8, {kSwingStop, Step(8)}, -1},
        {50, 3, {kSwingStop, Step(3)}, -1},
        {0, 7, {kSwingStop, Step(7)}, -1},
        {1, 50, {kSwingStop}, -1},  // the swing stop itself, once
        {2, 51, {kSwingStop, "POST /pantiltcontrol.cgi PanTiltSwingMode=1"}, -1},
        {1, 52, {kSwingStop, "POST /pantiltcontrol.cgi PanTiltSwingMode=2"}, -1},
        {1, 9, {kSwingStop}, 0},
        {3, 0, {Direction("up"), Direction("left")}, -1},
        {3, 4, {Direction("home")}, -1},
        {3, 5, {Direction("right")}, -1},
        {3, 8, {Direction("down"), Direction("right")}, -1},
        {3, 51, {}, -1},
        {3, 9, {}, 0},
        {4, 1, {Action(-1)}, -1},
        {4, 3, {Action(-3)}, -1},
        {4, 4, {"GET /goform/ptact?f_mvaction=2"}, -1},
        {4, 5, {Action(-4)}, -1},
        {4, 7, {Action(-2)}, -1},
        {4, 2, {}, -1},
        {4, 50, {}, -1},
        {4, 60, {}, 0},
    };
    // Every row at once, each on a control and camera of its own.
    std::vector<std::unique_ptr<PanTiltRig>> rigs;
    for (const Row& row : rows) {
        rigs.push_back(std::make_unique<PanTiltRig>(row.family));
        // The call returns -1 before the outcome is known, also for the rows whose event later
        // reports 0.
        EXPECT_EQ(rigs.back()->Command(row.command), -1);
    }
    // Fatal, because the comparisons below would read unfinished lists if an end were still
    // missing.
    ASSERT_TRUE(PumpUntilEnds(rigs, 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string what =
            "family " + std::to_string(row.family) + " command " + std::to_string(row.command);
        // Order and number both count here: for family 3, command 0, "left" before "up" fails, and
        // so does a third request.
        EXPECT_EQ(rigs[i]->pages->commands(), row.sent) << what;
        EXPECT_EQ(rigs[i]->Ends(), std::vector<int32_t>{row.result}) << what;
    }
}

TEST(PanTiltCommands, RefusedSwingStopIsTheResultAndNoStepFollows) {
    std::vector<std::unique_ptr<PanTiltRig>> rigs;
    rigs.push_back(std::make_unique<PanTiltRig>(1, "wrong"));
    EXPECT_EQ(rigs[0]->Command(4), -1);
    ASSERT_TRUE(PumpUntilEnds(rigs, 1));
    // The HTTP status of the refused stop takes the place of the usual -1.
    EXPECT_EQ(rigs[0]->Ends(), std::vector<int32_t>{401});
    // The pages do not list a refused request as a command, while the server still counts it. The
    // two checks together show that the stop went out and that Step(4) did not follow.
    EXPECT_TRUE(rigs[0]->pages->commands().empty());
    EXPECT_EQ(rigs[0]->server.requests().size(), 1u) << "only the swing stop was sent";
}

TEST(PanTiltCommands, TwoQuickCommandsEachSendItsOwn) {
    struct Row {
        int32_t family;
        int32_t first, second;
        std::vector<std::string> expected;  // in any order
    };
    // Each command makes its own swing stop, so commands 1 and 7 of family 1 give two stops and
    // two steps. In family 3 command 0 gives two directions and command 5 one, three in total.
    const Row rows[] = {
        {1, 1, 7, {kSwingStop, kSwingStop, Step(1), Step(7)}},
        {3, 0, 5, {Direction("up"), Direction("left"), Direction("right")}},
    };
    for (const Row& row : rows) {
        std::vector<std::unique_ptr<PanTiltRig>> rigs;
        rigs.push_back(std::make_unique<PanTiltRig>(row.family));
        PanTiltRig& rig = *rigs[0];
        // The hold has to come before the first command; otherwise that one could finish before
        // the second starts, and nothing would overlap.
        rig.pages->hold();
        EXPECT_EQ(rig.Command(row.first), -1);
        EXPECT_EQ(rig.Command(row.second), -1);
        // Both workers wait on the camera: both count as busy.
        ASSERT_TRUE(rig.pages->waitForCommands(2, testkit::kPatience));
        EXPECT_EQ(rig.busy(), 2);
        rig.pages->release();
        ASSERT_TRUE(PumpUntilEnds(rigs, 2));
        EXPECT_EQ(rig.Ends(), (std::vector<int32_t>{-1, -1}));
        // Polled and not read once, so the test does not depend on whether a worker leaves the
        // count before or after its end event arrives.
        EXPECT_TRUE(testkit::WaitUntil([&] { return rig.busy() == 0; }));
        std::vector<std::string> sent = rig.pages->commands();
        std::vector<std::string> expected = row.expected;
        // The two workers may interleave in any way, so both lists are sorted before they are
        // compared. Sorting keeps duplicates, so a missing second swing stop still fails.
        std::sort(sent.begin(), sent.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sent, expected) << "family " << row.family;
    }
}

}  // namespace
}  // namespace pv::imagecontrol
