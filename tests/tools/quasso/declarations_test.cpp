// The .DEFAULT and .SIMULATION sections: their declarations, limits and messages.
#include "quasso_fixture.h"

#include "tools/quasso/substitution.h"

namespace {

// Feeds command texts to QuassoReadDeclarations and checks the modules it builds, the listing it
// writes and the messages for faulty input. declare() passes the text through, checks the expected
// outcome and returns the messages, leaving the listing in mInfo. The modules arrive in the global
// lists gQuassoDefaults and gQuassoSimulations, so a test that declares several texts empties
// these lists in between. The tests go from complete sections and merged defaults to refused
// texts, table limits, over-long names and the rules for Eldo.
class QuassoDeclarationsTest : public QuassoTest {
protected:
    // Reads the declarations of the command text; what was reported.
    T_Reported declare(const std::string &inText, bool inRead = true) {
        // inRead is the result expected from the reader: false for a text that must be refused.
        T_QuassoText &text = command(inText);
        FILE *info = tmpfile();
        T_Reported output =
            reported([&] { EXPECT_EQ(QuassoReadDeclarations(text, info), inRead) << output.err; });
        mInfo.clear();
        // The reader leaves the stream at its end; without going back to the start nothing would
        // be read here.
        rewind(info);
        // An int, since EOF has to stay distinct from every character value.
        int character;
        while ((character = getc(info)) != EOF)
            mInfo += static_cast<char>(character);
        fclose(info);
        return output;
    }

    static std::string simulation(int inNumber, const std::string &inBody = "") {
        return ".SIMULATION " + std::to_string(inNumber) + "\nFROMREF rc TOSIMUL rc_" +
               std::to_string(inNumber) + " OPTION TRAN\n" + inBody;
    }

