// A circuit's VHDL libraries through the whole loop: analysed, read back, generated into their
// header and source, built into unit libraries with the kernel's tool chain, and left alone
// when nothing changed; a unit naming a library its library may not use stops the load.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ctime>

#include "korva/plugin.h"
#include "korva/tavik.h"
#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/open.h"
#include "vif_fixture.h"

namespace {

class Generation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir((mDir / "builtin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(mOutput.c_str(), 0755), 0);
        bool written = false;
        captured([&] { written = fixture_WriteLibraries(mDir / "builtin/87", FIXTURE_VHDL87); });
        ASSERT_TRUE(written);
        lib_CloseAllLibraries();
        TAVIK_SetLanguageKind("87");
        writeFile(mDir / "e.vhd", "entity E is\n  port (A : in BIT);\nend E;\n"
                                  "architecture RTL of E is\nbegin\nend RTL;\n");
        // Times are whole seconds: a source written in the second of its analysis would be
        // analysed again at the next load.
        setFileTime(mDir / "e.vhd", time(nullptr) - 10);
    }

    // Loads the circuit's libraries through a new generator object as the directives name
    // them; {result, everything printed}.
    std::pair<bool, std::string>
    load(const std::vector<std::pair<std::string, std::string>> &inSources,
         const std::vector<std::pair<std::string, std::string>> &inReferences = {}) {
        VHDL_Compiler compiler("circuit", mOutput.c_str());
        bool loaded = false;
        auto [out, err] = captured([&] {
            for (const auto &[library, source] : inSources)
                compiler.AddSourceFile(library.c_str(), (mDir / source).c_str(), "NONE");
            for (const auto &[library, reference] : inReferences)
                compiler.AddReferenceLibrary(library.c_str(), reference.c_str(), mOutput.c_str());
            loaded = compiler.LoadCircuit(nullptr, nullptr);
        });
        return {loaded, out + err};
    }

    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    ScopedEnv mBuiltIns{"VHDLLIBDIR", mDir / "builtin"};
    std::string mOutput = mDir / "out";
};

TEST_F(Generation, AnEntityAndItsArchitectureBecomeUnitLibrariesThatASecondLoadLeavesAlone) {
    auto [loaded, text] = load({{"WORK", "e.vhd"}});
    ASSERT_TRUE(loaded) << text;
    for (const char *file : {"work_e.hpp", "work_e_rtl.hpp", "work_e.vhl", "work_e_rtl.vhl"})
        EXPECT_TRUE(pathExists(mOutput + "/" + file)) << file;
    for (const char *file : {"work_e.cpp", "work_e_rtl.cpp", "work_e.o", "work_e_rtl.o"})
        EXPECT_FALSE(pathExists(mOutput + "/" + file)) << file;

    std::string entity = readFile(mOutput + "/work_e.hpp");
    std::string architecture = readFile(mOutput + "/work_e_rtl.hpp");
    struct Expected {
        const std::string *mText;
        const char *mLine;
    } expected[] = {
        {&entity, "#ifndef work_e_INCLUDED\n#define work_e_INCLUDED\n"},
        {&entity, "#    define work_e_export\n"},
        {&entity, "#include \"korva_enum.h\"\n"},
        {&entity, "namespace WORK\n{\nclass work_e_export E {\n"},
        {&entity, "}\n#endif /* work_e_INCLUDED */\n"},
        {&architecture, "#define work_e_rtl_INCLUDED\n#include \"work_e.hpp\"\n"},
        {&architecture, "namespace WORK {\n"},
    };
    for (const Expected &line : expected)
        EXPECT_NE(line.mText->find(line.mLine), std::string::npos) << line.mLine;
    std::string dependencies = readFile(mOutput + "/dependencies.ini");
    EXPECT_NE(dependencies.find("[work_e_rtl]\ninclude0=work_e.hpp\ninclude1=work_e_rtl.hpp\n"),
              std::string::npos)
        << dependencies;

    time_t built = fileTime(mOutput + "/work_e_rtl.vhl");
    auto [again, againText] = load({{"WORK", "e.vhd"}});
    ASSERT_TRUE(again) << againText;
    EXPECT_EQ(againText.find("generating"), std::string::npos) << againText;
    EXPECT_EQ(againText.find("building"), std::string::npos) << againText;
    EXPECT_EQ(fileTime(mOutput + "/work_e_rtl.vhl"), built);
}

// A package and its body make one unit library of two objects; a body is never built alone.
TEST_F(Generation, APackageAndItsBodyShareOneUnitLibrary) {
    writeFile(mDir / "p.vhd", "package P is\n  function F(X : INTEGER) return INTEGER;\nend P;\n"
                              "package body P is\n  function F(X : INTEGER) return INTEGER is\n"
                              "  begin\n    return X + 1;\n  end F;\nend P;\n"
                              "package Q is\n  constant C : INTEGER := 2;\nend Q;\n");
    auto [loaded, text] = load({{"WORK", "p.vhd"}});
    ASSERT_TRUE(loaded) << text;
    for (const char *file : {"work_p.hpp", "work_p_body.hpp", "work_p.vhl", "work_q.vhl"})
        EXPECT_TRUE(pathExists(mOutput + "/" + file)) << file;
    EXPECT_FALSE(pathExists(mOutput + "/work_p_body.vhl"));
    void *library = dlopen((mOutput + "/work_p.vhl").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *entry : {"GetReleaseString", "WORK_P_Elaborate", "WORK_P_InitializeBody"})
        EXPECT_NE(dlsym(library, entry), nullptr) << entry;
    dlclose(library);
    EXPECT_NE(readFile(mOutput + "/work_p_body.hpp").find("#ifndef work_p_body_INCLUDED\n"),
              std::string::npos);
}

// The catalogue entries of the entity (no body) and of its architecture, each driven through
// every phase; a second finalisation finds nothing left.
TEST_F(Generation, TopLevelElaborationsDriveTheBuiltUnitsThroughTheCatalogue) {
    VHDL_Compiler compiler("circuit", mOutput.c_str());
    std::string text =
        captured([&] {
            compiler.AddSourceFile("WORK", (mDir / "e.vhd").c_str(), "NONE");
            ASSERT_TRUE(compiler.LoadCircuit(nullptr, nullptr));
            ASSERT_TRUE(compiler.AddElaboration(nullptr, "e", nullptr));
            ASSERT_TRUE(compiler.AddElaboration("work", "e", "rtl"));
            EXPECT_TRUE(compiler.ElaborateTopLevel(1));
            double solution[4] = {};
            int32_t row = 0;
            uint8_t converged[4] = {};
            EXPECT_TRUE(compiler.InitializeTopLevel(solution, 1));
            EXPECT_TRUE(compiler.AmsLinkTopLevel(&row, 1));
            EXPECT_TRUE(compiler.AmsBimTopLevel(nullptr, &row, 1));
            EXPECT_TRUE(compiler.AmsConvergeTopLevel(&row, solution, converged, ANALYSIS_OP, 1));
            EXPECT_TRUE(compiler.FinalizeTopLevel(1));
            EXPECT_TRUE(compiler.FinalizeTopLevel(1));
        }).first;
    for (const char *line : {"Elaborated library WORK entity E at top level\n",
                             "Elaborated library WORK entity E unit RTL at top level\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // Every unit elaborates STD.STANDARD, whose DOMAIN signal needs the logic kernel of a loaded
    // circuit, which this process has not: that one message aside, nothing failed.
    std::string others = text;
    const std::string domain = "ERROR: \nunable to instanciate signal: DOMAIN\n";
    for (size_t found; (found = others.find(domain)) != std::string::npos;)
        others.erase(found, domain.size());
    EXPECT_EQ(others.find("ERROR"), std::string::npos) << text;
    EXPECT_TRUE(compiler.mElaborations.empty());
}

TEST_F(Generation, AUnitMayNameOnlyTheLibrariesItsLibraryReferences) {
    writeFile(mDir / "p.vhd", "package P is\n  constant C : INTEGER := 1;\nend P;\n");
    writeFile(mDir / "u.vhd", "library MYLIB;\nuse MYLIB.P.all;\nentity U is\nend U;\n"
                              "architecture A of U is\nbegin\nend A;\n");
    // The analyser knows MYLIB once the pattern referenced it; a later pattern without the
    // reference still finds the analysed unit naming it.
    auto [referenced, text] = load({{"MYLIB", "p.vhd"}, {"WORK", "u.vhd"}}, {{"WORK", "MYLIB"}});
    ASSERT_TRUE(referenced) << text;
    struct Case {
        const char *mTitle;
        std::vector<std::pair<std::string, std::string>> mReferences;
        bool mLoaded;
    } cases[] = {
        {"referenced", {{"WORK", "MYLIB"}}, true},
        {"referenced in another case", {{"WORK", "mylib"}}, true},
        {"not referenced", {}, false},
        {"referenced by another library", {{"OTHER", "MYLIB"}}, false},
    };
    for (const Case &check : cases) {
        auto [loaded, output] = load({{"MYLIB", "p.vhd"}, {"WORK", "u.vhd"}}, check.mReferences);
        EXPECT_EQ(loaded, check.mLoaded) << check.mTitle << "\n" << output;
        bool reported =
            output.find("for library 'WORK', library 'MYLIB' is not referenced in the .pat "
                        "file\n") != std::string::npos &&
            output.find("add in the .pat file: .VHDL ADD LIBRARY=WORK REFLIB=MYLIB\n") !=
                std::string::npos;
        EXPECT_EQ(reported, !check.mLoaded) << check.mTitle << "\n" << output;
    }
}

} // namespace
