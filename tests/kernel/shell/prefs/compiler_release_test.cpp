// The release of the configured tool chain that every load report lists: the chain's command
// runs once per compiler and user, again when the compiler changes and when asked to confirm it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <string>

#include "kernel/shell/compiler.h"
#include "kernel/shell/tcl.h"
#include "korva/files.h"
#include "support/scratch.h"

namespace {

int lineCount(const std::string &inPath) {
    std::ifstream stream(inPath);
    int count = 0;
    for (std::string line; std::getline(stream, line);)
        count++;
    return count;
}

TEST(CompilerRelease, RunsOncePerCompilerAndUser) {
    // The chain's root goes through the Tcl expansion of variables.
    ASSERT_EQ(tcl_CreateInterpreter(), 1);
    ScratchDir config;
    ScopedEnv configDir("KORVA_CONFIG_DIR", config.path());
    ScratchDir chain;
    std::string runs = chain / "runs";
    std::string program = chain / "fake-gcc";
    writeFile(program, "#!/bin/sh\necho run >> '" + runs + "'\necho 9.8.7\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    mkdir(KORVA_GetEtcDir(), 0755);
    std::string ini = std::string(KORVA_GetEtcDir()) + "/compilation.ini";
    writeFile(ini, "[compilers]\ngcc=linux\n[gcc]\ndescription=Fake chain\nrelease=" + program +
                       " --version\nroot=" + chain.path() + "\n");

    char description[64];
    char release[64];
    auto ask = [&](T_ReleaseLookup inLookup) {
        EXPECT_EQ(compiler_GetDescription(description, sizeof description, release, sizeof release,
                                          inLookup),
                  1);
        EXPECT_STREQ(description, "Fake chain");
        EXPECT_STREQ(release, "9.8.7");
    };
    ask(RELEASE_REMEMBERED);
    ask(RELEASE_REMEMBERED);
    EXPECT_EQ(lineCount(runs), 1);
    EXPECT_GT(lineCount(config / "compiler_releases.ini"), 0);

    // A rebuilt compiler (a new time of modification) is asked again.
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime(program.c_str(), &times), 0);
    ask(RELEASE_REMEMBERED);
    ask(RELEASE_REMEMBERED);
    EXPECT_EQ(lineCount(runs), 2);

    // Confirming the chain runs the command whatever is remembered.
    ask(RELEASE_RUN);
    EXPECT_EQ(lineCount(runs), 3);
}

} // namespace
