// Runs of the analyser's session in a scratch directory of the test's own, which is also its
// user configuration directory, with the messages captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/session/session.h"

inline bool contains(const std::string &inText, const std::string &inPart) {
    return inText.find(inPart) != std::string::npos;
}

// The text with every occurrence of one part replaced.
inline std::string replaced(std::string inText, const std::string &inFrom,
                            const std::string &inTo) {
    for (size_t at = inText.find(inFrom); at != std::string::npos;
         at = inText.find(inFrom, at + inTo.size()))
        inText.replace(at, inFrom.size(), inTo);
    return inText;
}

struct T_TavikRun {
    int mResult;
    std::string mOut;
    std::string mErr;
};

class TavikTest : public testing::Test {
protected:
    void SetUp() override {
        mOldDir = workingDir();
        ASSERT_EQ(chdir(mDir.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(mOldDir.c_str()), 0); }

    // One session run of the words after the program name.
    T_TavikRun run(const std::vector<std::string> &inWords) {
        std::vector<const char *> words = {"tavik"};
        for (const std::string &word : inWords)
            words.push_back(word.c_str());
        int result = 0;
        auto [out, err] =
            captured([&] { result = session_Run(static_cast<int>(words.size()), words.data()); });
        return {result, out, err};
    }

    std::string path(const std::string &inName) const { return mDir / inName; }

    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    std::string mOldDir;
};
