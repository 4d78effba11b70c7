// Netlists written from the reference design, and the information file.
#include "quasso_fixture.h"

#include "tools/quasso/substitution.h"

namespace {

// Each key stands on a line of its own with its value on the next. The .SUBCKT value is a
// directory: cells/inv.ckt is picked up from there, while buf.ckt is found beside the netlists.
const char kLibrary[] = ".SIMULATOR\nKORVA\n.COMMAND\nkorva\n.MODEL\nmodels.lib\n.FORMAT\n"
                        "BINARY\n.SUBCKT\ncells\n";

class QuassoSubstitutionTest : public QuassoTest {
protected:
    // The library must be read before a test runs the phase. The empty models.lib has to exist
    // too, since a named model file that cannot be opened ends the phase with an error.
    void SetUp() override {
        QuassoTest::SetUp();
        useLibrary(kLibrary);
        write("models.lib", "");
        write("rc.nsx", "* RC low pass\nV1 IN 0 PWL(0 0 1n {VA})\n  R1 IN OUT {RVAL}\n"
                        "C1 OUT 0 1n\n");
        write("rc.pat", ".TRAN 10n {10*RVAL*1N}\n.PRINT TRAN V(IN) V(OUT)\n");
    }

    // What the reading reports is dropped, so a test sees the effect of its library only through
    // the substitution that follows.
    void useLibrary(const std::string &inText) {
        write("library.qsx", inText);
        reported([] { QuassoReadLibrary(); });
    }

    // Runs the phase on the command text; what it reported.
    T_Reported substitute(const std::string &inText, bool inPassed = true) {
        T_QuassoText &text = command(inText);
        return reported([&] { EXPECT_EQ(QuassoSubstitute(text), inPassed) << inText; });
    }

