/*
 * Protects values under a key and opens them again, checking that the same key gives back the same
 * value. Two kinds of failure are kept apart: text in the protected form that does not open yields
 * nullopt, while text outside that form is handed back as it stands. The form check is held to the
 * same division, true for stored values and false for the near misses.
 */
#include "pv/ini/value_protection.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::ini {
namespace {

TEST(ValueProtection, RoundTripsAnyValueWithoutClearText) {
    // The explicit length 11 takes in the embedded NUL and the literal's closing one; without it
    // the string would end at "lf".
    const std::string values[] = {"",
                                  "a",
                                  "secret",
                                  "exactly8",
                                  "p@ss w0rd with blanks",
                                  "ünïcödé ₤ password",
                                  std::string("cr\r\nlf\0nul", 11),
                                  std::string(1000, 'z')};
    for (const std::string& value : values) {
        const std::string stored = ProtectValue(value, "7k31");
        EXPECT_TRUE(IsProtectedForm(stored));
        for (unsigned char c : stored) {
            EXPECT_TRUE(c >= 0x21 && c <= 0x7e) << "non-printable in protected form";
        }
        // One to three characters can turn up in the encoded text by chance, and an empty string
        // is found at position 0 of any text.
        if (value.size() >= 4) {
            EXPECT_EQ(stored.find(value), std::string::npos) << "clear text in " << stored;
        }
        EXPECT_EQ(UnprotectValue(stored, "7k31"), value);
    }
    // A fresh nonce each time: the same password never looks the same twice.
    EXPECT_NE(ProtectValue("secret", "7k31"), ProtectValue("secret", "7k31"));
}

TEST(ValueProtection, OtherKeyOrDamageDoesNotOpen) {
    const std::string stored = ProtectValue("secret", "7k31");
    EXPECT_EQ(UnprotectValue(stored, "other"), std::nullopt);
    EXPECT_EQ(UnprotectValue(stored, ""), std::nullopt);

    std::string damaged = stored;
    // 'a' becomes 'b' and anything else becomes 'a', so the text is sure to change. Both are hex
    // digits, which keeps the damaged text from passing as clear text.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'a' ? 'b' : 'a';
    EXPECT_EQ(UnprotectValue(damaged, "7k31"), std::nullopt);
}

TEST(ValueProtection, ClearTextValuesComeBackUnchanged) {
    const std::string clear[] = {"",
                                 "secret",
                                 "{PV1}",
                                 "{PV1}short",
                                 "{PV1}0123456789abcdef0123456789abcdeZ",   // not hex
                                 "{PV1}0123456789abcdef0123456789abcdef0",  // odd length
                                 "{pv1}0123456789abcdef0123456789abcdef"};
    for (const std::string& text : clear) {
        EXPECT_FALSE(IsProtectedForm(text)) << text;
        EXPECT_EQ(UnprotectValue(text, "7k31"), text);
    }
}

}  // namespace
}  // namespace pv::ini
