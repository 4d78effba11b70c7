/*
 * Drives the library commands from end to end and compares their replies with the files they leave
 * behind: the setting file QELT_ENV, the binary __index of a library, and the unit files in its
 * subdirectories. Commands share no state but what is on disk, so the order of the run() calls
 * matters: newlib makes its library the working one, and later commands act on it. A result of 1
 * means success and 0 a refusal. Units are either empty files, enough for listing and deleting, or
 * are built with a compile time, a source text and dependencies where the headers are read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tavik_fixture.h"
#include "unit_file.h"

namespace {

class SessionTest : public TavikTest {
protected:
    void newlib(const std::string &inName) {
        T_TavikRun result = run({"newlib", path(inName)});
        // A failed ASSERT leaves this helper but not the test that called it, so further failures
        // may follow the first.
        ASSERT_EQ(result.mResult, 1) << result.mErr;
    }
    // Unit files of the library, from names relative to it.
    void store(const std::string &inFile, const std::string &inBytes = "") {
        // Creates the one directory level above the file, so the library must exist already. The
        // result of mkdir is ignored because the directory is often there from an earlier call.
        std::string file = path(inFile);
        mkdir(file.substr(0, file.rfind('/')).c_str(), 0777);
        writeFile(file, inBytes);
    }
};

TEST_F(SessionTest, NewlibRecordsTheWorkingLibraryInTheSettingFile) {
    newlib("a");
    EXPECT_EQ(readFile(path("config/QELT_ENV")), "# Current working library\nWORK : " + path("a") +
                                                     "\n# Logical/physical library mappings\n");
    // An index without references has 44 bytes; the next test finds the first reference right
    // behind them, at offset 44.
    EXPECT_EQ(readFile(path("a/__index")).size(), 44u);
    // A new library over an old one starts empty; with -e its units stay.
    mkdir(path("a/ENTI").c_str(), 0777);
    writeFile(path("a/ENTI/E.vif"), "");
    EXPECT_EQ(run({"newlib", "-e", "39", path("a")}).mResult, 1);
    EXPECT_TRUE(pathExists(path("a/ENTI/E.vif")));
    newlib("a");
    EXPECT_FALSE(pathExists(path("a/ENTI/E.vif")));

    // An old one-line setting file gives its library and is written back in the full form.
    writeFile(path("QELT_ENV"), path("a") + "\n");
    // The setting file outside config is the one used here, although newlib has already written
    // config/QELT_ENV. Even a listing command such as dir writes the old form back.
    T_TavikRun result = run({"dir"});
    EXPECT_EQ(result.mResult, 1) << result.mErr;
    EXPECT_NE(result.mOut.find("Working library is : " + path("a")), std::string::npos);
    EXPECT_EQ(readFile(path("QELT_ENV")), "# Current working library\nWORK: " + path("a") +
                                              "\n# Logical/physical library mappings\n");
}

TEST_F(SessionTest, AddlibStoresRelativeOrAbsoluteReferences) {
    newlib("b");
    newlib("a");
    // The logical name is given in mixed case, but is stored and reported in upper case. The
    // option -w names the library whose index receives the reference.
    T_TavikRun added = run({"addlib", "MyLib", path("b"), "-w", path("a")});
    EXPECT_EQ(added.mResult, 1) << added.mErr;
    EXPECT_NE(
        added.mOut.find("Reference to library MYLIB (physical name : " + path("b") + ") added"),
        std::string::npos);
    std::string index = readFile(path("a/__index"));
    // After one addition, the four bytes at offset 36 hold a little-endian 1.
    EXPECT_EQ(index.substr(36, 4), std::string("\1\0\0\0", 4));
    // A reference is two strings, each after a four-byte little-endian length: 4 + 5 bytes for
    // MYLIB and 4 + 1 for b make 14. The length is passed explicitly because the literal contains
    // zero bytes, at which the string would otherwise end. The path is just "b", since b lies
    // beside a.
    EXPECT_EQ(index.substr(44), std::string("\5\0\0\0MYLIB\1\0\0\0b", 14));

    T_TavikRun listed = run({"dir"});
    EXPECT_NE(listed.mOut.find("logical MYLIB is \"b\"\nlogical WORK is \"" + path("a") + "\""),
              std::string::npos)
        << listed.mOut;

    // With -z the absolute path is kept, where the addition above without it stored a relative
    // one.
    EXPECT_EQ(run({"addlib", "-z", "OTHER", path("b")}).mResult, 1);
    EXPECT_NE(run({"getinfo"}).mOut.find("logical : \"OTHER\" physical : \"" + path("b") + "\""),
              std::string::npos);

    T_TavikRun removed = run({"remlib", "MYLIB"});
    EXPECT_EQ(removed.mResult, 1);
    EXPECT_NE(removed.mOut.find("Reference to library MYLIB removed from working library"),
              std::string::npos);
    EXPECT_EQ(run({"dir"}).mOut.find("MYLIB"), std::string::npos);

    struct T_Refusal {
        std::vector<std::string> mWords;
        std::string mText;
    };
    // Some rows depend on what ran before: MYLIB is refused because it was removed above. The row
    // with "d" shows that commands may be shortened, as long as the prefix fits just one; dir and
    // delete both start with it.
    const T_Refusal refusals[] = {
        {{"addlib", "9X"}, "9X is not a valid VHDL library name"},
        {{"addlib", "\\ext\\", path("b")}, "\\ext\\ is not a valid VHDL library name"},
        {{"addlib", "A__B"}, "A__B is not a valid VHDL library name"},
        {{"addlib", "NOPE"}, "Library " + path("NOPE") + " not found"},
        {{"remlib", "MYLIB"}, "No reference to library MYLIB found in working library"},
        {{"addlib"}, "v add what? File name of library is missing"},
        {{"d"}, "Ambiguous command D"},
        {{"frobnicate"}, "Unknown command FROBNICATE"},
    };
    for (const T_Refusal &refusal : refusals) {
        T_TavikRun result = run(refusal.mWords);
        EXPECT_EQ(result.mResult, 0) << refusal.mText;
        EXPECT_NE(result.mErr.find(refusal.mText), std::string::npos) << result.mErr;
    }
    // An extended identifier is a library name in VHDL'93 only.
    EXPECT_EQ(run({"addlib", "-k93", "\\ext\\", path("b")}).mResult, 1);
}

TEST_F(SessionTest, SettingFileMappingsAreSharedByEveryLibrary) {
    newlib("ieee");
    newlib("a");
    // Written with uneven blanks, a tab and trailing spaces to show that these are trimmed. The
    // path ../ieee is taken from the directory of the setting file, config. Reading stops at "##
    // end", so BROKEN does no harm, whereas a similar line without a path spoils the file at the
    // end of this test.
    writeFile(path("config/QELT_ENV"), "# Current working library\nWORK   :  " + path("a") +
                                           "  \n# Logical/physical library mappings\n"
                                           "  IEEE :\t ../ieee  \n## end\nBROKEN\n");
    T_TavikRun listed = run({"dir"});
    EXPECT_NE(listed.mOut.find("logical IEEE is \"" + path("ieee") + "\""), std::string::npos)
        << listed.mOut;
    // The mapping comes from the setting file and is shared by all libraries, so remlib wants -f
    // before it touches it. The working library's own index has no such entry.
    T_TavikRun refused = run({"remlib", "IEEE"});
    EXPECT_NE(refused.mErr.find("Cannot remove global reference to library IEEE: use option -f"),
              std::string::npos);
    EXPECT_EQ(run({"addlib", "-f", "-z", "MYLIBRARY", path("ieee")}).mResult, 1);
    // Writing the file back normalises it. The colons line up behind the longest name, so WORK and
    // IEEE are padded to the 9 characters of MYLIBRARY, and the old entry ../ieee now appears as
    // an absolute path. The text after "## end" is gone.
    EXPECT_EQ(readFile(path("config/QELT_ENV")),
              "# Current working library\nWORK      : " + path("a") +
                  "\n# Logical/physical library mappings\nIEEE      : " + path("ieee") +
                  "\nMYLIBRARY : " + path("ieee") + "\n");
    EXPECT_EQ(run({"remlib", "-f", "IEEE"}).mResult, 1);
    EXPECT_EQ(run({"dir"}).mOut.find("logical IEEE"), std::string::npos);
    // Without -z the setting file holds the path from its own directory.
    EXPECT_EQ(run({"addlib", "-f", "IEEE", path("ieee")}).mResult, 1);
    EXPECT_NE(readFile(path("config/QELT_ENV")).find("IEEE      : ../ieee\n"), std::string::npos)
        << readFile(path("config/QELT_ENV"));
    EXPECT_NE(run({"dir"}).mOut.find("logical IEEE is \"" + path("ieee") + "\""),
              std::string::npos);

    // A mapping line without a path makes the file malformed: it is set aside, not lost.
    const std::string broken = "# Current working library\nWORK : " + path("a") + "\nLONELY\n";
    writeFile(path("config/QELT_ENV"), broken);
    // Even version, which needs no library, reads the setting file first and so runs into the bad
    // line.
    T_TavikRun malformed = run({"version"});
    EXPECT_NE(malformed.mErr.find("has wrong format and has been deleted"), std::string::npos);
    EXPECT_NE(malformed.mOut.find("QELT_ENV.bad"), std::string::npos);
    // The renamed copy keeps the original bytes, so the mappings can still be recovered by hand.
    EXPECT_EQ(readFile(path("config/QELT_ENV.bad")), broken);
    EXPECT_FALSE(pathExists(path("config/QELT_ENV")));
}

TEST_F(SessionTest, UnitsListGroupedAndDeletionLeavesObsoleteSecondaries) {
    newlib("a");
    store("a/ENTI/COUNTER.vif");
    store("a/ARCH/RTL-COUNTER.vif");
    // A plus sign marks the following letter as lower case, so +b+e+h stands for beh. A name
    // without plus signs, such as RTL, is shown in upper case.
    store("a/ARCH/+b+e+h-COUNTER.vif");
    store("a/PACK/P.vif");
    T_TavikRun listed = run({"dir"});
    // Architectures are listed beneath their entity, and beh comes before RTL although it was
    // stored later. The files are empty and have no header to read, hence the unknown dates.
    EXPECT_NE(listed.mOut.find("ENTITY                     COUNTER              (unknown "
                               "compilation date)\n"
                               "  |ARCHITECTURE            beh/COUNTER          (unknown "
                               "compilation date)\n"
                               "  |ARCHITECTURE            RTL/COUNTER          (unknown "
                               "compilation date)\n"
                               "PACKAGE                    P                    (unknown "
                               "compilation date)\n"),
              std::string::npos)
        << listed.mOut;

    // The unit name is given in lower case and still finds COUNTER.
    T_TavikRun deleted = run({"delete", "counter"});
    EXPECT_EQ(deleted.mResult, 1) << deleted.mErr;
    EXPECT_NE(deleted.mOut.find("ENTITY COUNTER deleted"), std::string::npos);
    EXPECT_FALSE(pathExists(path("a/ENTI/COUNTER.vif")));
    // Without -a the architectures are kept but renamed with the suffix .obs, since the entity
    // they belong to is gone.
    EXPECT_TRUE(pathExists(path("a/ARCH/RTL-COUNTER.vif.obs")));
    EXPECT_TRUE(pathExists(path("a/ARCH/+b+e+h-COUNTER.vif.obs")));
    // With no entity left to be listed under, the obsolete architectures move to a group of their
    // own.
    EXPECT_NE(run({"dir"}).mOut.find("Singles:\n  |OBSOLETE ARCHITECTURE   beh/COUNTER"),
              std::string::npos);

    // Purging removes the .obs files and leaves current units such as P alone.
    EXPECT_EQ(run({"purge"}).mResult, 1);
    EXPECT_FALSE(pathExists(path("a/ARCH/RTL-COUNTER.vif.obs")));
    EXPECT_FALSE(pathExists(path("a/ARCH/+b+e+h-COUNTER.vif.obs")));
    EXPECT_TRUE(pathExists(path("a/PACK/P.vif")));

    T_TavikRun missing = run({"delete", "NOTHERE"});
    EXPECT_EQ(missing.mResult, 0);
    EXPECT_NE(missing.mErr.find("Unit NOTHERE not found"), std::string::npos);
}

TEST_F(SessionTest, DeleteWithSecondariesRemovesThemToo) {
    newlib("a");
    store("a/ENTI/COUNTER.vif");
    store("a/ARCH/RTL-COUNTER.vif");
    store("a/ENTI/CORE.vif");
    // A unit name may be shortened too, but CO fits both COUNTER and CORE. The command then
    // deletes nothing, which the next delete relies on.
    T_TavikRun ambiguous = run({"delete", "CO"});
    EXPECT_NE(ambiguous.mErr.find("Ambiguous unit name CO (2 matchs)"), std::string::npos)
        << ambiguous.mErr;
    // With -a the architecture is deleted outright, so neither the unit file nor an .obs copy may
    // be left.
    T_TavikRun deleted = run({"delete", "-a", "COUNTER"});
    EXPECT_NE(deleted.mOut.find("ENTITY COUNTER and its ARCHITECTURE(S) deleted"),
              std::string::npos);
    EXPECT_FALSE(pathExists(path("a/ARCH/RTL-COUNTER.vif")));
    EXPECT_FALSE(pathExists(path("a/ARCH/RTL-COUNTER.vif.obs")));
    EXPECT_TRUE(pathExists(path("a/ENTI/CORE.vif")));
}

TEST_F(SessionTest, HeadersGiveDatesStoredSourcesAndTheLastArchitecture) {
    newlib("a");
    // Seconds since the epoch, as ctime takes them below. The same value goes into the unit
    // header, so the listing must show the same local date.
    const uint32_t time = 1200000000;
    store("a/ENTI/COUNTER.vif", UnitFileBuilder().build(time, "entity counter is end;\n", {}));
    // RTL is compiled at +10 and BEH at +5, but BEH is written to disk later. The answer RTL to
    // the last command therefore has to come from the header times, not from the times of the
    // files.
    store("a/ARCH/RTL-COUNTER.vif",
          UnitFileBuilder().build(time + 10, "architecture rtl of counter is begin end;\n",
                                  {{"WORK", "COUNTER"}}));
    store("a/ARCH/BEH-COUNTER.vif", UnitFileBuilder().build(time + 5, "", {{"WORK", "COUNTER"}}));
    time_t seconds = time;
    std::string date = ctime(&seconds);
    // ctime ends its text with a newline, which the listing does not print inside the brackets.
    date.pop_back();
    EXPECT_NE(run({"dir"}).mOut.find("COUNTER              (" + date + ")"), std::string::npos);

    T_TavikRun extracted = run({"extract", "-o", path("out.vhd"), "COUNTER"});
    EXPECT_EQ(extracted.mResult, 1) << extracted.mErr;
    EXPECT_EQ(readFile(path("out.vhd")), "entity counter is end;\n");
    // Without -o the text goes to QELT_SRC. BEH was built with an empty source, so a comment line
    // takes the place of the missing text.
    EXPECT_EQ(run({"extract", "BEH/COUNTER"}).mResult, 1);
    EXPECT_EQ(readFile(path("QELT_SRC")),
              "-- The original source text was not saved in the library\n");

    EXPECT_NE(run({"last", "counter"})
                  .mOut.find("Last compiled architecture of COUNTER is "
                             "RTL/COUNTER"),
              std::string::npos);
}

TEST_F(SessionTest, UpdateScriptsRecompileWhatIsOlderThanItsDependencies) {
    newlib("a");
    // P has time 300. E at 200 is older than P, so it must be recompiled. RTL/E at 400 is newer
    // than E but depends on it, so it follows once E is rebuilt. P depends on nothing and stays
    // out of the script.
    store("a/PACK/P.vif", UnitFileBuilder().build(300, "package p is end;\n", {}));
    store("a/ENTI/E.vif", UnitFileBuilder().build(200, "", {{"WORK", "P"}}));
    store("a/ARCH/RTL-E.vif", UnitFileBuilder().build(400, "", {{"WORK", "E"}}));
    // The file name encodes an apostrophe as + and its three-digit decimal code 039, so the unit
    // is F'S. At 100 it is older than P as well.
    store("a/ENTI/F+039S.vif", UnitFileBuilder().build(100, "", {{"WORK", "P"}}));
    T_TavikRun updated = run({"update", "-k87", "-o", path("script")});
    EXPECT_EQ(updated.mResult, 1) << updated.mErr;
    // E must come before RTL/E, because an architecture is compiled against its entity. The
    // apostrophe in F'S is written by closing the shell quote, adding an escaped apostrophe and
    // opening the quote again. The option -k87 is handed on to each line.
    EXPECT_EQ(readFile(path("script")),
              "'tavik' recomp 'E' -w '" + path("a") + "' -s WARNING -k 87 -b\n" +
                  "'tavik' recomp 'F'\\''S' -w '" + path("a") + "' -s WARNING -k 87 -b\n" +
                  "'tavik' recomp 'RTL/E' -w '" + path("a") + "' -s WARNING -k 87 -b\n");

    run({"update", "-o", path("script"), "RTL/E"});
    EXPECT_EQ(readFile(path("script")).find("'P'"), std::string::npos);
    // When nothing needs work the script is still written, as an empty file, so commands from the
    // previous run cannot be executed by mistake.
    T_TavikRun upToDate = run({"update", "-o", path("script"), "P"});
    EXPECT_NE(upToDate.mOut.find("Unit P is up-to-date: no recompilation is required"),
              std::string::npos);
    EXPECT_EQ(readFile(path("script")), "");
}

TEST_F(SessionTest, UpdateNeverSchedulesUnitsOfTheStandardLibraries) {
    newlib("ieee");
    // X at 200 is newer than STD_LOGIC_1164 at 100, so the package counts as out of date, yet it
    // lives in IEEE, which update must not recompile.
    store("ieee/PACK/X.vif", UnitFileBuilder().build(200, "", {}));
    store("ieee/PACK/STD_LOGIC_1164.vif", UnitFileBuilder().build(100, "", {{"WORK", "X"}}));
    newlib("a");
    ASSERT_EQ(run({"addlib", "IEEE", path("ieee")}).mResult, 1);
    // E at 300 is newer than the package it uses, so the refusal is caused by the outdated unit
    // inside IEEE and not by E itself.
    store("a/ENTI/E.vif", UnitFileBuilder().build(300, "", {{"IEEE", "STD_LOGIC_1164"}}));
    T_TavikRun updated = run({"update", "-o", path("script")});
    EXPECT_EQ(updated.mResult, 0);
    EXPECT_NE(updated.mErr.find("Cannot recompile within STD or IEEE: use command <createstd>"),
              std::string::npos)
        << updated.mErr;

    // A dependency in a library the working library does not reference ends the update.
    store("a/ENTI/E.vif", UnitFileBuilder().build(300, "", {{"OTHER", "X"}}));
    T_TavikRun unmapped = run({"update", "-o", path("script")});
    EXPECT_EQ(unmapped.mResult, 0);
    EXPECT_NE(unmapped.mErr.find("Library OTHER is not referenced from the library " + path("a") +
                                 " (Add it)"),
              std::string::npos)
        << unmapped.mErr;
}

TEST_F(SessionTest, OptionsOfACommandAndTheirMessages) {
    newlib("a");
    struct T_Case {
        std::vector<std::string> mWords;
        std::string mShown;
    };
    // Each run starts again from the defaults: the -j row shows AMS although earlier rows chose 87
    // and 93e. Values may be attached or separate and may be shortened, so -sw means WARNING, but
    // a prefix that fits several languages, such as 9, is refused. The texts are looked for in the
    // normal output, even those that report an error.
    const T_Case cases[] = {
        {{"options"}, "-s WARNING -k AMS -b -g"},
        {{"options", "-k87", "-sw", "-v"}, "-s WARNING -k 87 -v -b -g"},
        {{"options", "-k", "93e", "-s", "error", "-t", "-a"}, "-s ERROR -k 93e -b -a -g"},
        {{"options", "-k", "A"}, "Ambiguous language A"},
        {{"options", "-k", "9"}, "Ambiguous language 9"},
        {{"options", "-k", "x"}, "Unknown language x"},
        {{"options", "-s", "x"}, "Unknown severity level: x"},
        {{"options", "-e"}, "Missing maximum number of messages"},
        {{"options", "-e", "x1"}, "Invalid number of messages: x1"},
        {{"options", "-q", "-v"}, "Unknown option -q; following options are ignored"},
        {{"options", "-j"}, "-k AMS -j -b"},
        {{"version", "-i"}, "Internal Version VHDL-AMS - Jun 29 2005"},
    };
    for (const T_Case &test : cases) {
        T_TavikRun result = run(test.mWords);
        EXPECT_NE(result.mOut.find(test.mShown), std::string::npos) << test.mShown << "\n"
                                                                    << result.mOut;
    }
}

TEST_F(SessionTest, CommandFilesRunTheirLinesAndNestOnlySoDeep) {
    newlib("a");
    // Comment and blank lines are passed over. The last line has no newline at its end, and the
    // listing of OTHER expected below shows that getinfo is run all the same.
    writeFile(path("commands"),
              "# a comment\n\nversion\naddlib -z OTHER " + path("a") + "\n" + "getinfo");
    T_TavikRun result = run({"-u", path("commands")});
    EXPECT_EQ(result.mResult, 1) << result.mErr;
    EXPECT_NE(result.mOut.find("VHDL/VHDL-AMS System - Version 2.6.0"), std::string::npos);
    EXPECT_NE(result.mOut.find("logical : \"OTHER\""), std::string::npos);

    // The file calls itself through -u, so without the limit of 16 levels it would never end. The
    // failure at the deepest level also makes the outer command return 0.
    writeFile(path("self"), "version -u " + path("self") + "\n");
    T_TavikRun nested = run({"-u", path("self")});
    EXPECT_EQ(nested.mResult, 0);
    EXPECT_NE(nested.mErr.find("Command files nest more than 16 deep"), std::string::npos);
}

} // namespace