    std::string mInfo;
};

TEST_F(QuassoDeclarationsTest, ASimulationHoldsItsDeclarations) {
    // Keywords are taken in either case and with indentation, and a list such as MODEL or TITLE
    // runs on over the following lines until the next keyword.
    declare("* design\n"
            ".simulation 3\n"
            "  title First line\n"
            "  second line\n"
            "MODEL NMOS PMOS\n"
            "  NPN\n"
            "SUBCKT amp\n"
            "SELECTION Fast slow\n"
            "PARAMETER ignored text\n"
            "R1=10K\n"
            "C1 = 1,5p\n"
            "rl = 2MEG\n"
            "FROMREF ref/amp.nsx TOSIMUL amp_3.nsx OPTION -ba\n"
            ".EXTRACTION\n");
    ASSERT_EQ(gQuassoSimulations.size(), 1u);
    const T_QuassoModule &module = gQuassoSimulations[0];
    EXPECT_EQ(module.mNumber, 3);
    // Every title line becomes a comment line of its own, with "* " in front and a line feed
    // behind.
    EXPECT_EQ(module.mTitle, "* First line\n* second line\n");
    EXPECT_EQ(module.mModels, (std::vector<std::string>{"NMOS", "PMOS", "NPN"}));
    EXPECT_EQ(module.mSubcircuits, (std::vector<std::string>{"amp"}));
    EXPECT_EQ(module.mSelections, (std::vector<std::string>{"Fast", "slow"}));
    // Three, not four: the text on the PARAMETER line itself declares nothing.
    ASSERT_EQ(module.mParameters.size(), 3u);
    EXPECT_EQ(module.mParameters[0].mName, "R1");
    EXPECT_EQ(module.mParameters[0].mValue, 10000.0);
    // The comma in "1,5p" is read as a decimal point, giving 1.5e-12.
    EXPECT_DOUBLE_EQ(module.mParameters[1].mValue, 1.5e-12);
    // Parameter names are turned into upper case, whereas the selections above keep "Fast" and
    // "slow" as written.
    EXPECT_EQ(module.mParameters[2].mName, "RL");
    // The reference loses its .nsx extension, but the simulation file keeps it.
    EXPECT_EQ(module.mReference, "ref/amp");
    EXPECT_EQ(module.mSimulationFile, "amp_3.nsx");
    EXPECT_EQ(module.mOption, "-ba");
    // The listing shows converted values, not the text typed: 10K appears as 10000 and 2MEG as
    // 2e+06.
    EXPECT_EQ(mInfo, "SIMULATION 3\namp_3.nsx -ba\nR1\t= 10000\nC1\t= 1.5e-12\n"
                     "RL\t= 2e+06\n*** END SIMULATION 3\n");
}

TEST_F(QuassoDeclarationsTest, DefaultModulesMergeInTheirOrder) {
    declare(".DEFAULT 1\nTITLE from one\nMODEL M1\nPARAMETER\nRVAL = 1K\nVA = 1\n"
            ".DEFAULT 2\nMODEL M2 M3\nSELECTION S2\nPARAMETER\nCVAL = 1N\n"
            ".SIMULATION 5\nMODEL M0\nDEFAULT 1 2\nPARAMETER\nRVAL = 5K\nNEW = 3\n"
            "FROMREF rc TOSIMUL rc_5 OPTION tran\n"
            ";.SIMULATION 6\nFROMREF rc TOSIMUL never OPTION TRAN\n"
            ".RESULTS\n");
    ASSERT_EQ(gQuassoDefaults.size(), 2u);
    // Only section 5 counts. The FROMREF line below the commented .SIMULATION 6 has no comment
    // sign of its own, yet it must not replace the file name of section 5.
    ASSERT_EQ(gQuassoSimulations.size(), 1u);
    const T_QuassoModule &module = gQuassoSimulations[0];
    EXPECT_EQ(module.mTitle, "* from one\n");
    // The simulation's own M0 comes first because its MODEL line stands before DEFAULT 1 2; the
    // models of the two defaults follow in the order they are referred to.
    EXPECT_EQ(module.mModels, (std::vector<std::string>{"M0", "M1", "M2", "M3"}));
    EXPECT_EQ(module.mSelections, (std::vector<std::string>{"S2"}));
    // The defaults bring RVAL, VA and CVAL. The simulation's RVAL = 5K then overwrites the value
    // 1000 in place instead of adding a second entry, and NEW goes to the end, which makes four.
    ASSERT_EQ(module.mParameters.size(), 4u);
    const char *names[] = {"RVAL", "VA", "CVAL", "NEW"};
    const double values[] = {5000.0, 1.0, 1e-9, 3.0};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(module.mParameters[i].mName, names[i]);
        EXPECT_DOUBLE_EQ(module.mParameters[i].mValue, values[i]);
    }
    // The section commented out is no simulation.
    EXPECT_EQ(module.mSimulationFile, "rc_5");
}

// A text that must be refused and what is then reported. mError is the whole message on the error
// stream, without its "ERROR: " prefix and line end; mDetail need only occur somewhere in the
// ordinary output, where the place of the fault is given.
struct T_DeclarationFault {
    const char *mText;
    const char *mError;
    const char *mDetail;
};

