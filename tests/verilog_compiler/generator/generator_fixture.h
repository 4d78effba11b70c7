// A module analysed and made ready as the module build makes it ready for its passes (its
// expressions sized, its objects named), and the text and messages of the passes run on it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/sizing.h"

// Builds the C++ source file into a library against the run time's installed header and
// libraries; the compiler's messages, empty when the library was built.
inline std::string buildRunTimeLibrary(const std::string &inSource, const std::string &inLibrary) {
    std::string log = inLibrary + ".log";
    std::string command = "g++ -std=c++17 -shared -fPIC -I\"" VLOG_INCLUDE_DIR "\" \"" + inSource +
                          "\" -L\"" VLOG_LIBRARY_DIR
                          "\" -lvlogrt -lkorva -Wl,-rpath,\"" VLOG_LIBRARY_DIR "\" -o \"" +
                          inLibrary + "\" > \"" + log + "\" 2>&1";
    if (std::system(command.c_str()) == 0)
        return "";
    std::ifstream stream(log);
    std::stringstream messages;
    messages << stream.rdbuf();
    return messages.str().empty() ? "g++ failed" : messages.str();
}

class GeneratorTest : public ParseTest {
protected:
    void SetUp() override {
        ParseTest::SetUp();
        mContext.emplace(".");
        mContext->mLibraryName = "work";
    }
    // The context allocates from the session, which goes with the base's tear-down.
    void TearDown() override {
        mContext.reset();
        ParseTest::TearDown();
    }

    // The module "top" of the source, sized and named from a fresh counter; null when the
    // source does not analyse or naming stopped the build (its messages in mErrors).
    V2K_Module *prepare(const std::string &inSource) {
        T_Parse parsed = parse(inSource);
        EXPECT_EQ(parsed.mResult, 1) << parsed.mOut << parsed.mErr;
        auto *module = static_cast<V2K_Module *>(unit(parsed, "top"));
        if (module == nullptr)
            return nullptr;
        mContext->mNameCounter = 0;
        int isSigned = 0;
        computeExprWidth(module, &isSigned, V2K_SIZE_FULL);
        return run([&] { module->assignNames(*mContext); }) ? module : nullptr;
    }

    // Runs the passes with their messages captured into mErrors; false when one stopped the
    // build.
    template <class Passes> bool run(Passes inPasses) {
        testing::internal::CaptureStderr();
        bool done = true;
        try {
            inPasses();
        } catch (const VERILOG_Exception &) {
            done = false;
        }
        mContext->mCapture = nullptr;
        mContext->mNoObjectPath = 0;
        mErrors = testing::internal::GetCapturedStderr();
        return done;
    }

    // The text the pass writes, with references printed as the module's constructor and
    // mElaborate print them.
    template <class Pass> std::string written(Pass inPass) {
        std::string text;
        mContext->mCapture = &text;
        mContext->mNoObjectPath = 1;
        inPass();
        mContext->mNoObjectPath = 0;
        mContext->mCapture = nullptr;
        return text;
    }

    static bool has(const std::string &inText, const std::string &inPart) {
        return inText.find(inPart) != std::string::npos;
    }

    std::optional<VERILOG_GenerationContext> mContext;
    std::string mErrors;
};
