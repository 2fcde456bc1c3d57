#include "imagecontrol/http/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "pv/base/base64.h"

namespace pv::http {
namespace {

using base::Base64Decode;
using base::Base64Encode;

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10.
const Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    for (const Vector& v : kRfc4648) {
        EXPECT_EQ(Base64Encode(v.plain), v.encoded) << v.plain;
        EXPECT_EQ(Base64Decode(v.encoded), v.plain) << v.encoded;
        EXPECT_EQ(Base64EnMember(v.plain), v.encoded);
        EXPECT_EQ(Base64DeMember(v.encoded), v.plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64, ThreeCharactersGiveFourWithoutPaddingAndComeBack) {
    std::string encoded = Base64EnMember("cam");
    EXPECT_EQ(encoded, "Y2Ft");
    EXPECT_EQ(Base64DeMember(encoded), "cam");
}

TEST(Base64, PlusAndSlashAreTheValues62And63) {
    EXPECT_EQ(Base64Decode("+/+/"), std::string("\xFB\xFF\xBF"));
    EXPECT_EQ(Base64Decode("////"), std::string("\xFF\xFF\xFF"));
    EXPECT_EQ(Base64Decode("++++"), std::string("\xFB\xEF\xBE"));
}

TEST(Base64, DecoderErrorCases) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Zm9v YmFy", "ERROR"},     // white space is outside the alphabet
        {"Zm9v\r\nYmFy", "ERROR"},  // and so are line breaks
        {"Zm9v\xC3\xA4", "ERROR"},  // bytes of 128 or more
        {"Zm9v-_", "ERROR"},        // the URL alphabet is not this one
        {"QQ==junk!", "A"},         // decoding ends at the first '='
        {"QUFBQ", "AAA"},           // a last group of one character gives nothing
        {"QUFBQUE", "AAAAA"},       // of three characters two bytes
        {"QQBC", "A"},              // the text ends at the first zero byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64DeMember(c.in), c.out) << c.in;
    }
}

TEST(Base64, DecoderRefusesResultsAbove1023Bytes) {
    std::string exact;
    for (int i = 0; i < 341; ++i) {
        exact += "QUJD";  // "ABC"
    }
    EXPECT_EQ(Base64DeMember(exact).size(), 1023u);
    EXPECT_EQ(Base64DeMember(exact + "QQ=="), "ERROR");
}

TEST(Base64, EncoderMemberTakes1023CharactersAndHandsOutAtMost1024) {
    std::string text(2000, 'x');
    std::string encoded = Base64EnMember(text);
    ASSERT_EQ(encoded.size(), 1024u);
    EXPECT_EQ(encoded, Base64Encode(std::string(768, 'x')));
}

}  // namespace
}  // namespace pv::http
