#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korva/vprep.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

struct T_Prep {
    int16_t mDone;
    std::string mOutput;
    std::string mMessages; // standard output: the LINE and FILE lines
    std::string mErrors;   // standard error: errors and warnings
};

class Preprocessor : public testing::Test {
protected:
    std::string path(const std::string &inName) const { return mDirectory / inName; }

    // Preprocesses the text as "top.cir"; "%F" in the expected texts stands for its path.
    T_Prep run(const std::string &inText, int16_t inMarkers = 0, int16_t inVerilog = 0,
               const char *inDependency = nullptr) {
        writeFile(path("top.cir"), inText);
        int16_t done = 0;
        auto [out, err] = captured([&] {
            done = VPREP_PreProcess(inDependency, path("top.cir").c_str(), path("top.out").c_str(),
                                    inMarkers, inVerilog);
        });
        return {done, pathExists(path("top.out")) ? readFile(path("top.out")) : "", out, err};
    }

    std::string withPath(std::string inText) const {
        for (size_t at; (at = inText.find("%F")) != std::string::npos;)
            inText.replace(at, 2, path("top.cir"));
        return inText;
    }

    ScratchDir mDirectory;
};

struct T_Golden {
    const char *mInput;
    int16_t mMarkers;
    int16_t mVerilog;
    const char *mOutput;
};

TEST_F(Preprocessor, WritesTheTextWithMarkersWhereTheLanguageWantsThem) {
    const T_Golden cases[] = {
        // A module in a Verilog section: markers after the switch with markers on, around the
        // module always.
        {"R1 a b 1\n>>> VERILOG\nmodule m;\nendmodule\n", 1, 0,
         "R1 a b 1\n>>> VERILOG\n`line 3 \"%F\"\n`line 3 \"%F\"\nmodule m;\n"
         "endmodule\n`line 4 \"%F\"\n\n"},
        {"R1 a b 1\n>>> VERILOG\nmodule m;\nendmodule\n", 0, 0,
         "R1 a b 1\n>>> VERILOG\n`line 3 \"%F\"\nmodule m;\nendmodule\n`line 4 \"%F\"\n\n"},
        // VHDL markers are comments.
        {">>> VHDL\n/* a\nb */entity e;\n", 1, 0,
         ">>> VHDL\n--`line 2 \"%F\"\n--`line 3 \"%F\"\nentity e;\n"},
        // A SPICE section keeps the line feeds of comments and definitions instead of markers.
        {"R1 a /* x\ny */ b 1\n", 1, 0, "R1 a \n b 1\n"},
        {"a /* b /* c */ d */ e\n// only\nx\n", 0, 0, "a  e\n\nx\n"},
        {"`ifdef X\na\n`else\nb\n`endif\n", 0, 0, "\n\n\nb\n\n"},
        {"`define Y\n`ifdef X\n`ifdef Y\na\n`else\nb\n`endif\n`endif\nc\n", 0, 0,
         "\n\n\n\n\n\n\n\nc\n"},
        {"R1 .include x\n.inc\n", 0, 0, "R1 .include x\n.inc\n"},
        {"`define W 8\nx `W y\n", 1, 1, "`line 1 \"%F\"\n`line 2 \"%F\"\nx 8 y\n`line 3 \"%F\"\n"},
    };
    for (const T_Golden &test : cases) {
        T_Prep result = run(test.mInput, test.mMarkers, test.mVerilog);
        EXPECT_EQ(result.mDone, 1) << test.mInput << result.mErrors;
        EXPECT_EQ(result.mOutput, withPath(test.mOutput)) << test.mInput;
    }
}

struct T_MacroCase {
    const char *mInput;
    const char *mOutput;  // null when the run fails
    const char *mMessage; // the error or warning that must appear, or null
};