TEST_F(QuassoDeclarationsTest, FaultyDeclarationsStopTheSubstitution) {
    const T_DeclarationFault cases[] = {
        {".SIMULATION\nFROMREF a TOSIMUL b OPTION TRAN\n.EXTRACTION\n",
         "SIMULATION keyword has no range number.", "Line 1, File design.qsx: .SIMULATION"},
        {".SIMULATION 1.5\n.EXTRACTION\n", "incorrect type number '1.5'",
         "Line 1, File design.qsx: .SIMULATION 1.5"},
        {".SIMULATION x\n.EXTRACTION\n", "postfix is wrong", "Line 1"},
        {".SIMULATION -2\n.EXTRACTION\n", ".SIMULATION count -2 must be positive", "Line 1"},
        {".DEFAULT 0\n.EXTRACTION\n", ".DEFAULT count 0 must be positive", "Line 1"},
        {".SIMULATION 1\nTITEL x\n.EXTRACTION\n", "incorrect standard keyword declared",
         "Line 2, File design.qsx"},
        {".DEFAULT 1\nFROMREF a TOSIMUL b OPTION TRAN\n.EXTRACTION\n",
         "FROMREF clause must be defined in .SIMULATION only", "Line 2"},
        {".DEFAULT 1\nDEFAULT 2\n.EXTRACTION\n", "incorrect standard keyword declared", "Line 2"},
        {".SIMULATION 1\nPARAMETER\nR1 10K\n.EXTRACTION\n", "in PARAMETER phasis",
         "Line 3, File design.qsx: R1 10K"},
        {".SIMULATION 1\nPARAMETER\nR1 = 10Q\n.EXTRACTION\n", "postfix is wrong", "Line 3"},
        {".DEFAULT 1\nPARAMETER\nA=1\nTITLE t\nPARAMETER\nB=2\n.EXTRACTION\n",
         "DEFAULT module declared twice.", "Line 5"},
        {".SIMULATION 1\nDEFAULT\n.EXTRACTION\n", "DEFAULT has no range number.", "Line 2"},
        {".SIMULATION 1\nDEFAULT 1.0\n.EXTRACTION\n", "incorrect type number '1.0'", "Line 2"},
        {".SIMULATION 1\nDEFAULT one\n.EXTRACTION\n", "postfix is wrong", "Line 2"},
        {".SIMULATION 1\nDEFAULT 2\n.DEFAULT 2\n.EXTRACTION\n", "no default module for .DEFAULT 2",
         "Line 2"},
        {".SIMULATION 1\nFROMREF a TOSIMUL b\n.EXTRACTION\n", "option name expected...", "Line 2"},
        {".SIMULATION 1\nFROMREF a TOSIMUL b OPTION DC\n.EXTRACTION\n",
         "incorrect option name 'DC'", "Line 2"},
        {".SIMULATION 1\nFROMREF a TOSIMUL b OPTION -BT\n.EXTRACTION\n",
         "incorrect option name '-BT'", "Line 2"},
        {".SIMULATION 1\nFROMREF a TO b OPTION TRAN\n.EXTRACTION\n", "TOSIMUL clause format",
         "FORMAT: FROMREF reference-file TOSIMUL simulation-file OPTION analyse-choice\nLine 2"},
        {".SIMULATION 1\nFROMREF a TOSIMUL b WITH TRAN\n.EXTRACTION\n", "OPTION clause format",
         "FORMAT: FROMREF"},
        {".SIMULATION 4\nTITLE t\n.EXTRACTION\n",
         "expected FROMREF clause in declaration of simulation 4", "Line 3"},
        {".SIMULATION 1\nFROMREF a TOSIMUL b OPTION TRAN\n",
         "no .EXTRACTION in designer file "
         "'design.qsx'",
         ""},
        {".SIMULATION 1\nFROMREF a TOSIMUL b OPTION TRAN\n.SOMETHING\n.EXTRACTION\n",
         "substitution: incorrect standard keyword declared",
         "Line 3, File design.qsx: "
         ".SOMETHING"},
        {"", "file 'design.qsx' is empty", ""},
    };
    for (const T_DeclarationFault &test : cases) {
        // Modules gathered from one case must not count in the next.
        gQuassoSimulations.clear();
        gQuassoDefaults.clear();
        T_Reported output = declare(test.mText, false);
        EXPECT_EQ(output.err, std::string("ERROR: ") + test.mError + "\n") << test.mText;
        EXPECT_NE(output.out.find(test.mDetail), std::string::npos) << test.mText << "\n"
                                                                    << output.out;
    }
}

TEST_F(QuassoDeclarationsTest, ATitleHoldsAtMost320Characters) {
    // "* " and the line end make a 300-character text 303 long; a second line of 14 fits.
    std::string text(300, 't');
    // The second line takes 2 + 14 + 1 = 17 characters, and 303 + 17 = 320 is accepted. With 15
    // characters the title reaches 321, the figure named in the message, and is already refused.
    declare(simulation(1, "TITLE " + text + "\n" + std::string(14, 'u') + "\n") + ".EXTRACTION\n");
    ASSERT_EQ(gQuassoSimulations.size(), 1u);
    EXPECT_EQ(gQuassoSimulations[0].mTitle.size(), 320u);
    gQuassoSimulations.clear();
    T_Reported output = declare(
        simulation(1, "TITLE " + text + "\n" + std::string(15, 'u') + "\n") + ".EXTRACTION\n",
        false);
    EXPECT_EQ(output.err, "ERROR: title too long (maximum is 321)\n");
}

