// Design units through the generator: the C++ text of entities, architectures, packages and
// configurations written from analysed sources and built into unit libraries, the calls their
// callback tables answer, and the refusals that fail a unit with its message.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ctime>

#include "korva/plugin.h"
#include "korva/tavik.h"
#include "korva/z3av.h"
#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/open.h"
#include "vif_fixture.h"

namespace {

class Units : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir((mDir / "builtin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(mOutput.c_str(), 0755), 0);
        bool written = false;
        captured([&] { written = fixture_WriteLibraries(mDir / "builtin/93", FIXTURE_VHDL93); });
        ASSERT_TRUE(written);
        lib_CloseAllLibraries();
        TAVIK_SetLanguageKind("93");
        KORVA_WritePrivateProfileString("VHDL", "keepfiles", "YES", KORVA_GetPreferenceFile());
    }

    // Loads the source (written as x.vhd) into WORK; {loaded, everything printed}.
    std::pair<bool, std::string> load(const std::string &inSource) {
        writeFile(mDir / "x.vhd", inSource);
        // Times are whole seconds: a source of the second of its analysis is analysed again.
        setFileTime(mDir / "x.vhd", time(nullptr) - 10);
        mCompiler = std::make_unique<VHDL_Compiler>("circuit", mOutput.c_str());
        bool loaded = false;
        auto [out, err] = captured([&] {
            mCompiler->AddSourceFile("WORK", (mDir / "x.vhd").c_str(), "NONE");
            loaded = mCompiler->LoadCircuit(nullptr, nullptr);
        });
        return {loaded, out + err};
    }

    std::string generated(const char *inFile) { return readFile(mOutput + "/" + inFile); }

    struct Expected {
        const char *mFile;
        const char *mText;
    };
    void expectTexts(const std::vector<Expected> &inExpected) {
        for (const Expected &expected : inExpected) {
            std::string text = generated(expected.mFile);
            EXPECT_NE(text.find(expected.mText), std::string::npos) << expected.mFile << " lacks:\n"
                                                                    << expected.mText << "\n---\n"
                                                                    << text;
        }
    }

    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    ScopedEnv mBuiltIns{"VHDLLIBDIR", mDir / "builtin"};
    std::string mOutput = mDir / "out";
    std::unique_ptr<VHDL_Compiler> mCompiler;
};

} // namespace
