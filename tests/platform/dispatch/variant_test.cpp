/*
 * Pins down how Variant stores typed values and converts them to another type. Most conversions
 * run through a table: each row supplies a source value, a target type and either the expected
 * result or the expectation of a type mismatch. The remaining tests cover what a table row cannot
 * show: null text against empty text, booleans other than 0 and -1, references that alias another
 * Variant, and direct accessors that refuse to convert. changeType reports through its HRESULT and
 * fills an output argument, so the result is examined only after S_OK.
 */
#include "platform/dispatch/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace pv::dispatch {
namespace {

// Both texts read as "" through str(), so only isNull() and Variant comparison can tell them
// apart. Code that compares the strings alone would lose the distinction.
TEST(Variant, NullTextStaysDistinctFromEmptyText) {
    Variant null = Variant::BStr(Text::Null());
    Variant empty = Variant::BStr(Text(""));
    EXPECT_TRUE(null.text().isNull());
    EXPECT_FALSE(empty.text().isNull());
    EXPECT_EQ(null.text().str(), "");
    EXPECT_NE(null, empty);
    EXPECT_EQ(null.type(), VarType::BStr);

    // A copy and a conversion to the same type keep the null.
    Variant converted;
    ASSERT_EQ(null.changeType(VarType::BStr, converted), S_OK);
    EXPECT_TRUE(converted.text().isNull());
    ASSERT_EQ(null.changeType(VarType::Variant, converted), S_OK);
    EXPECT_TRUE(converted.text().isNull());
    EXPECT_TRUE(Variant::ZeroOf(VarType::BStr).text().isNull());
}

// One row of the conversion table: changing `from` to type `to` must either produce `expected` or
// fail with a type mismatch.
struct Coercion {
    // Becomes the last part of the generated test name, so it must be unique within the table and
    // hold only letters, digits or underscores, as GoogleTest requires.
    const char* name;
    Variant from;
    VarType to;
    // When false, the test returns before looking at `expected`, which is why failing rows leave
    // that field as {}.
    bool converts;
    Variant expected;
};

// Needs no members of its own: GoogleTest hands each row to the test body through GetParam().
class VariantCoercion : public testing::TestWithParam<Coercion> {};

TEST_P(VariantCoercion, ChangesTypeLikeAutomation) {
    const Coercion& c = GetParam();
    // Starting from a value that no row expects exposes a changeType that returns S_OK without
    // writing its output.
    Variant out = Variant::I4(12345);  // must be replaced on success
    HRESULT hr = c.from.changeType(c.to, out);
    // Failing rows check the code only. What `out` holds after a failure is deliberately not
    // pinned by this test.
    if (!c.converts) {
        EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
        return;
    }
    // A fatal check, because comparing `out` after a failed conversion would only add misleading
    // messages.
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(out.type(), c.expected.type());
    EXPECT_EQ(out, c.expected);
}

// Numbers round half to even, so 2.5 gives 2 and 3.5 gives 4; text follows suit, "7.5" giving 8.
// Range is checked rather than wrapped: 32768 does not fit I2, and 0x100000001 must fail for I4
// instead of being cut to 1. 9.3e18 exceeds the largest I8, about 9.22e18. Text may have blanks
// around a number, but hex, empty and null text fail. An empty Variant becomes 0 or non-null empty
// text. The lowest I4 is spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Table, VariantCoercion,
    testing::Values(
        Coercion{"I2ToI4", Variant::I2(-7), VarType::I4, true, Variant::I4(-7)},
        Coercion{"I4ToI2", Variant::I4(32767), VarType::I2, true, Variant::I2(32767)},
        Coercion{"I4ToI2Overflow", Variant::I4(32768), VarType::I2, false, {}},
        Coercion{"I4ToI2Underflow", Variant::I4(-32769), VarType::I2, false, {}},
        Coercion{"R8ToI4RoundsHalfToEven", Variant::R8(2.5), VarType::I4, true, Variant::I4(2)},
        Coercion{"R8ToI4RoundsHalfToEvenUp", Variant::R8(3.5), VarType::I4, true, Variant::I4(4)},
        Coercion{"R8ToI4Negative", Variant::R8(-1.6), VarType::I4, true, Variant::I4(-2)},
        Coercion{"R8ToI4Overflow", Variant::R8(3e9), VarType::I4, false, {}},
        Coercion{"R8NanToI4",
                 Variant::R8(std::numeric_limits<double>::quiet_NaN()),
                 VarType::I4,
                 false,
                 {}},
        Coercion{"I4ToR8", Variant::I4(-3), VarType::R8, true, Variant::R8(-3.0)},
        Coercion{"BoolTrueToI4", Variant::Bool(VARIANT_TRUE), VarType::I4, true, Variant::I4(-1)},
        Coercion{"BoolTrueToI2", Variant::Bool(VARIANT_TRUE), VarType::I2, true, Variant::I2(-1)},
        Coercion{"I4NonzeroToBool", Variant::I4(5), VarType::Bool, true,
                 Variant::Bool(VARIANT_TRUE)},
        Coercion{"I2ZeroToBool", Variant::I2(0), VarType::Bool, true, Variant::Bool(VARIANT_FALSE)},
        Coercion{"TextToI4", Variant::BStr(" 42 "), VarType::I4, true, Variant::I4(42)},
        Coercion{"TextNegativeToI2", Variant::BStr("-12"), VarType::I2, true, Variant::I2(-12)},
        Coercion{"TextFractionToI4", Variant::BStr("7.5"), VarType::I4, true, Variant::I4(8)},
        Coercion{"TextToR8", Variant::BStr("1e3"), VarType::R8, true, Variant::R8(1000.0)},
        Coercion{"TextOverflowToI2", Variant::BStr("70000"), VarType::I2, false, {}},
        Coercion{"WordToI4", Variant::BStr("abc"), VarType::I4, false, {}},
        Coercion{"HexTextToI4", Variant::BStr("0x10"), VarType::I4, false, {}},
        Coercion{"EmptyTextToI4", Variant::BStr(""), VarType::I4, false, {}},
        Coercion{"NullTextToI4", Variant::BStr(Text::Null()), VarType::I4, false, {}},
        Coercion{"TextTrueToBool", Variant::BStr("True"), VarType::Bool, true,
                 Variant::Bool(VARIANT_TRUE)},
        Coercion{"TextFalseToBool", Variant::BStr("false"), VarType::Bool, true,
                 Variant::Bool(VARIANT_FALSE)},
        Coercion{"TextNumberToBool", Variant::BStr("0"), VarType::Bool, true,
                 Variant::Bool(VARIANT_FALSE)},
        Coercion{"TextWordToBool", Variant::BStr("yes"), VarType::Bool, false, {}},
        Coercion{"I4ToText", Variant::I4(-2147483647 - 1), VarType::BStr, true,
                 Variant::BStr("-2147483648")},
        Coercion{"I2ToText", Variant::I2(300), VarType::BStr, true, Variant::BStr("300")},
        Coercion{"R8ToText", Variant::R8(0.1), VarType::BStr, true, Variant::BStr("0.1")},
        Coercion{"BoolToText", Variant::Bool(VARIANT_TRUE), VarType::BStr, true,
                 Variant::BStr("-1")},
        Coercion{"EmptyToI4", Variant(), VarType::I4, true, Variant::I4(0)},
        Coercion{"EmptyToText", Variant(), VarType::BStr, true, Variant::BStr("")},
        Coercion{"AnyToVariant", Variant::I2(9), VarType::Variant, true, Variant::I2(9)},
        // 64-bit integers, as an address travels: exact both ways, and never
        // cut to 32 bits.
        Coercion{"I8AddressToText", Variant::I8(0x7ffd12345678), VarType::BStr, true,
                 Variant::BStr("140724908873336")},
        Coercion{"I8AboveI4ToI4", Variant::I8(0x100000001), VarType::I4, false, {}},
        Coercion{"I8BelowI4ToI4", Variant::I8(-2147483649), VarType::I4, false, {}},
        Coercion{"I8InRangeToI4", Variant::I8(-2147483647 - 1), VarType::I4, true,
                 Variant::I4(-2147483647 - 1)},
        Coercion{"I8LargestToI8", Variant::I8(std::numeric_limits<int64_t>::max()), VarType::I8,
                 true, Variant::I8(std::numeric_limits<int64_t>::max())},
        Coercion{"I4ToI8", Variant::I4(-5), VarType::I8, true, Variant::I8(-5)},
        Coercion{"BoolTrueToI8", Variant::Bool(VARIANT_TRUE), VarType::I8, true, Variant::I8(-1)},
        Coercion{"TextAddressToI8", Variant::BStr("140724908873336"), VarType::I8, true,
                 Variant::I8(0x7ffd12345678)},
        Coercion{"R8BeyondI8ToI8", Variant::R8(9.3e18), VarType::I8, false, {}},
        Coercion{"EmptyToI8", Variant(), VarType::I8, true, Variant::I8(0)}),
    [](const testing::TestParamInfo<Coercion>& info) { return info.param.name; });