// For each table, one text fills it exactly and a second has one entry more. The lambdas below
// build such texts for a given count, so a changed limit needs new numbers only in the list of
// cases.
TEST_F(QuassoDeclarationsTest, TablesAcceptTheirLastEntryAndRefuseOneMore) {
    struct T_LimitCase {
        std::string mAccepted;
        std::string mRefused;
        const char *mError;
    };
    // Starts a new line before every tenth name, N9, N19 and so on, so that lines stay short. This
    // also checks that the count runs on over continued lines.
    auto names = [](const char *inKeyword, int inCount) {
        std::string text = inKeyword;
        for (int i = 0; i < inCount; i++)
            text += (i % 10 == 9 ? "\n" : " ") + std::string("N") + std::to_string(i);
        return simulation(1, text + "\n") + ".EXTRACTION\n";
    };
    auto parameters = [](int inCount) {
        std::string text = "PARAMETER\n";
        for (int i = 0; i < inCount; i++)
            text += "P" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        return simulation(1, text) + ".EXTRACTION\n";
    };
    // Counts from 1, because section numbers must be positive. FROMREF comes with simulation(), so
    // the count is the only thing that can be refused.
    auto simulations = [](int inCount) {
        std::string text;
        for (int i = 1; i <= inCount; i++)
            text += simulation(i);
        return text + ".EXTRACTION\n";
    };
    // There is no .SIMULATION in this text: default modules alone are accepted.
    auto defaults = [](int inCount) {
        std::string text;
        for (int i = 1; i <= inCount; i++)
            text += ".DEFAULT " + std::to_string(i) + "\nMODEL M\n";
        return text + ".EXTRACTION\n";
    };
    // Names the same module again and again, so the limit applies to the references and not to
    // different modules: 50 mentions of .DEFAULT 1 pass and 51 fail. The module stands first
    // because a reference needs an earlier declaration.
    auto references = [](int inCount) {
        std::string text = ".DEFAULT 1\nTITLE t\n" + simulation(1) + "DEFAULT";
        for (int i = 0; i < inCount; i++)
            text += " 1";
        return text + "\n.EXTRACTION\n";
    };
    const T_LimitCase cases[] = {
        {names("MODEL", 21), names("MODEL", 22), "too many models (maximum is 21)"},
        {names("SUBCKT", 512), names("SUBCKT", 513), "too many sub-circuits (maximum is 512)"},
        {names("SELECTION", 512), names("SELECTION", 513), "too many selections (maximum is 512)"},
        {parameters(512), parameters(513), "too many parameters (maximum is 512)"},
        {simulations(500), simulations(501), "too many simulation modules (maximum is 500)"},
        {defaults(50), defaults(51), "number of default modules is too high (maximum is 50)"},
        {references(50), references(51), "too many default references (maximum is 50)"},
    };
    for (const T_LimitCase &test : cases) {
        gQuassoSimulations.clear();
        gQuassoDefaults.clear();
        T_Reported output = declare(test.mAccepted);
        EXPECT_EQ(output.err, "") << test.mError;
        // Emptied again before the refused text; otherwise the 500 simulations just accepted would
        // still fill the table, and the error would not depend on the extra entry.
        gQuassoSimulations.clear();
        gQuassoDefaults.clear();
        output = declare(test.mRefused, false);
        EXPECT_EQ(output.err, std::string("ERROR: ") + test.mError + "\n");
    }
}

