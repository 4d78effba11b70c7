// The parse of the design files: what a syntax error stops and keeps, the stack's limit, errors
// of actions that let the parse go on, and parses that follow one another.
#include <gtest/gtest.h>

#include <string>

#include "parse_fixture.h"

namespace {

using Parse = ParseTest;

// The search resumes one character after each match, so overlapping matches count as well: "aaa"
// holds "aa" twice.
size_t count(const std::string &inText, const std::string &inPart) {
    size_t found = 0;
    for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
        found++;
    return found;
}

// The work library must exist even though no unit was put into it.
TEST_F(Parse, AnEmptyFileIsAccepted) {
    T_Parse result = parse("");
    EXPECT_EQ(result.mResult, 1) << result.mErr;
    ASSERT_NE(result.mLibrary, nullptr);
    EXPECT_EQ(result.mLibrary->childCount(), 0u);
    EXPECT_EQ(result.mErr, "");
}

TEST_F(Parse, ASyntaxErrorEndsTheParseAndKeepsTheUnitsBeforeIt) {
    std::string a = file("a.v", "module a1; endmodule\nmodule a2; endmodule\n");
    std::string b = file("b.v", "module b1; endmodule\nmodule b2;\n  wire x y;\n  wire z q;\n"
                                "endmodule\n");
    std::string c = file("c.v", "module c1; endmodule\n");
    T_Parse result = analyse({a, b, c});
    EXPECT_EQ(result.mResult, 0);
    EXPECT_EQ(result.mErr, error("b.v", 3, "Illegal syntax with 'y'."));
    // The output is compared whole: no line announces c.v, so the files after the failing one are
    // not begun.
    EXPECT_EQ(result.mOut, "Analysing design file " + a + "\nAnalysing design file " + b +
                               "\n... parsing checks failed\n");
    ASSERT_NE(result.mLibrary, nullptr);
    // The three units are a1, a2 and b1; the broken b2 and the unread c1 are absent.
    ASSERT_EQ(result.mLibrary->childCount(), 3u);
    for (const char *name : {"a1", "a2", "b1"})
        EXPECT_NE(unit(result, name), nullptr) << name;
}

// The texts hold a lone apostrophe and a backslash with no name after it. Each must give exactly
// one message.
TEST_F(Parse, ATokenThatNoRuleTakesIsASyntaxError) {
    for (const char *text : {"module m; ' endmodule\n", "module m; wire w; \\ \n endmodule"}) {
        T_Parse result = parse(text);
        EXPECT_EQ(result.mResult, 0) << text;
        EXPECT_EQ(count(result.mErr, "Illegal syntax with"), 1u) << result.mErr;
    }
    EXPECT_EQ(parse("module m; ' endmodule\n").mErr, error("top.v", 1, "Illegal syntax with '''."));
}

TEST_F(Parse, NestingParsesUpToTheStackLimit) {
    // A depth of 2 gives "((a))", so every level keeps one more open parenthesis waiting on the
    // parser's stack.
    auto nested = [](size_t inDepth) {
        return "module m;\n  wire w = " + std::string(inDepth, '(') + "a" +
               std::string(inDepth, ')') + ";\nendmodule\n";
    };
    T_Parse deep = parse(nested(5000));
    EXPECT_EQ(deep.mResult, 1) << deep.mErr;
    T_Parse tooDeep = parse(nested(100000));
    EXPECT_EQ(tooDeep.mResult, 0);
    // The limit is reached while parentheses are still being opened, and it is reported like an
    // ordinary syntax error at that token.
    EXPECT_EQ(tooDeep.mErr, error("top.v", 2, "Illegal syntax with '('."));
}

// Unlike a syntax error, the misplaced declaration leaves module m in the library, and module n
// after it is still read.
TEST_F(Parse, AnActionsErrorLetsTheParseReachTheEnd) {
    T_Parse result = parse("module m;\n  initial begin : b\n    integer i;\n    i = 1;\n"
                           "    integer j;\n  end\nendmodule\nmodule n; endmodule\n");
    EXPECT_EQ(result.mResult, 0);
    EXPECT_EQ(result.mErr, error("top.v", 5, "Illegal syntax with 'declaration inside block'."));
    EXPECT_NE(unit(result, "m"), nullptr);
    EXPECT_NE(unit(result, "n"), nullptr);
}

TEST_F(Parse, AParseAfterAFailedOneStartsAfresh) {
    // The first parse stops inside a task of a module, with scopes open and a net type set.
    T_Parse failed = parse("`default_nettype none\nmodule m;\n  task t;\n    begin : b\n"
                           "      x = = 1;\n");
    EXPECT_EQ(failed.mResult, 0);
    T_Parse next = parse("module m;\n  wire w;\nendmodule\n");
    EXPECT_EQ(next.mResult, 1) << next.mErr;
    auto *module = static_cast<V2K_Module *>(unit(next, "m"));
    ASSERT_NE(module, nullptr);
    // The library's table as parent shows that the scopes left open by the failed run do not
    // enclose the new module.
    EXPECT_EQ(module->getSymbolTable()->getParent(), next.mLibrary->getSymbolTable());
    EXPECT_EQ(module->getUnitWord(), mSession->defaultNetType());
    EXPECT_EQ(module->line(), 1);
    EXPECT_STREQ(module->fileName(), (mDir / "top.v").c_str());
}

} // namespace
