#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "callbacks.h"
#include "support/scratch.h"

namespace {

class ToolChain : public testing::Test {
protected:
    void SetUp() override {
        char module[4096];
        ASSERT_EQ(SERVICE_SetApplicationDirectories("korva_services", module, sizeof module), 1);
        SERVICE_SetCompilerMode(0);
        SERVICE_SetCompilerVerbose(0);
        SERVICE_SetCompiler(nullptr);
        ASSERT_EQ(SERVICE_CreateTclInterpreter(receivers()), 1);
    }
    void TearDown() override { SERVICE_DestroyTclInterpreter(); }

    std::string section() {
        char text[256];
        SERVICE_CompileGetOptions(nullptr, text, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, sizeof text, nullptr, nullptr);
        return text;
    }
};

TEST_F(ToolChain, TheModeChoosesTheSectionWhenTheChainIsSelected) {
    struct {
        int16_t mMode;
        const char *mSection;
        int16_t mDebug;
    } const cases[] = {{0, "gcc-Optimized", 0}, {1, "gcc", 0}, {2, "gcc-Debug", 1}};
    for (const auto &test : cases) {
        SERVICE_SetCompilerMode(test.mMode);
        SERVICE_SetCompiler(nullptr);
        EXPECT_EQ(section(), test.mSection);
    }
    SERVICE_SetCompilerMode(0);
    int16_t debug = 0;
    char include[16];
    SERVICE_CompileGetOptions(nullptr, nullptr, include, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, sizeof include, &debug, nullptr);
    EXPECT_EQ(debug, 0);
    EXPECT_EQ(section(), "gcc-Debug");
    EXPECT_STREQ(include, "-I");
}

TEST_F(ToolChain, BuildsALibraryInADirectoryWhoseNameIsHostile) {
    ScratchDir scratch;
    std::string directory = scratch / "a b;$(touch x)[exec touch y]\"q";
    ASSERT_EQ(mkdir(directory.c_str(), 0777), 0);
    writeFile(directory + "/unit.c", "int answer(void) { return 42; }\n");
    std::string saved = workingDir();
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    const ExecuteProcessCallbacks *callbacks = receivers();
    SERVICE_SetCompilerVerbose(1);
    EXPECT_EQ(SERVICE_Compile(callbacks, directory.c_str(), "unit.c", nullptr), 1)
        << gReceived.mErrors << gReceived.mErrorOutput;
    EXPECT_EQ(SERVICE_Link(callbacks, directory.c_str(), "unit", "so", "unit.o", nullptr, ""), 1)
        << gReceived.mErrors << gReceived.mErrorOutput;
    EXPECT_EQ(workingDir(), scratch.path());
    ASSERT_EQ(chdir(saved.c_str()), 0);
    EXPECT_NE(gReceived.mMessages.find("Compiling unit.c\n"), std::string::npos);
    EXPECT_NE(gReceived.mMessages.find("Linking unit.so\n"), std::string::npos);

    void *library = dlopen((directory + "/unit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto answer = reinterpret_cast<int (*)()>(dlsym(library, "answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    dlclose(library);
    for (const char *made : {"x", "y"}) {
        EXPECT_FALSE(pathExists(scratch / made)) << made;
        EXPECT_FALSE(pathExists(directory + "/" + made)) << made;
    }
}

TEST_F(ToolChain, AMissingTemplateIsNamedWithItsSectionAndFile) {
    SERVICE_SetCompilerSection("nosuch");
    ScratchDir scratch;
    EXPECT_EQ(SERVICE_Compile(receivers(), scratch.path().c_str(), "unit", nullptr), 0);
    EXPECT_EQ(gReceived.mErrors, "unable to find 'compile-cpp' entry in section 'nosuch' of " +
                                     std::string(SERVICE_GetEtcDir()) + "/compilation.ini\n");
}

} // namespace