TEST_F(QuassoDeclarationsTest, LongNamesAreCutWithAWarning) {
    std::string model(120, 'm');
    std::string parameter(100, 'p');
    T_Reported output = declare(
        simulation(1, "MODEL " + model + "\nPARAMETER\n" + parameter + " = 1\n") + ".EXTRACTION\n");
    EXPECT_EQ(output.out, "WARNING: model name '" + model +
                              "' is too long (maximum is 100)\nLine 3, File design.qsx\n"
                              "WARNING: parameter name '" +
                              parameter +
                              "' is too long (maximum is 100)\nLine 5, File design.qsx\n");
    ASSERT_EQ(gQuassoSimulations.size(), 1u);
    // Of the 100 in the message, 99 characters are kept.
    EXPECT_EQ(gQuassoSimulations[0].mModels[0], std::string(99, 'm'));
    EXPECT_EQ(gQuassoSimulations[0].mParameters[0].mName, std::string(99, 'P'));
    EXPECT_EQ(gQuasso.mWarnings, 2);
}

TEST_F(QuassoDeclarationsTest, AFromrefLongerThanItsClauseIsRefused) {
    // The length is taken over the two file names and the option joined by blanks, without the
    // keywords: 151 + 1 + 3 + 1 + 4 = 160, which is already refused.
    std::string name(151, 'r');
    T_Reported output = declare(
        ".SIMULATION 1\nFROMREF " + name + " TOSIMUL sim OPTION TRAN\n.EXTRACTION\n", false);
    EXPECT_EQ(output.err,
              "ERROR: FROMREF clause '" + name + " sim TRAN' is too long (maximum is 160)\n");
}

TEST_F(QuassoDeclarationsTest, EldoNeedsNoAnalysisOption) {
    // The simulator decides how FROMREF is checked, so it has to be set before the declarations
    // are read.
    gQuassoLibrary.mSimulator = SIMULATOR_ELDO;
    declare(".SIMULATION 1\nFROMREF amp.cir TOSIMUL amp_1\n"
            ".SIMULATION 2\nFROMREF amp TOSIMUL amp_2 OPTION anything\n.EXTRACTION\n");
    ASSERT_EQ(gQuassoSimulations.size(), 2u);
    EXPECT_EQ(gQuassoSimulations[0].mReference, "amp");
    // The first simulation leaves OPTION out and the second gives a word that is refused in the
    // cases for the other simulator, where only known analyses pass. Here it is stored unchecked.
    EXPECT_EQ(gQuassoSimulations[0].mOption, "");
    EXPECT_EQ(gQuassoSimulations[1].mOption, "anything");
    gQuassoSimulations.clear();
    // The name after TOSIMUL remains compulsory.
    T_Reported output = declare(".SIMULATION 1\nFROMREF amp TOSIMUL\n.EXTRACTION\n", false);
    EXPECT_EQ(output.err, "ERROR: incorrect FROMREF clause\n");
}

TEST_F(QuassoDeclarationsTest, AssignmentsSplitAroundTheirSign) {
    const char *const cases[][3] = {
        {"R1=10K\n", "R1", "10K"},  {"R1 = 10K\n", "R1", "10K"}, {"R1= 10K\n", "R1", "10K"},
        {"R1 =10K\n", "R1", "10K"}, {"A=1 2\n", "A", "1 2"},
    };
    // Blanks around the sign and the line feed at the end are dropped, but blanks inside the value
    // stay: "A=1 2" gives "1 2". The value is returned as text; 10K is not converted here.
    for (const auto &test : cases) {
        std::string name;
        std::string value;
        EXPECT_TRUE(QuassoReadAssignment(test[0], name, value)) << test[0];
        EXPECT_EQ(name, test[1]);
        EXPECT_EQ(value, test[2]);
    }
    std::string name;
    std::string value;
    // The sign, the name and the value are left out in turn; an assignment needs all three.
    EXPECT_FALSE(QuassoReadAssignment("R1 10K\n", name, value));
    EXPECT_FALSE(QuassoReadAssignment("=10K\n", name, value));
    EXPECT_FALSE(QuassoReadAssignment("R1 =\n", name, value));
}

} // namespace
