// The .RESULTS statements and the datasheet.
#include "quasso_fixture.h"

namespace {

// Runs QuassoResultsPhase on small command files and checks the values it leaves in
// gQuassoResults, the datasheet it writes to design.dst and the messages it prints. SetUp lays
// down an information file and an extraction file, which the statements draw their names from. The
// helper results() wraps the given statements in a complete command file and captures the output,
// and result() then looks a value up by name. A test that needs other extracted values must
// rewrite design.ext before it calls results().
const char kInfo[] = "* information file described by design.qsx file *\n"
                     "SIMULATION 1\nrc_1 TRAN\nRVAL\t= 1000\n*** END SIMULATION 1\n"
                     "SIMULATION 2\nrc_2 TRAN\nRVAL\t= 2000\n*** END SIMULATION 2\n";
// Both TR and RVAL double from simulation 1 to 2, so a line through the two points passes through
// the origin. Its slope is 2.2e-6 / 1000 = 2.2e-9.
const char kExtracted[] = "***************** extraction file for design.qsx *****************\n"
                          "TR_1                = 2.20000000E-06\n"
                          "TR_2                = 4.40000000E-06\n";

class QuassoResultsTest : public QuassoTest {
protected:
    void SetUp() override {
        QuassoTest::SetUp();
        write("design.inf", kInfo);
        write("design.ext", kExtracted);
    }

    // Runs the phase on the command file with these sections; what it reported.
    T_Reported results(const std::string &inResults, const std::string &inDatasheet = "",
                       bool inPassed = true) {
        T_QuassoText &text = command(".SIMULATION 1\n.EXTRACTION\n.RESULTS\n" + inResults +
                                     ".DATASHEET\n" + inDatasheet);
        return reported([&] { EXPECT_EQ(QuassoResultsPhase(text), inPassed) << inResults; });
    }

