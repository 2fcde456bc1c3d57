// The IImage members of the request layer and the parameter table, called by
// DISPID as a host calls them, against the loopback test camera.
#include "imagecontrol/control/cgi_feature.h"

#include <gtest/gtest.h>

#include <string>

#include "family4_page.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "test_support.h"

namespace pv::imagecontrol {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using http::kParameterChanged;
using http::ParameterTable;
namespace id = dispid;

// A control pointed at the loopback test camera, family 4.
struct CameraFixture {
    // The constructor writes the records directly, so a test starts without any property put
    // having run. The one-second timeouts keep a silent camera from holding a test up. The account
    // is the one behind the Authorization value the tests expect: "admin:kelpo" encodes to
    // YWRtaW46a2VscG8=.
    CameraFixture() {
        ConnectionSettings& c = *control.records().connection;
        c.RemoteHost.set(testkit::HttpServer::kHost);
        c.RemotePort = camera.port();
        c.TimeOut = 1;
        c.ConnTimeOut = 1;
        c.Protocol = kFamilyGoform;
        c.UserName.set("admin");
        c.Password.set("kelpo");
    }
    ConnectionSettings& connection() { return *control.records().connection; }
    http::CgiSession& http() { return *control.records().cgi; }

    // The camera is declared first so that it outlives the control: members are destroyed in
    // reverse order, and the control may still hold a connection to it.
    testkit::HttpServer camera;
    ImageServer control{ControlSettings{}};
};

using http::test::kFamily4Page;

class MembersTest : public ::testing::Test {
protected:
    // `expected` is the HRESULT of the call, separate from the value it returns: a member can
    // succeed with S_OK and still answer 0 for a refused request.
    Variant Call(dispatch::DispId member, std::initializer_list<Variant> args,
                 dispatch::HRESULT expected = dispatch::S_OK) {
        return foundation_test::CallMember(object, member, args, expected);
    }
    int32_t CallLong(dispatch::DispId member, std::initializer_list<Variant> args) {
        return Call(member, args).i4();
    }
    std::string CallText(dispatch::DispId member, std::initializer_list<Variant> args) {
        return Call(member, args).text().str();
    }
    Variant Get(dispatch::DispId member) { return foundation_test::GetMember(object, member); }
    void Put(dispatch::DispId member, Variant value) {
        EXPECT_EQ(dispatch::PutProperty(object, member, std::move(value)), S_OK);
    }
    static Variant Str(const char* text) { return Variant::BStr(Text(text)); }
    // A null text is not the same as Str(""): DeviceSerialNo keeps its old text on a null put, and
    // PostCmd rejects a null path with E_INVALIDARG.
    static Variant Null() { return Variant::BStr(Text::Null()); }

    // Serves `page` at the control's default path and has the control read it into the table. The
    // load is the camera's request 0, so a test that posts afterwards looks at requests()[1]. On
    // failure ASSERT_EQ leaves this helper but not the calling test.
    void LoadPage(const std::string& page) {
        f.camera.route("/goform/serial",
                       testkit::HttpResponse{"HTTP/1.0 200 OK\r\nContent-Length: " +
                                             std::to_string(page.size()) + "\r\n\r\n" + page});
        ASSERT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(1)}), -1);
    }

    CameraFixture f;
    ImageServer& object = f.control;
};

