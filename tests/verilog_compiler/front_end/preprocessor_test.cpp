// The preprocessor: macros, conditional compilation, includes and the other directives, as
// the parser would receive their outcome from the lexer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_fixture.h"
#include "verilog_compiler/front_end/library_search.h"

namespace {

using Preprocessor = ScanTest;

TEST_F(Preprocessor, MacroDefinitionsAndUses) {
    struct Case {
        std::string mSource;
        std::string mTokens;
    };
    // A comma splits arguments even inside plain parentheses, but not inside a comment or a nested
    // macro call. The call in the last row therefore has the three arguments '(1', '2)' and '3',
    // and each lands between its own pair of braces.
    const std::vector<Case> cases = {
        {"`define W 8\nwire [`W-1:0] x;", "wire [ 8 - 1 : 0 ] x ;"},
        {"`define F(a,b) a+b\n`F(x, y)", "x + y"},
        // A comma inside a nested macro call belongs to that call.
        {"`define G(p,q) p*q\n`define F(a,b) a+b\n`F(`G(1,2), 3)", "1 * 2 + 3"},
        // Formals are replaced inside strings too; missing arguments leave the formal's name.
        {"`define S(x) \"x\"\n`S(hi)", "\"hi\""},
        {"`define F(a,b) a+b\n`F(1)", "1 + b"},
        // "`define" alone takes the next non-empty line.
        {"`define\n\nX 1\n`X", "1"},
        // Continuation lines and comments in the definition; a formal named twice takes the
        // first argument.
        {"`define L(a, a) a /* c */ + \\\n 2 // d\n`L(5, 6) z", "5 + 2 z"},
        {"`define E\n[`E]", "[ ]"},
        // Macros inside expansions expand when reached; directives inside them act.
        {"`define A `B+1\n`define B 2\n`A", "2 + 1"},
        {"`define D `define Q 7\n`D\n`Q", "7"},
        // A macro supplies based digits; the based-digit state is kept through it.
        {"`define V ff\n8'h`V", "8 'h ff"},
        {"`define X 1\n`undef X\n`undef Y\n`ifdef X a `else b `endif", "b"},
        // Arguments spanning lines, with comments and parentheses.
        {"`define F3(a,b,c) {a}{b}{c}\n`F3((1,\n2) // c\n, /* , */ 3)", "{ ( 1 } { 2 ) } { 3 }"},
    };
    for (const Case &c : cases) {
        // The new variable is already in scope in its own initializer, so a bare scan(...) would
        // name the variable and not compile; this-> reaches the fixture's method.
        T_Scan scan = this->scan(c.mSource);
        EXPECT_EQ(scan.texts(), c.mTokens) << c.mSource;
        EXPECT_EQ(scan.mErr, "") << c.mSource;
        EXPECT_TRUE(scan.mOk) << c.mSource;
    }
}

TEST_F(Preprocessor, MacroErrors) {
    struct Case {
        std::string mSource;
        std::string mTokens;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {"a\n`FOO b", "a b", error("top.v", 2, "Undefined macro '`FOO'")},
        {"`defined", "", error("top.v", 1, "Undefined macro '`defined'")},
        {"`timescale 1ns\nx", "1 ns x", error("top.v", 1, "Undefined macro '`timescale'")},
        // Commas of plain nested parentheses end an argument: one too many.
        {"`define F(a,b) a+b\n`F(f(1,2), 3) x", "x", error("top.v", 2, "Illegal macro call 'F'")},
        // Three double quotes, one of them escaped: nothing is defined.
        {"`define Q \"a\\\"b\"\n`Q", "",
         error("top.v", 1, "A macro containing a \" must have a matching \".") +
             error("top.v", 2, "Undefined macro '`Q'")},
        {"`define P(a, \"b\") a\n`P(1)", "( 1 )",
         error("top.v", 1, "Illegal parameterized macro.") +
             error("top.v", 2, "Undefined macro '`P'")},
        {"`define R(a) a\nx `R(1, \n 2\n", "x", error("top.v", 2, "Illegal macro call 'R'")},
    };
    for (const Case &c : cases) {
        T_Scan scan = this->scan(c.mSource);
        EXPECT_EQ(scan.texts(), c.mTokens) << c.mSource;
        EXPECT_EQ(scan.mErr, c.mError) << c.mSource;
        EXPECT_FALSE(scan.mOk) << c.mSource;
    }
}

// '+define+A=1+B' gives A the text 1 and B an empty one. The later '`define A 2' doesn't replace
// the 1, but '`undef A' does remove the macro, so '`ifdef A' then takes the else branch.
TEST_F(Preprocessor, CommandLineMacrosOutliveSourceDefinitions) {
    T_Scan scan =
        this->scan("`define A 2\n`A `B\n`undef A\n`ifdef A a `else n `endif", {"+define+A=1+B"});
    EXPECT_EQ(scan.texts(), "1 n");
    EXPECT_TRUE(scan.mOk) << scan.mErr;
}

TEST_F(Preprocessor, MacrosGrowWithoutLimit) {
    // An argument of 100 kB, of many tokens (a single lexeme stays below 8192 characters).
    std::string argument;
    std::string tokens;
    for (int i = 0; i < 10000; i++) {
        argument += "x" + std::to_string(i % 100000000) + "+";
        tokens += "x" + std::to_string(i % 100000000) + " + ";
    }
    argument += std::string(8000, 'y');
    tokens += std::string(8000, 'y');
    T_Scan scan = this->scan("`define F(x) x+1\n`F(" + argument + ")");
    EXPECT_EQ(scan.texts(), tokens + " + 1");
    EXPECT_TRUE(scan.mOk) << scan.mErr;

    std::string body;
    for (int i = 0; i < 20000; i++)
        body += "x" + std::to_string(i) + " \\\n";
    // The body's last line ends in a backslash, so the added line feed gives an empty continuation
    // line that closes the definition; without it '`L' would become part of the body.
    T_Scan longBody = this->scan("`define L " + body + "\n`L");
    EXPECT_EQ(longBody.mTokens.size(), 20000u);
    EXPECT_EQ(longBody.mTokens.back().mText, "x19999");
}

// Both bodies use their own macro, A even twice, yet one use in the text gives one message and no
// tokens. The lines reported are those of the uses, 2 and 4, not of the definitions.
TEST_F(Preprocessor, AMacroThatUsesItselfIsGivenUpOnce) {
    T_Scan scan = this->scan("`define A `A `A\na `A b\n`define C(x) `C(x)\n`C(1) c");
    EXPECT_EQ(scan.texts(), "a b c");
    EXPECT_EQ(scan.mErr, error("top.v", 2, "Recursion limit exceed") +
                             error("top.v", 4, "Recursion limit exceed"));
    EXPECT_FALSE(scan.mOk);
}

TEST_F(Preprocessor, MacrosThatMultiplyStopAtTheScansBudget) {
    // Each level doubles the expansions, or triples the text, far below the nesting limit.
    std::string doubling = "`define L0 x\n";
    for (int i = 1; i <= 30; i++)
        doubling += "`define L" + std::to_string(i) + " `L" + std::to_string(i - 1) + "`L" +
                    std::to_string(i - 1) + "\n";
    // What was expanded before the budget ran out stays; nothing after it is expanded.
    V2K_SetExpansionLimits(1000, V2K_MAX_EXPANSION_BYTES);
    T_Scan count = scan(doubling + "`L30 a\n`L2 b");
    // end()[-2] below needs at least two tokens. That a stands directly before b shows that '`L2'
    // gave nothing: had it been expanded, four x tokens would stand between them.
    ASSERT_GE(count.mTokens.size(), 2u);
    EXPECT_LT(count.mTokens.size(), 1000u);
    EXPECT_EQ(count.mTokens.end()[-2].mText, "a");
    EXPECT_EQ(count.mTokens.back().mText, "b");
    EXPECT_EQ(count.mErr, error("top.v", 32, "Recursion limit exceed"));

    // The number of expansions goes back to its full limit, so that the limit on text is the one
    // to stop this scan. 177147 is 3 to the 11th, the token count of eleven full triplings.
    V2K_SetExpansionLimits(V2K_MAX_EXPANSIONS, 100000);
    T_Scan bytes = scan("`define T(x) x x x\n`T(`T(`T(`T(`T(`T(`T(`T(`T(`T(`T(1))))))))))) c");
    EXPECT_LT(bytes.mTokens.size(), 177147u);
    EXPECT_EQ(bytes.mTokens.back().mText, "c");
    EXPECT_EQ(bytes.mErr, error("top.v", 2, "Recursion limit exceed"));
    // The next scan has a fresh budget.
    EXPECT_EQ(scan("`T(2)").texts(), "2 2 2");
}

TEST_F(Preprocessor, ConditionalBranches) {
    struct Case {
        std::string mOptions;
        std::string mTokens;
    };
    const std::string source = "`ifdef A a\n`elsif B\nb\n`else\ne\n`endif\n"
                               "`ifndef A\n`ifdef B b2 `else nb `endif\n`else na\n`endif z";
    // In the row with A and B the first match wins and '`elsif B' is passed over. '`ifndef A' then
    // fails, and the nested '`ifdef B' is skipped together with its own '`else' and '`endif', so
    // the '`else' that counts is the outer one and gives na.
    const std::vector<Case> cases = {
        {"+define+A", "a na z"},
        {"+define+B", "b b2 z"},
        {"+define+A+B", "a na z"},
        {"+define+C", "e nb z"},
    };
    for (const Case &c : cases) {
        // Command-line macros outlive the analysis: each case starts without them.
        for (const char *name : {"A", "B", "C"})
            mSession->undefineMacro(name);
        T_Scan scan = this->scan(source, {c.mOptions});
        EXPECT_EQ(scan.texts(), c.mTokens) << c.mOptions;
        EXPECT_TRUE(scan.mOk) << scan.mErr;
    }
}

TEST_F(Preprocessor, SkippedTextIsReadCharacterByCharacter) {
    // Directives inside comments are not seen; "`else" ends a scanned branch without white
    // space after it; "`endif" may be followed by "/", and a final one needs no line feed.
    T_Scan scan = this->scan("`ifdef X\n/* `endif */ // `else\ns\n`endif\n"
                             "`ifndef X a `else;b\n`ifdef Y `endif/ `endif c\n"
                             "`ifdef X `ifdef Y `else `elsif `endif `endif");
    // Nested blocks must be counted while skipping. In the second part '`else' starts the
    // skipping, '`endif/' closes only the inner '`ifdef Y', and the next '`endif' closes the outer
    // block, so c is read again.
    EXPECT_EQ(scan.texts(), "a c");
    EXPECT_TRUE(scan.mOk) << scan.mErr;
}

TEST_F(Preprocessor, ConditionalErrorsNameTheirLines) {
    // A stray directive is dropped with a message and starts no branch: after the lone '`else'
    // nothing is skipped and c is still read.
    T_Scan lone = scan("a\n`endif b\n`else c");
    EXPECT_EQ(lone.texts(), "a b c");
    EXPECT_EQ(
        lone.mErr,
        error("top.v", 2, "`else or `elsif or `endif with no matching `ifdef or `ifndef.") +
            error("top.v", 3, "`else or `elsif or `endif with no matching `ifdef or `ifndef."));

    // A block left open in an included file: the including file goes on, and the end of all
    // input reports where the block began.
    std::string included = file("open.vh", "x\n`ifdef NOT_DEFINED\ny\n");
    // The skipping that hides y ends with the included file, so a is read. The '`endif' on the
    // next line pairs with '`ifdef Z' and doesn't close the block left open in open.vh.
    T_Scan open = scan("`include \"" + included + "\" a\n`ifdef Z\n`endif b");
    EXPECT_EQ(open.texts(), "x a b");
    EXPECT_EQ(open.mErr, error("open.vh", 2, "No matching `endif to `ifdef or `ifndef."));
    EXPECT_FALSE(open.mOk);

    T_Scan ended = scan("a\n`ifdef");
    EXPECT_EQ(ended.texts(), "a");
    EXPECT_EQ(ended.mErr, error("top.v", 2, "No matching `endif to `ifdef or `ifndef."));
}

TEST_F(Preprocessor, TimescaleNetTypeAndStateDirectives) {
    struct Case {
        std::string mLexeme;
        int mResult;
        const char *mTimeScale;
    };
    // The rows depend on their order: a refused directive leaves the scale in force, so the third
    // and fourth expect the '1s/1fs' set by the second. A precision coarser than the unit, as in
    // '100us / 1 ms', is accepted.
    const std::vector<Case> timescales = {
        {"`timescale 10 ns / 100 ps", 1, "10ns/100ps"},
        {"`timescale 1s/1fs // comment", 1, "1s/1fs"},
        {"`timescale 2ns/1ps", 0, "1s/1fs"},
        {"`timescale 1ns/1xs", 0, "1s/1fs"},
        {"`timescale 100us / 1 ms", 1, "100us/1ms"},
    };
    // GoogleTest redirects stderr until GetCapturedStderr() is called, so the two calls must stay
    // paired; the captured text is dropped unread.
    testing::internal::CaptureStderr();
    for (const Case &c : timescales) {
        EXPECT_EQ(V2K_ParseTimescale(c.mLexeme.c_str()), c.mResult) << c.mLexeme;
        EXPECT_STREQ(V2K_Directives().mTimeScale.text(), c.mTimeScale) << c.mLexeme;
    }
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(V2K_ParseDefaultNettype("`default_nettype none"), V2K_NET_NONE);
    EXPECT_EQ(V2K_ParseDefaultNettype("`default_nettype\ttrireg"), V2K_NET_TRIREG);
    EXPECT_EQ(V2K_ParseDefaultNettype("`default_nettype supply0"), V2K_NET_DEFAULT);

    T_Scan scan = this->scan("`timescale 1 ns/1 ps\n`default_nettype wire\n`celldefine\n"
                             "`delay_mode_unit `noaccelerate `expand_vectornets "
                             "`default_trireg_strength `resetall\n"
                             "`unconnected_drive pull1 z\n`timescale 2ns/1ps\na");
    EXPECT_EQ(scan.texts(), "a");
    EXPECT_EQ(scan.mErr, error("top.v", 6, "Illegal syntax with '`timescale'."));
    const V2K_DirectiveState &state = V2K_Directives();
    EXPECT_STREQ(state.mTimeScale.text(), "1ns/1ps");
    EXPECT_EQ(state.mDefaultNetType, V2K_NET_WIRE);
    EXPECT_EQ(state.mCellDefine, 1);
    EXPECT_EQ(state.mDelayMode, V2K_DELAY_UNIT);
    EXPECT_EQ(state.mNoAccelerate, 1);
    EXPECT_EQ(mSession->libraryFlags() &
                  (V2K_LIBRARY_EXPAND_VECTORNETS | V2K_LIBRARY_DEFAULT_TRIREG_STRENGTH),
              V2K_LIBRARY_EXPAND_VECTORNETS | V2K_LIBRARY_DEFAULT_TRIREG_STRENGTH);

    // Each scan starts without a default net type; "`noexpand_vectornets" clears both bits.
    this->scan("`autoexpand_vectornets `noexpand_vectornets");
    EXPECT_EQ(V2K_Directives().mDefaultNetType, V2K_NET_DEFAULT);
    EXPECT_EQ(mSession->libraryFlags() &
                  (V2K_LIBRARY_EXPAND_VECTORNETS | V2K_LIBRARY_AUTOEXPAND_VECTORNETS),
              0u);
}

TEST_F(Preprocessor, LineDirectivesNameTheFileAndLineOfWhatFollows) {
    std::string included = file("inc.vh", "`FROM_INCLUDE\n");
    T_Scan scan =
        this->scan("a\n`line 40 \"n.cir\" 1\n`X\n`include \"" + included +
                   "\"\n`Y\n`line 7 \"\"\nb\n`line \"m\"\nc\n`line 99999999999 \"m\"\n`Z");
    EXPECT_EQ(scan.texts(), "a b c");
    EXPECT_EQ(scan.mErr, "ERROR: n.cir(40): Undefined macro '`X'\n" +
                             error("inc.vh", 1, "Undefined macro '`FROM_INCLUDE'") +
                             "ERROR: n.cir(42): Undefined macro '`Y'\n"
                             "ERROR: (8): Illegal syntax with '`line'.\n"
                             "ERROR: (10): Illegal syntax with '`line'.\n"
                             "ERROR: (11): Undefined macro '`Z'\n");
    EXPECT_EQ(scan.mTokens[1].mFile, "");
    EXPECT_EQ(scan.mTokens[1].mLine, 7);
}

TEST_F(Preprocessor, IncludesAreSearchedAsWrittenThenInTheIncludeDirectories) {
    std::filesystem::create_directories(mDir / "one");
    std::filesystem::create_directories(mDir / "two/sub");
    std::filesystem::create_directories(mDir / "system");
    file("two/sub/b.vh", "from_two\n`include \"c.vh\"");
    file("one/c.vh", "from_one");
    // Both directories given by '+incdir+' hold a c.vh, and the first one named wins; this text
    // among the tokens would mean that the order was lost.
    file("two/c.vh", "not_this");
    file("system/d.vh", "from_system");
    mSession->setSystemIncludeDirectory((mDir / "system").c_str());
    // The backslash in 'sub\b.vh' acts as a directory separator, and the file is found under two,
    // the second directory. The semicolons after the directive give no tokens, though x on the
    // same line does.
    T_Scan scan = this->scan("`include \"sub\\b.vh\";; x\n`include \"d.vh\"\n"
                             "`include \"e.vh\" y",
                             {"+incdir+" + mDir / "one" + "+" + mDir / "two"});
    EXPECT_EQ(scan.texts(), "from_two from_one x from_system y");
    EXPECT_EQ(scan.mErr, error("top.v", 3, "File 'e.vh' does not exist."));
    EXPECT_EQ(scan.mTokens[0].mFile, mDir / "two/sub/b.vh");
    EXPECT_EQ(scan.mTokens[1].mFile, mDir / "one/c.vh");
    // Lines count on from the directive's line after an include.
    EXPECT_EQ(scan.mTokens[2].mLine, 1);
    EXPECT_EQ(scan.mTokens[4].mLine, 3);
    EXPECT_EQ(scan.mOut, "Analysing design file " + mDir / "top.v" +
                             "\nAnalysing included file: " + mDir / "two/sub/b.vh" +
                             ".\nAnalysing included file: " + mDir / "one/c.vh" +
                             ".\nBack to file: " + mDir / "two/sub/b.vh" +
                             ".\nBack to file: " + mDir / "top.v" + ".\nAnalysing included file: " +
                             mDir / "system/d.vh" + ".\nBack to file: " + mDir / "top.v" + ".\n");
}

TEST_F(Preprocessor, IncludesOfOpenFilesOrTooDeepAreRefused) {
    file("self.vh", "s\n`include \"self.vh\"\nt");
    T_Scan self = scan("`include \"self.vh\" a", {"+incdir+" + mDir.path()});
    EXPECT_EQ(self.texts(), "s t a");
    EXPECT_EQ(self.mErr, error("self.vh", 2, "Recursion limit exceed"));

    T_Scan top = scan("`include \"top.v\"", {"+incdir+" + mDir.path()});
    EXPECT_EQ(top.mErr, error("top.v", 1, "Recursion limit exceed"));

    // Seventy files are more than the limit. n0 is the first level and n63 the sixty-fourth, so
    // the tokens are 0 to 63 and the refused include is the one in n63.
    for (int i = 0; i < 70; i++)
        file("n" + std::to_string(i) + ".vh",
             std::to_string(i) + " `include \"n" + std::to_string(i + 1) + ".vh\"");
    T_Scan deep = scan("`include \"n0.vh\"", {"+incdir+" + mDir.path()});
    // Sixty-four files deep, and no deeper.
    EXPECT_EQ(deep.mTokens.size(), 64u);
    EXPECT_EQ(deep.mErr, error("n63.vh", 1, "Recursion limit exceed"));
}

TEST_F(Preprocessor, IncludedFilesGoIntoTheDependencySectionOfTheDesignFile) {
    std::filesystem::create_directories(mDir / "inc");
    VERILOG_SetIndexPaths(mDir.path().c_str(), "c");
    writeFile(mDir / "c.dep", "[other.v]\nkept.vh=yes\n");
    file("inc/a.vh", "`include \"b.vh\"");
    file("inc/b.vh", "b");
    file("second.v", "`include \"b.vh\"");
    // A "`line" directive renames the file for messages, not for the index.
    T_Scan scan =
        scanArguments({"+incdir+" + mDir / "inc",
                       file("top.v", "`line 1 \"n.cir\"\n`include \"a.vh\""), mDir / "second.v"});
    EXPECT_EQ(scan.texts(), "b b");
    // A nested include is charged to the design file: b.vh, included by a.vh, is listed under
    // top.v. It is listed again under second.v, which includes it directly. The section of
    // other.v, which this run doesn't read, stays as it was.
    EXPECT_EQ(readFile(mDir / "c.dep"), "[other.v]\nkept.vh=yes\n[" + mDir / "top.v" + "]\n" +
                                            mDir / "inc/a.vh=yes\n" + mDir / "inc/b.vh=yes\n[" +
                                            mDir / "second.v" + "]\n" + mDir / "inc/b.vh=yes\n");
}

TEST_F(Preprocessor, UselibMakesALibraryContext) {
    V2K_Library *context = nullptr;
    auto contextOf = [&](const std::string &inSource) {
        T_Scan scan = this->scan(inSource);
        context = mSession->currentLibraryContext();
        return scan;
    };
    // Four settings give three entries, as 'libext' goes to the extension list instead. Spaces
    // around '=' are allowed, and the quotes keep 'a b.v' together as one name.
    T_Scan dir = contextOf("`uselib dir=/lib/cells libext=.v file = \"a b.v\" lib=x\nm");
    EXPECT_EQ(dir.texts(), "m");
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->entryCount(), 3u);
    EXPECT_EQ(context->entry(0)->kind(), V2K_LibrarySource::DIRECTORY);
    EXPECT_STREQ(context->entry(0)->name(), "/lib/cells");
    EXPECT_EQ(context->entry(1)->kind(), V2K_LibrarySource::FILE);
    EXPECT_STREQ(context->entry(1)->name(), "a b.v");
    EXPECT_EQ(context->entry(2)->kind(), V2K_LibrarySource::LIBRARY);
    ASSERT_NE(context->extensions(), nullptr);
    EXPECT_STREQ(static_cast<const char *>(context->extensions()->at(0)), ".v");

