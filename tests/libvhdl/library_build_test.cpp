// The build side of a library: the up-to-date test of unit libraries against their release,
// source and included headers; the dependency order; the removal of generated sources.
#include <gtest/gtest.h>

#include <cstdlib>

#include "korva/preferences.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// Checks how a library orders, tests and cleans up its units, without analysing any VHDL. Units
// are added by hand with the dependencies and sources a test needs, while the files they are
// judged by are really created in a scratch directory, down to small shared objects that report a
// release string. The table-driven tests run all their cases on the same library and directory, so
// each pass first clears what the previous one left. The unit names are read back in their stored
// order, which is what the ordering test compares.
std::vector<std::string> namesOf(const VHDL_Library &inLibrary) {
    std::vector<std::string> names;
    for (const auto &unit : inLibrary.mUnits)
        names.push_back(unit->mUnitName);
    return names;
}

class LibraryBuild : public testing::Test {
protected:
    // The library owns the unit. The pointer stays good while further units are added, because the
    // vector holds unique_ptrs, but not after mUnits is cleared.
    VHDL_Unit *addUnit(const char *inName, std::vector<VHDL_Dependency> inDependencies = {}) {
        mLibrary.mUnits.push_back(std::make_unique<VHDL_Unit>("WORK", inName, nullptr, 0, false));
        mLibrary.mUnits.back()->mDependencies = std::move(inDependencies);
        return mLibrary.mUnits.back().get();
    }

