// A netlist's VHDL libraries through the batch launcher: the files a design leaves in the
// output directory, which later loads rebuild and which they leave alone, the failures that end
// a load, and the built-in libraries of the VHDL kind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run.h"

namespace {

// Times are whole seconds: a file written in the second of a load is not seen as newer.
void vhdlNextSecond() {
    // The wait is longer than a second, so the whole-second part of the clock advances whatever
    // its fraction: from 10.95 to 12.05, or from 10.00 to 11.10.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// Every run of a test writes the same top.cir in the test's directory, so a later run meets the
// libraries an earlier one left in top-korva. The tests of rebuilding and of references depend on
// that; a test that needs a fresh start removes the directory itself.
class VhdlLibraries : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        write("e.vhd", "entity E is\n  port (A : in BIT);\nend E;\n\n"
                       "architecture RTL of E is\nbegin\nend RTL;\n");
        // The source then dates from an earlier second than anything the first load builds, so it
        // cannot tie with its own libraries.
        vhdlNextSecond();
    }

    // Runs the netlist of a divider with the directives; the run and its load report.
    std::pair<T_Run, std::string> run(const std::string &inDirectives) {
        // The directives are joined straight to .END, so a non-empty list must end with a newline.
        std::string netlist = write("top.cir", "* divider\nV1 IN 0 5\nR1 IN OUT 1k\nR2 OUT 0 3k\n" +
                                                   inDirectives + ".END\n");
        T_Run result = runLauncher(mDirectory, {"-b", "-o", netlist});
        // The status is handed back unchecked, since some callers expect the load to fail and
        // still need its report.
        return {result, readFile(mDirectory + "/top.rpt")};
    }

    // The directory takes the netlist's base name: top.cir gives top-korva, so work_e.vhl is
    // sought as top-korva/work_e.vhl.
    std::string output(const std::string &inName) { return mDirectory + "/top-korva/" + inName; }

    // No UNIT is named; RTL is the only architecture e.vhd offers for E.
    const std::string mDesign = ".VHDL COMPILE LIBRARY=WORK SOURCE=e.vhd\n"
                                ".VHDL ELABORATE ENTITY=E\n";
};

TEST_F(VhdlLibraries, ADesignIsBuiltOnceAndAgainOnlyWhenItsSourceOrReleaseChanged) {
    auto [first, report] = run(mDesign);
    ASSERT_EQ(first.status, 0) << first.out << report;
    EXPECT_NE(report.find("Elaborated library WORK entity E at top level\n"), std::string::npos)
        << report;
    // The entity and its architecture are separate units, each with its own header and library,
    // beside the directory of the VHDL library WORK.
    for (const char *file :
         {"WORK", "work_e.hpp", "work_e_rtl.hpp", "work_e.vhl", "work_e_rtl.vhl"})
        EXPECT_TRUE(pathExists(output(file))) << file;
    // No C++ source of either unit may remain after the build, whereas the headers do.
    for (const char *file : {"work_e.cpp", "work_e_rtl.cpp"})
        EXPECT_FALSE(pathExists(output(file))) << file;
    // The architecture's section lists the entity's header ahead of its own. The match ends after
    // include1, so further includes would pass too.
    EXPECT_NE(readFile(output("dependencies.ini"))
                  .find("[work_e_rtl]\ninclude0=work_e.hpp\ninclude1=work_e_rtl.hpp\n"),
              std::string::npos);
    std::string header = readFile(output("work_e.hpp"));
    for (const char *line : {"#ifndef work_e_INCLUDED\n", "#ifndef work_e_export\n",
                             "namespace WORK\n", "#endif /* work_e_INCLUDED */\n"})
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;

    // The steps run in order on one output directory, each starting from what the previous load
    // left. mRebuilt holds for both units together.
    struct Step {
        const char *mTitle;
        void (*mChange)(const std::string &inDirectory);
        bool mRebuilt;
    } steps[] = {
        {"unchanged", [](const std::string &) {}, false},
        {"source touched",
         [](const std::string &inDirectory) {
             std::string source = inDirectory + "/e.vhd";
             // Writing the same text back changes the file's time and nothing else, so this step
             // shows that the time alone brings a rebuild.
             writeFile(source, readFile(source));
         },
         true},
        {"unit library of another tool chain",
         [](const std::string &inDirectory) {
             // The replacement is newer than e.vhd, so dates alone would keep it; only the release
             // string it returns can give it away. The architecture's library is not touched here,
             // yet it has to be rebuilt along with its entity's.
             std::string library = inDirectory + "/top-korva/work_e.vhl";
             std::string source = inDirectory + "/release.c";
             writeFile(source, "#include <string.h>\nvoid GetReleaseString(char *outString) "
                               "{ strcpy(outString, \"mingw_5_5_0\"); }\n");
             std::string command = "cc -shared -fPIC -o " + library + " " + source;
             // A failed ASSERT returns from this lambda only, which must therefore return void;
             // the loop goes on with the load and its checks.
             ASSERT_EQ(system(command.c_str()), 0) << command;
         },
         true},
    };
    for (const Step &step : steps) {
        // The first wait puts the change in a later second than the last build, the second puts
        // the load in a later one than the change. With libraries built in second 10, the source
        // is touched in 11 or later and rebuilt in 12 or later, so each difference shows in whole
        // seconds.
        vhdlNextSecond();
        step.mChange(mDirectory);
        vhdlNextSecond();
        // The times are taken after the change, because the last step itself replaces work_e.vhl;
        // taken earlier, they would differ even without a rebuild.
        time_t entity = fileTime(output("work_e.vhl"));
        time_t architecture = fileTime(output("work_e_rtl.vhl"));
        auto [again, againReport] = run(mDesign);
        EXPECT_EQ(again.status, 0) << step.mTitle << "\n" << againReport;
        // Comparing with mRebuilt checks both ways: a needless rebuild fails the step just as a
        // missing one does.
        EXPECT_EQ(fileTime(output("work_e.vhl")) != entity, step.mRebuilt) << step.mTitle;
        EXPECT_EQ(fileTime(output("work_e_rtl.vhl")) != architecture, step.mRebuilt) << step.mTitle;
        // The elaboration is reported on every load, also when the libraries are reused.
        EXPECT_NE(againReport.find("Elaborated library WORK entity E at top level\n"),
                  std::string::npos)
            << step.mTitle << "\n"
            << againReport;
    }
}

