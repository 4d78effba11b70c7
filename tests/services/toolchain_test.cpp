/*
 * Tests how the service library chooses a compiler section, prepares PATH, and compiles and links
 * with real tools. The fixture brings the settings shared by the whole process back to a known
 * state and creates the Tcl interpreter that expands the templates. The build tests then go the
 * full way: write a source, compile it, link a library, load it and call its function. The others
 * read back the selected options or compare exact error texts.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "callbacks.h"
#include "support/scratch.h"

namespace {

class ToolChain : public testing::Test {
protected:
    void SetUp() override {
        char module[4096];
        // Comes first because the library and configuration directories are worked out from the
        // module's place.
        ASSERT_EQ(SERVICE_SetApplicationDirectories("korva_services", module, sizeof module), 1);
        // Settings made by an earlier test would otherwise last into the next one. The mode is set
        // before SERVICE_SetCompiler, which picks the section from it.
        SERVICE_SetCompilerMode(0);
        SERVICE_SetCompilerVerbose(0);
        SERVICE_SetCompiler(nullptr);
        ASSERT_EQ(SERVICE_CreateTclInterpreter(receivers()), 1);
    }
    void TearDown() override { SERVICE_DestroyTclInterpreter(); }

    // Asks for the section name alone; null is passed for each output that isn't wanted.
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
    // Changes the mode without selecting the chain again. The debug flag follows at once and reads
    // 0, but the section stays "gcc-Debug" from the last round of the loop.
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
    // Mixes a blank, a semicolon, a shell substitution, a Tcl command and a quote. If the shell or
    // Tcl evaluated any part of the name, a file x or y would be made or the build would fail.
    std::string directory = scratch / "a b;$(touch x)[exec touch y]\"q";
    ASSERT_EQ(mkdir(directory.c_str(), 0777), 0);
    writeFile(directory + "/unit.c", "int answer(void) { return 42; }\n");
    std::string saved = workingDir();
    // The build may run in either directory, so a stray file could land in either; the loop at the
    // end looks in both.
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    const ExecuteProcessCallbacks *callbacks = receivers();
    SERVICE_SetCompilerVerbose(1);
    EXPECT_EQ(SERVICE_Compile(callbacks, directory.c_str(), "unit.c", nullptr), 1)
        << gReceived.mErrors << gReceived.mErrorOutput;
    EXPECT_EQ(SERVICE_Link(callbacks, directory.c_str(), "unit", "so", "unit.o", nullptr, ""), 1)
        << gReceived.mErrors << gReceived.mErrorOutput;
    // Compiling and linking must leave the caller's working directory as it was.
    EXPECT_EQ(workingDir(), scratch.path());
    ASSERT_EQ(chdir(saved.c_str()), 0);
    EXPECT_NE(gReceived.mMessages.find("Compiling unit.c\n"), std::string::npos);
    EXPECT_NE(gReceived.mMessages.find("Linking unit.so\n"), std::string::npos);

    // Loading the library and calling its function proves more than a file on disk: the source was
    // compiled, exported and linked. RTLD_LOCAL keeps its symbols from being offered to other
    // libraries, as another test loads one with the same function name.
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

// A source named with its directory in front is compiled under its own name there: the
// object and the library take the unit's base name, the C++ template builds it.
TEST_F(ToolChain, ASourceNamedWithItsDirectoryIsBuiltUnderItsOwnName) {
    ScratchDir scratch;
    ASSERT_EQ(mkdir((scratch / "dir").c_str(), 0777), 0);
    // extern "C" keeps the plain name that dlsym asks for; C++ would otherwise encode the type
    // into it.
    writeFile(scratch / "dir/unit.cpp", "extern \"C\" int answer() { return 7; }\n");
    std::string saved = workingDir();
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    const ExecuteProcessCallbacks *callbacks = receivers();
    SERVICE_SetCompilerVerbose(1);
    // Both results are kept until the working directory is restored, so a failed check can't leave
    // later tests in the scratch directory.
    int16_t compiled = SERVICE_Compile(callbacks, "dir", "dir/unit.cpp", nullptr);
    int16_t linked = SERVICE_Link(callbacks, "dir", "unit", "so", "unit.o", nullptr, "");
    ASSERT_EQ(chdir(saved.c_str()), 0);
    EXPECT_EQ(compiled, 1) << gReceived.mErrors << gReceived.mErrorOutput;
    EXPECT_EQ(linked, 1) << gReceived.mErrors << gReceived.mErrorOutput;
    // Verbose mode adds the command below the heading. The heading shows the source as the caller
    // named it, but the command names just unit.cpp, since "dir/unit.cpp" would not be found from
    // inside dir.
    EXPECT_NE(gReceived.mMessages.find("Compiling dir/unit.cpp\n   g++ "), std::string::npos)
        << gReceived.mMessages;
    EXPECT_NE(gReceived.mMessages.find(" -o unit.o unit.cpp\n"), std::string::npos)
        << gReceived.mMessages;
    EXPECT_TRUE(pathExists(scratch / "dir/unit.o"));

    void *library = dlopen((scratch / "dir/unit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto answer = reinterpret_cast<int (*)()>(dlsym(library, "answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    dlclose(library);
}

// The chain's library directory goes in front of PATH, before its executables directory when
// the chain has a root; a directory that cannot be used fails and leaves PATH as it was.
TEST_F(ToolChain, TheEnvironmentPutsTheChainsDirectoriesInFrontOfPath) {
    ScratchDir scratch;
    ASSERT_EQ(mkdir((scratch / "root").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((scratch / "root/bin").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((scratch / "plain").c_str(), 0777), 0);
    // A plain file in place of the executables directory gives the second kind of failure: the
    // path exists but is not a directory. For the missing root the message carries the system's
    // error text instead.
    writeFile(scratch / "plain/bin", "not a directory\n");
    std::string library = std::string(SERVICE_GetLibDir()) + "/gcc";
    const std::string former = "/former/one:/former/two";
    struct {
        // Without a value no compiler directory is set, and only the library directory goes in
        // front of PATH.
        std::optional<std::string> mRoot;
        int16_t mResult;
        std::string mPath;
        std::string mError;
    } const cases[] = {
        {std::nullopt, 1, library + ":" + former, ""},
        {scratch / "root", 1, library + ":" + (scratch / "root/bin") + ":" + former, ""},
        {scratch / "missing", 0, former,
         "unable to add compiler directory '" + (scratch / "missing/bin") +
             "' to the PATH environment variable (No such file or directory)."},
        {scratch / "plain", 0, former,
         "unable to add compiler directory '" + (scratch / "plain/bin") +
             "' to the PATH environment variable (not a directory)."},
    };
    for (const auto &test : cases) {
        // Each case starts from the same PATH, so directories added by the case before don't pile
        // up.
        ScopedEnv path("PATH", former);
        SERVICE_SetCompiler(nullptr);
        if (test.mRoot)
            SERVICE_SetCompilerDirectory(test.mRoot->c_str());
        EXPECT_EQ(SERVICE_SetCompilerEnvironment(receivers()), test.mResult)
            << test.mRoot.value_or("");
        EXPECT_EQ(getenv("PATH"), test.mPath);
        EXPECT_EQ(gReceived.mErrors, test.mError);
    }
    // With PATH unset the call fails and doesn't create the variable, as the last check of this
    // test shows.
    ScopedEnv noPath("PATH", std::nullopt);
    SERVICE_SetCompiler(nullptr);
    EXPECT_EQ(SERVICE_SetCompilerEnvironment(receivers()), 0);
    EXPECT_EQ(gReceived.mErrors,
              "unable to add compiler directory to inexistant PATH environment variable.");
    EXPECT_EQ(getenv("PATH"), nullptr);
}

// The unit is named without an extension, and the template looked up is "compile-cpp". The message
// names the entry, the section and the full path of the file, which is what a user needs to add
// the entry.
TEST_F(ToolChain, AMissingTemplateIsNamedWithItsSectionAndFile) {
    SERVICE_SetCompilerSection("nosuch");
    ScratchDir scratch;
    EXPECT_EQ(SERVICE_Compile(receivers(), scratch.path().c_str(), "unit", nullptr), 0);
    EXPECT_EQ(gReceived.mErrors, "unable to find 'compile-cpp' entry in section 'nosuch' of " +
                                     std::string(SERVICE_GetEtcDir()) + "/compilation.ini\n");
}

} // namespace
