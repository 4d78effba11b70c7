// System functions, mathematical functions and system tasks: the C++ text each call becomes and
// the calls that stop a build, with the message at the call's line.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../front_end/parse_fixture.h"
#include "verilog_compiler/generator/generation.h"

namespace {

// The text of the first initial statement of "module top" under 1ns/1ps, written into a string.
class SystemCalls : public ParseTest {
protected:
    // The generation context is dropped first, while the directory whose path it was given still
    // belongs to a live fixture. Members of this class are otherwise destroyed after TearDown, so
    // the context would outlast the base class's teardown.
    void TearDown() override {
        mGenerator.reset();
        ParseTest::TearDown();
    }

    // The statement of "initial <statement>" after the declarations; false when the build
    // stopped (its messages are in mErrors).
    bool statement(const std::string &inDeclarations, const std::string &inStatement) {
        // False has two sources: the front end refused the source, in which case initialOf has put
        // its output in mErrors, or the emission stopped inside write. Callers that need the text
        // check the result first, because an early return leaves mText as the previous call wrote
        // it.
        V2K_Object *initial = initialOf(inDeclarations, inStatement);
        if (initial == nullptr)
            return false;
        return write([&] {
            // The statement is emitted on its own, without the generation of a whole module around
            // it, so the process name is set by hand.
            mContext().mProcessName = "Pr9";
            // Child 0 of the initial is its body.
            static_cast<V2K_Node *>(initial)->childOrNull(0)->emitProcess(mContext());
        });
    }

    // The expression of "initial x = <expression>;".
    bool expression(const std::string &inDeclarations, const std::string &inExpression) {
        V2K_Object *value = assigned(inDeclarations, inExpression);
        // A null value ends the test before write is entered, so mText then still holds the text
        // of an earlier call.
        return value != nullptr && write([&] { value->emitExpression(mContext()); });
    }

    // The analysed expression of "initial x = <expression>;", not yet written.
    V2K_Object *assigned(const std::string &inDeclarations, const std::string &inExpression) {
        // The caller's declarations have to include x, since the expression is reached through an
        // assignment to it; kDeclarations declares it as an integer.
        V2K_Object *initial = initialOf(inDeclarations, "x = " + inExpression + ";");
        if (initial == nullptr)
            return nullptr;
        V2K_Node *assignment = firstAssignment(initial);
        // Child 0 of the assignment would be the target x; child 1 is the right-hand side that the
        // test is about.
        return assignment != nullptr ? assignment->childOrNull(1) : nullptr;
    }

    // Runs one emission with its text going to mText and both standard streams going to mErrors,
    // and turns a VERILOG_Exception into false. An emission that stops half way may leave the
    // start of its text in mText, so the text counts only after a true result.
    template <class F> bool write(F inWrite) {
        mText.clear();
        mContext().mCapture = &mText;
        bool done = true;
        // Googletest allows one open capture per stream and aborts on a second, so the captures
        // opened here are closed below on the failing path as well.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        try {
            inWrite();
        } catch (const VERILOG_Exception &) {
            // The exception itself is not examined: its message has already been printed to a
            // captured stream, and the tests look for it there.
            done = false;
        }
        // Both streams are joined, so a test finds a message whichever of the two it was printed
        // to.
        mErrors = testing::internal::GetCapturedStderr();
        mErrors += testing::internal::GetCapturedStdout();
        // Detaches the context from mText, so that a later emission outside write does not add to
        // the text a test is about to compare.
        mContext().mCapture = nullptr;
        return done;
    }

    // Valid after initialOf has got past the parse; before that the optional is empty and must not
    // be dereferenced.
    VERILOG_GenerationContext &mContext() { return *mGenerator; }