TEST_F(MembersTest, ReadsAPageIntoTheTableAndLooksUpBySection) {
    LoadPage(kFamily4Page);
    // Section headers take slots of their own: the page fills six, and slot 3, counted from 0, is
    // the [Video] header.
    EXPECT_EQ(Get(id::ParameterNum).i4(), 6);
    EXPECT_EQ(Get(id::CGIALLValue).text().str(), kFamily4Page);
    EXPECT_EQ(CallText(id::GetParameterValueEx, {Str("Video"), Str("IP")}), "1");
    EXPECT_EQ(CallText(id::GetParameterValue, {Str("IP")}), "10.0.0.2");
    EXPECT_EQ(CallText(id::GetParameterValueEx, {Str("Net"), Str("IP")}), "10.0.0.2");
    // A missing name gives "ERROR" from the plain lookup, but a missing section gives "" from the
    // Ex lookup, so a caller cannot test both the same way.
    EXPECT_EQ(CallText(id::GetParameterValue, {Str("Gateway")}), "ERROR");
    EXPECT_EQ(CallText(id::GetParameterValueEx, {Str("Audio"), Str("IP")}), "");
    EXPECT_EQ(CallText(id::GetParameterName, {Variant::I4(3)}), "[Video]");
    EXPECT_EQ(CallText(id::GetParameterName, {Variant::I4(6)}), "");
    // Null texts leave the result unset: the host gets an empty text.
    EXPECT_TRUE(Call(id::GetParameterValue, {Null()}).text().isNull());
    EXPECT_TRUE(Call(id::GetParameterValueEx, {Str("Video"), Null()}).text().isNull());

    ASSERT_EQ(f.camera.requests().size(), 1u);
    EXPECT_EQ(f.camera.requests()[0],
              "GET /goform/serial HTTP/1.0\r\nUser-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46a2VscG8=\r\nConnection: Keep-Alive\r\n"
              "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(Get(id::DeviceSerialNo).text().str(), "YWRtaW46a2VscG8=");  // cached
}

TEST_F(MembersTest, Family4PostsTheChangedLinesAndEverySectionHeader) {
    LoadPage(kFamily4Page);
    // The plain set needs a name that exists and adds nothing for Gateway. SetParameterValueEx
    // appends what it misses: Rate is already in the page, but [Audio] and Volume=5 take two new
    // slots, so 6 becomes 8.
    EXPECT_EQ(CallLong(id::SetParameterValue, {Str("Gateway"), Str("1")}), 0);
    EXPECT_EQ(Get(id::ParameterNum).i4(), 6);
    EXPECT_EQ(CallLong(id::SetParameterValueEx, {Str("Video"), Str("Rate"), Variant::I2(15)}), -1);
    EXPECT_EQ(CallLong(id::SetParameterValueEx, {Str("Audio"), Str("Volume"), Str("5")}), -1);
    EXPECT_EQ(Get(id::ParameterNum).i4(), 8);

    f.camera.route("/goform/serial", testkit::HttpResponse{"HTTP/1.0 200 OK\r\n\r\n"});
    EXPECT_EQ(CallLong(id::PostCGIConfig, {Variant::I4(1)}), -1);
    EXPECT_EQ(f.connection().longErrCode->load(), 20);
    // Unchanged lines stay out, but a header goes out even when nothing below it changed, as
    // [Network] shows. The lines are 11 + 9 + 9 + 9 + 10 bytes long, so Content-Length is 48.
    const std::string body = "[Network]\r\n[Video]\r\nRate=15\r\n[Audio]\r\nVolume=5\r\n";
    ASSERT_EQ(f.camera.requests().size(), 2u);
    EXPECT_EQ(f.camera.requests()[1],
              "POST /goform/serial HTTP/1.0\r\nContent-Type: text/plain\r\nUser-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46a2VscG8=\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    // Posting does not reset the states.
    EXPECT_EQ(f.http().WithParameters([](ParameterTable& t) { return t.slot(5).state; }),
              kParameterChanged);
}

TEST_F(MembersTest, Family5PostsAmpersandJoinedPairsAndAccepts302) {
    f.connection().Protocol = kFamilySystemPages;
    // The table is filled by hand, so no page load comes first and the post is request 0.
    // Splitting at "&" gives three slots; user is never set and so stays out of the body.
    f.http().WithParameters([](ParameterTable& t) {
        t.Clear();
        t.Split("user=a&pass=b&mode=1", "&");
    });
    EXPECT_EQ(CallLong(id::SetParameterValue, {Str("pass"), Str("x&y=z")}), -1);
    EXPECT_EQ(CallLong(id::SetParameterValue, {Str("mode"), Variant()}), -1);
    const std::string reply = "HTTP/1.0 302 Found\r\nLocation: /\r\n\r\n";
    f.camera.route("/goform/serial", testkit::HttpResponse{reply});
    EXPECT_EQ(CallLong(id::PostCGIConfig, {Variant::I4(0)}), -1);
    ASSERT_EQ(f.camera.requests().size(), 1u);
    const std::string post = f.camera.requests()[0];
    // Each pair sent ends in "&", the last one too: "pass=x&y=z&" is 11 bytes and "mode=0&" is 7,
    // which makes 18. The empty variant became "0".
    EXPECT_TRUE(post.ends_with("Content-Length: 18\r\n\r\npass=x&y=z&mode=0&")) << post;
    // After this post CGIALLValue holds the whole reply with status line and headers, whereas
    // after a page load it holds the body alone.
    EXPECT_EQ(Get(id::CGIALLValue).text().str(), reply);
}

TEST_F(MembersTest, OtherFamiliesLeaveTheResultUnsetAndSendNothing) {
    f.connection().Protocol = kFamilyHttpJpeg;
    EXPECT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(1)}), 0);
    EXPECT_EQ(CallLong(id::PostCGIConfig, {Variant::I4(1)}), 0);
    // Connections are counted rather than requests, which also catches a connection opened with
    // nothing sent on it.
    EXPECT_EQ(f.camera.connectionCount(), 0);
}

