// The control host: its command line, its late-bound calls, and the program
// itself run headless against the test control.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "host_calls.h"
#include "host_options.h"
#include "platform/dispatch/dispatch.h"

namespace pv::tools {
namespace {

using namespace pv::dispatch;

// Tests the control host in three layers. ParseHostOptions turns arguments into settings and an
// ordered list of HostAction values. RunAction applies such an action to a DispatchObject by
// member name and writes a report line, checked here against the small HostSample object. The
// fixture then starts the real program and looks for the same kind of report lines in its standard
// output, after registering the test control in a registry inside a temporary folder.
TEST(HostOptions, ParsesActionsInOrder) {
    std::string error;
    auto o = ParseHostOptions(
        {"PvTest.Control", "--registry", "/r.reg", "--size", "320x200", "--set", "BKText=a=b",
         "--call", "Add=1,2", "--call", "Ping", "--design", "--grab", "/x.png"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->progId, "PvTest.Control");
    EXPECT_EQ(o->registry, "/r.reg");
    EXPECT_EQ(o->width, 320);
    EXPECT_EQ(o->height, 200);
    EXPECT_FALSE(o->userMode);
    // Only --set and --call become actions; --design and --grab change other settings.
    ASSERT_EQ(o->actions.size(), 3u);
    EXPECT_EQ(o->actions[0].kind, HostAction::Set);
    EXPECT_EQ(o->actions[0].member, "BKText");
    // The argument is split at its first = only, so a value may hold further ones.
    EXPECT_EQ(o->actions[0].value, "a=b");
    EXPECT_EQ(o->actions[1].args, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(o->actions[2].args.empty());
    EXPECT_EQ(o->quitAfterMs, 1000);  // a grab needs an end

    auto d = ParseHostOptions({}, error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->progId, "Pictavox.Image");
    EXPECT_FALSE(d->quitAfterMs);
}

TEST(HostOptions, RefusesBadArguments) {
    // Every list has an element, so args[0] in the message is valid. In "--size 0x10" the x
    // separates a width of 0 from a height of 10; it is not a hexadecimal number.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--set", "NoValue"},
                                               {"--set", "=1"},
                                               {"--set"},
                                               {"--call", "=1"},
                                               {"--size", "10"},
                                               {"--size", "0x10"},
                                               {"--quit-after", "-5"},
                                               {"--bogus"},
                                               {"A.B", "C.D"}}) {
        std::string error;
        EXPECT_FALSE(ParseHostOptions(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// The ids 1 to 3 must match those the HostSample constructor registers handlers for. The static is
// built once, so the returned reference stays valid for the objects and the event formatting that
// use it.
const TypeInfo& HostSampleType() {
    static const TypeInfo type("IHostSample", "{11111111-2222-3333-4444-555555555556}",
                               {
                                   {1, "Colour", kPropertyGet | kPropertyPut, "OLE_COLOR", {}},
                                   {2, "Label", kPropertyGet | kPropertyPut, "BSTR", {}},
                                   {3,
                                    "Divide",
                                    kMethod,
                                    {},
                                    {{"long", "a"},
                                     {"short", "b"},
                                     {"long", "quotient", ParamDir::Out},
                                     {"VARIANT_BOOL", "ok", ParamDir::Retval}}},
                               });
    return type;
}

// Records what was set, for the checks after the table has run. The put handlers capture this, so
// an object must stay where it was constructed.
class HostSample : public DispatchObject {
public:
    HostSample() : DispatchObject(HostSampleType()) {
        onPut(1, [this](const Variant& v) {
            colour = v.i4();
            return S_OK;
        });
        onPut(2, [this](const Variant& v) {
            label = v.text().str();
            return S_OK;
        });
        on(3, kMethod, [](Call& c) {
            // Returns before any output is assigned; the table expects such a call to report
            // quotient 0 and result 0.
            if (c.i2(1) == 0) {
                return E_INVALIDARG;
            }
            // Out parameters are indexed on their own: out(0) is quotient, though it is declared
            // third. For 9 and 2 the integer division gives 4.
            c.out(0) = Variant::I4(c.i4(0) / c.i2(1));
            // VARIANT_TRUE is -1, hence "VT_BOOL -1" in the expected report.
            c.result() = Variant::Bool(VARIANT_TRUE);
            return S_OK;
        });
    }
    int32_t colour = 0;
    std::string label;
};

TEST(HostCalls, SetAndCallByName) {
    struct Case {
        HostAction action;
        HRESULT hr;
        const char* report;
    };
    // Names match regardless of case and the report uses the declared spelling, so colour comes
    // back as Colour. The member's type decides how text is read: 0x10 stays text for Label, while
    // red is a type mismatch for Colour. Divide takes just its two inputs from the caller.
    const Case cases[] = {
        {{HostAction::Set, "colour", "0x00FF00", {}}, S_OK, "Set Colour=0x00FF00: S_OK"},
        {{HostAction::Set, "Colour", "&HFF", {}}, S_OK, "Set Colour=&HFF: S_OK"},
        {{HostAction::Set, "Colour", "12", {}}, S_OK, "Set Colour=12: S_OK"},
        {{HostAction::Set, "Colour", "red", {}},
         DISP_E_TYPEMISMATCH,
         "Set Colour=red: DISP_E_TYPEMISMATCH"},
        {{HostAction::Set, "Label", "0x10", {}}, S_OK, "Set Label=0x10: S_OK"},
        {{HostAction::Set, "Nothing", "1", {}},
         DISP_E_UNKNOWNNAME,
         "Nothing: no such member (DISP_E_UNKNOWNNAME)"},
        {{HostAction::Call, "Divide", "", {"9", "2"}},
         S_OK,
         "Call Divide: S_OK result=VT_BOOL -1 quotient=VT_I4 4"},
        {{HostAction::Call, "Divide", "", {"9", "0"}},
         E_INVALIDARG,
         "Call Divide: E_INVALIDARG result=VT_BOOL 0 quotient=VT_I4 0"},
        {{HostAction::Call, "Divide", "", {"9"}},
         DISP_E_BADPARAMCOUNT,
         "Call Divide: DISP_E_BADPARAMCOUNT"},
        {{HostAction::Call, "Divide", "", {"9", "1", "1"}},
         DISP_E_BADPARAMCOUNT,
         "Call Divide: DISP_E_BADPARAMCOUNT"},
        {{HostAction::Call, "Colour", "", {}},
         DISP_E_MEMBERNOTFOUND,
         "Call Colour: DISP_E_MEMBERNOTFOUND"},
    };
    // One object serves all rows, so the final values depend on row order: Colour becomes
    // 0x00FF00, 0xFF, then 12, and the refused red leaves 12 in place.
    HostSample sample;
    for (const Case& c : cases) {
        std::string report;
        EXPECT_EQ(RunAction(sample, c.action, report), c.hr) << c.report;
        EXPECT_EQ(report, c.report);
    }
    EXPECT_EQ(sample.colour, 12);
    EXPECT_EQ(sample.label, "0x10");
}

TEST(HostCalls, DescribesValuesAndEvents) {
    EXPECT_EQ(FormatValue(Variant()), "VT_EMPTY");
    EXPECT_EQ(FormatValue(Variant::BStr(Text::Null())), "VT_BSTR null");
    EXPECT_EQ(FormatValue(Variant::BStr("")), "VT_BSTR \"\"");
    EXPECT_EQ(FormatValue(Variant::I2(-3)), "VT_I2 -3");
    const Variant args[] = {Variant::I4(2), Variant::I2(1)};
    EXPECT_EQ(FormatEvent(HostSampleType(), 3, args), "Divide(VT_I4 2, VT_I2 1)");
    // An id the type does not describe falls back to its number, as the unnamed HRESULT below
    // falls back to hexadecimal.
    EXPECT_EQ(FormatEvent(HostSampleType(), 99, {}), "#99()");
    EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80001234u)), "0x80001234");
}

// The program itself, headless, with the test control in a registry of its own.
class ControlHostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pv-controlhost-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        registry_ = (dir_ / "classes.reg").string();
        ASSERT_EQ(pv::testing::Run({PV_PVREGSVR, "--registry", registry_, PV_TEST_CONTROL_A}), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the program with a limit of 60 seconds and returns its result. Each run names the same
    // two output files, so read them before the next call.
    int Host(std::vector<std::string> args) {
        args.insert(args.begin(), PV_CONTROLHOST);
        pv::testing::SpawnOptions o;
        o.stdoutFile = (dir_ / "out.txt").string();
        o.stderrFile = (dir_ / "err.txt").string();
        return pv::testing::WaitFor(pv::testing::Start(args, o), std::chrono::seconds(60));
    }
    // A file that cannot be opened gives an empty string.
    std::string Read(const char* name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    std::string registry_;
};

TEST_F(ControlHostProgram, ShowsTheControlAndItsEvents) {
    std::string png = (dir_ / "grab.png").string();
    // The event comes by a message after PingLater was called, so the host has to keep running;
    // --quit-after gives it 800 ms.
    ASSERT_EQ(Host({"PvTest.Control", "--registry", registry_, "--size", "300x200", "--set",
                    "BackColor=0x0000FF", "--set", "BKText=Hi", "--set", "Count=4", "--call",
                    "Add=40,2", "--call", "PingLater", "--grab", png, "--quit-after", "800"}),
              0)
        << Read("err.txt");
    std::string out = Read("out.txt");
    EXPECT_NE(out.find("Set BackColor=0x0000FF: S_OK"), std::string::npos) << out;
    EXPECT_NE(out.find("Call Add: S_OK sum=VT_I4 42"), std::string::npos) << out;
    // The event came from a worker thread's message, fired on the host's thread.
    EXPECT_NE(out.find("Event Pinged(VT_I4 1, VT_I2 4)"), std::string::npos) << out;

    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 0, 0));  // OLE colour 0x0000FF is red
}

// Exit status 2 means the command line was refused; 1 covers both a control that cannot be created
// and an action that failed.
TEST_F(ControlHostProgram, ReportsWhatFails) {
    EXPECT_EQ(Host({"--bogus"}), 2);
    EXPECT_EQ(Host({"No.Such.Control", "--registry", registry_}), 1);
    EXPECT_NE(Read("err.txt").find("REGDB_E_CLASSNOTREG"), std::string::npos);
    // A failing action is shown, and the exit status says so.
    EXPECT_EQ(Host({"PvTest.Control", "--registry", registry_, "--set", "Nothing=1", "--quit-after",
                    "0"}),
              1);
    EXPECT_NE(Read("out.txt").find("Nothing: no such member"), std::string::npos);
}

}  // namespace
}  // namespace pv::tools