    std::string mText;
    // Holds the front end's output after a failed parse, otherwise what the last write captured.
    // It is replaced and not added to, so messages have to be checked before the next case runs.
    std::string mErrors;
    // The nodes that initialOf and assigned return are reached through this result, so a pointer
    // to one should not be kept across the next parse.
    T_Parse mParse;
    // Optional because a context is made anew for each parsed source and does not exist before the
    // first.
    std::optional<VERILOG_GenerationContext> mGenerator;

private:
    // The analyser wraps the statement in a block.
    static V2K_Node *firstAssignment(V2K_Object *inNode) {
        // Also ends the search at missing children and at objects that are not nodes, so the loop
        // below can pass on whatever child(i) gives.
        if (inNode == nullptr || !inNode->isNode())
            return nullptr;
        auto *node = static_cast<V2K_Node *>(inNode);
        if (node->kind() == V2K_ASSIGN)
            return node;
        // Depth first in child order, so the result is the first assignment met in the tree; the
        // search does not go below an assignment it has found.
        for (size_t i = 0; i < node->childCount(); i++)
            if (V2K_Node *found = firstAssignment(node->child(i)))
                return found;
        return nullptr;
    }

    V2K_Object *initialOf(const std::string &inDeclarations, const std::string &inStatement) {
        mParse =
            parse("module top;\n" + inDeclarations + "\ninitial " + inStatement + "\nendmodule\n");
        if (mParse.mResult != 1) {
            mErrors = mParse.mOut + mParse.mErr;
            return nullptr;
        }
        auto *module = static_cast<V2K_Module *>(unit(mParse, "top"));
        // Replaces the context of the previous case, so nothing it had gathered reaches this one.
        mGenerator.emplace(mDir.path().c_str());
        // The scale is given as negated powers of ten in seconds: 9 for 1ns and 12 for 1ps. The
        // same pair comes back in the expected texts, as in "vbtScaleFromSec(..., 9, 12)".
        mContext().mTimeUnit = 9;
        mContext().mTimePrecision = 12;
        mContext().mModuleName = "top";
        testing::internal::CaptureStdout();
        // The names have to be assigned before anything is emitted, since the text refers to
        // variables by them. What the two passes print to standard output is captured and dropped.
        module->assignNames(mContext());
        module->computeTimingControl();
        testing::internal::GetCapturedStdout();
        // Returns the first initial process among the module's items; the declarations come before
        // it in the same list.
        for (V2K_Object *item : items(mParse))
            if (item->kind() == V2K_INITIAL)
                return item;
        return nullptr;
    }
};

// The order matters, because the generated names are numbered by declaration: a is mV1, b is mV2,
// i is mV3, r is mV4 and m is mV5. A declaration put in front of these would shift the names in
// the expected texts; x and y come last and serve as assignment targets.
const char kDeclarations[] = "reg [7:0] a; reg [3:0] b; integer i; real r; reg [7:0] m [0:3];"
                             " integer x; real y;";

