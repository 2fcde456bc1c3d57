/*
 * Tests the class registry file from writing to use: entries are written by the registration
 * command in a child process, by Registry in this process, or by hand, then read back through
 * Registry and CreateObject. The fixture gives its tests a fresh temporary folder with a path for
 * the registry file. Register and Unregister report by text, where an empty string means success.
 * A Registry object is expected to see changes made to its file after it was constructed, even by
 * another process.
 */
#include "platform/dispatch/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <thread>
#include <vector>

#include "child_process.h"

namespace pv::dispatch {
namespace {

// These must equal the class ids that the two builds of the test control register. Parse gives an
// optional that is dereferenced unchecked, so the text has to be well formed.
const Guid kClsidA = *Guid::Parse("{5E0A3C10-1111-4000-8000-00000000A001}");
const Guid kClsidB = *Guid::Parse("{5E0A3C10-2222-4000-8000-00000000A002}");

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pv-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Only the path is set; no file is created. The tests of refused input rely on this when
        // they check that the file still does not exist.
        file_ = dir_ / "classes.reg";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the command to its end and returns the exit code. The tests expect 0 for success, 1
    // when the library cannot be registered and 2 for wrong usage.
    int Regsvr(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PV_PVREGSVR};
        argv.insert(argv.end(), args.begin(), args.end());
        return pv::testing::Run(argv);
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

// Keeps every event for later checks. The arguments are copied because the span only views the
// sender's array, which in the test control is a local that is gone once Fire's caller returns.
class RecordingSink : public IEventSink {
public:
    HRESULT OnEvent(DispId id, std::span<const Variant> args) override {
        calls.push_back({id, std::vector<Variant>(args.begin(), args.end())});
        return S_OK;
    }
    std::vector<std::pair<DispId, std::vector<Variant>>> calls;
};

TEST_F(RegistryTest, RegisterCreateAndUnregisterThroughTheCommand) {
    ASSERT_EQ(Regsvr({"--registry", file_.string(), PV_TEST_CONTROL_A}), 0);

    Registry registry(file_);
    EXPECT_EQ(registry.Resolve("PvTest.Control.1"), kClsidA);
    EXPECT_EQ(registry.Resolve("pvtest.control"), kClsidA);  // names ignore case
    EXPECT_EQ(registry.Resolve(kClsidA.str()), kClsidA);
    // The registry holds the resolved path of the library, so the expected path is made canonical
    // before the comparison.
    EXPECT_EQ(registry.ServerOf(kClsidA), std::filesystem::canonical(PV_TEST_CONTROL_A));
    const std::string key = "CLSID\\" + kClsidA.str();
    EXPECT_EQ(registry.Value(key, "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.Value(key, "ProgID"), "PvTest.Control.1");
    EXPECT_EQ(registry.Value(key, "VersionIndependentProgID"), "PvTest.Control");
    EXPECT_EQ(registry.Value(key, "TypeLib"), "{5E0A3C10-0003-4000-8000-00000000A001}");
    EXPECT_EQ(registry.Value(key, "Control"), "");
    EXPECT_EQ(registry.Value("ProgID\\PvTest.Control", "CurVer"), "PvTest.Control.1");
    EXPECT_EQ(registry.Value("TypeLib\\{5E0A3C10-0003-4000-8000-00000000A001}", "Path"),
              std::filesystem::canonical(PV_TEST_CONTROL_A).string());

    std::shared_ptr<Control> byProgId;
    std::shared_ptr<Control> byClsid;
    ASSERT_EQ(CreateObject(registry, "PvTest.Control", byProgId), S_OK);
    ASSERT_EQ(CreateObject(registry, kClsidA.str(), byClsid), S_OK);
    ASSERT_TRUE(byProgId && byClsid);

    // Late-bound calls by name and DISPID; both objects live in one loaded copy.
    DispId add = 0;
    DispId instances = 0;
    ASSERT_EQ(byProgId->GetIDsOfNames("Add", add), S_OK);
    ASSERT_EQ(byProgId->GetIDsOfNames("Instances", instances), S_OK);
    Variant sum;
    // The second argument is text and is converted to the declared long, so the sum is 2 + 40 =
    // 42.
    ASSERT_EQ(
        InvokeMethod(*byProgId, add, {Variant::I4(2), Variant::BStr("40"), Variant::Ref(sum)}),
        S_OK);
    EXPECT_EQ(sum, Variant::I4(42));
    Variant live;
    // Asked of one object but counting both: a result of 2 shows that they share the library's
    // static counter.
    ASSERT_EQ(GetProperty(*byClsid, instances, live), S_OK);
    EXPECT_EQ(live, Variant::I4(2));

    auto sink = std::make_shared<RecordingSink>();
    uint32_t cookie = byProgId->events().Advise(sink);
    DispId ping = 0;
    ASSERT_EQ(byProgId->GetIDsOfNames("Ping", ping), S_OK);
    ASSERT_EQ(InvokeMethod(*byProgId, ping, {}), S_OK);
    // Checked right after the call with no message loop between, so Ping must deliver its event
    // before it returns.
    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0].second.at(0).type(), VarType::I4);
    EXPECT_EQ(sink->calls[0].second.at(1).type(), VarType::I2);
    EXPECT_EQ(byProgId->events().Unadvise(cookie), S_OK);

    byClsid.reset();
    // The count falls to 1 only if releasing the last reference really destroyed the other
    // control.
    ASSERT_EQ(GetProperty(*byProgId, instances, live), S_OK);
    EXPECT_EQ(live, Variant::I4(1));
    byProgId.reset();

    ASSERT_EQ(Regsvr({"-u", "--registry", file_.string(), PV_TEST_CONTROL_A}), 0);
    // The same Registry object as before the command ran, so it must not answer from entries it
    // read earlier.
    EXPECT_FALSE(registry.Resolve("PvTest.Control.1"));
    EXPECT_FALSE(registry.ServerOf(kClsidA));
    EXPECT_FALSE(registry.Value("TypeLib\\{5E0A3C10-0003-4000-8000-00000000A001}", "Path"));
    std::shared_ptr<Control> gone;
    EXPECT_EQ(CreateObject(registry, "PvTest.Control", gone), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateObject(registry, kClsidA.str(), gone), REGDB_E_CLASSNOTREG);
}

// Wrong usage and a library that will not load give different exit codes. The last check shows
// that a failed registration does not even create the registry file.
TEST_F(RegistryTest, CommandRefusesBadInput) {
    EXPECT_EQ(Regsvr({}), 2);
    EXPECT_EQ(Regsvr({"--bogus", PV_TEST_CONTROL_A}), 2);
    EXPECT_EQ(Regsvr({"--registry", file_.string(), (dir_ / "missing.so").string()}), 1);
    std::ofstream(dir_ / "not-a-library.so") << "text";
    EXPECT_EQ(Regsvr({"--registry", file_.string(), (dir_ / "not-a-library.so").string()}), 1);
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(RegistryTest, CreateObjectReportsWhatIsMissing) {
    Registry registry(file_);
    std::shared_ptr<Control> object;
    EXPECT_EQ(CreateObject(registry, "No.Such.Class", object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateObject(registry, "{00000000-0000-0000-0000-000000000001}", object),
              REGDB_E_CLASSNOTREG);

    // Registered, but the library is gone or is no library.
    std::ofstream(file_) << "[CLSID\\" << kClsidA.str()
                         << "]\nInprocServer32=" << (dir_ / "gone.so").string() << "\n"
                         << "[ProgID\\Gone.1]\nCLSID=" << kClsidA.str() << "\n"
                         << "[CLSID\\" << kClsidB.str() << "]\nInprocServer32=" << file_.string()
                         << "\n";
    // The ProgID leads to a CLSID and that to a path, so the lookup succeeds and only loading
    // fails; hence a different code from an unregistered class. The second class names the
    // registry file itself as its library: a file that exists but cannot be loaded.
    EXPECT_EQ(CreateObject(registry, "Gone.1", object), CO_E_DLLNOTFOUND);
    EXPECT_EQ(CreateObject(registry, kClsidB.str(), object), CO_E_DLLNOTFOUND);
    EXPECT_FALSE(object);
}

// Both commands read, change and rewrite the same file, so without a lock the later writer could
// drop the other's entry. Whether they collide depends on timing, hence the eight rounds, each
// with a new file so that an entry from an earlier round cannot hide a loss.
TEST_F(RegistryTest, TwoCommandsAtOnceKeepBothEntries) {
    for (int round = 0; round < 8; ++round) {
        std::filesystem::path file = dir_ / ("round" + std::to_string(round) + ".reg");
        pid_t a = pv::testing::Start({PV_PVREGSVR, "--registry", file.string(), PV_TEST_CONTROL_A});
        pid_t b = pv::testing::Start({PV_PVREGSVR, "--registry", file.string(), PV_TEST_CONTROL_B});
        ASSERT_EQ(pv::testing::Wait(a), 0);
        ASSERT_EQ(pv::testing::Wait(b), 0);
        Registry registry(file);
        EXPECT_EQ(registry.Resolve("PvTest.Control.1"), kClsidA) << "round " << round;
        EXPECT_EQ(registry.Resolve("PvTest.Other.1"), kClsidB) << "round " << round;
    }
}

// Builds a module that exists only as data. The same number gives the same identity again, so a
// test can rebuild the module to compare. The CLSID ends in n + 1 padded to twelve digits: n = 3
// gives 000000000004. n must not be negative, or the text would no longer parse.
ModuleInfo SyntheticModule(int n) {
    char clsid[64];
    std::snprintf(clsid, sizeof clsid, "{00000000-0000-4000-8000-%012d}", n + 1);
    ModuleInfo m;
    m.name = "Synthetic" + std::to_string(n);
    ClassInfo c;
    c.clsid = *Guid::Parse(clsid);
    c.progId = "Synthetic.Class" + std::to_string(n) + ".1";
    c.versionIndependentProgId = "Synthetic.Class" + std::to_string(n);
    m.classes.push_back(std::move(c));
    return m;
}

TEST_F(RegistryTest, ConcurrentRegistrationsInOneProcessLoseNothing) {
    constexpr int kThreads = 12;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock and nothing is
    // reallocated under them.
    std::vector<std::string> errors(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Each thread opens its own Registry, so the protection has to work between objects on
            // the same file, not merely inside one.
            Registry registry(file_);
            errors[i] =
                registry.Register(SyntheticModule(i), "/opt/lib" + std::to_string(i) + ".so");
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    Registry registry(file_);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(errors[i], "");
        ModuleInfo m = SyntheticModule(i);
        EXPECT_EQ(registry.Resolve(m.classes[0].progId), m.classes[0].clsid) << i;
        // These libraries need not exist: registering stores the path and does not load the file.
        EXPECT_EQ(registry.ServerOf(m.classes[0].clsid),
                  std::filesystem::path("/opt/lib" + std::to_string(i) + ".so"));
    }
    // No temporary file is left beside the registry.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        // A name starting with a dot adds 100, so a single leftover temporary file pushes the sum
        // past 2 whatever else is there.
        files += entry.path().filename().string().starts_with(".") ? 100 : 1;
    }
    EXPECT_EQ(files, 2);  // the registry and its lock file
}

TEST_F(RegistryTest, RegisteringAgainReplacesAndUnregisterKeepsOthers) {
    Registry registry(file_);
    ModuleInfo first = SyntheticModule(1);
    ASSERT_EQ(registry.Register(first, "/opt/first.so"), "");
    ASSERT_EQ(registry.Register(first, "/opt/moved.so"), "");
    EXPECT_EQ(registry.ServerOf(first.classes[0].clsid), std::filesystem::path("/opt/moved.so"));

    // Another class takes over the ProgID: the old class's entries go.
    ModuleInfo second = SyntheticModule(2);
    // The second module keeps its own CLSID but claims both ProgIDs of the first.
    second.classes[0].progId = first.classes[0].progId;
    second.classes[0].versionIndependentProgId = first.classes[0].versionIndependentProgId;
    ASSERT_EQ(registry.Register(second, "/opt/second.so"), "");
    EXPECT_EQ(registry.Resolve(first.classes[0].progId), second.classes[0].clsid);
    EXPECT_FALSE(registry.ServerOf(first.classes[0].clsid));

    // Unregistering the old class does not take the ProgID from the new one.
    ASSERT_EQ(registry.Unregister(first), "");
    // Unregister succeeded although the first class had no entries left, and it compared owners
    // before touching the ProgID.
    EXPECT_EQ(registry.Resolve(first.classes[0].progId), second.classes[0].clsid);
    ASSERT_EQ(registry.Unregister(second), "");
    EXPECT_FALSE(registry.Resolve(first.classes[0].progId));
}

TEST_F(RegistryTest, RefusesValuesThatWouldBreakTheFile) {
    Registry registry(file_);
    ModuleInfo m = SyntheticModule(3);
    // Written as it stands, this would close its own section header and open a second section of
    // the caller's choosing.
    m.classes[0].progId = "Bad]\n[CLSID\\x";
    EXPECT_NE(registry.Register(m, "/opt/x.so"), "");
    m = SyntheticModule(3);
    // A line break in a value would end it early and leave the rest as a line of its own.
    m.classes[0].description = "two\nlines";
    EXPECT_NE(registry.Register(m, "/opt/x.so"), "");
    m = SyntheticModule(3);
    m.classes[0].clsid = Guid{};
    EXPECT_NE(registry.Register(m, "/opt/x.so"), "");
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// Lower-case digits are accepted, but str() writes upper case. The bytes follow the order of the
// text, so bytes[0] is 0x22, unlike the in-memory layout of a Windows GUID on a little-endian
// machine.
TEST(Guid, ParsesTheBracedFormOnly) {
    auto g = Guid::Parse("{2288cdc8-4183-4d0d-ab18-d76afc605cdd}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->str(), "{2288CDC8-4183-4D0D-AB18-D76AFC605CDD}");
    EXPECT_EQ(g->bytes[0], 0x22);
    EXPECT_EQ(g->bytes[15], 0xDD);
    // In order: empty, no braces, a digit short, a character too many, a wrong separator and a
    // digit that is not hexadecimal.
    for (const char* bad :
         {"", "2288CDC8-4183-4D0D-AB18-D76AFC605CDD", "{2288CDC8-4183-4D0D-AB18-D76AFC605CD}",
          "{2288CDC8-4183-4D0D-AB18-D76AFC605CDDX}", "{2288CDC8+4183-4D0D-AB18-D76AFC605CDD}",
          "{2288CDC8-4183-4D0D-AB18-D76AFC605CDG}"}) {
        EXPECT_FALSE(Guid::Parse(bad)) << bad;
    }
}

}  // namespace
}  // namespace pv::dispatch