    // The target carries the number, so simulation 1 writes rc_1.nsx and rc_1.pat. inBody must be
    // empty or end in a newline, because the next section heading is appended straight after it.
    static std::string simulation(int inNumber, const std::string &inBody) {
        return ".SIMULATION " + std::to_string(inNumber) + "\nFROMREF rc TOSIMUL rc_" +
               std::to_string(inNumber) + " OPTION TRAN\n" + inBody;
    }
};

TEST_F(QuassoSubstitutionTest, EachSimulationGetsItsNetlistAndPatternFile) {
    T_Reported output =
        substitute(simulation(1, "TITLE RC with 1K\nPARAMETER\nRVAL = 1K\nVA = 1\n") +
                   simulation(2, "PARAMETER\nRVAL = 2K\nVA = 1.5\n") + ".EXTRACTION\n");
    EXPECT_EQ(output.err, "");
    // TITLE becomes a comment line ahead of the netlist's own; simulation 2 has no title and
    // starts with the reference text.
    EXPECT_EQ(read("rc_1.nsx"), "* RC with 1K\n* RC low pass\nV1 IN 0 PWL(0 0 1n 1)\n"
                                "R1 IN OUT 1000\nC1 OUT 0 1n\n");
    // The braces are worked out as 10 * 1000 * 1e-9 = 1e-05, while the 10n outside them stays as
    // typed.
    EXPECT_EQ(read("rc_1.pat"), ".TRAN 10n 1e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    EXPECT_EQ(read("rc_2.nsx"), "* RC low pass\nV1 IN 0 PWL(0 0 1n 1.5)\nR1 IN OUT 2000\n"
                                "C1 OUT 0 1n\n");
    EXPECT_EQ(read("rc_2.pat"), ".TRAN 10n 2e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    EXPECT_EQ(read("design.inf"), "* information file described by design.qsx file *\n"
                                  "SIMULATION 1\nrc_1 TRAN\nRVAL\t= 1000\nVA\t= 1\n"
                                  "*** END SIMULATION 1\n"
                                  "SIMULATION 2\nrc_2 TRAN\nRVAL\t= 2000\nVA\t= 1.5\n"
                                  "*** END SIMULATION 2\n");
    EXPECT_EQ(output.out, "Substitution: rc.nsx --> rc_1.nsx\nSubstitution: rc.pat --> rc_1.pat\n"
                          "\nSubstitution: rc.nsx --> rc_2.nsx\n"
                          "Substitution: rc.pat --> rc_2.pat\n\n");
    gQuasso.mQuiet = true;
    output = substitute(simulation(1, "PARAMETER\nRVAL = 1K\nVA = 1\n") + ".EXTRACTION\n");
    EXPECT_EQ(output.out, "");
}

TEST_F(QuassoSubstitutionTest, SelectionBlocksAreKeptOrDropped) {
    // '.ENDS other' names another block, so it does not close fast and is copied as text; '.ends
    // FAST' closes it in spite of case and indentation. PRIORITY is selected, yet with this
    // library its lines do not appear in the netlist.
    write("rc.nsx", "* blocks\n"
                    ".BEGIN fast\nR2 A B {RVAL}\n.ENDS other\n  .ends FAST\n"
                    ".BEGIN SLOW\nR3 A B 1\n.ENDS SLOW\n"
                    ".BEGIN priority\nRP A B 1\n.ENDS PRIORITY\n"
                    "R4 A B 2\n");
    substitute(simulation(1, "SELECTION FAST Priority\nPARAMETER\nRVAL = 5\n") + ".EXTRACTION\n");
    EXPECT_EQ(read("rc_1.nsx"), "* blocks\nR2 A B 5\n.ENDS other\nR4 A B 2\n");

    // A block that is never closed would silently swallow the rest of the netlist.
    write("rc.nsx", "R1 A B 1\n.BEGIN unused\nR2 A B 1\n.ENDS\nR3 A B 1\n");
    // The bare .ENDS carries no name and so does not close 'unused'. The line reported is that of
    // the .BEGIN, not the end of the file.
    T_Reported output = substitute(simulation(1, "") + ".EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: no .ENDS for selection 'unused' in file 'rc.nsx'\n");
    EXPECT_NE(output.out.find("Line 2, File rc.nsx"), std::string::npos);
    // The first run of this test wrote rc_1.nsx, so its absence shows that a failed phase also
    // removes the earlier result.
    EXPECT_FALSE(exists("rc_1.nsx"));
}

TEST_F(QuassoSubstitutionTest, ModelBlocksAndSubcircuitFilesAreAdded) {
    // A block runs from MODEL to END or ENDS. Within it, lines starting with a dot, a plus or a
    // semicolon are taken over and the plain text line is skipped.
    write("models.lib", "* model file\nMODEL NM1\n.MODEL NM1 NMOS LEVEL=1\n+ VTO=0.7\n"
                        "  comment text that is passed over\n; note\nEND\n"
                        "MODEL PM1\n.MODEL PM1 PMOS LEVEL=1\nENDS\n");
    mkdir((mScratch / "cells").c_str(), 0777);
    write("cells/inv.ckt", "  .SUBCKT INV A Y\nR1 A Y {RVAL}\n.ENDS\n");
    write("buf.ckt", ".SUBCKT BUF A Y\n.ENDS\n");
    substitute(simulation(1, "MODEL PM1 NM1\nSUBCKT inv buf\nPARAMETER\nRVAL = 3\nVA = 1\n") +
               ".EXTRACTION\n");
    // Subcircuits go ahead of the netlist and models ahead of the pattern text, in the order of
    // the request, each followed by an empty line. {RVAL} is replaced inside inv.ckt too.
    EXPECT_EQ(read("rc_1.nsx"), ".SUBCKT INV A Y\nR1 A Y 3\n.ENDS\n\n.SUBCKT BUF A Y\n.ENDS\n\n"
                                "* RC low pass\nV1 IN 0 PWL(0 0 1n 1)\nR1 IN OUT 3\nC1 OUT 0 1n\n");
    EXPECT_EQ(read("rc_1.pat"), ".MODEL PM1 PMOS LEVEL=1\n\n.MODEL NM1 NMOS LEVEL=1\n+ VTO=0.7\n"
                                "; note\n\n.TRAN 10n 3e-08\n.PRINT TRAN V(IN) V(OUT)\n");
}

struct T_SubstitutionFault {
    const char *mBody;
    const char *mError;
};

TEST_F(QuassoSubstitutionTest, FaultsEndThePhaseNamingTheirCause) {
    // With no braces in the netlist, the last two faults come from the pattern file. With RVAL
    // set, its first line passes and the open brace on the second fails; with only OTHER set, the
    // first line already fails.
    write("rc.nsx", "R1 A B 1\n");
    write("rc.pat", ".TRAN 10n {RVAL}\n.PRINT {RVAL\n");
    const T_SubstitutionFault cases[] = {
        {"MODEL missing\n", "ERROR: model 'missing' not found (check model file 'models.lib')\n"},
        {"SUBCKT nowhere\n", "ERROR: file 'nowhere.ckt' not found\n"},
        {"PARAMETER\nRVAL = 1\n", "ERROR: missing closing brace\n"},
        {"PARAMETER\nOTHER = 1\n", "ERROR: Analysis error: Unknown parameter.\n"},
    };
    for (const T_SubstitutionFault &test : cases) {
        T_Reported output = substitute(simulation(1, test.mBody) + ".EXTRACTION\n", false);
        EXPECT_EQ(output.err, test.mError) << test.mBody;
    }
    // The extension of rc.x gives way to .nsx, so the output would overwrite its own reference.
    T_Reported output = substitute(".SIMULATION 1\nFROMREF rc TOSIMUL rc.x OPTION TRAN\n"
                                   ".EXTRACTION\n",
                                   false);
    EXPECT_EQ(output.err,
              "ERROR: reference file and simulation file have the same name 'rc.nsx'...\n");
    output =
        substitute(".SIMULATION 1\nFROMREF nothere TOSIMUL s OPTION TRAN\n.EXTRACTION\n", false);
    EXPECT_EQ(output.err,
              "ERROR: unable to open file 'nothere.nsx' (perhaps a problem of reference file "
              "choice)\n");
    output = substitute(".DEFAULT 1\nMODEL M\n.EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: no simulation declared in command file 'design.qsx'\n");
}

TEST_F(QuassoSubstitutionTest, TheLibraryMustNameItsModelFile) {
    // Emptying what SetUp read gives the state of a run without a readable library.
    gQuassoLibrary = T_QuassoLibrary();
    T_Reported output = substitute(simulation(1, "") + ".EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: no readable library file 'library.qsx': substitution needs its "
                          ".MODEL and .SUBCKT keys\n");
    useLibrary(".SIMULATOR\nKORVA\n.COMMAND\nkorva\n.MODEL\nabsent.lib\n.SUBCKT\n");
    output = substitute(simulation(1, "") + ".EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: unable to open model file 'absent.lib'\n");
    // No model file: nothing to read, but no model to find either.
    useLibrary(".SIMULATOR\nKORVA\n.COMMAND\nkorva\n.MODEL\n\n.SUBCKT\n");
    write("rc.pat", ".TRAN 1N 1U\n");
    output = substitute(simulation(1, "PARAMETER\nRVAL=1\nVA=1\n") + ".EXTRACTION\n");
    EXPECT_EQ(read("rc_1.pat"), ".TRAN 1N 1U\n");
    output =
        substitute(simulation(1, "MODEL NM1\nPARAMETER\nRVAL=1\nVA=1\n") + ".EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: model 'NM1' not found\n");
}

TEST_F(QuassoSubstitutionTest, EldoNetlistsTakeThePriorityBlockFirst) {
    useLibrary(".SIMULATOR\nELDO\n.COMMAND\neldo\n.MODEL\nmodels.lib\n.SUBCKT\n");
    write("models.lib", "MODEL Q1\n.MODEL Q1 NPN\nEND\n");
    // The braces in the PRIORITY block hold no valid expression: they show that the block is
    // copied as it stands, while {R} outside it becomes 2.
    write("amp.cir", "R1 A B {R}\n.BEGIN PRIORITY\n.OPTION {NOT SUBSTITUTED}\n.ENDS PRIORITY\n"
                     "R2 A B 1\n");
    substitute(".SIMULATION 1\nTITLE amplifier\nMODEL Q1\nSELECTION priority\n"
               "FROMREF amp TOSIMUL amp_1\nPARAMETER\nR = 2\n.EXTRACTION\n");
    // One .cir file takes everything: title, priority block, models, then the rest of the netlist
    // without the block.
    EXPECT_EQ(read("amp_1.cir"), "* amplifier\n.OPTION {NOT SUBSTITUTED}\n.MODEL Q1 NPN\n\n"
                                 "R1 A B 2\nR2 A B 1\n");
}

} // namespace