// Formats for logic values turn into "%s" with the base passed to mGetStr, and "%0d" adds false as
// a second argument. Real formats keep their conversion and take mToDouble. "%m" uses up no
// argument: mInstanceName is inserted, so the three that follow it still match the three a's. The
// display forms end the text with a newline and the write forms do not.
TEST_F(SystemCalls, DisplayFormatsBecomePrintfFormatsAndConversions) {
    const struct {
        const char *mStatement;
        const char *mText;
    } cases[] = {
        {"$display(\"a=%d b=%h\", a, b);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"a=%s b=%s\\n\",(mV1).mGetStr(Z3AV_DEC_STR),"
         "(mV2).mGetStr(Z3AV_HEX_STR));\n"},
        {"$displayh(a);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%s\\n\",(mV1).mGetStr(Z3AV_HEX_STR));\n"},
        {"$write(\"%0d|%b|%o\", i, a, a);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%s|%s|%s\",(mV3).mGetStr(Z3AV_DEC_STR, false),"
         "(mV1).mGetStr(Z3AV_BIN_STR),(mV1).mGetStr(Z3AV_OCT_STR));\n"},
        {"$display(\"%8.3f ns %e %G\", r, r, r);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%8.3f ns %e %G\\n\",(mV4).mToDouble(),"
         "(mV4).mToDouble(),(mV4).mToDouble());\n"},
        {"$display(\"%m: %c %s %v\", a, a, a);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%s: %c %s %s\\n\", mInstanceName,"
         "(mV1).mToChar(),(mV1).mGetStr(Z3AV_STR),(mV1).mGetStr(Z3AV_STRENGTH_STR));\n"},
        {"$display(\"%t\", $realtime);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%s\\n\",vbtTimeFormat::smGetStr((vdtRealTime("
         "vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, 9, 12))).mToDouble(),"
         "mTimeScale.mGetUnit()));\n"},
        // A doubled percent sign prints one; an empty argument prints a space; a quote and a
        // backslash escape stay as written.
        {"$display(\"100%% \\\"q\\\"\\t\", , a);",
         "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"100%% \\\"q\\\"\\t %s\\n\","
         "(mV1).mGetStr(Z3AV_DEC_STR));\n"},
        {"$display;", "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"\\n\");\n"},
        {"$display(r);", "vbtSystTF::smDisplay(Z3AV_MCD_STDOUT, \"%#g\\n\",(mV4).mToDouble());\n"},
        {"$fdisplay(i, \"first %0d\", 42);",
         "vbtSystTF::smDisplay((mV3).mToLong(), \"first %s\\n\","
         "(vdtInteger(42L)).mGetStr(Z3AV_DEC_STR, false));\n"},
        {"$fwriteb(3, a);", "vbtSystTF::smDisplay(3L, \"%s\",(mV1).mGetStr(Z3AV_BIN_STR));\n"},
    };
    for (const auto &entry : cases) {
        // An ASSERT, because after a failure mText may hold the text of another case and comparing
        // it would mislead.
        ASSERT_TRUE(statement(kDeclarations, entry.mStatement)) << entry.mStatement << mErrors;
        EXPECT_EQ(mText, entry.mText) << entry.mStatement;
    }
}

// Without bounds $readmemh covers the whole memory, from the smaller to the larger of MSB and LSB;
// the last argument is true for hexadecimal and false for binary. The literal 3 in the expected
// texts is the line of the call. $finish also ends the process function with "return false;", and
// its argument form first makes a smStopFinish call.
TEST_F(SystemCalls, FilesMemoriesTimeFormatAndTheEndOfARun) {
    const struct {
        const char *mStatement;
        const char *mText;
    } cases[] = {
        {"$fclose(i);", "vbtSystTF::smFclose((mV3).mToLong());\n"},
        {"$readmemh(\"m.hex\", m);",
         "(mV5).mReadMem(smFileName, 3, (vdtLogicVector<vdtLogic>(\"m.hex\", true)).mGetStr(), "
         "MIN((mV5).MSB(), (mV5).LSB()), MAX((mV5).MSB(), (mV5).LSB()), true);\n"},
        {"$readmemb(\"m.bin\", m, 1, 2);",
         "(mV5).mReadMem(smFileName, 3, (vdtLogicVector<vdtLogic>(\"m.bin\", true)).mGetStr(), "
         "1L, 2L, false);\n"},
        {"$timeformat;", "vbtTimeFormat::smSet(-vbtTimeScale::smDefaultUnit, 0L, \"\", 20L);\n"},
        {"$timeformat(-9, 3, \" ns\", 12);",
         "vbtTimeFormat::smSet(((- vdtInteger(9L))).mToLong(), 3L, \" ns\", 12L);\n"},
        {"$printtimescale;",
         "Z3AV_McdPrintf(Z3AV_MCD_STDOUT, \"Time scale of (top) is 1ns / 1ps\\n\");\n"},
        {"$finish;", "Z3AV_Finish();\nreturn false;\n"},
        {"$finish(1);",
         "vbtSystTF::smStopFinish(3, this, \"$finish\", KORVA_ACTIVE_SOLVER_SIMULATION_TIME, "
         "1L);\nZ3AV_Finish();\nreturn false;\n"},
        {"$monitor(a);", ""},
    };
    for (const auto &entry : cases) {
        ASSERT_TRUE(statement(kDeclarations, entry.mStatement)) << entry.mStatement << mErrors;
        EXPECT_EQ(mText, entry.mText) << entry.mStatement;
    }
    // Looks at the output of the last case, since each write replaces mErrors; the $monitor entry
    // therefore has to stay at the end of the table. The call is ignored with this message, gives
    // empty text and does not stop the build.
    EXPECT_NE(mErrors.find("top.v(3): not yet handled system task '$monitor' (ignored)"),
              std::string::npos)
        << mErrors;
}