    T_Scan other = contextOf("`uselib foo");
    EXPECT_EQ(other.mOut, "Analysing design file " + mDir / "top.v" + "\nfoo");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->entryCount(), 0u);

    // A macro supplies the rest of the directive; what followed it is not read.
    T_Scan macro = contextOf("`define D dir=/m\n`uselib `D file=/not\n`uselib `U");
    EXPECT_EQ(macro.mErr, error("top.v", 3, "Undefined macro '`U'"));
    // An undefined macro inside '`uselib' gives a message but leaves the scan successful, unlike
    // one in plain text. Both directives make a context, so the count below is 2; contexts of the
    // earlier scans aren't in it.
    EXPECT_TRUE(macro.mOk);
    EXPECT_EQ(mSession->libraryContexts().count(), 2u);
    const auto *first = static_cast<V2K_Library *>(mSession->libraryContexts().at(0));
    ASSERT_EQ(first->entryCount(), 1u);
    EXPECT_STREQ(first->entry(0)->name(), "/m");

    T_Scan self = contextOf("`define S `S\n`uselib `S\nz");
    EXPECT_EQ(self.texts(), "z");
    EXPECT_EQ(self.mErr, error("top.v", 2, "Recursion limit exceed"));

    T_Scan bad = contextOf("`uselib dir");
    EXPECT_EQ(bad.mOut,
              "Analysing design file " + mDir / "top.v" + "\nIllegal macro syntax with . Error.\n");
    // A known setting without its '=' leaves no context, whereas the unknown word 'foo' above gave
    // an empty one, so null and empty must be told apart.
    EXPECT_EQ(context, nullptr);
}

} // namespace