TEST_F(MembersTest, LineBreaksNeverReachTheCamera) {
    LoadPage(kFamily4Page);
    // A changed value that would add lines to the CR LF joined body.
    EXPECT_EQ(CallLong(id::SetParameterValue, {Str("Mask"), Str("0\r\nAdmin=1")}), -1);
    // The set above succeeds and stores the line break; the refusal comes at the post, before a
    // connection is opened.
    EXPECT_EQ(CallLong(id::PostCGIConfig, {Variant::I4(1)}), 0);
    // Texts that would go into the request line or a header.
    Put(id::CGIAPNAME, Str("/goform/serial HTTP/1.0\r\nX-Evil: 1\r\n"));
    EXPECT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(0)}), 0);
    Put(id::CGIAPNAME, Str("/goform/serial"));
    f.connection().UserName.set("admin\r\nX-Evil: 1");
    // The page load left an authorization value cached. It is emptied so that the new user name
    // would have to be encoded afresh, besides being sent as User-Agent.
    Put(id::DeviceSerialNo, Str(""));
    EXPECT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(0)}), 0);
    f.connection().UserName.set("admin");
    Put(id::DeviceSerialNo, Str("abc\nX-Evil: 1"));
    EXPECT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(0)}), 0);
    EXPECT_EQ(CallLong(id::PostCmd, {Str("/cmd\r\nX-Evil: 1"), Str("a"), Variant::I4(10)}), 0);
    EXPECT_EQ(f.camera.connectionCount(), 1);  // only the page load
}

TEST_F(MembersTest, PostCmdCutsItsTextsAndRefusesLengthsBelowOne) {
    f.camera.setFallback(testkit::HttpResponse{"HTTP/1.0 200 OK\r\n\r\n"});
    EXPECT_EQ(CallLong(id::PostCmd, {Str("/cmd"), Str("abc"), Variant::I4(0)}), 0);
    EXPECT_EQ(CallLong(id::PostCmd, {Str("/cmd"), Str("abc"), Variant::I4(-5)}), 0);
    EXPECT_EQ(f.camera.connectionCount(), 0);
    Call(id::PostCmd, {Null(), Str("abc"), Variant::I4(10)}, E_INVALIDARG);

    // One character less than the length is kept, so 3 leaves "ab". CR LF CR LF follows the text,
    // which makes the body 2 + 4 = 6 bytes.
    EXPECT_EQ(CallLong(id::PostCmd, {Str("/cmd"), Str("abcdef"), Variant::I4(3)}), -1);
    // The path has 601 characters and is cut to 499, while a length far above the text's own is
    // accepted.
    std::string longPath = "/" + std::string(600, 'p');
    EXPECT_EQ(CallLong(id::PostCmd, {Str(longPath.c_str()), Str("x"), Variant::I4(100000)}), -1);
    ASSERT_EQ(f.camera.requests().size(), 2u);
    EXPECT_TRUE(f.camera.requests()[0].starts_with("POST /cmd HTTP/1.0\r\n"));
    EXPECT_TRUE(f.camera.requests()[0].ends_with("Content-Length: 6\r\n\r\nab\r\n\r\n"));
    EXPECT_TRUE(f.camera.requests()[1].starts_with("POST " + longPath.substr(0, 499) + " HTTP"));
}