    // Returns the first entry with that name. A redefinition is appended rather than written over
    // the old entry, so this finds the earlier value: 14 for A, although A = A + 1 adds a later
    // 15. Names are stored in upper case and must be asked for that way.
    double result(const std::string &inName) {
        for (const T_QuassoValue &value : gQuassoResults) {
            if (value.mName == inName)
                return value.mValue;
        }
        // ADD_FAILURE marks the test as failed without leaving it, so a missing name cannot pass
        // as a genuine 0.0 in checks such as the one on TAU_A.
        ADD_FAILURE() << "no result " << inName;
        return 0.0;
    }
};

TEST_F(QuassoResultsTest, StatementsComputeTheirResults) {
    results("TAU = LINEAR(TR, RVAL, 1, 2)\n"
            "a = 2*(3+4)\n"
            "M = MAX(TR_1, 3*TR_1, TR_2)\n"
            "LOW = min (A, RVAL_2, 100)\n"
            "CHAIN = 10-3-2\n"
            "FOR INDEX = 1 TO 2 DO\n"
            "  D[INDEX] = TR[INDEX] * 2\n"
            "  R[INDEX] = RVAL[INDEX]/1K\n"
            "DONE\n"
            "S = EXPAND(1;2;D[INDEX];+)\n"
            "A = A + 1\n");
    // LINEAR stores two results under suffixed names: _A is the intercept and _B the slope of TR
    // over RVAL.
    EXPECT_EQ(result("TAU_A"), 0.0);
    EXPECT_NEAR(result("TAU_B"), 2.2e-9, 1e-24);
    EXPECT_EQ(result("A"), 14.0);
    // The largest of 2.2e-6, 3 * 2.2e-6 and 4.4e-6 is the middle argument, so arguments are
    // evaluated as expressions.
    EXPECT_NEAR(result("M"), 6.6e-6, 1e-20);
    EXPECT_EQ(result("LOW"), 14.0);
    // Subtraction groups from the left: (10 - 3) - 2 = 5, where grouping from the right would give
    // 9.
    EXPECT_EQ(result("CHAIN"), 5.0);
    // Inside the loop [INDEX] turns into _1 and _2, so D_2 is TR_2 * 2 = 8.8e-6.
    EXPECT_NEAR(result("D_2"), 8.8e-6, 1e-20);
    EXPECT_EQ(result("R_2"), 2.0);
    // EXPAND repeats its third argument for 1 to 2 and joins the copies with +, giving D_1 + D_2 =
    // 4.4e-6 + 8.8e-6.
    EXPECT_NEAR(result("S"), 1.32e-5, 1e-19);
    // A name defined again holds its latest value for what follows.
    EXPECT_EQ(gQuassoResults.back().mValue, 15.0);
}

TEST_F(QuassoResultsTest, LinearNeedsTwoDistinctPoints) {
    // Points 2 and 3 share the parameter value 2. The line through (0, 1) and (2, 3) has intercept
    // 1 and slope 1, whereas a least squares fit over the three points would have slope 1.5.
    write("design.ext", "TR_1 = 1.0\nTR_2 = 3.0\nTR_3 = 5.0\nP_1 = 0\nP_2 = 2\nP_3 = 2\n");
    T_Reported output = results("K = LINEAR(TR, P, 1, 2, 3)\n");
    EXPECT_EQ(result("K_A"), 1.0);
    EXPECT_EQ(result("K_B"), 1.0);
    EXPECT_EQ(output.out.rfind("WARNING: only 2 simulations are used to calculated linear "
                               "relations...\nLine 4, File design.qsx\n",
                               0),
              0u);
    // The first case divides by P_3 - P_2 = 0 if it is not refused. The others break the argument
    // list or name values that neither input file holds.
    const char *const cases[][2] = {
        {"K = LINEAR(TR, P, 2, 3)\n", "ERROR: P: the 2 parameters have the same values.\n"},
        {"K = LINEAR(TR, P, 1)\n", "ERROR: expected simulation number...\n"},
        {"K = LINEAR(TR, P, 1, )\n", "ERROR: expected simulation number...\n"},
        {"K = LINEAR(TR, P, 1, 2.0)\n", "ERROR: incorrect type number '2.0'\n"},
        {"K = LINEAR(TR, P, 1, two)\n", "ERROR: postfix is wrong\n"},
        {"K = LINEAR(, P, 1, 2)\n", "ERROR: expected variable name...\n"},
        {"K = LINEAR(TR, , 1, 2)\n", "ERROR: expected parameter name...\n"},
        {"K = LINEAR(TX, P, 1, 2)\n",
         "ERROR: 'TX_1' not stored during extraction or result phasis...\n"},
        {"K = LINEAR(TR, Q, 1, 2)\n", "ERROR: 'Q_1' not stored during substitution phasis...\n"},
        {"K = LINEAR TR, P, 1, 2)\n", "ERROR: missing opening parenthesis...\n"},
        {"K = LINEAR(TR, P, 1, 2\n", "ERROR: missing closing parenthesis...\n"},
    };
    // The design.ext written at the top of the test stays in place for these cases. The whole
    // error text is compared, so a second message would fail the check too.
    for (const auto &test : cases) {
        output = results(test[0], "", false);
        EXPECT_EQ(output.err, test[1]) << test[0];
    }
}

TEST_F(QuassoResultsTest, FaultyStatementsEndThePhase) {
    // Statements are evaluated in order, which is why X cannot use the Y defined on the next line.
    // A fault inside a FOR loop gives two messages: the fault itself, then the expanded statement
    // with its position in the loop.
    const char *const cases[][2] = {
        {"= 3\n", "ERROR: incorrect syntax (expected variable name)\n"},
        {"X 3\n", "ERROR: expected '='...\n"},
        {"X =\n", "ERROR: incorrect syntax (expected function)\n"},
        {"X = MIN(1,,2)\n", "ERROR: missing argument in function...\n"},
        {"X = Y + 1\nY = 1\n", "ERROR: 'Y' not stored in parameter, extracted or result list\n"},
        {"X = 1/0\n", "ERROR: Evaluation error: Divide by zero.\n"},
        {"FOR INDEX = 1 TO 2\nV[INDEX] = W[INDEX]\nDONE\n",
         "ERROR: 'W_1' not stored in parameter, extracted or result list\n"
         "ERROR: Cannot process the line: 'V_1 = W_1', at the 1th statement inside the FOR loop, "
         "in file 'design.qsx'\n"},
        {"FOR INDEX = 1 TO 2\nV[INDEX] = 1\n", "ERROR:  DONE is missing!\n"},
    };
    for (const auto &test : cases) {
        T_Reported output = results(test[0], "", false);
        EXPECT_EQ(output.err, test[1]) << test[0];
    }
    // Built directly with command() because results() adds the .DATASHEET header, the very line
    // whose absence is tested.
    T_QuassoText &text = command(".RESULTS\nX = 1\n");
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoResultsPhase(text)); });
    EXPECT_EQ(output.err, "ERROR: no .DATASHEET in designer file 'design.qsx'\n");
}