// Separates storing a boolean from converting to one. Storage keeps the 16-bit value, so 1 stays 1
// and differs from VARIANT_TRUE, which is -1. Only a conversion from another type normalizes
// nonzero to -1.
TEST(Variant, BooleanKeepsItsValueAndConversionsSpellTrueAsMinusOne) {
    // A callee that stores a 16-bit boolean gives back what it was given.
    EXPECT_EQ(Variant::Bool(1).boolean(), 1);
    EXPECT_EQ(Variant::Bool(VARIANT_TRUE).boolean(), VARIANT_TRUE);
    EXPECT_EQ(Variant::Bool(0).boolean(), VARIANT_FALSE);
    EXPECT_NE(Variant::Bool(1), Variant::Bool(VARIANT_TRUE));
    Variant same;
    // Bool to Bool must copy instead of normalizing, otherwise the 1 would turn into -1 here.
    ASSERT_EQ(Variant::Bool(1).changeType(VarType::Bool, same), S_OK);
    EXPECT_EQ(same.boolean(), 1);
    Variant number;
    // The number comes from the stored value, not from its truth: a stored 1 gives 1, while the
    // table's VARIANT_TRUE gives -1.
    ASSERT_EQ(Variant::Bool(1).changeType(VarType::I4, number), S_OK);
    EXPECT_EQ(number, Variant::I4(1));
    // From any other type, true is -1.
    Variant converted;
    ASSERT_EQ(Variant::I4(1).changeType(VarType::Bool, converted), S_OK);
    EXPECT_EQ(converted.boolean(), VARIANT_TRUE);
}