TEST_F(VhdlLibraries, AFailedLibraryOrElaborationEndsTheLoadSayingWhy) {
    // The port clause lacks its closing semicolon, so the parser meets 'end' where it expects one.
    write("bad.vhd", "entity E is\n  port (A : in BIT)\nend E;\n");
    // One case for each stage that can fail: analysing a source, finding the entity to elaborate,
    // and adding a source file that does not exist.
    struct Case {
        const char *mDirectives;
        std::vector<const char *> mReport;
    } cases[] = {
        {".VHDL COMPILE LIBRARY=WORK SOURCE=bad.vhd\n",
         {"Syntax error: received 'end'", "unable to compile 'bad.vhd' (compilation error)\n"}},
        {".VHDL COMPILE LIBRARY=WORK SOURCE=e.vhd\n.VHDL ELABORATE ENTITY=NOPE\n",
         {"elaboration of library WORK entity NOPE at top level failed (not found in "
          "catalog)\n"}},
        {".VHDL COMPILE LIBRARY=WORK SOURCE=missing.vhd\n", {"unable to add file "}},
    };
    for (const Case &test : cases) {
        auto [failed, report] = run(test.mDirectives);
        EXPECT_EQ(failed.status, 1) << test.mDirectives << report;
        for (const char *text : test.mReport)
            EXPECT_NE(report.find(text), std::string::npos) << test.mDirectives << text << "\n"
                                                            << report;
    }
}

// The analyser finds a library that a pattern once referenced; the load refuses the unit
// naming it when the pattern no longer does.
TEST_F(VhdlLibraries, AUnitNamingALibraryThePatternDoesNotReferenceStopsTheLoad) {
    write("p.vhd", "package P is\n  constant C : INTEGER := 1;\nend P;\n");
    write("u.vhd", "library MYLIB;\nuse MYLIB.P.all;\nentity U is\nend U;\n"
                   "architecture A of U is\nbegin\nend A;\n");
    std::string libraries = ".VHDL COMPILE LIBRARY=MYLIB SOURCE=p.vhd\n";
    std::string unit = ".VHDL COMPILE LIBRARY=WORK SOURCE=u.vhd\n";
    // MYLIB is compiled first, as u.vhd uses its package P, and the reference is declared before
    // the unit that needs it.
    auto [referenced, report] = run(libraries + ".VHDL ADD LIBRARY=WORK REFLIB=MYLIB\n" + unit);
    ASSERT_EQ(referenced.status, 0) << report;
    // The same sources run again in the same directory with only the ADD LIBRARY line gone, so the
    // refusal can come from nothing else. The first run must have succeeded for this, hence the
    // ASSERT above.
    auto [refused, refusal] = run(libraries + unit);
    EXPECT_EQ(refused.status, 1) << refusal;
    EXPECT_NE(refusal.find("for library 'WORK', library 'MYLIB' is not referenced in the .pat "
                           "file\nadd in the .pat file: .VHDL ADD LIBRARY=WORK REFLIB=MYLIB\n"),
              std::string::npos)
        << refusal;
}

