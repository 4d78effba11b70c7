// The .EXTRACTION statements read into variable records.
#include "quasso_fixture.h"

#include "tools/quasso/statements.h"

namespace {

// Feeds .EXTRACTION statements to QuassoParseExtraction and checks the T_QuassoVariable records,
// warnings and errors that come out. parse() wraps the statements in a command file, returns the
// parser's verdict and leaves the records in mVariables and the captured output in mOutput, so a
// test calls it before looking at either. No simulation is run: levels, times and references are
// checked as the parser stored them. The tests go from accepted statements through ignored ones to
// refused ones, and end with the limits of the section and of the SIMUL list.
class QuassoStatementsTest : public QuassoTest {
protected:
    // Parses the statements of an .EXTRACTION section that the .RESULTS header closes.
    bool parse(const std::string &inStatements) {
        T_QuassoText &text = command("* measures\n.EXTRACTION\n" + inStatements + ".RESULTS\n");
        bool parsed = false;
        // reported() hands back the captured output, so the verdict leaves the lambda through
        // parsed. The fixture does not clear mVariables: a test that parses several times passes
        // the same vector again.
        mOutput = reported([&] { parsed = QuassoParseExtraction(text, mVariables); });
        return parsed;
    }

    std::vector<T_QuassoVariable> mVariables;
    // The error text is in err. Warnings and the lines that say where a fault lies are in out.
    T_Reported mOutput;
};

TEST_F(QuassoStatementsTest, TwoNodeFunctionsTakeFromAndToWithTheirOwnLevels) {
    // The second statement uses lower case and the short forms L, H and T, and spreads its clauses
    // over several lines. Names come out in upper case.
    ASSERT_TRUE(parse("PD_R_R = TPD FROM NODE=IN\n  TO NODE=OUT\n"
                      "tp_h_l = tphl from node = a l = 0,2 H=%80 T=2.5\n"
                      "  AFTER = 1N BEFORE = 10N\n"
                      "  to node = b threshold = VMID\n"
                      "  SIMUL = 2 1 2\n"))
        << mOutput.err;
    ASSERT_EQ(mVariables.size(), 2u);
    const T_QuassoVariable &tpd = mVariables[0];
    EXPECT_EQ(tpd.mName, "TPD");
    EXPECT_EQ(tpd.mFunction, FUNCTION_PD_R_R);
    EXPECT_EQ(tpd.mNode[0], "IN");
    EXPECT_EQ(tpd.mNode[1], "OUT");
    // Without level clauses both nodes get the same defaults: 10 and 90 percent for low and high,
    // 50 percent for the threshold.
    for (const T_QuassoLevels &levels : tpd.mLevels) {
        EXPECT_EQ(levels.mLow, "%10");
        EXPECT_EQ(levels.mHigh, "%90");
        EXPECT_EQ(levels.mThreshold, "%50");
    }
    EXPECT_EQ(tpd.mAfter.mKind, TIME_ABSENT);
    EXPECT_TRUE(tpd.mSimulations.empty());
    const T_QuassoVariable &tphl = mVariables[1];
    EXPECT_EQ(tphl.mName, "TPHL");
    EXPECT_EQ(tphl.mNode[0], "A");
    // Levels are kept as the text that was written. The comma in 0,2 and the percent sign in %80
    // are still there, so whoever uses a level has to interpret it.
    EXPECT_EQ(tphl.mLevels[0].mLow, "0,2");
    EXPECT_EQ(tphl.mLevels[0].mHigh, "%80");
    EXPECT_EQ(tphl.mLevels[0].mThreshold, "2.5");
    // Level clauses belong to the node named last. The threshold after TO changes only the second
    // node, whose low level stays at its default.
    EXPECT_EQ(tphl.mLevels[1].mThreshold, "VMID");
    EXPECT_EQ(tphl.mLevels[1].mLow, "%10");
    EXPECT_EQ(tphl.mAfter.mKind, TIME_NUMBER);
    // Times, unlike levels, are converted while parsing: 1N becomes 1e-9 and 10N becomes 1e-8.
    EXPECT_DOUBLE_EQ(tphl.mAfter.mNumber, 1e-9);
    EXPECT_DOUBLE_EQ(tphl.mBefore.mNumber, 1e-8);
    // A simulation listed twice is stored once, at its first place, so 2 1 2 becomes 2, 1.
    EXPECT_EQ(tphl.mSimulations, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(QuassoAppliesTo(tphl, 1));
    EXPECT_FALSE(QuassoAppliesTo(tphl, 3));
    // An empty list restricts nothing, so a statement without SIMUL applies to any simulation
    // number, here 3.
    EXPECT_TRUE(QuassoAppliesTo(tpd, 3));
}

TEST_F(QuassoStatementsTest, EventsNameTheKthEdgeOfANode) {
    // A time can be an event in braces: an edge with its ordinal, a node, and optional levels.
    // RISINGEDGE is the long form of RT, and FT is its falling counterpart.
    ASSERT_TRUE(parse("MAXIMUM = VMAX NODE = OUT AFTER = {RISINGEDGE = 2 NODE = CLK}\n"
                      "  BEFORE={FT=1 NODE=clk L=1 H=%95 T=TMID}\n"))
        << mOutput.err;
    ASSERT_EQ(mVariables.size(), 1u);
    const T_QuassoTime &after = mVariables[0].mAfter;
    EXPECT_EQ(after.mKind, TIME_EVENT);
    EXPECT_EQ(after.mEdge, 'R');
    EXPECT_EQ(after.mOrdinal, 2);
    EXPECT_EQ(after.mNode, "CLK");
    // An event has levels of its own, with the same defaults as a node, independent of those of
    // the measured node.
    EXPECT_EQ(after.mLevels.mLow, "%10");
    EXPECT_EQ(after.mLevels.mHigh, "%90");
    EXPECT_EQ(after.mLevels.mThreshold, "%50");
    const T_QuassoTime &before = mVariables[0].mBefore;
    EXPECT_EQ(before.mEdge, 'F');
    EXPECT_EQ(before.mOrdinal, 1);
    EXPECT_EQ(before.mNode, "CLK");
    // The three forms of a level side by side: a plain value, a percentage and the name of a
    // variable, each stored as text.
    EXPECT_EQ(before.mLevels.mLow, "1");
    EXPECT_EQ(before.mLevels.mHigh, "%95");
    EXPECT_EQ(before.mLevels.mThreshold, "TMID");
}

TEST_F(QuassoStatementsTest, FrequencyReferencesAreNumbersOrVariablesWithAnOffset) {
    // BW and F3 refer to GMAX before the last statement defines it, so parsing does not demand
    // that a reference variable is already known. For these functions NODE may also stand on the
    // line after the variable name.
    ASSERT_TRUE(parse("GAIN = G1 NODE = VDB(OUT) FREQREF = 1K\n"
                      "FREQUENCY = BW\n NODE = VDB(OUT)\n BANDREF = GMAX-3\n"
                      "FREQUENCY = F3 NODE = VDB(OUT) G = GMAX +0,5 SIMUL = 1\n"
                      "PHASIS = P1 NODE = VP(OUT) GAINREF = 0 NODE = VDB(OUT)\n"
                      "GAIN = GMAX NODE = VDB(OUT) EXTREMUM = max\n"))
        << mOutput.err;
    ASSERT_EQ(mVariables.size(), 5u);
    EXPECT_EQ(mVariables[0].mReference, CLAUSE_FREQREF);
    EXPECT_EQ(mVariables[0].mReferenceKind, VALUE_NUMBER);
    EXPECT_EQ(mVariables[0].mReferenceNumber, 1000.0);
    EXPECT_EQ(mVariables[1].mNode[0], "VDB(OUT)");
    EXPECT_EQ(mVariables[1].mReference, CLAUSE_BANDREF);
    EXPECT_EQ(mVariables[1].mReferenceKind, VALUE_VARIABLE);
    EXPECT_EQ(mVariables[1].mReferenceVariable, "GMAX");
    // The sign belongs to the offset: GMAX-3 is the variable GMAX and the number -3, not a longer
    // name.
    EXPECT_EQ(mVariables[1].mOffset, -3.0);
    EXPECT_EQ(mVariables[2].mReference, CLAUSE_GAINREF);
    // Here the offset stands apart from the name and uses a decimal comma, and still reads as 0.5.
    EXPECT_EQ(mVariables[2].mOffset, 0.5);
    EXPECT_EQ(mVariables[2].mSimulations, (std::vector<int32_t>{1}));
    // A second NODE clause names the reference node.
    EXPECT_EQ(mVariables[3].mNode[0], "VP(OUT)");
    EXPECT_EQ(mVariables[3].mReferenceNode, "VDB(OUT)");
    // The extremum takes the place of a reference clause. The record holds CLAUSE_MAX itself, not
    // EXTREMUM plus a value.
    EXPECT_EQ(mVariables[4].mReference, CLAUSE_MAX);
}

TEST_F(QuassoStatementsTest, LevelFamilyModesFollowTheClauseOrder) {
    // The order of clauses carries meaning. X2 gives ATY before OCCUR and gets MODE_OCCUR, while
    // X3 gives OCCUR before ATY and gets MODE_EXTREMUM, although both end with the condition
    // CONDITION_OCCUR.
    ASSERT_TRUE(parse("XVAL = X1 NODE = OUT ATY = %50 AFTER = 1U BEFORE = 5U\n"
                      "XVAL = X2 NODE = OUT ATY = VREF OCCUR = 2\n"
                      "XVAL = X3 NODE = OUT OCCUR = 3 ATY = 1 AFTER = 2U\n"
                      "XVAL = X4 NODE = OUT EXTREMUM = MIN AFTER = 0\n"
                      "SETTLINGTIME = TS NODE = OUT DELTAVALUE = 0.04 THRESHOLD = 1\n"
                      "OVERSHOOT = OS NODE = OUT TIMEOUT = 1M\n"
                      "SETTLEDVALUE = SV NODE = OUT D = 10M AFTER = {RT = 1 NODE = IN}\n"
                      "TEMPLATEAMPLI = TA NODE = OUT AFTER = TS\n"))
        << mOutput.err;
    ASSERT_EQ(mVariables.size(), 8u);
    // One row for each statement above, in the same order, so a statement added there needs its
    // row here. A percentage such as %50 counts as VALUE_NUMBER and keeps its sign in the text,
    // whereas a name such as VREF gives VALUE_VARIABLE.
    const struct {
        T_QuassoLevelMode mode;
        T_QuassoCondition condition;
        T_QuassoValueKind kind;
        const char *text;
    } expected[] = {
        {MODE_WINDOW, CONDITION_NONE, VALUE_NUMBER, "%50"},
        {MODE_OCCUR, CONDITION_OCCUR, VALUE_VARIABLE, "VREF"},
        {MODE_EXTREMUM, CONDITION_OCCUR, VALUE_NUMBER, "1"},
        {MODE_EXTREMUM, CONDITION_MIN, VALUE_NONE, ""},
        {MODE_NONE, CONDITION_THRESHOLD, VALUE_NUMBER, "1"},
        {MODE_NONE, CONDITION_TIMEOUT, VALUE_NONE, ""},
        {MODE_NONE, CONDITION_NONE, VALUE_NONE, ""},
        {MODE_NONE, CONDITION_NONE, VALUE_NONE, ""},
    };
    // The loop runs over the parsed records. The size check before it is fatal, which keeps the
    // index inside the expected table.
    for (size_t i = 0; i < mVariables.size(); i++) {
        EXPECT_EQ(mVariables[i].mMode, expected[i].mode) << i;
        EXPECT_EQ(mVariables[i].mCondition, expected[i].condition) << i;
        EXPECT_EQ(mVariables[i].mLevelKind, expected[i].kind) << i;
        EXPECT_EQ(mVariables[i].mLevelText, expected[i].text) << i;
    }
    EXPECT_EQ(mVariables[1].mOccur, 2);
    EXPECT_DOUBLE_EQ(mVariables[4].mDeltaValue, 0.04);
    // The postfix M means milli: a timeout of 1M is stored as 1e-3.
    EXPECT_DOUBLE_EQ(mVariables[5].mTimeout, 1e-3);
    EXPECT_EQ(mVariables[6].mAfter.mKind, TIME_EVENT);
    // A bare name after AFTER refers to another measurement, here the settling time TS from the
    // same section, while braces make it an event.
    EXPECT_EQ(mVariables[7].mAfter.mKind, TIME_VARIABLE);
    EXPECT_EQ(mVariables[7].mAfter.mVariable, "TS");
}

TEST_F(QuassoStatementsTest, StatementsThatMeasureNothingAreWarnedAboutAndLeftOut) {
    // Parsing still succeeds, and of the four statements only Y1 gives a record. GAIN is ignored
    // because of its NOISEREF clause and not because of the function, since G1 in an earlier test
    // is accepted with FREQREF.
    ASSERT_TRUE(parse("OPERATPOINT = OP NODE = OUT\n  SIMUL = 1\n"
                      "NOISE = N1 NOISEREF = 1\n"
                      "GAIN = G2 NODE = OUT NOISEREF = 3\n"
                      "YVALUE = Y1 NODE = OUT XVALUE = 2\n"));
    ASSERT_EQ(mVariables.size(), 1u);
    EXPECT_EQ(mVariables[0].mName, "Y1");
    // The obsolete words still work: YVALUE is stored as FUNCTION_YVAL and XVALUE as CLAUSE_ATX.
    EXPECT_EQ(mVariables[0].mFunction, FUNCTION_YVAL);
    EXPECT_EQ(mVariables[0].mReference, CLAUSE_ATX);
    EXPECT_EQ(mOutput.out, "WARNING: OPERATPOINT = OP measures nothing: the statement is ignored\n"
                           "Line 3, File design.qsx\n"
                           "WARNING: NOISE = N1 measures nothing: the statement is ignored\n"
                           "Line 5, File design.qsx\n"
                           "WARNING: GAIN = G2 measures nothing: the statement is ignored\n"
                           "Line 6, File design.qsx\n"
                           "WARNING:  the keyword YVALUE is obsolete, use YVAL instead.\n"
                           "Line 7, File design.qsx: YVALUE = Y1 NODE = OUT XVALUE = 2\n"
                           "WARNING:  The key word XVALUE is obsolete, use ATX instead. \n"
                           "Line 7, File design.qsx: XVALUE = 2\n");
}

// Some cases fix where clauses may stand. RISETIME needs NODE on the line of its variable, and the
// TO clause of a two-node function has to begin a new line. A variable name may be used once in
// the section, even with different functions.
TEST_F(QuassoStatementsTest, FaultyStatementsAreReportedWhereTheyAre) {
    // The error is the first message without its prefix. The last member is a piece of the
    // location report, usually the rest of the line from the point where parsing stopped, as "L =
    // 1" is for a level clause placed after AFTER.
    const struct {
        const char *statements;
        const char *error;
        const char *where;
    } cases[] = {
        {"RISETIME = TR\n  NODE = OUT\n", "expected variable before NODE clause...",
         "Line 3, File design.qsx: TR"},
        {"RISETIME = TR FROM NODE = OUT\n", "NODE clause expected...", "FROM NODE = OUT"},
        {"GAIN = G1 FREQREF = 1K\n", "NODE clause or node name expected...", "FREQREF = 1K"},
        {"GAIN = NODE FREQREF = 1K\n", "expected variable before NODE clause...", "FREQREF = 1K"},
        {"RISETIME = NODE = OUT\n", "expected variable before NODE clause...", "= OUT"},
        {"RISETIME = TR NODE OUT\n", "incorrect format near 'NODE' (expected '=')", "NODE OUT"},
        {"RISETIME = TR NODE = \n", "node name expected...", ""},
        {"PD_R_R = TD NODE = IN\n", "FROM clause expected before NODE clause...", "NODE = IN"},
        {"PD_R_R = TD FROM NODE = IN\nRISETIME = TR NODE = OUT\n", "expected two nodes...",
         "Line 4, File design.qsx: RISETIME = TR NODE = OUT"},
        {"PD_R_R = TD FROM NODE = IN\n NODE = OUT\n", "TO clause expected before NODE clause...",
         "NODE = OUT"},
        {"PD_R_R = TD FROM NODE = IN\nTO NODE = OUT\nTO NODE = X\n",
         "expected only one definition of node...", "TO NODE = X"},
        {"RISETIME = TR NODE = OUT\nTO NODE = X\n", "expected only one definition of node...",
         "TO NODE = X"},
        {"PD_R_R = TD FROM NODE = IN TO NODE = OUT\n", "incorrect format near 'TO' (expected '=')",
         "TO NODE = OUT"},
        {"RISETIME = TR NODE = OUT AFTER = 1N L = 1\n", "incorrect format (unexpected clasue)",
         "L = 1"},
        {"PD_R_R = TD FROM NODE = IN\nTO NODE = OUT GAINREF = 1\n",
         "incorrect format (unexpected clause)", "GAINREF = 1"},
        {"RISETIME = TR NODE = OUT T = *5\n", "incorrect format (expected level value or variable.",
         "T = *5"},
        {"RISETIME = TR NODE = OUT AFTER = *\n", "incorrect syntax '*'", "*"},
        {"RISETIME = TR NODE = OUT AFTER = 1Q\n", "postfix is wrong", "1Q"},
        {"RISETIME = TR NODE = OUT SIMUL = 1 3 AFTER = 1N\n", "postfix is wrong", "AFTER = 1N"},
        {"RISETIME = TR NODE = OUT SIMUL = 1 SIMUL\n", "Incorrect format near 'SIMUL'", "SIMUL"},
        {"RISETIME = TR NODE = OUT SIMUL = 1.5\n", "Incorrect type number '1.5'", "1.5"},
        {"RISETIME = TR NODE = OUT AFTER = {NODE = X}\n", "parameter expected after '{'.",
         "NODE = X}"},
        {"RISETIME = TR NODE = OUT AFTER = {RT = 1 L = 2}\n",
         "incorrect format (unexpected clause).", "L = 2}"},
        {"RISETIME = TR NODE = OUT AFTER = {RT = 1 NODE = X\n", "missing closing brace.", ""},
        {"RISETIME = TR NODE = OUT AFTER = {RT = 1 NODE = X SIMUL = 1}\n",
         "parameter clause (described levels) expected...", "SIMUL = 1}"},
        {"RISETIME = TR NODE = OUT AFTER = {RT = 1 NODE = X L = *}\n",
         "incorrect format (level value or variable expected).", "*}"},
        {"RISETIME = TR NODE = OUT\n  FOO = 1\n", "function or parameter expected...",
         "Line 4, File design.qsx: FOO = 1"},
        {"GAIN = G1 NODE = OUT\n", "incorrect syntax.", ""},
        {"GAIN = G1 NODE = OUT FOO = 1\n", "incorrect format.", "FOO = 1"},
        {"GAIN = G1 NODE = OUT LOWLEVEL = 1\n", "incorrect format (unexpected clause)", ""},
        {"GAIN = G1 NODE = OUT FREQREF = *\n", "incorrect format (expected digits or variable)",
         "*"},
        {"GAIN = G1 NODE = OUT EXTREMUM = 1\n", "min or max expected after EXTREMUM clause", "1"},
        {"GAIN = G1 NODE = VDB(OUT) PHASREF = -45\n", "expected NODEREF clause", ""},
        {"PHASIS = P1 NODE = VP(OUT) GAINREF = -3\n", "expected NODEREF clause", ""},
        {"XVAL = X1 NODE = OUT\n", "expected clause after NODE clause", ""},
        {"XVAL = X1 NODE = OUT AFTER = 1 ATY = 2\n", "function expected...", "ATY = 2"},
        {"XVAL = X1 NODE = OUT BEFORE = 1\n", "incorrect format (perhaps a clause order problem)",
         "BEFORE = 1"},
        {"XVAL = X1 NODE = OUT OCCUR = 1\n", "ATX clause or EXTREMUM clause expected...", ""},
        {"XVAL = X1 NODE = OUT ATY = 1\n", "AFTER clause or OCCUR  expected...", ""},
        {"XVAL = X1 NODE = OUT ATY = 1 OCCUR = 0\n", "digits expected for OCCUR clause", "0"},
        {"SETTLINGTIME = TS NODE = OUT THRESHOLD = 1\n", "DELTAVALUE clause expected...", ""},
        {"SETTLINGTIME = TS NODE = OUT D = 1\n", "THRESHOLD or TIMEOUT clause expected...", ""},
        {"SETTLINGTIME = TS NODE = OUT D = 1 THRESHOLD = *\n",
         "digits expected for THRESHOLD clause", "*"},
        {"SETTLINGTIME = TS NODE = OUT D = 1 TIMEOUT = X\n", "digits expected for TIMEOUT clause",
         "X"},
        {"SETTLEDVALUE = SV NODE = OUT D = 1\n", "AFTER clause expected...", ""},
        {"SETTLEDVALUE = SV NODE = OUT AFTER = 1\n", "DELTAVALUE clause expected...", ""},
        {"TEMPLATEAMPLI = TA NODE = OUT SIMUL = 1\n", "AFTER clause expected...", ""},
        {"OVERSHOOT = OS NODE = OUT D = 1\n", "DELTAVALUE, THRESHOLD or TIMEOUT clause expected...",
         ""},
        {"= TR NODE = OUT\n", "expected function...", "= TR NODE = OUT"},
        {"RISETIME = \n", "variable expected before NODE clause...", ""},
        {"RISETIME = TR NODE = A\nFALLTIME = TR NODE = B\n", "variable name 'TR' already used",
         "Line 4, File design.qsx"},
    };
    // The cases share one fixture, and parse() replaces mOutput on each pass, so the checks below
    // see only the output of the current case.
    for (const auto &test : cases) {
        // Adds the statement to any failure reported in this pass, since the checks below do not
        // name the case themselves.
        SCOPED_TRACE(test.statements);
        EXPECT_FALSE(parse(test.statements));
        // Compares the first line only, so further messages after it do not matter. Without a
        // newline, find() gives npos and substr() takes the whole text.
        EXPECT_EQ(mOutput.err.substr(0, mOutput.err.find('\n')),
                  std::string("ERROR: ") + test.error);
        // Searched for as a part of the output, because the report can hold a line number and file
        // name around the expected piece.
        EXPECT_NE(mOutput.out.find(test.where), std::string::npos) << mOutput.out;
    }
}

TEST_F(QuassoStatementsTest, SectionsWithoutTheirEndAreRefused) {
    // Uses command() directly, because parse() supplies both the .EXTRACTION and the .RESULTS
    // line, and each half of this test leaves one of them out.
    T_QuassoText &text = command("* no extraction\n.RESULTS\n");
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoParseExtraction(text, mVariables)); });
    EXPECT_EQ(output.err, "ERROR: no .EXTRACTION in designer file 'design.qsx'\n");
    // The statement itself is well formed, so the refusal comes from the missing .RESULTS header.
    // The section may not simply run to the end of the file.
    T_QuassoText &open = command(".EXTRACTION\nRISETIME = TR NODE = OUT\n  AFTER = 1N\n");
    output = reported([&] { EXPECT_FALSE(QuassoParseExtraction(open, mVariables)); });
    EXPECT_EQ(output.err, "ERROR: no .RESULTS in designer file 'design.qsx'\n");
}

TEST_F(QuassoStatementsTest, SimulationListsHoldAtMost500Numbers) {
    // As many numbers as one line holds: repeated ones count too.
    std::string list = "1";
    // Adds 499 numbers to the first one, 2 for even i and 1 for odd i, which makes exactly 500.
    for (int i = 2; i <= 500; i++)
        list += i % 2 ? " 1" : " 2";
    ASSERT_TRUE(parse("RISETIME=A N=O SIMUL=" + list + "\n"));
    // The limit applies to the numbers as written and not to the stored list, which shrinks to two
    // entries here. N is the short form of NODE.
    EXPECT_EQ(mVariables[0].mSimulations, (std::vector<int32_t>{1, 2}));
    // One number more makes 501 and is refused, although it would not lengthen the stored list.
    EXPECT_FALSE(parse("RISETIME=A N=O SIMUL=" + list + " 1\n"));
    EXPECT_EQ(mOutput.err, "ERROR: too many simulations in SIMUL clause (maximum is 500)\n");
}

} // namespace
