// Where the class registry lives when nobody names a file: in the settings
// folder (XDG_CONFIG_HOME, else the home folder from the password database),
// never in a folder that other users can change, whose registry could name a
// library that every host then loads. $PV_CLASS_REGISTRY names the file
// instead, under the same rule.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "environment_guard.h"
#include "platform/dispatch/registry.h"
#include "temp_folder.h"

namespace pv::dispatch {
namespace {

namespace stdfs = std::filesystem;
using test::EnvironmentGuard;
using test::TempFolder;

const Guid kClsidA = *Guid::Parse("{5E0A3C10-1111-4000-8000-00000000A001}");

TEST(RegistryPath, TheEnvironmentNamesTheFileWhereOnlyTheUserCanWrite) {
    TempFolder folder;
    EnvironmentGuard env;
    env.set("PV_CLASS_REGISTRY", (folder / "my.reg").string());
    base::PathResult found = DefaultRegistryPath();
    ASSERT_TRUE(found) << found.error;
    EXPECT_EQ(found.path, folder / "my.reg");

    env.set("PV_CLASS_REGISTRY", "/tmp/pv-planted-classes.reg");
    found = DefaultRegistryPath();
    EXPECT_FALSE(found);
    EXPECT_NE(found.error.find("every user"), std::string::npos) << found.error;
}

TEST(RegistryPath, WithoutItTheSettingsFolder) {
    TempFolder folder;
    EnvironmentGuard env;
    env.set("PV_CLASS_REGISTRY", std::nullopt);
    env.set("XDG_CONFIG_HOME", folder.path().string());
    const base::PathResult found = DefaultRegistryPath();
    ASSERT_TRUE(found) << found.error;
    EXPECT_EQ(found.path, folder / "pelorix" / "classes.reg");

    env.set("XDG_CONFIG_HOME", "/tmp");
    EXPECT_FALSE(DefaultRegistryPath());
}

// pvregsvr run without --registry, with `env` added to this environment;
// its exit code.
int RegisterDefault(const std::vector<std::string>& env, const stdfs::path& errors) {
    pv::testing::SpawnOptions options;
    options.env = env;
    options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    options.stdoutFile = "/dev/null";
    options.stderrFile = errors.string();
    return pv::testing::Run({PV_PVREGSVR, PV_TEST_CONTROL_A}, options);
}

TEST(RegistryPath, TheCommandRegistersIntoTheSettingsFolderAndNeverIntoTmp) {
    TempFolder folder;
    const stdfs::path errors = folder / "errors.txt";
    // Unset PV_CLASS_REGISTRY: an empty value counts as unset.
    const stdfs::path config = folder / "config";
    ASSERT_EQ(RegisterDefault({"PV_CLASS_REGISTRY=", "XDG_CONFIG_HOME=" + config.string()}, errors),
              0)
        << test::ReadText(errors);
    const stdfs::path file = config / "pelorix" / "classes.reg";
    EXPECT_EQ(Registry(file).Resolve("PvTest.Control"), kClsidA);
    struct stat info {};
    ASSERT_EQ(::stat((config / "pelorix").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);  // made private
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0022, 0u);  // nobody else may change it

    // A shared folder is refused with the reason, and nothing is written there.
    const bool existedBefore = stdfs::exists("/tmp/pelorix");
    EXPECT_EQ(RegisterDefault({"PV_CLASS_REGISTRY=", "XDG_CONFIG_HOME=/tmp"}, errors), 1);
    EXPECT_NE(test::ReadText(errors).find("not private"), std::string::npos)
        << test::ReadText(errors);
    if (!existedBefore) {
        EXPECT_FALSE(stdfs::exists("/tmp/pelorix"));
    }
}

TEST(RegistryPath, ARegistryThatOthersCouldHaveChangedIsNotRead) {
    TempFolder folder;
    const stdfs::path file = folder / "classes.reg";
    ASSERT_EQ(pv::testing::Run({PV_PVREGSVR, "--registry", file.string(), PV_TEST_CONTROL_A},
                               {{"ASAN_OPTIONS=detect_leaks=0"}, "/dev/null", "/dev/null"}),
              0);
    Registry registry(file);
    ASSERT_EQ(registry.Resolve("PvTest.Control"), kClsidA);
    std::shared_ptr<Control> object;

    ::chmod(file.c_str(), 0666);  // anyone could have written the library path
    EXPECT_EQ(registry.Resolve("PvTest.Control"), std::nullopt);
    EXPECT_EQ(CreateObject(registry, "PvTest.Control", object), REGDB_E_CLASSNOTREG);
    ::chmod(file.c_str(), 0644);
    ::chmod(folder.path().c_str(), 0777);  // or planted it in the folder
    EXPECT_EQ(registry.Resolve("PvTest.Control"), std::nullopt);
    EXPECT_NE(registry.Unregister(ModuleInfo{"x", {}}).find("every user"), std::string::npos);
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(registry.Resolve("PvTest.Control"), kClsidA);
}

}  // namespace
}  // namespace pv::dispatch