// A unit given to $realtime replaces the module's, so "1 us" puts 6 where 9 stood. $vt multiplies
// its temperature by the ratio of the Boltzmann constant to the electron charge: 300.0 gives about
// 0.02585 volts. Real literals are written with 15 decimals.
TEST_F(SystemCalls, SystemFunctionsBecomeRunTimeCalls) {
    const struct {
        const char *mExpression;
        const char *mText;
    } cases[] = {
        {"$time", "vdtTime(vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, 9, 12))"},
        {"$stime", "vdtSTime(vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, 9, 12))"},
        {"$realtime", "vdtRealTime(vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, 9, 12))"},
        {"$realtime(1 us)",
         "vdtRealTime(vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, 6, 15))"},
        {"$rtoi(r)", "vdtInteger((mV4).mToDouble(), TRUNC)"},
        {"$itor(5)", "vdtReal(5L)"},
        {"$realtobits(1.5)", "vbtSystTF::smRealToBits(1.500000000000000e+00)"},
        {"$bitstoreal(a)", "vbtSystTF::smBitsToReal(mV1.mToInt64())"},
        {"$signed(b)", "vdtLogicVector<vdtLogic>(mV2, SIGNED)"},
        {"$unsigned(i)", "vdtLogicVector<vdtLogic>(mV3, UNSIGNED)"},
        {"$fopen(\"out.txt\")", "vdtInteger(vbtSystTF::smFopen(\"out.txt\"))"},
        {"$abstime", "vdtReal(KORVA_ACTIVE_SOLVER_SIMULATION_TIME)"},
        {"$temperature(1)", "vdtReal(KORVA_GetTemperature() + 273.15)"},
        {"$vt(300.0)", "vdtReal(3.000000000000000e+02) * vdtReal(1.3806226e-23 / 1.6021918e-19)"},
    };
    for (const auto &entry : cases) {
        ASSERT_TRUE(expression(kDeclarations, entry.mExpression))
            << entry.mExpression << mErrors << mParse.mOut << mParse.mErr;
        EXPECT_EQ(mText, entry.mText) << entry.mExpression;
    }
}

