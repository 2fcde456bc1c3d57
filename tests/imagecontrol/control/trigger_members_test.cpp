// The output trigger members: family 0 against the kit's family-0 camera
// (the states read from the trigger bytes, a trigger switched, the camera's
// refusals, a camera that never answers the connect), families 1 and 2
// against the kit's trigger page.
#include <gtest/gtest.h>

#include <future>

#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/http/camera_admin_pages.h"
#include "live_support.h"
#include "proprietary_camera.h"
#include "unanswering_peer.h"
#include "waits.h"
#include "web_admin_camera.h"

namespace pv::imagecontrol {
namespace {

using dispatch::S_OK;
using dispatch::Variant;
using testkit::kPatience;
using testkit::ProprietaryCamera;
using testkit::ProprietaryCameraOptions;

class TriggerMembersTest : public ::testing::Test {
protected:
    void SetUp() override { control = std::make_unique<live_test::ControlOnPanel>(); }
    ProprietaryCameraOptions Camera(const std::string& greeting = "0200") const {
        ProprietaryCameraOptions o;
        o.pictures = {"unused"};
        o.greeting = greeting;
        o.userName = "operator";
        o.password = "s3cret";
        return o;
    }
    void Target(int port, const std::string& password = "s3cret") {
        control->Aim(kFamilyProprietary, port, "operator", password);
    }
    struct Read {
        int32_t result;
        Variant trig1, trig2;
    };
    Read GetTriggers() {
        Read r{};
        Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(*control->server, dispid::GetOutputTriggerValue,
                                         {Variant::Ref(r.trig1), Variant::Ref(r.trig2)}, &result),
                  S_OK);
        r.result = result.i4();
        return r;
    }
    int32_t SetTrigger(int32_t index, int32_t value) {
        Variant result;
        EXPECT_EQ(dispatch::InvokeMethod(*control->server, dispid::SetOutputTriggerValue,
                                         {Variant::I4(index), Variant::I4(value)}, &result),
                  S_OK);
        return result.i4();
    }
    static long EndCodes(const ProprietaryCamera& camera) {
        const auto codes = camera.codes();
        return std::count(codes.begin(), codes.end(), "1111");
    }
    std::unique_ptr<live_test::ControlOnPanel> control;
};

TEST_F(TriggerMembersTest, StatesAreReadFromTheTriggerBytes) {
    struct Case {
        std::string greeting;
        std::array<int8_t, 2> states;
    };
    const Case cases[] = {
        {"0200", {1, 0}},
        {"0501", {0, 1}},
        {"0301", {-1, 1}},  // 0xFF reads as -1
        {"0202", {127, -128}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.greeting);
        ProprietaryCameraOptions o = Camera(k.greeting);
        o.triggers = k.states;
        ProprietaryCamera camera(o);
        Target(camera.port());
        const Read r = GetTriggers();
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.trig1.i4(), k.states[0]);
        EXPECT_EQ(r.trig2.i4(), k.states[1]);
        EXPECT_TRUE(camera.waitFor([&] { return EndCodes(camera) == 1; }, kPatience));
        EXPECT_EQ(camera.codes().back(), "1111");
    }
}

TEST_F(TriggerMembersTest, ATriggerIsSwitched) {
    ProprietaryCameraOptions o = Camera("0301");
    ProprietaryCamera camera(o);
    Target(camera.port());
    EXPECT_EQ(SetTrigger(2, 1), -1);
    EXPECT_EQ(camera.triggers(), (std::array<int8_t, 2>{0, 1}));
    EXPECT_TRUE(camera.waitFor([&] { return EndCodes(camera) == 1; }, kPatience));
    EXPECT_EQ(SetTrigger(1, 0xFF), -1);
    EXPECT_EQ(camera.triggers(), (std::array<int8_t, 2>{-1, 1}));
    const Read r = GetTriggers();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.trig1.i4(), -1);
    EXPECT_EQ(r.trig2.i4(), 1);
}

TEST_F(TriggerMembersTest, FailuresGiveZero) {
    struct Case {
        const char* name;
        ProprietaryCameraOptions options;
        std::string password;
    };
    std::vector<Case> cases;
    cases.push_back({"refused login", Camera("0301"), "wrong"});
    cases.push_back({"unknown greeting", Camera("0999"), "s3cret"});
    ProprietaryCameraOptions shortAnswer = Camera();
    shortAnswer.triggerAnswerSize = 9;
    cases.push_back({"answer shorter than 10 bytes", shortAnswer, "s3cret"});
    ProprietaryCameraOptions shortForm = Camera();
    shortForm.setTriggerReply = "0502";
    cases.push_back({"set answered in the short form", shortForm, "s3cret"});
    ProprietaryCameraOptions otherReply = Camera();
    otherReply.setTriggerReply = "0999";
    cases.push_back({"set answered by another code", otherReply, "s3cret"});
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool readFails = k.options.setTriggerReply == "0210";
        ProprietaryCamera camera(k.options);
        control->s().connection->TimeOut = 1;  // the short answer is waited out
        Target(camera.port(), k.password);
        if (readFails) {
            const Read r = GetTriggers();
            EXPECT_EQ(r.result, 0);
        }
        // Only the camera with the short trigger answer takes a set.
        const bool setWorks = readFails && k.options.greeting == "0200";
        EXPECT_EQ(SetTrigger(1, 1), setWorks ? -1 : 0);
        if (setWorks) {
            EXPECT_TRUE(camera.waitFor([&] { return EndCodes(camera) == 1; }, kPatience));
        } else {
            EXPECT_EQ(EndCodes(camera), 0);
        }
    }
}