TEST_F(MembersTest, StoredTextsAndTheCount) {
    Put(id::CGIAPNAME, Null());
    EXPECT_EQ(Get(id::CGIAPNAME).text().str(), "/goform/serial");
    Put(id::CGIAPNAME, Str(std::string(100, 'a').c_str()));
    EXPECT_EQ(Get(id::CGIAPNAME).text().str(), std::string(63, 'a'));
    Put(id::CGIALLValue, Str("x"));
    // A null put clears CGIALLValue, whereas CGIAPNAME above and DeviceSerialNo below keep the
    // text they had.
    Put(id::CGIALLValue, Null());
    EXPECT_EQ(Get(id::CGIALLValue).text().str(), "");
    Put(id::CGIALLValue, Str(std::string(12000, 'v').c_str()));
    EXPECT_EQ(Get(id::CGIALLValue).text().str().size(), 9999u);
    Put(id::DeviceSerialNo, Str("cached"));
    Put(id::DeviceSerialNo, Null());
    EXPECT_EQ(Get(id::DeviceSerialNo).text().str(), "cached");

    // The count is held to 0 to 200: 1000 becomes 200 and -1 becomes 0. Raising it exposes slots
    // that were not filled, which read as "", up to the last one at 199.
    Put(id::ParameterNum, Variant::I4(1000));
    EXPECT_EQ(Get(id::ParameterNum).i4(), 200);
    EXPECT_EQ(CallText(id::GetParameterName, {Variant::I4(199)}), "");
    Put(id::ParameterNum, Variant::I4(-1));
    EXPECT_EQ(Get(id::ParameterNum).i4(), 0);
    Call(id::ClearParameter, {});
    EXPECT_EQ(Get(id::ParameterNum).i4(), 0);
}

TEST_F(MembersTest, SetValuesFromVariants) {
    LoadPage("A=1\r\nB=2\r\nC=3\r\nD=4\r\nE=5\r\n");
    struct Case {
        const char* name;
        Variant value;
        std::string stored;
    };
    // Values of different types end up as text: an empty variant gives "0", true gives "-1", and
    // 70 letters are cut to 63.
    const Case cases[] = {
        {"A", Variant::I2(-12), "-12"},
        {"B", Variant::I4(70000), "70000"},
        {"C", Variant(), "0"},
        {"D", Variant::Bool(dispatch::VARIANT_TRUE), "-1"},
        {"E", Str(std::string(70, 't').c_str()), std::string(63, 't')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallLong(id::SetParameterValue, {Str(c.name), c.value}), -1) << c.name;
        EXPECT_EQ(CallText(id::GetParameterValue, {Str(c.name)}), c.stored) << c.name;
    }
    // A null name answers 0 with S_OK, unlike the null path of PostCmd, which fails the call
    // itself.
    EXPECT_EQ(Call(id::SetParameterValue, {Null(), Str("1")}).i4(), 0);
}

TEST_F(MembersTest, Base64Members) {
    EXPECT_EQ(CallText(id::Base64En, {Str("cam")}), "Y2Ft");
    EXPECT_EQ(CallText(id::Base64De, {Str("Y2Ft")}), "cam");
    EXPECT_EQ(CallText(id::Base64De, {Str("Y2 Ft")}), "ERROR");
}

TEST_F(MembersTest, EmptyCredentialsSendAnEmptyAuthorization) {
    f.connection().UserName.set("");
    f.connection().Password.set("");
    f.camera.setFallback(testkit::HttpResponse{"HTTP/1.0 200 OK\r\n\r\n"});
    EXPECT_EQ(CallLong(id::GetCGIConfig, {Variant::I4(0)}), -1);
    ASSERT_EQ(f.camera.requests().size(), 1u);
    // With both texts empty nothing is encoded, not even the colon between them, which would give
    // "Og==". The header line is still sent.
    EXPECT_NE(f.camera.requests()[0].find("\r\nAuthorization: Basic \r\n"), std::string::npos);
}

}  // namespace
}  // namespace pv::imagecontrol
