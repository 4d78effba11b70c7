// The kernel's compile and link through the configured tool chain, and the preferences that
// choose it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "korva/settings.h"
#include "korva/shell.h"
#include "support/scratch.h"

namespace {

// Runs the kernel's compile and link entries on real files, and checks which tool chain section
// the stored preferences select. The fixture gives each test an empty configuration directory
// through KORVA_CONFIG_DIR before it opens the kernel context, so preferences start unset.
// TearDown closes the context before the members are destroyed, while that directory still exists.
// The PATH test at the end uses no fixture, because it has to open and close the context itself,
// twice.
class HostCompile : public testing::Test {
protected:
    void SetUp() override { mContext = KORVA_InitPraxo(0); }
    void TearDown() override { KORVA_FinalizePraxo(mContext); }

    // Declared before mConfigEnv, whose initializer reads mConfig.path(); members are built in
    // declaration order.
    ScratchDir mConfig;
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
    void *mContext = nullptr;
};

TEST_F(HostCompile, AHostileDirectoryNameStaysOneArgument) {
    ScratchDir scratch;
    // The space would split an unquoted argument, the semicolon would end the command, and $(touch
    // x) would run and leave a file named x.
    std::string directory = scratch.path() + "/a b;$(touch x)";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    writeFile(directory + "/unit.c", "int unit_answer(void) { return 42; }\n");
    std::string previous = workingDir();
    // A known working directory makes a relative "x" land in a place that the loop at the end
    // looks at.
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    EXPECT_EQ(KORVA_Compile(directory.c_str(), "unit.c", nullptr), 1);
    EXPECT_EQ(KORVA_Link(directory.c_str(), "unit", "so", "unit.o", nullptr, ""), 1);
    EXPECT_EQ(workingDir(), scratch.path());
    ASSERT_EQ(chdir(previous.c_str()), 0);
    // RTLD_NOW resolves the symbols at load time, so a badly linked library fails here and not at
    // the call.
    void *library = dlopen((directory + "/unit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto answer = reinterpret_cast<int (*)()>(dlsym(library, "unit_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    dlclose(library);
    for (const std::string &place : {scratch.path(), directory, previous})
        EXPECT_FALSE(pathExists(place + "/x")) << place;
}

TEST_F(HostCompile, PreferencesChooseTheChainAndItsMode) {
    struct {
        const char *compiler; // stored preference, null for none
        int32_t optimization;
        const char *section;
        int16_t debug;
    } cases[] = {
        {nullptr, 0, "gcc-optimized", 0},       {nullptr, 1, "gcc", 0},
        {nullptr, 2, "gcc-debug", 1},           {"mingw", 2, "gcc-debug", 1},
        {"nosuchchain", 0, "gcc-optimized", 0},
    };
    for (const auto &c : cases) {
        // A null compiler leaves the preference as it is. The rows share one context, so the rows
        // with null have to come before the first one that stores a name.
        if (c.compiler != nullptr) {
            EXPECT_EQ(KORVA_SetKernelCompiler(c.compiler), 1);
        }
        EXPECT_EQ(KORVA_SetKernelCompilerOptimize(static_cast<int16_t>(c.optimization)), 1);
        char name[16] = "";
        EXPECT_EQ(KORVA_GetKernelCompiler(name, sizeof name, 0), 1);
        // The stored names "mingw" and "nosuchchain" are also expected to read back as "gcc".
        EXPECT_STREQ(name, "gcc");
        char section[64] = "";
        // Starts at -1 so that a flag the call never wrote differs from both expected values, 0
        // and 1.
        int16_t debug = -1;
        EXPECT_EQ(KORVA_CompileGetOptions(nullptr, section, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, sizeof section, &debug,
                                          nullptr),
                  1);
        EXPECT_STRCASEEQ(section, c.section) << c.optimization;
        EXPECT_EQ(debug, c.debug) << c.optimization;
    }
}

// Every entry applies the chain's "-vars" section; a value built on the variable itself starts
// again from the value the process had.
TEST(HostCompileEnvironment, APathBuiltOnItselfKeepsOneCopyOfTheChainsDirectory) {
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    ScratchDir root;
    ASSERT_EQ(KORVA_SetKernelCompilerDirectory("gcc", root.path().c_str()), 1);
    char directory[1024] = "";
    EXPECT_EQ(KORVA_GetKernelCompilerDirectory("gcc", directory, sizeof directory), 1);
    EXPECT_EQ(std::string(directory), root.path());
    // The process's own value is the one its first entry saw, maybe in an earlier test.
    std::string first;
    for (int i = 0; i < 2; i++) {
        void *context = KORVA_InitPraxo(0);
        std::string path = getenv("PATH");
        EXPECT_EQ(path.rfind(root.path() + "/bin:", 0), 0u) << path;
        // The search from position 1 skips the leading copy. With root /r, a second pass that
        // extended the current value would give "/r/bin:/r/bin:...", found again at position 7.
        EXPECT_EQ(path.find(root.path() + "/bin", 1), std::string::npos) << path;
        if (i == 0)
            first = path;
        EXPECT_EQ(path, first) << i;
        KORVA_FinalizePraxo(context);
    }
}

} // namespace