TEST_F(TriggerMembersTest, AnUnansweringCameraReturnsWithinTheConnectTimeOut) {
    // The connect is never answered: the call must come back after
    // ConnTimeOut, not after the system's own connect time-out of minutes.
    testkit::UnansweringPeer silent;
    Target(silent.port());
    control->s().connection->ConnTimeOut = 1;
    auto read = std::async(std::launch::async, [&] {
        Variant t1, t2, result;
        dispatch::InvokeMethod(*control->server, dispid::GetOutputTriggerValue,
                               {Variant::Ref(t1), Variant::Ref(t2)}, &result);
        return result.i4();
    });
    ASSERT_EQ(read.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(read.get(), 0);
    auto set = std::async(std::launch::async, [&] {
        Variant result;
        dispatch::InvokeMethod(*control->server, dispid::SetOutputTriggerValue,
                               {Variant::I4(1), Variant::I4(1)}, &result);
        return result.i4();
    });
    ASSERT_EQ(set.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(set.get(), 0);
}

TEST_F(TriggerMembersTest, WebFamiliesReadAndSwitchThroughTheTriggerPage) {
    for (int32_t family : {kFamilyHttpJpeg, kFamilyHttpMjpeg}) {
        SCOPED_TRACE(family);
        testkit::HttpServer server;
        testkit::WebAdminCameraConfig config;
        config.userName = "operator";
        config.password = "s3cret";
        testkit::WebAdminCamera camera(server, config);
        camera.setTriggers({1, 0});
        Target(server.port());
        control->s().connection->Protocol = family;
        const Read r = GetTriggers();
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.trig1.i4(), 1);
        EXPECT_EQ(r.trig2.i4(), 0);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().front(),
                  "GET /IOCONTROL.CGI HTTP/1.0\r\nUser-Agent: agent name\r\n"
                  "Content-length:0\r\nAuthorization: Basic b3BlcmF0b3I6czNjcmV0\r\n\r\n");
        EXPECT_EQ(SetTrigger(2, 1), -1);
        EXPECT_EQ(camera.triggers(), (std::array<int, 2>{1, 1}));
        EXPECT_TRUE(server.requests().back().ends_with("\r\n\r\nTrigger2=1\r\n\r\n"));
    }
}

TEST_F(TriggerMembersTest, WebFamiliesRefusalsAndFailedSwitches) {
    struct Case {
        const char* name;
        std::string password;
        std::string setReply;
        std::size_t reads;  // requests a failed read makes
        std::size_t sets;   // requests a failed set makes
    };
    const Case cases[] = {
        // "Password Error" ends each at once.
        {"wrong password", "wrong", "HTTP/1.0 204 No Content\r\n\r\n", 1, 1},
        // Only 204 counts as switched: both attempts are made.
        {"set answered 200", "s3cret", "HTTP/1.0 200 OK\r\n\r\n", 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testkit::HttpServer server;
        testkit::WebAdminCameraConfig config;
        config.userName = "operator";
        config.password = "s3cret";
        config.triggerSetReply = k.setReply;
        testkit::WebAdminCamera camera(server, config);
        Target(server.port(), k.password);
        control->s().connection->Protocol = kFamilyHttpJpeg;
        if (k.reads != 0) {
            EXPECT_EQ(GetTriggers().result, 0);
            EXPECT_EQ(server.requests().size(), k.reads);
        }
        const std::size_t before = server.requests().size();
        EXPECT_EQ(SetTrigger(1, 1), 0);
        EXPECT_EQ(server.requests().size() - before, k.sets);
    }
}

TEST(TriggerPage, Replies) {
    const struct {
        const char* name;
        std::string reply;
        std::optional<std::pair<int, int>> values;
    } cases[] = {
        {"both states", "HTTP/1.0 200 OK\r\n\r\nTrigger1=1&Trigger2=0&ImageUpload=0\r\n\r\n",
         std::make_pair(1, 0)},
        {"no ImageUpload", "HTTP/1.0 200 OK\r\n\r\nTrigger1=1&Trigger2=0\r\n\r\n", std::nullopt},
        {"no second header end", "HTTP/1.0 200 OK\r\n\r\nTrigger1=1&Trigger2=0&ImageUpload=0",
         std::nullopt},
        {"negative", "HTTP/1.0 200 OK\r\n\r\nTrigger1=-1&Trigger2=0&ImageUpload=0\r\n\r\n",
         std::nullopt},
        {"empty value", "HTTP/1.0 200 OK\r\n\r\nTrigger1=&Trigger2=0&ImageUpload=0\r\n\r\n",
         std::nullopt},
        {"other status",
         "HTTP/1.0 404 Not Found\r\n\r\nTrigger1=1&Trigger2=0&ImageUpload=0\r\n\r\n", std::nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::optional<http::TriggerValues> v = http::ParseTriggerReply(k.reply);
        ASSERT_EQ(v.has_value(), k.values.has_value());
        if (v) {
            EXPECT_EQ(v->trigger1, k.values->first);
            EXPECT_EQ(v->trigger2, k.values->second);
        }
    }
}

}  // namespace
}  // namespace pv::imagecontrol
