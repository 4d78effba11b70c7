// The generator object's own services: code templates, the fragment files of a unit's source,
// report notes, recorded includes and the library registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "libvhdl/compiler.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// Fixture that gives each test its own generator named circuit, with a scratch directory for its
// output, so the fragments, merged sources and dependencies.ini of one test do not reach another.
// The tests set and read the generator's fields directly as well as calling its methods.
class Compiler : public testing::Test {
protected:
    // Joins the two captured streams, so an expectation finds a message whichever of them carried
    // it.
    std::string messages(const std::pair<std::string, std::string> &inStreams) {
        return inStreams.first + inStreams.second;
    }
    std::vector<std::string> filesOf(const std::string &inDirectory) {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(inDirectory))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order; sorting makes the list the same
        // on every run.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: they are built from top to bottom, and both the
    // configuration variable and the generator take their paths from mDir. The variable is
    // therefore set before the generator is constructed and outlives it.
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    VHDL_Compiler mCompiler{"circuit", mDir.path().c_str()};
};

TEST_F(Compiler, TemplateValuesGoInAsWrittenAndTheTemplatesBackslashesAreSubstituted) {
    // The value holds what a second substitution would alter: brackets, a dollar, a backslash
    // followed by n, and a reference to NAME itself. The first case expects all of it back
    // unchanged.
    mCompiler.SetTemplateVariable("NAME", "a[1]$x;\\n${NAME}");
    mCompiler.SetTemplateVariable("EXPORT", "WORK_export");
    // Here the reference inside the value is resolved, giving WORK_export and a blank. That blank
    // separates the specifier from T, since the template has none between them.
    mCompiler.SetTemplateVariableExpanded("SPECIFIER", "${EXPORT} ");
    struct Case {
        const char *mTemplate;
        const char *mText;
    } cases[] = {
        {"const char *n = \\\"${NAME}\\\";", "const char *n = \"a[1]$x;\\n${NAME}\";"},
        {"class ${SPECIFIER}T {", "class WORK_export T {"},
        {"\\tx = y\\[0\\];\\n", "\tx = y[0];\n"},
        {"[not a command] $ {x} \\$", "[not a command] $ {x} $"},
        {"\\101\\x42\\u00e9\\q", "AB\xc3\xa9q"},
        {"end\\", "end\\"},
    };
    // In the escape case octal 101 is 65, an A, hexadecimal 42 is 66, a B, u00e9 becomes the two
    // UTF-8 bytes c3 a9, and q merely loses its backslash. A backslash that ends the template has
    // nothing to escape and stays, and a dollar followed by a blank starts no reference.
    for (const Case &test : cases)
        EXPECT_EQ(mCompiler.ExpandTemplate(test.mTemplate), test.mText) << test.mTemplate;

    std::string path = mDir / "line.txt";
    FILE *file = fopen(path.c_str(), "w");
    // The last argument decides whether a newline follows the expanded text, so the file ends in a
    // bare x.
    mCompiler.WriteTemplateLine(file, "int ${EXPORT};", true);
    mCompiler.WriteTemplateLine(file, "x", false);
    // The lines may still sit in the stream's buffer; closing it puts them in the file before it
    // is read by path.
    fclose(file);
    EXPECT_EQ(readFile(path), "int WORK_export;\nx");
}

