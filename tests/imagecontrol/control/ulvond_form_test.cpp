// The Ulvond family's web forms carry the host's texts form-encoded: "&",
// "=" and blanks in a login name or a cookie add no field of their own, and
// the login token the host programs hand over already encoded reaches the
// camera encoded once, as the kit camera's login page takes it.
#include <gtest/gtest.h>

#include <string>

#include "http_server.h"
#include "imagecontrol/control/form_value.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "test_support.h"
#include "ulvond_camera.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Text;
using dispatch::Variant;
using testkit::HttpServer;
namespace id = dispid;

TEST(FormFieldValue, EncodesWhatIsNotEncodedYet) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"123456789012345", "123456789012345"},
        {"a&f_LOGIN=b", "a%26f_LOGIN%3Db"},
        {"two words", "two+words"},
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"line\r\nbreak", "line%0D%0Abreak"},
        // The host programs' encoded token stays as it is.
        {"%8Ftok+en%2B%3D", "%8Ftok+en%2B%3D"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormFieldValue(c.text), std::optional<std::string>(c.value)) << c.text;
    }
    EXPECT_EQ(FormFieldValue(std::string(1024, 'a')), std::nullopt) << "longer than a request";
}

class UlvondFormTest : public foundation_test::MemberCallsTest {
protected:
    void SetUp() override {
        Put(id::RemoteHost, Str("127.0.0.1"));
        Put(id::RemotePort, Variant::I4(web.port()));
        Put(id::Protocol, Variant::I4(3));
        Put(id::TimeOut, Variant::I4(3));
    }
    dispatch::IDispatch& MemberTarget() override { return *control; }
    static Variant Str(const std::string& text) { return Variant::BStr(Text(text)); }

    // The bodies of the requests to `path` (its query for a GET).
    std::vector<std::string> Bodies(const std::string& path) const {
        std::vector<std::string> bodies;
        for (const std::string& request : web.requests()) {
            const std::size_t target = request.find(' ') + 1;
            if (request.compare(target, path.size(), path) != 0) {
                continue;
            }
            const std::string rest = request.substr(target + path.size());
            bodies.push_back(rest[0] == '?' ? rest.substr(1, rest.find(' ') - 1)
                                            : testkit::RequestBody(request));
        }
        return bodies;
    }

    HttpServer web;
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

TEST_F(UlvondFormTest, TheLoginTheAudioAndTheLogoutFormsAddNoField) {
    testkit::UlvondCameraConfig config;
    config.login = "%8Ftok+en";  // a token as the host programs encode it
    testkit::UlvondCamera camera(web, config);

    // A name and a cookie that would each add a field of their own.
    EXPECT_EQ(Call(id::UlvondLogin, {Str("x&f_LOGIN=%8Ftok+en"), Str("1=2&f_CookieValue=3")}).i4(),
              0);
    Put(id::UserName, Str("x&f_LOGIN=%8Ftok+en"));
    Put(id::Password, Str("4 5"));
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);
    // The host's own token logs in, once encoded as it was.
    EXPECT_EQ(Call(id::UlvondLogin, {Str("%8Ftok+en"), Str("123456789012345")}).i4(), -1);
    EXPECT_EQ(camera.sessions(), std::set<std::string>{"123456789012345"});
    EXPECT_EQ(Bodies("/goform/formLogin"),
              (std::vector<std::string>{
                  "f_CookieValue=1%3D2%26f_CookieValue%3D3&f_LOGIN=x%26f_LOGIN%3D%8Ftok+en",
                  "f_CookieValue=4+5&f_LOGIN=x%26f_LOGIN%3D%8Ftok+en",
                  "f_CookieValue=123456789012345&f_LOGIN=%8Ftok+en"}));

    Call(id::UlvondAudioON, {Str("7&B3=Restart")});
    EXPECT_EQ(Bodies("/goform/Play_Audio_On").at(0), "f_CookieValue=7%26B3%3DRestart");
    Call(id::Ulvond_Logout, {Str("8&x=y")});
    EXPECT_EQ(Bodies("/goform/formLogout").at(0), "f_CookieValue=8%26x%3Dy");
}

}  // namespace
}  // namespace pv::imagecontrol