TEST_F(VhdlLibraries, TheKindSetBeforeTheFirstLibraryChoosesTheBuiltInLibraries) {
    // Both cases hold the same two directives in opposite order. A kind set after the first
    // library comes too late, and the built-in libraries stay those of 87.
    struct Case {
        const char *mDirectives;
        const char *mBuiltIns;
    } cases[] = {
        {".VHDL SET KIND=AMS\n.VHDL COMPILE LIBRARY=WORK SOURCE=e.vhd\n", "/lib/vhdl/ams/STD"},
        {".VHDL COMPILE LIBRARY=WORK SOURCE=e.vhd\n.VHDL SET KIND=AMS\n", "/lib/vhdl/87/STD"},
    };
    for (const Case &test : cases) {
        // Without this the second case would start from the index of the first, which already
        // names the ams libraries.
        std::filesystem::remove_all(mDirectory + "/top-korva");
        std::string index = output("WORK/__index");
        auto [loaded, report] = run(test.mDirectives);
        EXPECT_EQ(loaded.status, 0) << test.mDirectives << report;
        EXPECT_NE(readFile(index).find(test.mBuiltIns), std::string::npos) << test.mDirectives;
    }
}

} // namespace

namespace {

// Units with generics, constants and a package whose deferred constant a circuit parameter
// gives, elaborated at top level, initialised for the analysis and finalised at the end (a
// failed finalisation would fail the run).
TEST_F(VhdlLibraries, ElaboratedUnitsTakeTheirPackagesDeferredConstantsFromParameters) {
    // K has no value in the package, and there is no package body. With the parameter at 7, C of G
    // comes to 7 + 3 = 10 and H of F to 7; the test checks the notes of the report, not these
    // values.
    write("p.vhd", "package P is\n  constant K : integer;\nend P;\n"
                   "use WORK.P.all;\nentity G is\n  generic (N : integer := 3);\nend G;\n"
                   "architecture RTL of G is\n  constant C : integer := K + N;\n"
                   "  constant D : real := 1.5;\nbegin\nend RTL;\n"
                   "use WORK.P.all;\nentity F is\nend F;\n"
                   "architecture A of F is\n  constant H : integer := K;\nbegin\nend A;\n");
    const std::string design = ".VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK SOURCE=p.vhd\n"
                               ".VHDL ELABORATE ENTITY=G\n.VHDL ELABORATE ENTITY=F\n";
    // A missing parameter is only a warning: the load still ends with status 0 and both entities
    // are elaborated.
    struct Case {
        const char *mParameter;
        const char *mNote;
    } cases[] = {
        {".PARAM K=7\n", "parameter K assigned to deferred constant K in library WORK package P"},
        {"", "WARNING: no parameter found for deferred constant K in library WORK package P"},
    };
    for (const Case &test : cases) {
        auto [loaded, report] = run(test.mParameter + design);
        EXPECT_EQ(loaded.status, 0) << test.mParameter << report;
        for (const char *line : {test.mNote, "Elaborated library WORK entity G at top level\n",
                                 "Elaborated library WORK entity F at top level\n"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    // This reads the file as the last case left it.
    EXPECT_NE(readFile(output("dependencies.ini"))
                  .find("[work_g_rtl]\ninclude0=work_g.hpp\ninclude1=work_g_rtl.hpp\n"
                        "include2=std_standard.hpp\n"),
              std::string::npos)
        << readFile(output("dependencies.ini"));
}

// A configuration selects the architecture its entity elaborates with; one with a declarative
// part is refused by the generator and fails the load.
TEST_F(VhdlLibraries, AConfigurationElaboratesItsEntityAndOneWithDeclarationsIsRefused) {
    // Both source files carry their own copy of this entity, so they differ only in the
    // configuration that follows it.
    const char *entity = "entity E is\n  generic (N : integer := 3);\nend E;\n"
                         "architecture RTL of E is\n  constant K : integer := N * 2;\nbegin\n"
                         "end RTL;\n";
    write("c.vhd", std::string(entity) + "configuration C of E is\n  for RTL\n  end for;\n"
                                         "end configuration C;\n");
    // UNIT takes the name of the configuration here, not of an architecture, and the report
    // repeats it as the unit.
    auto [loaded, report] = run(".VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK SOURCE=c.vhd\n"
                                ".VHDL ELABORATE ENTITY=E UNIT=C\n");
    EXPECT_EQ(loaded.status, 0) << report;
    EXPECT_NE(report.find("Elaborated library WORK entity E unit C at top level\n"),
              std::string::npos)
        << report;

    // The use clause is the declarative part, and the only thing in this configuration that the
    // accepted one lacks.
    write("d.vhd", std::string(entity) + "configuration D of E is\n  use WORK.all;\n"
                                         "  for RTL\n  end for;\nend configuration D;\n");
    auto [refused, refusedReport] = run(".VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK "
                                        "SOURCE=d.vhd\n.VHDL ELABORATE ENTITY=E UNIT=D\n");
    EXPECT_EQ(refused.status, 1) << refusedReport;
    // The generator's message is sought in the launcher's own output, not in the load report;
    // joining the two streams accepts it from either.
    std::string said = refused.out + refused.err;
    EXPECT_NE(said.find("declarative part is not supported in 'D' configuration declaration"),
              std::string::npos)
        << said;
}

// Group templates and groups of an architecture name things for tools; they write no code.
TEST_F(VhdlLibraries, AnArchitecturesGroupTemplatesWriteNoCode) {
    // The constant after the template gives the architecture something to generate, so the
    // generator has to get past the template and still produce a unit that builds.
    write("g.vhd", "entity G is\nend G;\narchitecture A of G is\n  group T is (signal <>);\n"
                   "  constant C : integer := 1;\nbegin\nend A;\n");
    auto [loaded, report] = run(
        ".VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK SOURCE=g.vhd\n.VHDL ELABORATE ENTITY=G\n");
    EXPECT_EQ(loaded.status, 0) << report;
    EXPECT_NE(report.find("Elaborated library WORK entity G at top level\n"), std::string::npos)
        << report;
}

} // namespace

namespace {

// A package and an architecture declaring scalar types, subtypes and a physical type, with
// constants that read their attributes: the units' classes build and the design elaborates.
TEST_F(VhdlLibraries, UnitsDeclaringScalarTypesBuildAndElaborate) {
    // The attributes work out as C = GREEN, D = 3 * 1000 * 1000 = 3000000 in the base unit UM, and
    // K = 2 + 7 = 9: STOP is at position 2 counted from 0, and the high bound of the descending
    // range 7 downto 0 is its left one.
    write("types.vhd", R"(package P is
  type COLOR is (RED, GREEN, BLUE);
  subtype SMALL is integer range 7 downto 0;
  type DIST is range 0 to 1000000000 units UM; MM = 1000 UM; M = 1000 MM; end units;
  type VOLTS is range -10.0 to 10.0;
  constant C : COLOR := COLOR'succ(RED);
  constant D : integer := DIST'pos(3 M);
end P;
use WORK.P.all;
entity T is end T;
architecture A of T is
  type STATE is (IDLE, RUN, STOP, HALT);
  subtype MID is STATE range RUN to STOP;
  constant K : integer := STATE'pos(MID'right) + SMALL'high;
  constant V : VOLTS := 2.5;
begin
end A;
)");
    auto [loaded, report] = run(".VHDL SET KIND=93\n.VHDL COMPILE LIBRARY=WORK SOURCE=types.vhd\n"
                                ".VHDL ELABORATE ENTITY=T\n");
    EXPECT_EQ(loaded.status, 0) << report;
    // The libraries of the package and of the architecture are checked, the two units that declare
    // the types; the values of their constants are not read back.
    for (const char *file : {"work_p.vhl", "work_t_a.vhl"})
        EXPECT_TRUE(std::filesystem::exists(output(file))) << file << "\n" << report;
    EXPECT_NE(report.find("Elaborated library WORK entity T at top level\n"), std::string::npos)
        << report;
}

} // namespace