TEST_F(Preprocessor, ExpandsMacrosAsTheyAreDefined) {
    const T_MacroCase cases[] = {
        {"`define WIDTH 8\nx `WIDTH y\n", "\nx 8 y\n", nullptr},
        // Blanks after the closing parenthesis belong to the text.
        {"`define ADD(a,b) a+b\n`ADD(1,2)\n", "\n 1+2\n", nullptr},
        {"`define ADD(a,b) a+b\n`ADD(1)\n", nullptr, "expected 2 arguments for macro 'ADD'\n"},
        {"`define ADD(a,b) a+b\n`ADD(1,2,3)\n", nullptr,
         "macro 'ADD' called with too many arguments\n"},
        {"`define ADD(a,b) a+b\n`ADD (1,2)\n", nullptr, "expected 2 arguments for macro 'ADD'\n"},
        {"`define F(a) [a]\n`F((x))\n`F(f(y))\n", "\n [(x)]\n [f(y)]\n", nullptr},
        {"`define F(a) [a]\n`F(g(x,y))\n", nullptr, "macro 'F' called with too many arguments\n"},
        {"`define R `S\n`define S `R\n`R\n", nullptr,
         "unable to perform recursive macro expansion of macro 'R'\n"},
        {"`define T a\\\nb\n`T\n", "\na\nb\n", nullptr},
        {"`define C 1 // note\n`C\n", "\n1 \n", nullptr},
        {"`define timescale 1\n", nullptr, "macro 'timescale' cannot be redefined\n"},
        {"`timescale 1ns\n", "`timescale 1ns\n", nullptr},
        {"`unknown x\n", "`unknown x\n", "unknown directive or macro 'unknown' ignored\n"},
        {"`define D 1\n`define D 2\n`undef D\n`D\n", "\n\n\n1\n", nullptr},
        {"`define E\n`E\n", nullptr, "unable to expand macro 'E'\n"},
        {"`define G(a,b) a\n`G(1,)\n", nullptr, "unable to expand argument '' of macro 'G'\n"},
        {"`define Q(a) \"a\" a\n`Q(1)\n", "\n \"a\" 1\n", nullptr},
        {"`endif\n", nullptr, "`endif encountered without `ifdef\n"},
        {"`ifdef A\n`else\n`else\n`endif\n", nullptr,
         "`else already encountered for current `ifdef\n"},
        {"`ifdef A\n", nullptr, "unexpected end-of-file in `ifdef\n"},
        {"/* a\n", nullptr, "unexpected end-of-file in comment\n"},
        {"x \"abc\ny\n", nullptr, "unexpected newline in string\n"},
    };
    for (const T_MacroCase &test : cases) {
        T_Prep result = run(test.mInput);
        EXPECT_EQ(result.mDone, test.mOutput != nullptr ? 1 : 0) << test.mInput;
        if (test.mOutput != nullptr) {
            EXPECT_EQ(result.mOutput, test.mOutput) << test.mInput;
        } else {
            EXPECT_FALSE(pathExists(path("top.out"))) << test.mInput;
        }
        if (test.mMessage != nullptr) {
            std::string reported = result.mMessages + result.mErrors;
            EXPECT_NE(reported.find(test.mMessage), std::string::npos) << test.mInput << reported;
        }
    }
}

TEST_F(Preprocessor, AnUnknownMacroIsSilentInVerilog) {
    T_Prep result = run("`unknown x\n", 0, 1);
    EXPECT_EQ(result.mDone, 1);
    EXPECT_EQ(result.mErrors, "");
}

TEST_F(Preprocessor, IncludesResolveBesideTheIncluderAndAreRecorded) {
    mkdir(path("parts").c_str(), 0777);
    writeFile(path("parts/div.inc"), ".INCLUDE 'Leaf.INC'\nR1 a b 1k\n");
    writeFile(path("parts/leaf.inc"), "R2 b 0 3k\n");
    std::string dependency = path("deps.ini");
    T_Prep result = run("* top\n.INC \"parts/div.inc\"\nV1 a 0 5\n", 0, 0, dependency.c_str());
    ASSERT_EQ(result.mDone, 1) << result.mErrors;
    EXPECT_EQ(result.mOutput, "* top\nR2 b 0 3k\n\nR1 a b 1k\n\nV1 a 0 5\n");
    std::string recorded = readFile(dependency);
    EXPECT_NE(recorded.find("[" + path("top.cir") + "]\n" + path("parts/div.inc") + "=yes"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("[" + path("parts/div.inc") + "]\n" + path("parts/leaf.inc") + "=yes"),
              std::string::npos)
        << recorded;
}

TEST_F(Preprocessor, SpiceTextGetsOriginMarkersWhereTheSourceChanges) {
    writeFile(path("sub.inc"), "R2 b 0 3k");
    T_Prep result = run("* t\n.INC sub.inc\nR9 x 0 1\n", 1);
    ASSERT_EQ(result.mDone, 1) << result.mErrors;
    EXPECT_EQ(result.mOutput, withPath("* t\n*`line 1 \"" + path("sub.inc") +
                                       "\"\nR2 b 0 3k\n*`line 2 \"%F\"\n\nR9 x 0 1\n"));
}

TEST_F(Preprocessor, ARecursiveIncludeIsFoundWhateverItsSpelling) {
    mkdir(path("sub").c_str(), 0777);
    writeFile(path("sub/a.inc"), "* a\n`include \"../sub/./a.inc\"\n");
    T_Prep result = run("* top\n.include sub/a.inc\n");
    EXPECT_EQ(result.mDone, 0);
    EXPECT_NE(result.mErrors.find("recursive include of file '../sub/./a.inc'\n"),
              std::string::npos)
        << result.mErrors;
    EXPECT_EQ(result.mMessages, "LINE: `include \"../sub/./a.inc\"\n"
                                "FILE: sub/a.inc(2)\n"
                                "  included at: " +
                                    path("top.cir") + "(2)\n");
}

TEST_F(Preprocessor, AnIncludeNotBesideTheSourceIsFoundInTheInstallation) {
    // The shipped natures and disciplines, from any directory.
    T_Prep result = run("* t\n>>> VERILOG\n`include \"disciplines.vams\"\n");
    ASSERT_EQ(result.mDone, 1) << result.mErrors;
    EXPECT_NE(result.mOutput.find("discipline electrical"), std::string::npos) << result.mOutput;
    // A file of that name beside the source comes first.
    writeFile(path("disciplines.vams"), "module own;\nendmodule\n");
    result = run("* t\n>>> VERILOG\n`include \"disciplines.vams\"\n");
    ASSERT_EQ(result.mDone, 1) << result.mErrors;
    EXPECT_NE(result.mOutput.find("module own;"), std::string::npos) << result.mOutput;
    EXPECT_EQ(result.mOutput.find("discipline electrical"), std::string::npos);
}

} // namespace