TEST_F(Compiler, AnUnsetTemplateVariableFailsTheLine) {
    // Each failure both prints its message and throws, so the throws are checked inside the
    // capture and the text after it.
    std::string text = messages(captured([&] {
        EXPECT_THROW(mCompiler.ExpandTemplate("int ${NOPE};"), VHDL_Exception);
        EXPECT_THROW(mCompiler.ExpandTemplate("int ${NOPE"), VHDL_Exception);
    }));
    EXPECT_NE(text.find("ERROR: error during evaluation of '\"int ${NOPE};\"' (error 0)\n"
                        "can't read \"NOPE\": no such variable\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("missing close-brace for variable name"), std::string::npos) << text;
}

// A unit whose writers rotate k times after the first has 3 + 2k fragments, concatenated in the
// order of their creation; the third of each set stays open in front of the next set.
TEST_F(Compiler, FragmentsMergeInTheOrderOfTheirCreation) {
    // Fragment files are named after the unit's base name, so it is set before the first rotation.
    mCompiler.mBaseName = "work_top_rtl";
    mCompiler.RotateFragmentFiles();
    EXPECT_EQ(mCompiler.mStream, nullptr);
    // The slots are written out of order, 0, 2, 1, to show that the merge follows the creation of
    // the files and not the time of writing.
    fputs("A\n", mCompiler.mFragments[0]);
    fputs("C\n", mCompiler.mFragments[2]);
    fputs("B\n", mCompiler.mFragments[1]);
    // Slot 1 gets a new file at the next rotation, so mStream must not go on pointing at the old
    // one; the rotation resets it to null.
    mCompiler.mStream = mCompiler.mFragments[1];
    mCompiler.RotateFragmentFiles();
    EXPECT_EQ(mCompiler.mStream, nullptr);
    // Slot 0 now holds the file that was slot 2, so D lands behind C in the same fragment, while E
    // and F go to the two new ones.
    fputs("F\n", mCompiler.mFragments[2]);
    fputs("D\n", mCompiler.mFragments[0]);
    fputs("E\n", mCompiler.mFragments[1]);
    mCompiler.RotateFragmentFiles();
    fputs("G\n", mCompiler.mFragments[1]);
    // Three rotations make 3 + 2 + 2 = 7 fragments. The last one stays empty and adds nothing to
    // the merged source.
    EXPECT_EQ(mCompiler.mFragmentCount, 3 + 2 * 2);
    std::filesystem::create_directory(mDir / "out");
    // The fragments lie in the generator's own directory while the merged source goes to the
    // directory passed here, so the two may differ.
    EXPECT_TRUE(mCompiler.MergeFragmentFiles((mDir / "out").c_str(), "work_top_rtl"));
    EXPECT_EQ(readFile(mDir / "out/work_top_rtl.cpp"), "A\nB\nC\nD\nE\nF\nG\n");
    // The fragments are gone once merged.
    for (const std::string &name : filesOf(mDir.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// With no rotation there is nothing to concatenate, yet the merge succeeds.
TEST_F(Compiler, AUnitWithoutFragmentsGivesAnEmptySource) {
    mCompiler.mBaseName = "work_e";
    EXPECT_TRUE(mCompiler.MergeFragmentFiles(mDir.path().c_str(), "work_e"));
    EXPECT_EQ(readFile(mDir / "work_e.cpp"), "");
}

TEST_F(Compiler, AnUnwritableOutputDirectoryFailsTheFirstRotation) {
    // A generator can be constructed on a directory that does not exist; the failure appears only
    // when the first fragment is opened.
    VHDL_Compiler compiler("circuit", (mDir / "missing").c_str());
    compiler.mBaseName = "work_e";
    std::string text =
        messages(captured([&] { EXPECT_THROW(compiler.RotateFragmentFiles(), VHDL_BadFile); }));
    EXPECT_NE(text.find("ERROR: unable to open temporary file for writing in directory '" +
                        (mDir / "missing") + "'\n"),
              std::string::npos)
        << text;
}

TEST_F(Compiler, AMissingFragmentFailsTheMerge) {
    mCompiler.mBaseName = "work_e";
    mCompiler.RotateFragmentFiles();
    mCompiler.RotateFragmentFiles();
    // Two rotations make five fragments, so the one removed here is neither the first nor the last
    // and the merge meets the gap partway through.
    std::filesystem::remove(mDir / "work_e_00002.tmp");
    std::string text = messages(captured([&] {
        EXPECT_THROW(mCompiler.MergeFragmentFiles(mDir.path().c_str(), "work_e"), VHDL_BadFile);
    }));
    EXPECT_NE(text.find("unable to open the input file '" + (mDir / "work_e_00002.tmp") +
                        "' for reading\n"),
              std::string::npos)
        << text;
    // The unit's source is not left half written.
    EXPECT_FALSE(std::filesystem::exists(mDir / "work_e.cpp"));
}

TEST_F(Compiler, ReportNotesKeepOneCategoryPerNumberInCallOrder) {
    // Category 5 comes before 2 and then returns: its second note joins the existing entry, and
    // the entries stay in order of first use instead of being sorted by number.
    mCompiler.AddReportItem(5, "template G");
    mCompiler.AddReportItem(2, "process P");
    mCompiler.AddReportItem(5, "template H");
    ASSERT_EQ(mCompiler.mReportNotes.size(), 2u);
    EXPECT_EQ(mCompiler.mReportNotes[0].first, 5);
    EXPECT_EQ(mCompiler.mReportNotes[0].second,
              (std::vector<std::string>{"template G", "template H"}));
    EXPECT_EQ(mCompiler.mReportNotes[1].second, (std::vector<std::string>{"process P"}));
}

TEST_F(Compiler, IncludesAreRecordedUnderTheUnitsBaseName) {
    mCompiler.mBaseName = "work_top_rtl";
    // The counter starts at zero and numbers the keys, so two calls give include0 and include1.
    // The file is read straight afterwards, so each record must be on disk when the call returns.
    mCompiler.RecordInclude("std_standard.hpp");
    mCompiler.RecordInclude("work_top.hpp");
    EXPECT_EQ(mCompiler.mIncludeCount, 2);
    EXPECT_EQ(mCompiler.mDependencyFile, mDir / "dependencies.ini");
    std::string ini = readFile(mDir / "dependencies.ini");
    EXPECT_NE(ini.find("[work_top_rtl]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("include0=std_standard.hpp"), std::string::npos) << ini;
    EXPECT_NE(ini.find("include1=work_top.hpp"), std::string::npos) << ini;
}

TEST_F(Compiler, LibrariesAreRegisteredAfterTheBuiltInOnesWithTheKindOfTheFirstLookup) {
    mCompiler.mVhdlKind = VHDL_KIND_AMS;
    VHDL_Library *work = mCompiler.FindOrAddLibrary("work");
    // Changing the kind between the lookups shows that the second one registers nothing again: the
    // built-in directories below still end in ams. The name is matched without regard to case and
    // stored in capitals.
    mCompiler.mVhdlKind = VHDL_KIND_87;
    EXPECT_EQ(mCompiler.FindOrAddLibrary("WORK"), work);
    ASSERT_EQ(mCompiler.mLibraries.size(), 5u);
    const char *names[] = {"STD", "IEEE", "EASICS_PACKAGES", "KORVA", "WORK"};
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(mCompiler.mLibraries[i]->mName, names[i]);
    EXPECT_EQ(mCompiler.mLibraries[0]->mDirectory, "$VHDLLIBDIR/ams");
    EXPECT_EQ(work->mDirectory, mDir.path());
    // A newly added library refers to the four built-in ones in the order of their registration,
    // so index 3 is KORVA.
    ASSERT_EQ(work->mReferenceLibraries.size(), 4u);
    EXPECT_EQ(work->mReferenceLibraries[3]->mName, "KORVA");
    EXPECT_EQ(work->mReferenceLibraries[3]->mDirectory, "$VHDLLIBDIR/ams");
}

TEST_F(Compiler, DuplicateSourcesAndReferencesOnlyWarn) {
    writeFile(mDir / "top.vhd", "entity top is end top;\n");
    std::string text = messages(captured([&] {
        VHDL_SourceFile *first =
            mCompiler.AddSourceFile("work", (mDir / "top.vhd").c_str(), "NONE");
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->mProtected);
        // The library name differs in case and the path by a redundant dot, yet the existing entry
        // is returned.
        EXPECT_EQ(mCompiler.AddSourceFile("WORK", (mDir / "./top.vhd").c_str(), "key"), first);
        EXPECT_NE(mCompiler.AddReferenceLibrary("work", "mine", mDir.path().c_str()), nullptr);
        // The directory given with a repeated reference library does not matter; the first
        // registration is the one returned.
        EXPECT_EQ(mCompiler.AddReferenceLibrary("work", "MINE", "elsewhere"),
                  mCompiler.FindLibrary("work")->FindReferenceLibrary("mine"));
        EXPECT_EQ(mCompiler.AddReferenceLibrary("ieee", "mine", mDir.path().c_str()), nullptr);
        EXPECT_EQ(mCompiler.AddSourceFile("work", (mDir / "absent.vhd").c_str(), "NONE"), nullptr);
    }));
    // Neither the duplicate nor the absent file was added.
    EXPECT_EQ(mCompiler.FindLibrary("WORK")->mSourceFiles.size(), 1u);
    for (const std::string &expected :
         {"WARNING: source file " + (mDir / "./top.vhd") +
              " specified more than once for library WORK\n",
          std::string("WARNING: reference library MINE specified more than once for library "
                      "WORK\n"),
          std::string("WARNING: reference libraries cannot be added to ieee (ignored adding "
                      "mine)\n"),
          "ERROR: unable to add file " + (mDir / "absent.vhd") +
              " to library WORK (No such file or directory)\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << text;
}

// Unlike a reference library, which is refused for ieee, a source file is accepted there and only
// draws a warning.
TEST_F(Compiler, SourcesOfBuiltInLibrariesAreAddedAfterAWarning) {
    writeFile(mDir / "pkg.vhd", "package p is end p;\n");
    std::string text = messages(captured([&] {
        EXPECT_NE(mCompiler.AddSourceFile("ieee", (mDir / "pkg.vhd").c_str(), "NONE"), nullptr);
    }));
    EXPECT_NE(text.find("WARNING: STD, IEEE, EASICS_PACKAGES and KORVA VHDL libraries contain "
                        "precompiled packages\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(mCompiler.FindLibrary("IEEE")->mSourceFiles.size(), 1u);
}

TEST(BuiltInUnits, OnlyThePackagesMarkedSoAreRebuilt) {
    struct Case {
        const char *mLibrary;
        const char *mUnit;
        bool mBuiltIn;
        bool mRebuilt;
    } cases[] = {
        {"STD", "STANDARD", true, false},         {"STD", "BEHAV/Q_ZTF", true, true},
        {"IEEE", "BODY/NUMERIC_STD", true, true}, {"IEEE", "BODY/STD_LOGIC_1164", true, false},
        {"KORVA", "PRAXO", true, false},          {"IEEE", "standard", false, false},
        {"WORK", "STANDARD", false, false},
    };
    for (const Case &test : cases) {
        VHDL_Library library("$VHDLLIBDIR/93", test.mLibrary);
        // Starting from true shows that the call clears the flag itself, even for units that are
        // not built in. STANDARD, for example, is built in under STD but not under WORK.
        bool rebuilt = true;
        EXPECT_EQ(library.IsBuiltInUnit(test.mUnit, rebuilt), test.mBuiltIn) << test.mUnit;
        EXPECT_EQ(rebuilt, test.mRebuilt) << test.mUnit;
    }
}

} // namespace
