// The units of a library analysed through the analyser: read back with their sources, named
// for their files, paired package and body, and removed when their source went.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "korva/tavik.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/open.h"
#include "vif_fixture.h"

namespace {

// Runs the analyser in one scratch directory per test. It holds the sources, the fixture's STD
// library and the test library MYLIB alike, so a unit's file can be looked for beside its source.
class LibraryUnits : public testing::Test {
protected:
    void SetUp() override {
        bool written = false;
        captured([&] { written = fixture_WriteLibraries(mDir.path(), FIXTURE_VHDL93); });
        ASSERT_TRUE(written);
        lib_CloseAllLibraries();
        // The analyser's kind outlives the tests that set it.
        TAVIK_SetLanguageKind("93e");
        mLibrary.AddReferenceLibrary("STD", mDir.path().c_str());
    }

    // Returns what the analyser printed on standard output. It uses EXPECT because ASSERT needs a
    // function returning void, so a test goes on after a failed parse.
    std::string parse() {
        bool parsed = false;
        std::string text = captured([&] { parsed = mLibrary.Parse(mDir.path().c_str()); }).first;
        EXPECT_TRUE(parsed) << text;
        return text;
    }

    // Must stay first: the other two members are initialised from its path, and being destroyed
    // last it outlives them.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    VHDL_Library mLibrary{mDir.path(), "MYLIB"};
};

TEST_F(LibraryUnits, AnalysedUnitsComeBackNamedForTheirFilesWithPackageAndBodyPaired) {
    writeFile(mDir / "d.vhd", "package p is end;\npackage body p is end;\nentity e is end;\n"
                              "architecture rtl of e is begin end;\n"
                              "entity \\Odd Name\\ is end;\n");
    ASSERT_NE(mLibrary.AddSourceFile((mDir / "d.vhd").c_str(), "NONE"), nullptr);
    parse();
    // Keys put the secondary unit before the primary one, as in RTL/E, while base names have
    // library, primary and secondary unit in lower case, as in mylib_e_rtl. An extended name keeps
    // its case in the key.
    struct Expected {
        const char *mUnit;
        const char *mBase;
    } expected[] = {{"P", "mylib_p"},
                    {"BODY/P", "mylib_p_body"},
                    {"E", "mylib_e"},
                    {"RTL/E", "mylib_e_rtl"},
                    {"\\Odd Name\\", "mylib_ei5c4f6464204e616d65"}};
    ASSERT_EQ(mLibrary.mUnits.size(), std::size(expected));
    for (const Expected &unit : expected) {
        VHDL_Unit *found = mLibrary.FindUnit(unit.mUnit);
        ASSERT_NE(found, nullptr) << unit.mUnit;
        EXPECT_EQ(found->mBaseName, unit.mBase);
        EXPECT_EQ(found->mSourceFileName, std::string(unit.mBase) + ".cpp");
        EXPECT_EQ(found->mSource, mLibrary.mSourceFiles[0].get()) << unit.mUnit;
        EXPECT_NE(found->mAnalysisTime, 0) << unit.mUnit;
    }
    VHDL_Unit *package = mLibrary.FindUnit("P");
    EXPECT_TRUE(package->mIsPackage);
    EXPECT_TRUE(package->mPartner->mIsPackageBody);
    EXPECT_EQ(package->mPartner->mPartner, package);
    EXPECT_TRUE(mLibrary.mSourceFiles[0]->mAnalysedInThisRun);
}

TEST_F(LibraryUnits, AnUnchangedSourceIsNotAnalysedAgainAndAChangedOneReplacesItsUnits) {
    writeFile(mDir / "d.vhd", "entity e is end;\nentity f is end;\n");
    VHDL_SourceFile *source = mLibrary.AddSourceFile((mDir / "d.vhd").c_str(), "NONE");
    parse();
    EXPECT_EQ(mLibrary.mUnits.size(), 2u);

    // A second library object over the same directory acts as a later run, which has to find the
    // two units through what the first parse stored.
    VHDL_Library again{mDir.path(), "MYLIB"};
    again.AddReferenceLibrary("STD", mDir.path().c_str());
    VHDL_SourceFile *unchanged = again.AddSourceFile((mDir / "d.vhd").c_str(), "NONE");
    // Ten seconds earlier than the real time, because the file was written just before its
    // analysis and both may fall in the same whole second.
    unchanged->mModificationTime = source->mModificationTime - 10;
    captured([&] { EXPECT_TRUE(again.Parse(mDir.path().c_str())); });
    EXPECT_FALSE(unchanged->mAnalysedInThisRun);
    EXPECT_EQ(again.mUnits.size(), 2u);

    // The source lost entity F: its unit goes, with its unit library. Analysis times are whole
    // seconds: the change comes a second after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    writeFile(mDir / "d.vhd", "entity e is end;\n");
    // Nothing here has built F, so an empty file takes the place of its unit library for the parse
    // to delete.
    writeFile(mDir / "mylib_f.vhl", "");
    VHDL_Library changed{mDir.path(), "MYLIB"};
    changed.AddReferenceLibrary("STD", mDir.path().c_str());
    VHDL_SourceFile *newer = changed.AddSourceFile((mDir / "d.vhd").c_str(), "NONE");
    newer->mModificationTime = time(nullptr);
    std::string text = captured([&] { EXPECT_TRUE(changed.Parse(mDir.path().c_str())); }).first;
    EXPECT_TRUE(newer->mAnalysedInThisRun);
    ASSERT_EQ(changed.mUnits.size(), 1u) << text;
    EXPECT_EQ(changed.mUnits[0]->mUnitName, "E");
    EXPECT_FALSE(std::filesystem::exists(mDir / "mylib_f.vhl"));
}

TEST_F(LibraryUnits, ASyntaxErrorFailsTheParseNamingTheSource) {
    writeFile(mDir / "bad.vhd", "entity e is end;\nentity is end;\n");
    VHDL_SourceFile *source = mLibrary.AddSourceFile((mDir / "bad.vhd").c_str(), "NONE");
    bool parsed = true;
    auto [out, err] = captured([&] { parsed = mLibrary.Parse(mDir.path().c_str()); });
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(source->mFailed);
    EXPECT_NE(
        (out + err).find("unable to compile '" + (mDir / "bad.vhd") + "' (compilation error)"),
        std::string::npos)
        << out << err;
    // The first entity of the file is correct, yet it does not enter the library when a later one
    // fails.
    EXPECT_EQ(mLibrary.FindUnit("E"), nullptr);
}

TEST(Names, ExtendedIdentifiersAreEncodedAndLibraryNamesMustBeBasic) {
    EXPECT_EQ(vhdl_EncodeIdentifier("COUNTER"), "COUNTER");
    EXPECT_EQ(vhdl_EncodeIdentifier("\\bus\\"), "ei5c627573");
    EXPECT_EQ(vhdl_EncodeIdentifier("\\a\\\\b\\"), "ei5c615c5c62");
    for (const char *name : {"WORK", "my_lib", "A1_B2"})
        EXPECT_TRUE(vhdl_IsBasicIdentifier(name)) << name;
    // Refused are the empty name, a leading digit, an underscore at either end or doubled, and
    // characters other than letters, digits and underscores.
    for (const char *name : {"", "1A", "_A", "A_", "A__B", "A-B", "\\W\\", "../W", "A B"})
        EXPECT_FALSE(vhdl_IsBasicIdentifier(name)) << name;
}

} // namespace