TEST_F(QuassoResultsTest, TheDatasheetCarriesTheValues) {
    T_Reported output =
        results("TAU = LINEAR(TR, RVAL, 1, 2)\n", "* not in the datasheet\n"
                                                  "   Rise times: {TR_1} and {tr_2}\n"
                                                  "\n"
                                                  "Sum: {EXPAND(1;2;TR[INDEX];+)}\n"
                                                  "TAU_A={TAU_A} TAU_B={TAU_B} exact={1/3}\n"
                                                  "FOR INDEX = 1 TO 2 DO\n"
                                                  "  R[INDEX] = {RVAL[INDEX]}\n"
                                                  "DONE\n"
                                                  "plain text\n");
    // Lines starting with * are left out, leading blanks are dropped and empty lines stay. Names
    // in braces match in either case, and values carry up to nine significant digits, as 1/3
    // shows. A FOR body is written once per index, with [INDEX] replaced outside the braces as
    // well.
    EXPECT_EQ(read("design.dst"), "Rise times: 2.2e-06 and 4.4e-06\n"
                                  "\n"
                                  "Sum: 6.6e-06\n"
                                  "TAU_A=0 TAU_B=2.2e-09 exact=0.333333333\n"
                                  "R_1 = 1000\n"
                                  "R_2 = 2000\n"
                                  "plain text\n");
    EXPECT_EQ(output.out, "\n\n\nDatasheet file created ---> design.dst\n");
}

TEST_F(QuassoResultsTest, AFailedDatasheetKeepsWhatWasWritten) {
    // The two faults act differently. An unclosed brace drops the rest of its line but lets the
    // phase go on to the next one, while the division by zero ends it, so neither "bad " nor the
    // last line reaches the file.
    T_Reported output = results("", "first {1+1}\nopen {2\nbad {1/0}\nnever\n", false);
    EXPECT_EQ(read("design.dst"), "first 2\nopen \n");
    EXPECT_EQ(output.err, "ERROR: missing a closing parenthesis in DATASHEET section.\n"
                          "ERROR: Evaluation error: Divide by zero.\n");
}

TEST_F(QuassoResultsTest, TheExtractionFileMustBeThere) {
    std::remove("design.ext");
    T_Reported output = results("", "", false);
    EXPECT_EQ(output.err, "ERROR: no extracted file 'design.ext' (please rerun quasso)...\n");
    // An empty file gets its own message, distinct from the one for a missing file.
    write("design.ext", "");
    output = results("", "", false);
    EXPECT_EQ(output.err, "ERROR: extracted file 'design.ext' is empty (please rerun quasso)...\n");
    write("design.ext", "TR_1 2.2E-06\n");
    output = results("", "", false);
    EXPECT_EQ(output.err, "ERROR: expected '='...\n");
    // The place of the fault goes to standard output with the offending line, while the error
    // itself goes to standard error.
    EXPECT_EQ(output.out, "Line 1, File design.ext: TR_1 2.2E-06\n");
}

} // namespace
