/*
 * Checks Invoke against a hand-written type table: name lookup, conversion of arguments, the state
 * of out and result slots, and the HRESULT of calls that are refused. Calls go through Sample,
 * whose handlers leave their traces in public fields, so a test can tell a call stopped by the
 * dispatcher from one that reached a handler. Refusals are rows of a table run by one
 * parameterised test. The tests build their own objects, so counts and stored values do not carry
 * over from one to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/dispatch.h"

namespace pv::dispatch {
namespace {

// kUnwritten and kColour are in the type table but Sample gives them no handler; the E_NOTIMPL
// test depends on that. 99 has to stay unused, since two tests take it as an id outside the table.
enum : DispId {
    kCount = 1,
    kName = 2,
    kAdd = 3,
    kUnwritten = 4,
    kSerial = 5,
    kColour = 6,
    kItem = 7,
    kSloppy = 8,
    kFlag = 9,
};

// The static is built on the first call and lives until the program ends, so Sample and
// BadRegistration can share one table by reference.
const TypeInfo& SampleType() {
    // A Retval parameter is not passed by the caller: Add lists four parameters but takes three
    // arguments, and "ok" comes back through the result pointer. The closing list maps the enum
    // name CamMode to I4, which the put of Flag needs for its conversion.
    static const TypeInfo type(
        "ISample", "{11111111-2222-3333-4444-555555555555}",
        {
            {kCount, "Count", kPropertyGet | kPropertyPut, "short", {}},
            {kName, "Name", kPropertyGet | kPropertyPut, "BSTR", {}},
            {kAdd,
             "Add",
             kMethod,
             {},
             {{"long", "a"},
              {"short", "b"},
              {"long", "sum", ParamDir::Out},
              {"VARIANT_BOOL", "ok", ParamDir::Retval}}},
            {kUnwritten,
             "Unwritten",
             kMethod,
             {},
             {{"BSTR", "text", ParamDir::Out}, {"double", "value", ParamDir::Out}}},
            {kSerial, "Serial", kPropertyGet, "long", {}},
            {kColour, "Colour", kPropertyGet | kPropertyPut, "OLE_COLOR", {}},
            {kItem, "Item", kPropertyGet, "BSTR", {{"long", "index"}}},
            {kSloppy, "Sloppy", kPropertyGet, "short", {}},
            {kFlag, "Flag", kPropertyPut, "CamMode", {}},
        },
        {{"CamMode", VarType::I4}});
    return type;
}

// A small object with handlers for most members of the table.
class Sample : public DispatchObject {
public:
    // The handlers that capture this are valid only while the object stays where it was
    // constructed.
    Sample() : DispatchObject(SampleType()) {
        onGet(kCount, [this] { return Variant::I2(count_); });
        // The value has already been converted to the declared short when the handler runs, so
        // v.i2() works even if the caller passed the text "12".
        onPut(kCount, [this](const Variant& v) {
            count_ = v.i2();
            return S_OK;
        });
        onGet(kName, [this] { return Variant::BStr(name_); });
        onPut(kName, [this](const Variant& v) {
            name_ = v.text();
            return S_OK;
        });
        // Inputs are indexed by position, but out parameters have a count of their own: out(0) is
        // "sum", the third parameter in the table. The counter goes up before anything else, so a
        // refused call can be shown never to have got here.
        on(kAdd, kMethod, [this](Call& call) {
            ++addCalls_;
            call.out(0) = Variant::I4(call.i4(0) + call.i2(1));
            call.result() = Variant::Bool(VARIANT_TRUE);
            return S_OK;
        });
        onGet(kSerial, [] { return Variant::I4(77); });
        on(kItem, kPropertyGet, [](Call& call) {
            call.result() = Variant::BStr("item" + std::to_string(call.i4(0)));
            return S_OK;
        });
        // Hands back a long for a short property: the caller still sees VT_I2.
        onGet(kSloppy, [] { return Variant::I4(12); });
        onPut(kFlag, [this](const Variant& v) {
            flag_ = v.i4();
            return S_OK;
        });
    }

    int16_t count_ = 0;
    Text name_;
    int addCalls_ = 0;
    int32_t flag_ = 0;
};

TEST(Invoke, NamesResolveIgnoringCase) {
    Sample s;
    DispId id = 0;
    EXPECT_EQ(s.GetIDsOfNames("add", id), S_OK);
    EXPECT_EQ(id, kAdd);
    EXPECT_EQ(s.GetIDsOfNames("COUNT", id), S_OK);
    EXPECT_EQ(id, kCount);
    EXPECT_EQ(s.GetIDsOfNames("Nothing", id), DISP_E_UNKNOWNNAME);
}

// One refused call. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores. The arguments stand in declared order, not reversed as in COM's
// DISPPARAMS.
struct Refusal {
    const char* name;
    DispId id;
    InvokeKind kind;
    std::vector<Variant> args;
    HRESULT expected;
};

class InvokeRefusal : public testing::TestWithParam<Refusal> {};

// Stands in the table for an out argument: the test passes a reference to a
// slot of its own there.
const Variant kOutSlot = Variant::BStr("<out slot>");

TEST_P(InvokeRefusal, IsRefusedBeforeTheHandlerRuns) {
    // A copy, because the marker arguments are replaced below and the shared parameter is const.
    Refusal r = GetParam();
    Sample s;
    Variant slot = Variant::BStr("untouched");
    for (Variant& a : r.args) {
        // The table cannot refer to a local of the test, so the marker is swapped for a reference
        // here. The comparison is by value: an ordinary argument with the same text would be
        // swapped too.
        if (a == kOutSlot) {
            a = Variant::Ref(slot);
        }
    }
    // Starts out filled, so that an empty result at the end proves Invoke cleared it even though
    // it refused the call.
    Variant result = Variant::BStr("stale");
    EXPECT_EQ(s.Invoke(r.id, r.kind, r.args, &result), r.expected);
    EXPECT_EQ(s.addCalls_, 0);
    EXPECT_EQ(s.count_, 0);
    EXPECT_EQ(slot, Variant::BStr("untouched"));  // a refused call writes no out slot
    EXPECT_TRUE(result.isEmpty());
}

// Argument counts are measured against the three that Add takes from a caller, so one is too few
// and four too many. The overflow rows lie just outside a short's range of -32768 to 32767: 40000
// and -40000 are refused, not wrapped. CombinedKinds needs the cast because or-ing two enumerators
// gives an integer; a call must name a single kind.
INSTANTIATE_TEST_SUITE_P(
    Table, InvokeRefusal,
    testing::Values(
        Refusal{"UnknownDispId", 99, kMethod, {}, DISP_E_MEMBERNOTFOUND},
        Refusal{"PutOnReadOnly", kSerial, kPropertyPut, {Variant::I4(1)}, DISP_E_MEMBERNOTFOUND},
        Refusal{"MethodCallOfProperty", kCount, kMethod, {}, DISP_E_MEMBERNOTFOUND},
        Refusal{"GetOfMethod", kAdd, kPropertyGet, {}, DISP_E_MEMBERNOTFOUND},
        Refusal{"TooFewArguments", kAdd, kMethod, {Variant::I4(1)}, DISP_E_BADPARAMCOUNT},
        Refusal{"TooManyArguments",
                kAdd,
                kMethod,
                {Variant::I4(1), Variant::I2(1), kOutSlot, Variant::I4(0)},
                DISP_E_BADPARAMCOUNT},
        Refusal{"PutWithoutValue", kCount, kPropertyPut, {}, DISP_E_BADPARAMCOUNT},
        Refusal{"GetWithArgument", kCount, kPropertyGet, {Variant::I4(1)}, DISP_E_BADPARAMCOUNT},
        Refusal{"TextThatIsNoNumber",
                kAdd,
                kMethod,
                {Variant::BStr("abc"), Variant::I2(1), kOutSlot},
                DISP_E_TYPEMISMATCH},
        Refusal{"ShortOverflow",
                kAdd,
                kMethod,
                {Variant::I4(1), Variant::I4(40000), kOutSlot},
                DISP_E_TYPEMISMATCH},
        Refusal{"OutParameterByValue",
                kAdd,
                kMethod,
                {Variant::I4(1), Variant::I2(1), Variant::I4(0)},
                DISP_E_TYPEMISMATCH},
        Refusal{"PutOverflow", kCount, kPropertyPut, {Variant::I4(-40000)}, DISP_E_TYPEMISMATCH},
        Refusal{"CombinedKinds",
                kCount,
                static_cast<InvokeKind>(kPropertyGet | kMethod),
                {},
                E_INVALIDARG}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(Invoke, ConvertsArgumentsToTheDeclaredTypes) {
    Sample s;
    // Holds text at first: the slot must take on the declared type as well as the value. "40"
    // becomes the long 40 and 2.0 the short 2, so the handler writes 42.
    Variant sum = Variant::BStr("stale");
    Variant ok;
    std::vector<Variant> args = {Variant::BStr("40"), Variant::R8(2.0), Variant::Ref(sum)};
    ASSERT_EQ(s.Invoke(kAdd, kMethod, args, &ok), S_OK);
    EXPECT_EQ(sum, Variant::I4(42));
    EXPECT_EQ(ok, Variant::Bool(VARIANT_TRUE));

    ASSERT_EQ(PutProperty(s, kCount, Variant::BStr("12")), S_OK);
    Variant count;
    ASSERT_EQ(GetProperty(s, kCount, count), S_OK);
    EXPECT_EQ(count, Variant::I2(12));

    // An enum and OLE_COLOR are 32-bit integers.
    ASSERT_EQ(PutProperty(s, kFlag, Variant::I2(3)), S_OK);
    // The short 3 was widened to I4 on the way, because the handler reads it with i4().
    EXPECT_EQ(s.flag_, 3);
}

// Null text and empty text are different values, and the difference must survive the conversion to
// BSTR.
TEST(Invoke, NullTextReachesTheControlAsNull) {
    Sample s;
    ASSERT_EQ(PutProperty(s, kName, Variant::BStr(Text::Null())), S_OK);
    EXPECT_TRUE(s.name_.isNull());
    ASSERT_EQ(PutProperty(s, kName, Variant::BStr("")), S_OK);
    EXPECT_FALSE(s.name_.isNull());
}

TEST(Invoke, ZeroFillsOutAndResultSlotsBeforeTheCall) {
    Sample s;
    // No handler: E_NOTIMPL, yet the out slots hold their types' zeros.
    Variant text = Variant::I4(5);
    // The slots begin with types other than the declared ones, so leaving them alone or clearing
    // only their values would fail the checks.
    Variant value = Variant::BStr("junk");
    Variant result = Variant::I4(99);
    std::vector<Variant> args = {Variant::Ref(text), Variant::Ref(value)};
    EXPECT_EQ(s.Invoke(kUnwritten, kMethod, args, &result), E_NOTIMPL);
    EXPECT_EQ(text.type(), VarType::BStr);
    EXPECT_TRUE(text.text().isNull());
    EXPECT_EQ(value, Variant::R8(0.0));
    EXPECT_TRUE(result.isEmpty());  // the method has no result

    // A get without a handler gives the property type's zero.
    Sample other;
    Variant colour = Variant::BStr("x");
    EXPECT_EQ(other.Invoke(kColour, kPropertyGet, {}, &colour), E_NOTIMPL);
    EXPECT_EQ(colour, Variant::I4(0));
}

// The handler returns I4(12), yet the declared type of the property decides what the caller gets:
// I2 holding 12.
TEST(Invoke, ResultComesBackInTheDeclaredType) {
    Sample s;
    Variant v;
    ASSERT_EQ(GetProperty(s, kSloppy, v), S_OK);
    EXPECT_EQ(v.type(), VarType::I2);
    EXPECT_EQ(v.i2(), 12);
}

// The index is converted like a method argument: the text "3" reaches the handler as the long 3.
TEST(Invoke, IndexedPropertyTakesItsIndex) {
    Sample s;
    Variant v;
    std::vector<Variant> args = {Variant::BStr("3")};
    ASSERT_EQ(s.Invoke(kItem, kPropertyGet, args, &v), S_OK);
    EXPECT_EQ(v.text().str(), "item3");
}

// The handler for Add writes call.result() in any case, so that must work when the caller gives no
// place for it. The out slot is still filled: 1 + 2 = 3.
TEST(Invoke, ResultMayBeOmitted) {
    Sample s;
    Variant sum;
    EXPECT_EQ(InvokeMethod(s, kAdd, {Variant::I4(1), Variant::I2(2), Variant::Ref(sum)}), S_OK);
    EXPECT_EQ(sum, Variant::I4(3));
}

// Lets a test register an empty handler under an id and kind of its choice.
class BadRegistration : public DispatchObject {
public:
    BadRegistration() : DispatchObject(SampleType()) {}
    void add(DispId id, InvokeKind kind) {
        on(id, kind, [](Call&) { return S_OK; });
    }
};

// Id and kind must both match the table: Serial exists but is read-only, so a put handler for it
// throws while a get handler is accepted.
TEST(Invoke, HandlerForAMemberOutsideTheTableIsAnError) {
    BadRegistration b;
    EXPECT_THROW(b.add(99, kMethod), std::invalid_argument);
    EXPECT_THROW(b.add(kSerial, kPropertyPut), std::invalid_argument);
    EXPECT_NO_THROW(b.add(kSerial, kPropertyGet));
}

}  // namespace
}  // namespace pv::dispatch
