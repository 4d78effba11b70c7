// FOR loops and EXPAND calls of the results side.
#include "quasso_fixture.h"

#include "tools/quasso/loops.h"

namespace {

// Checks the loop side of the tool in three steps: recognising and parsing a FOR header,
// collecting the body up to DONE, and putting numbers in place of the index, in a plain line and
// inside an EXPAND call. The body test reads from a command file opened through the fixture, while
// the others pass strings directly. Failing calls run inside reported(), so that the message is
// compared along with the false return.
class QuassoLoopsTest : public QuassoTest {};

TEST_F(QuassoLoopsTest, ForHeadersGiveTheirRange) {
    long start = 0;
    long end = 0;
    // FOR is accepted in either case, but INDEX only in capitals; FORWARD is not taken for the
    // keyword although INDEX follows later in the line.
    EXPECT_TRUE(QuassoIsForLine("FOR INDEX = 1 TO 3 DO\n"));
    EXPECT_TRUE(QuassoIsForLine("for INDEX=2 to 5\n"));
    EXPECT_FALSE(QuassoIsForLine("for index = 1 to 3\n"));
    EXPECT_FALSE(QuassoIsForLine("FORWARD gain of INDEX 1\n"));
    EXPECT_TRUE(QuassoParseForHeader("FOR INDEX=2 to 5 DO\n", start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    for (const char *wrong : {"FOR INDEX = 1 UPTO 3\n", "FOR I = 1 TO 3\n", "FOR INDEX = A TO 3\n",
                              "FOR INDEX = 1 TO\n"}) {
        T_Reported output =
            reported([&] { EXPECT_FALSE(QuassoParseForHeader(wrong, start, end)) << wrong; });
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and more text may follow the syntax message.
        EXPECT_EQ(output.err.rfind("ERROR: Syntax of FOR statement: FOR INDEX = indStart TO "
                                   "indEnd DO\n ...\n DONE\n",
                                   0),
                  0u)
            << wrong;
    }
}

TEST_F(QuassoLoopsTest, ABodyRunsToDoneAndSkipsDoAndComments) {
    T_QuassoText &text = command("DO\n  A[INDEX] = 1\n* comment\n\nDOMINANT = 2\n done\nAFTER\n");
    std::vector<std::string> body;
    ASSERT_TRUE(QuassoReadForBody(text, body));
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0], "A[INDEX] = 1\n");
    // A word that only begins with DO is a body line.
    EXPECT_EQ(body[1], "DOMINANT = 2\n");
    // Dropped lines count too: DO, the assignment, the comment, the blank line, DOMINANT and done
    // make 6, and AFTER is still unread.
    EXPECT_EQ(text.mLine, 6);

    T_QuassoText &open = command("A = 1\n");
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoReadForBody(open, body)); });
    EXPECT_EQ(output.err, "ERROR:  DONE is missing!\n");
}

TEST_F(QuassoLoopsTest, IndexMarksBecomeTheIndex) {
    std::string line;
    ASSERT_TRUE(QuassoReplaceIndex("V[INDEX] = TR[INDEX]*2\n", 3, line));
    EXPECT_EQ(line, "V_3 = TR_3*2\n");
    // Each mark of 7 characters would become the 6 of "_12345": the input has 1028 characters and
    // the result 1000 + 4 * 6 = 1024, which is refused.
    std::string full(1000, 'x');
    T_Reported output = reported([&] {
        EXPECT_FALSE(QuassoReplaceIndex(full + "[INDEX][INDEX][INDEX][INDEX]", 12345, line));
    });
    EXPECT_EQ(output.err, "ERROR: line too long (maximum is 1024)\n");
}

struct T_ExpandCase {
    const char *mLine;
    const char *mExpanded;
};

TEST_F(QuassoLoopsTest, ExpandBuildsTheListOfItsTemplate) {
    // The separator stands only between items, and the text around the call is kept. A start above
    // the end, as in 3 to 1, gives an empty list and still succeeds.
    const T_ExpandCase cases[] = {
        {"S = {EXPAND(1;2;TR[INDEX];+)}\n", "S = {TR_1+TR_2}\n"},
        {"EXPAND(1 3 V[INDEX]; \",\")\n", "V_1,V_2,V_3\n"},
        {"M = MAX(EXPAND(1;3;X[INDEX];,))\n", "M = MAX(X_1,X_2,X_3)\n"},
        {"L: EXPAND(1,;2,; A[INDEX];)", "L:  A_1   A_2"},
        {"EXPAND(3;1;Y[INDEX];+) end", " end"},
    };
    for (const T_ExpandCase &test : cases) {
        std::string line = test.mLine;
        EXPECT_TRUE(QuassoExpandCall(line)) << test.mLine;
        EXPECT_EQ(line, test.mExpanded) << test.mLine;
    }
}

TEST_F(QuassoLoopsTest, FaultyExpandCallsSayWhy) {
    // Here mExpanded holds the expected error text. Faults in the indices or the template add a
    // second, general message; a missing parenthesis gives just one.
    const T_ExpandCase cases[] = {
        {"EXPAND 1;2;X[INDEX];+\n", "ERROR: Syntax: EXPAND(n1, n2 , string, \"separator\"\n"},
        {"EXPAND(1;2;X[INDEX];+\n", "ERROR:  Missing closing parenthesis in EXPAND statement\n"},
        {"EXPAND(;2;X[INDEX])\n",
         "ERROR: expecting the starting index.\nERROR: Unable to read the expand expression.\n"},
        {"EXPAND(1;X;X[INDEX])\n",
         "ERROR: expecting the ending index.\nERROR: Unable to read the expand expression.\n"},
        {"EXPAND(1;2;X[INDEX])\n", "ERROR: Syntax error in EXPAND expression\nERROR: Unable to "
                                   "read the expand expression.\n"},
        {"EXPAND(1;900;LONG_NAME[INDEX];+)\n",
         "ERROR: line too long (maximum is 1024)\nERROR: Unable to read the expand expression.\n"},
    };
    for (const T_ExpandCase &test : cases) {
        std::string line = test.mLine;
        T_Reported output = reported([&] { EXPECT_FALSE(QuassoExpandCall(line)) << test.mLine; });
        EXPECT_EQ(output.err, test.mExpanded) << test.mLine;
    }
}

} // namespace