// A width is refused on "%5d" although the display test above accepts "%0d" and, for a real,
// "%8.3f". System function names are matched with their case, so $Time is unknown while $time is
// not.
TEST_F(SystemCalls, CallsThatCannotWorkStopTheBuildAtTheirLine) {
    const struct {
        const char *mStatement;
        const char *mMessage;
    } cases[] = {
        {"x = $rtoi(i);", "top.v(3): $rtoi: only real parameters are allowed"},
        {"x = $rtoi;", "top.v(3): $rtoi: a parameter is expected"},
        {"y = $realtobits(i);", "top.v(3): $realtobits: only real parameter is allowed"},
        {"x = $time(1);", "top.v(3): $time: does not expect any argument"},
        {"y = $realtime(2 us);", "top.v(3): $realtime: '2us' is not a time unit"},
        {"y = $vt(r, r);", "top.v(3): argument number of $vt system function is 0 or 1"},
        {"x = $Time;", "top.v(3): system function '$Time' not yet supported"},
        {"x = $random;", "top.v(3): system function '$random' not yet supported"},
        {"$fclose;", "top.v(3): $fclose, an argument is expected"},
        {"$fclose(i, i);", "top.v(3): $fclose, only one argument is allowed"},
        {"$display(\"%5d\", a);", "top.v(3): $display: '%5d' is not a valid format"},
        {"$display(\"%l\", a);", "top.v(3): $display: '%l' not yet supported (Verilog 2001)"},
        {"$display(\"%3.1d\", a);",
         "top.v(3): $display: precision format are authorized only for real number"},
        {"$display(\"%q\", a);", "top.v(3): $display: '%q' is not recognized as a valid format"},
        {"$display(\"%d %d\", a);", "top.v(3): $display: no argument for '%d'"},
        {"$readmemh(\"m.hex\");", "top.v(3): $readmemh, two to four arguments are expected"},
        {"$finish(1, 2);", "top.v(3): $finish must have zero or one argument"},
        {"$printtimescale(top);", "top.v(3): argument not yet supported"},
    };
    for (const auto &entry : cases) {
        EXPECT_FALSE(statement(kDeclarations, entry.mStatement)) << entry.mStatement;
        // The message is searched for as a part of the output, so text before "top.v(3)" does not
        // matter.
        EXPECT_NE(mErrors.find(entry.mMessage), std::string::npos) << entry.mStatement << "\n"
                                                                   << mErrors;
    }
}

// In each entry one of mText and mMessage is null: a text means that the emission must succeed, a
// message that it must stop with it.
TEST_F(SystemCalls, MathFunctionsComputeInDoublePrecision) {
    // The keyword code, the arguments and the text or the message.
    const struct {
        // Selects the function, as the expected texts show: 84 gives sqrt, 79 log, 80 log10, 77
        // _hypot and 83 pow. Code 78 belongs to no function here and ends in the internal error.
        int mCode;
        const char *mArguments;
        const char *mText;
        const char *mMessage;
    } cases[] = {
        {84, "r", "vdtReal(sqrt((mV4).mToDouble()))", nullptr},
        {79, "r", "vdtReal(log((mV4).mToDouble()))", nullptr},
        {80, "2.0", "vdtReal(log10(2.000000000000000e+00))", nullptr},
        {77, "r, a", "vdtReal(_hypot((mV4).mToDouble(), (mV1).mToDouble()))", nullptr},
        {83, "r, 2.0",
         "vdtReal(pow((mV4).mToDouble(), (vdtReal(2.000000000000000e+00)).mToDouble()))", nullptr},
        {81, "r", nullptr, "top.v(3): Max function needs 2 parameters"},
        {84, "r, r", nullptr, "top.v(3): sqrt function needs 1 parameter"},
        {86, "r", nullptr, "top.v(3): acosh function: not yet supported"},
        {78, "r", nullptr, "top.v(3): internal error : Bad node type"},
    };
    for (const auto &entry : cases) {
        // The front end writes no mathematical calls outside analog code yet: the call is made
        // from the arguments of a system function call.
        auto *call = static_cast<V2K_SysFunctionCall *>(
            assigned(kDeclarations, std::string("$args(") + entry.mArguments + ")"));
        // The front end lets the unknown name $args through, which is what makes its argument list
        // available. The call itself is not emitted.
        ASSERT_NE(call, nullptr) << mErrors;
        // takeChild moves the argument list out of the call and into the new node, so the list
        // does not hang in two trees. The unique_ptr releases the new node at the end of the
        // round.
        auto math = std::make_unique<V2K_MathFuncCall>(entry.mCode, call->takeChild(1));
        // Without the call's location the new node could not report its errors at "top.v(3)".
        math->copyLocation(call);
        bool done = write([&] { math->emitExpression(mContext()); });
        if (entry.mText != nullptr) {
            EXPECT_TRUE(done) << entry.mArguments << mErrors;
            EXPECT_EQ(mText, entry.mText);
        } else {
            EXPECT_FALSE(done) << entry.mCode;
            EXPECT_NE(mErrors.find(entry.mMessage), std::string::npos) << mErrors;
        }
    }
}

} // namespace
