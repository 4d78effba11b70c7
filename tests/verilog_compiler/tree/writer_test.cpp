// The Verilog writer as the parser's trees meet it: the forms that make the text read back as
// the same tree, and the layout of units, lists and statement bodies.
#include <regex>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/tree/writer.h"

namespace {

// Compares the writer's output with literal text, blanks included, so a change of spacing in the
// writer shows up here even where the Verilog means the same. Most tests go through written, which
// parses a text and writes the resulting library; the last two drive the writer or the factory
// directly.
class WriterTest : public ParseTest {
protected:
    // The whole library written, without the location comments.
    std::string written(const std::string &inText) {
        T_Parse parsed = parse(inText);
        // This is an EXPECT because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string. The null test below therefore has to stop the run after
        // a failed parse.
        EXPECT_EQ(parsed.mResult, 1) << parsed.mErr;
        if (parsed.mLibrary == nullptr)
            return "";
        V2K_StringSink sink;
        parsed.mLibrary->write(sink, 0);
        // The pattern takes the blank on either side of the comment with it, so the expected texts
        // hold no trace of the locations.
        return std::regex_replace(sink.text(), std::regex(" /\\* LINE_FILE [^*]* \\*/ "), "");
    }

    // The right side of the single continuous assignment of a module.
    std::string expression(const std::string &inExpression) {
        std::string text =
            written("module m(a, b, c, d, x); input [7:0] a, b, c, d; output [7:0] x;\n"
                    "assign x = " +
                    inExpression + ";\nendmodule\n");
        std::smatch match;
        // The dot does not match a line break, so the capture runs to the last semicolon on the
        // line of the assignment.
        EXPECT_TRUE(std::regex_search(text, match, std::regex("assign x = (.*);")));
        // Without a match the whole text is returned, and the failed comparison then shows what
        // was written.
        return match.size() > 1 ? match[1].str() : text;
    }
};

// Numbers and strings carry a blank on both sides, and a binary operator adds its own. So 2*3
// gives " 2 " followed by " * ", which is why two blanks stand between the 2 and the star, while
// names such as a and b get single ones.
TEST_F(WriterTest, ExpressionsAreParenthesisedAndNumbersSpaced) {
    struct {
        const char *mSource;
        const char *mWritten;
    } cases[] = {
        {"a + b * c", "(a + (b * c))"},
        {"2*3**2", "( 2  * ( 3  **  2 ))"},
        {"a % b", "(a % b)"},
        {"-a", "(- a)"},
        {"&a", "(& a)"},
        {"a ? b : c", "(a ? b : c)"},
        {"{a, {2{b}}}", "{a, { 2 {b}}}"},
        {"a[3:0] + b[c]", "(a[ 3 : 0 ]  + b[c])"},
        {"a[c +: 2]", "a[c+: 2 ]"},
        {"\"AB\"", " \"AB\" "},
    };
    for (const auto &test : cases)
        EXPECT_EQ(expression(test.mSource), test.mWritten) << test.mSource;
}

// B has no keyword of its own in the source, but the writer repeats "parameter" for it. With
// parameters present the port list moves to its own line; without them it follows the name after
// four blanks.
TEST_F(WriterTest, UnitHeadersKeepPortsOnTheNameLineUnlessParametersComeFirst) {
    std::string text = written("module p(a, b); input a; output b; endmodule\n"
                               "module q #(parameter A = 1, B = 2) (input a); endmodule\n");
    EXPECT_NE(text.find("module p    (a, b);\n"
                        "    input a;\n"
                        "    output b;\n"
                        "endmodule\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("module q\n"
                        "    # (parameter A =  1 ,\n"
                        "       parameter B =  2 )\n"
                        "    (input a);\n"),
              std::string::npos)
        << text;
}

TEST_F(WriterTest, InstancesSpaceTheUnitNameFromItsParameters) {
    std::string text = written("module s(x); parameter W = 1; input x; endmodule\n"
                               "module t; wire w; s #(4) u1 (w); s u2 (.x(w)); and g (w, w, w);"
                               " endmodule\n");
    // A parameter list is set off from the unit name by two blanks; an instance without one has a
    // single blank before its name.
    EXPECT_NE(text.find("    s  #( 4 ) u1(w);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    s u2(.x(w));\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    and g(w, w, w);\n"), std::string::npos) << text;
}

TEST_F(WriterTest, ContinuousAssignmentsOfOneStatementEachKeepTheDelay) {
    std::string text = written("module m; wire a, b, c, d; assign #(1) a = b, c = d; endmodule\n");
    // One source statement with two assignments comes back as two statements. The delay is written
    // in both, since the second would otherwise lose it.
    EXPECT_NE(text.find("    assign # ( 1 )a = b;\n    assign # ( 1 )c = d;\n"), std::string::npos)
        << text;
}

TEST_F(WriterTest, BlocksUnderIfLineUpWithTheIfOtherBodiesGoDeeper) {
    std::string text = written("module m; reg a, b; always @(posedge a) begin\n"
                               "if (a) begin b = 1; end else b = 0;\n"
                               "for (a = 0; a < 1; a = a + 1) b = a;\n"
                               "end endmodule\n");
    // The begin under always stands four columns deeper than the always, while the begin under if
    // shares the column of the if. The blank after each begin is part of the expected text.
    EXPECT_NE(text.find("    always @ (posedge a)\n"
                        "        begin \n"
                        "            if(a)\n"
                        "            begin \n"
                        "                b =  1 ;\n"
                        "            end\n"
                        "            else\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("            for (a =  0 ; (a <  1 ); a = (a +  1 ))\n"), std::string::npos)
        << text;
}

TEST_F(WriterTest, TheWrittenTextParsesToTheSameText) {
    // The blank after \odd.name is needed: in Verilog an escaped identifier runs up to the next
    // white space, so without it the semicolon would become part of the name.
    const char *source = "module m #(parameter W = 4) (input [W-1:0] a, output reg [W-1:0] y);\n"
                         "  integer i; reg [3:0] mem [0:3]; wire \\odd.name ;\n"
                         "  genvar g;\n"
                         "  generate for (g = 0; g < 2; g = g + 1) begin : gen\n"
                         "    wire w; end endgenerate\n"
                         "  function [3:0] f; input [3:0] v; f = v ^ 4'hA; endfunction\n"
                         "  task t; begin y = 0; end endtask\n"
                         "  always @(a or y) begin : named\n"
                         "    case (a) 0: y = f(a); 1, 2: t; default: ; endcase\n"
                         "    #1 y <= @(a) a; mem[1] = a; end\n"
                         "endmodule\n";
    std::string first = written(source);
    // The second parse starts from a newly set up fixture, so it does not meet the names of the
    // first. The text in first is a std::string and outlives the old session.
    TearDown();
    SetUp();
    // The comparison is between two written texts, not with the source, whose layout the writer
    // does not keep. A form that reads back as a different tree would normally change the second
    // text.
    EXPECT_EQ(written(first), first);
}

TEST_F(WriterTest, KeywordTextsByNodeAndByCode) {
    auto byCode = [](int inCode) {
        V2K_StringSink sink;
        V2K_WriteKeywordCode(sink, inCode);
        // The sink's text can be null, and building a std::string from null is undefined, so null
        // is turned into an empty string.
        return std::string(sink.text() != nullptr ? sink.text() : "");
    };
    auto byNode = [this](int inCode) {
        V2K_Keyword *keyword = mSession->factory()->createKeyword(inCode);
        V2K_StringSink sink;
        // Level 1 stands for four blanks of indentation, which is why byNode(38) gives "    =>"
        // where byCode(38) gives "=> " with a blank behind it instead.
        keyword->write(sink, 1);
        delete keyword;
        return std::string(sink.text() != nullptr ? sink.text() : "");
    };
    EXPECT_EQ(byNode(38), "    =>");
    EXPECT_EQ(byCode(38), "=> ");
    EXPECT_EQ(byCode(39), "*> ");
    EXPECT_EQ(byCode(44), "and ");
    EXPECT_EQ(byCode(24), "time ");
    EXPECT_EQ(byCode(132), "");
    EXPECT_EQ(byCode(73), "");
    // A code without text is an internal error and writes only the indentation.
    testing::internal::CaptureStdout();
    // Both streams are captured and joined, so the check does not depend on which of them the
    // report goes to.
    testing::internal::CaptureStderr();
    std::string missing = byNode(3);
    std::string report =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing, "    ");
    EXPECT_NE(report.find("Internal tool error!!!"), std::string::npos) << report;

    // The calls below append to one sink, so the single comparison checks the words, their order
    // and the blank after each.
    V2K_StringSink names;
    V2K_WriteFunctionName(names, 101);
    V2K_WriteFunctionName(names, 78);
    V2K_WriteFunctionName(names, 84);
    // wreal ports are written with their type.
    V2K_WriteNetType(names, 13);
    V2K_WriteNetType(names, 15);
    EXPECT_STREQ(names.text(), "last_crossing sqrt wreal reg ");
}

TEST_F(WriterTest, ParameterValueRangesFollowTheValue) {
    V2K_NodeFactory *factory = mSession->factory();
    auto number = [factory](const char *inText) {
        return factory->createValue(new V2K_IntegerValue(inText));
    };
    auto *ranges = new V2K_List<V2K_RANGE_LIST>();
    // The last two arguments say whether the lower and the upper end are left out: 1 and 0 are
    // written as "(" and "]", a range open at -1 and closed at 9.
    ranges->append(
        factory->createFromRange(factory->createUnarySub(number("1"), nullptr), number("9"), 1, 0));
    // A single excluded value is written as a range whose two ends are both 5.
    ranges->append(factory->createExcludeRange(number("5")));
    V2K_ParamDeclInit *parameter =
        factory->createParamDeclInit(factory->createId("p"), number("3"), ranges);
    V2K_StringSink sink;
    parameter->write(sink, 1);
    EXPECT_STREQ(sink.text(), "     p  =  3     from (- 1 :  9 ]    exclude [ 5 : 5 ]");
    delete parameter;
}

} // namespace
