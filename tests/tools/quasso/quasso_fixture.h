// A scratch directory that is the working directory of the test, with the tool's run state
// reset, and helpers to write its files and capture what the tool reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "support/captured.h"
#include "support/scratch.h"
#include "tools/quasso/declarations.h"
#include "tools/quasso/library.h"
#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"
#include "tools/quasso/results.h"
#include "tools/quasso/text.h"

// What the tool wrote: standard output and the error stream.
struct T_Reported {
    std::string out;
    std::string err;
};

template <typename F> T_Reported reported(F inAction) {
    auto [out, err] = captured(inAction);
    return {out, err};
}

class QuassoTest : public testing::Test {
protected:
    void SetUp() override {
        mOldDirectory = workingDir();
        ASSERT_EQ(chdir(mScratch.path().c_str()), 0);
        gQuasso = T_QuassoRun();
        gQuasso.mCommandFile = "design.qsx";
        gQuassoLibrary = T_QuassoLibrary();
        gQuassoLibrary.mAvailable = true;
        gQuassoLibrary.mSimulator = SIMULATOR_KORVA;
        gQuassoSimulations.clear();
        gQuassoDefaults.clear();
        gQuassoInfo.clear();
        gQuassoInfoRead = false;
        gQuassoOptions.clear();
        gQuassoExtracted.clear();
        gQuassoResults.clear();
    }

    void TearDown() override {
        QuassoCloseText(mCommand);
        ASSERT_EQ(chdir(mOldDirectory.c_str()), 0);
    }

    void write(const std::string &inName, const std::string &inText) {
        writeFile(mScratch / inName, inText);
    }

    std::string read(const std::string &inName) { return readFile(mScratch / inName); }

    bool exists(const std::string &inName) { return pathExists(mScratch / inName); }

    // Writes the command file design.qsx and opens it.
    T_QuassoText &command(const std::string &inText) {
        write("design.qsx", inText);
        QuassoCloseText(mCommand);
        EXPECT_TRUE(QuassoOpenText("design.qsx", mCommand));
        return mCommand;
    }

    ScratchDir mScratch;
    std::string mOldDirectory;
    T_QuassoText mCommand;
};