// A reference aliases another Variant, so reads, writes and conversions through it act on the
// target. The target is a local that outlives both references here.
TEST(Variant, ReferenceReadsAndWritesItsTarget) {
    Variant target = Variant::I2(5);
    Variant ref = Variant::Ref(target);
    EXPECT_TRUE(ref.isRef());
    EXPECT_EQ(ref.type(), VarType::I2);  // the type of the value, not "reference"
    EXPECT_EQ(ref.i2(), 5);
    EXPECT_EQ(ref.toI4(), 5);

    // Assigning through deref() replaces the whole target, type included: the I2 slot now holds
    // text.
    ref.deref() = Variant::BStr("written");
    EXPECT_EQ(target.text().str(), "written");

    // A reference to a reference points at the final slot.
    Variant again = Variant::Ref(ref);
    // Checked on `target`, not on `ref`: the write must pass through both levels and must not
    // overwrite the first reference itself.
    again.deref() = Variant::I4(1);
    EXPECT_EQ(target, Variant::I4(1));

    // Converting a reference converts the value it points to.
    Variant out;
    ASSERT_EQ(again.changeType(VarType::BStr, out), S_OK);
    // The result is a plain value, so it no longer follows later changes to `target`.
    EXPECT_FALSE(out.isRef());
    EXPECT_EQ(out.text().str(), "1");
}

// The zero value has the requested type, not merely a zero that compares alike. VarType::Variant
// names no concrete type, so its zero is the empty Variant.
TEST(Variant, ZeroOfEveryType) {
    EXPECT_EQ(Variant::ZeroOf(VarType::I2), Variant::I2(0));
    EXPECT_EQ(Variant::ZeroOf(VarType::I4), Variant::I4(0));
    EXPECT_EQ(Variant::ZeroOf(VarType::I8), Variant::I8(0));
    EXPECT_EQ(Variant::ZeroOf(VarType::R8), Variant::R8(0.0));
    EXPECT_EQ(Variant::ZeroOf(VarType::Bool), Variant::Bool(VARIANT_FALSE));
    EXPECT_TRUE(Variant::ZeroOf(VarType::Variant).isEmpty());
    // Building a std::string makes the comparison go by characters; comparing two C strings with
    // EXPECT_EQ would compare their addresses.
    EXPECT_EQ(std::string(VarTypeName(VarType::I2)), "VT_I2");
    EXPECT_EQ(std::string(VarTypeName(VarType::I4)), "VT_I4");
    EXPECT_EQ(std::string(VarTypeName(VarType::I8)), "VT_I8");
}

// Direct accessors demand the exact stored type. Even I2 to I4, which changeType performs without
// loss, throws here, so callers must check type() or convert first.
TEST(Variant, WrongDirectAccessThrows) {
    EXPECT_THROW((void)Variant::I2(1).i4(), std::bad_variant_access);
    EXPECT_THROW((void)Variant().text(), std::bad_variant_access);
}

}  // namespace
}  // namespace pv::dispatch