    // A unit library of the base name whose release string is the text given.
    void buildUnitLibrary(const std::string &inBase, const std::string &inRelease) {
        std::string source = mDir / (inBase + ".c");
        // The release goes into a C string literal as it stands, so it must not contain quotes or
        // backslashes.
        writeFile(source, "#include <string.h>\nvoid GetReleaseString(char *outString) "
                          "{ strcpy(outString, \"" +
                              inRelease + "\"); }\n");
        // ASSERT_EQ leaves this helper only, not the test that called it.
        std::string command = "cc -shared -fPIC -o " + mDir / (inBase + ".vhl") + " " + source;
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    std::string currentRelease() {
        // The release is the kernel compiler's name followed by a fixed suffix, so it is asked for
        // at run time and the tests hold with whichever compiler is configured.
        char compiler[20] = "";
        KORVA_GetKernelCompiler(compiler, sizeof compiler, 0);
        return std::string(compiler) + "_5_5_0";
    }

    // Must stay the first member: the ones below build their values from it, and C++ initialises
    // members in the order of their declaration.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    VHDL_Library mLibrary{mDir.path(), "WORK"};
    std::string mDependencyFile = mDir / "dependencies.ini";
};

TEST_F(LibraryBuild, UnitsFollowTheUnitsTheyNameAndACycleKeepsItsOrderWithAWarning) {
    // In the chain, P names nothing and goes first, E needs only P, and RTL/E waits for both. In
    // the cycle, P and then Z can be placed, while X and Y wait for each other; they go last in
    // the order they had, with a warning. In the second case A stays ahead of B because one
    // dependency carries the secondary name RTL and the other belongs to MYLIB.
    struct Case {
        const char *mTitle;
        std::vector<std::pair<const char *, std::vector<VHDL_Dependency>>> mUnits;
        std::vector<std::string> mOrder;
        bool mWarned;
    } cases[] = {
        {"chain",
         {{"RTL/E", {{"WORK", "E", "", false}, {"WORK", "P", "", false}}},
          {"E", {{"WORK", "P", "", false}}},
          {"P", {}}},
         {"P", "E", "RTL/E"},
         false},
        {"a secondary name or another library never holds a unit back",
         {{"A", {{"WORK", "B", "RTL", true}, {"MYLIB", "B", "", false}}}, {"B", {}}},
         {"A", "B"},
         false},
        {"names compare with their case",
         {{"A", {{"work", "b", "", false}}}, {"B", {}}},
         {"A", "B"},
         false},
        {"a cycle",
         {{"X", {{"WORK", "Y", "", false}}},
          {"Y", {{"WORK", "X", "", false}}},
          {"Z", {{"WORK", "P", "", false}}},
          {"P", {}}},
         {"P", "Z", "X", "Y"},
         true},
    };
    for (const Case &test : cases) {
        // The library is shared by the cases, so units of the previous one would otherwise be
        // ordered along with these.
        mLibrary.mUnits.clear();
        for (const auto &[name, dependencies] : test.mUnits)
            addUnit(name, dependencies);
        std::string text = captured([&] { mLibrary.OrderUnitsByDependency(); }).first;
        EXPECT_EQ(namesOf(mLibrary), test.mOrder) << test.mTitle;
        // The warning is checked in both directions: it must appear for the cycle and must be
        // missing from the orders that can be completed.
        EXPECT_EQ(text.find("unable to fully compute unit dependencies") != std::string::npos,
                  test.mWarned)
            << test.mTitle << ": " << text;
    }
}

TEST_F(LibraryBuild, AUnitLibraryIsUpToDateOnlyWithTheCurrentReleaseAndNoNewerSourceOrHeader) {
    // The source is just a record: its time is set by hand for each case and e.vhd is never
    // created.
    VHDL_SourceFile source;
    source.mPath = mDir / "e.vhd";
    VHDL_Unit *unit = addUnit("E");
    time_t now = time(nullptr);
    const std::string library = mDir / "work_e.vhl";
    // Times are measured against a unit library stamped now - 10. A source at now - 100 or headers
    // at now - 50 are older and leave it up to date; a source at now - 5 or a header at now - 1 is
    // newer and does not. A header that is listed but does not exist counts against the library as
    // well.
    struct Case {
        const char *mTitle;
        std::string mRelease;
        bool mWithSource;
        time_t mSourceTime;
        std::vector<std::string> mIncludes; // written to the unit's section
        std::vector<std::string> mHeaders;  // created beside the unit library
        time_t mHeaderTime;
        bool mUpToDate;
    } cases[] = {
        {"no unit library", "", false, 0, {}, {}, 0, false},
        {"the current release, no source", currentRelease(), false, 0, {}, {}, 0, true},
        {"another tool chain's release", "mingw_5_5_0", false, 0, {}, {}, 0, false},
        {"an older source and no include key", currentRelease(), true, now - 100, {}, {}, 0, true},
        {"a newer source", currentRelease(), true, now - 5, {}, {}, 0, false},
        {"a source in the future", currentRelease(), true, now + 1000, {}, {}, 0, false},
        {"its headers older",
         currentRelease(),
         true,
         now - 100,
         {"work_e.hpp", "work_p.hpp"},
         {"work_e.hpp", "work_p.hpp"},
         now - 50,
         true},
        {"a header that is nowhere",
         currentRelease(),
         true,
         now - 100,
         {"work_e.hpp", "work_gone.hpp"},
         {"work_e.hpp"},
         now - 50,
         false},
        {"a newer header",
         currentRelease(),
         true,
         now - 100,
         {"work_e.hpp"},
         {"work_e.hpp"},
         now - 1,
         false},
    };
    for (const Case &test : cases) {
        // Files of an earlier case would decide this one: a leftover library would hide the case
        // without one, and old include keys would bring back headers. Removing a file that does
        // not exist is no error.
        std::filesystem::remove(library);
        std::filesystem::remove(mDependencyFile);
        std::filesystem::remove(mDir / "work_e.hpp");
        std::filesystem::remove(mDir / "work_p.hpp");
        if (!test.mRelease.empty()) {
            buildUnitLibrary("work_e", test.mRelease);
            // The library was built a moment ago and carries the present time; without this stamp
            // the source at now - 5 would count as older.
            setFileTime(library, now - 10);
        }
        unit->mSource = test.mWithSource ? &source : nullptr;
        source.mModificationTime = test.mSourceTime;
        // Keys are numbered from include0 in the section of the unit's base name. A case without
        // includes writes no key, which leaves the unit without a section.
        for (size_t index = 0; index < test.mIncludes.size(); index++)
            KORVA_WritePrivateProfileString("work_e", ("include" + std::to_string(index)).c_str(),
                                            test.mIncludes[index].c_str(), mDependencyFile.c_str());
        for (const std::string &header : test.mHeaders) {
            writeFile(mDir / header, "");
            // Writing the file gives it the present time, so the stamp has to come after it.
            setFileTime(mDir / header, test.mHeaderTime);
        }
        EXPECT_EQ(mLibrary.IsUnitUpToDate(unit, "work_e", mDependencyFile.c_str()), test.mUpToDate)
            << test.mTitle;
    }
}

TEST_F(LibraryBuild, ASourceAnalysedInThisRunMakesItsUnitOutOfDate) {
    VHDL_SourceFile source;
    // By time alone the unit would pass, with a source 100 seconds old and a library built just
    // now with the current release. The flag is what makes it out of date.
    source.mModificationTime = time(nullptr) - 100;
    source.mAnalysedInThisRun = true;
    VHDL_Unit *unit = addUnit("E");
    unit->mSource = &source;
    buildUnitLibrary("work_e", currentRelease());
    EXPECT_FALSE(mLibrary.IsUnitUpToDate(unit, "work_e", mDependencyFile.c_str()));
}

TEST_F(LibraryBuild, GeneratedSourcesGoAndHeadersStayUnlessFilesAreKept) {
    for (bool keep : {false, true}) {
        // The preference is written before the removal that depends on it, first as "no" and then
        // as "YES".
        KORVA_WritePrivateProfileString("VHDL", "keepfiles", keep ? "YES" : "no",
                                        KORVA_GetPreferenceFile());
        mLibrary.mUnits.clear();
        VHDL_Unit *unit = addUnit("E");
        unit->mGeneratedSourcePath = mDir / "work_e.cpp";
        // The first pass deletes this source, so it is created afresh in each pass.
        writeFile(mDir / "work_e.cpp", "");
        writeFile(mDir / "work_e.hpp", "");
        // P never gets a generated source path, so the removal also has to cope with a unit that
        // has nothing to delete.
        addUnit("P");
        mLibrary.RemoveGeneratedFiles();
        // The source survives exactly when files are kept, while the header must be there after
        // both passes.
        EXPECT_EQ(std::filesystem::exists(mDir / "work_e.cpp"), keep);
        EXPECT_TRUE(std::filesystem::exists(mDir / "work_e.hpp"));
    }
}

} // namespace
