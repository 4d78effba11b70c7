// A module's class: the members of its declared objects, their constructor initialisers, the
// destructor and the port and parameter entry points, as text and compiled against the run
// time's header.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "generator_fixture.h"
#include "korva/z3av.h"
#include "mixcomp.hpp"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"

namespace {

// The first node of the kind below the node, depth first, or null.
V2K_Object *findKind(V2K_Object *inNode, int inKind) {
    // Null comes straight back, so one search can be nested in another and a miss in the inner one
    // ends as null. The start node itself can be the match.
    if (inNode == nullptr || inNode->kind() == inKind)
        return inNode;
    // A leaf has no children, so this must come before the cast to V2K_Node.
    if (!inNode->isNode())
        return nullptr;
    auto *node = static_cast<V2K_Node *>(inNode);
    for (size_t i = 0; i < node->childCount(); i++)
        if (V2K_Object *found = findKind(node->child(i), inKind))
            return found;
    return nullptr;
}

// Writes the class of module "top" into real files and checks it in three ways: as text, by a
// syntax check with g++, and by loading it as a library and calling its entry points. The method
// generate parses, names and emits, and leaves its results in mHeader, mCode and mErrors, which
// has and compile then work on. The context is shared by all calls within a test, so tests that
// print single expressions set its fields themselves and direct the text into a string through
// mCapture.
class ModuleClass : public ParseTest {
protected:
    ModuleClass() : mContext(".") {}

    // Analyses the source and writes the class of the module "top": the header text into
    // mHeader, constructor, destructor and entry points into mCode. False when a pass stopped
    // the build; its messages are in mErrors.
    bool generate(const std::string &inSource, const char *inScale = "1ns/1ps") {
        mParse = parse(inSource);
        // EXPECT instead of ASSERT, because a fatal Google Test assertion returns without a value
        // and so does not compile in a function that returns bool.
        EXPECT_EQ(mParse.mResult, 1) << mParse.mOut << mParse.mErr;
        auto *module = static_cast<V2K_Module *>(unit(mParse, "top"));
        if (module == nullptr)
            return false;
        // Used for a source without a `timescale directive. Null means that there is no default
        // either, which one of the refused cases below relies on.
        mContext.mDefaultTimeScale = inScale;
        // Naming has to come first: the class name read on the next line is a result of this pass.
        // It also runs ahead of the try block, so an exception from naming leaves generate instead
        // of turning into false.
        module->assignNames(mContext);
        mContext.mClassName = module->getNameBinding()->getGeneratedName();
        mContext.mModuleName = module->getName();
        // Becomes the prefix of the entry points, for example work_top_SetPort, which a test below
        // looks up by that name.
        mContext.mUnitName = "work_top";
        std::string header = mDir / "top.hpp";
        std::string code = mDir / "top.cpp";
        mContext.mHppFile = fopen(header.c_str(), "w");
        mContext.mCppFile = fopen(code.c_str(), "w");
        bool done = true;
        testing::internal::CaptureStderr();
        try {
            // The passes write to whatever mOutput points at, so it is switched between them: the
            // declaration goes to the header, and the constructor, destructor and entry points go
            // to the code file.
            mContext.mOutput = mContext.mHppFile;
            module->declare(mContext);
            mContext.mOutput = mContext.mCppFile;
            module->emitConstructor(mContext);
            module->emitDestructor(mContext);
            module->emitNameSwitches(mContext);
        } catch (const VERILOG_Exception &) {
            // Text written before the exception stays in the files. The steps below run in either
            // case, so the capture is ended, the files are closed and both texts are read back.
            done = false;
        }
        // Also collected after a build that succeeded, because warnings are found here too.
        mErrors = testing::internal::GetCapturedStderr();
        // Closing writes out what is still buffered, so both files must be closed before they are
        // read.
        fclose(mContext.mHppFile);
        fclose(mContext.mCppFile);
        mContext.mHppFile = mContext.mCppFile = nullptr;
        mHeader = read(header);
        mCode = read(code);
        return done;
    }

    // A file that cannot be opened gives an empty string, not an error.
    static std::string read(const std::string &inPath) {
        std::ifstream stream(inPath);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // Compiles header and code as one unit against the run time's header; the compiler's
    // messages, empty when it compiled.
    std::string compile() {
        std::string source = mDir / "unit.cpp";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before g++ starts.
        std::ofstream(source) << "#include \"mixcomp.hpp\"\n#include <cmath>\n#include "
                                 "<cstring>\n"
                              << mHeader << mCode;
        std::string log = mDir / "unit.log";
        // With -fsyntax-only nothing is linked, so functions that are declared but have no body
        // here do not count as errors. The include path is a string literal joined in by the
        // preprocessor. Standard error is redirected last so that it follows standard output into
        // the log.
        std::string command = "g++ -std=c++17 -fsyntax-only -I\"" VLOG_INCLUDE_DIR "\" \"" +
                              source + "\" > \"" + log + "\" 2>&1";
        int status = std::system(command.c_str());
        std::string messages = read(log);
        // The exit status decides, so warnings from a successful run are dropped. A failure with
        // an empty log still returns some text, because callers take an empty string as success.
        return status == 0 ? "" : messages.empty() ? "g++ failed" : messages;
    }

    bool has(const std::string &inText, const std::string &inPart) {
        return inText.find(inPart) != std::string::npos;
    }

    T_Parse mParse;
    VERILOG_GenerationContext mContext;
    std::string mHeader;
    std::string mCode;
    std::string mErrors;
};

TEST_F(ModuleClass, EveryDeclarationKindGetsItsMembersAndCompiles) {
    // The numbers in the expected names follow the order of declaration: a is S1, W is C6, R is
    // C10, r is V13, mem is V21 and g is GV28. A declaration added in the middle shifts the
    // numbers after it.
    const char source[] = "`timescale 1ns/1ps\n"
                          "module top(a, b, c, q);\n"
                          "  input a;\n  input [3:0] b;\n  output c;\n  output [3:0] q;\n"
                          "  parameter W = 4, DELAY = 0;\n  parameter real R = 1.5;\n"
                          "  parameter [7:0] V = 8'h5a;\n"
                          "  reg [7:0] r;\n  reg signed [7:0] s;\n  wire w;\n  tri1 t1;\n"
                          "  integer i;\n  real x;\n  realtime rt;\n  time tt;\n"
                          "  reg [7:0] mem [0:255];\n  reg m [0:3];\n  integer ia [0:1][0:2];\n"
                          "  wire [W-1:0] pw;\n  supply0 gnd = 0;\n"
                          "  event e;\n  genvar g;\n"
                          "endmodule\n";
    ASSERT_TRUE(generate(source)) << mErrors;
    // Some rows show a choice of form. The one-bit memory m [0:3] becomes a plain vector with
    // bounds 0L and 3L, while mem becomes an array of vectors. The range [W-1:0] stays an
    // expression on mC6, since W can be set for each instance. The scale 1ns/1ps reaches vprModule
    // as 9 and 12, the negated powers of ten.
    const struct {
        const char *mText;
        // Selects the text to search: true for mHeader, false for mCode.
        bool mInHeader;
    } expected[] = {
        {"vprSignal<vdtLogic> &mPoS1;", true},
        {"vprSignalLogicVector<vdtLogic> mPoS2;", true},
        {"vprSignalLogicVector<vdtLogic> mV13;\nT_Z3AVDispatcher *mV13_DiS;", true},
        {"vprSignal<vdtInteger> mV17;", true},
        {"vprSignal<vdtReal> mV19;", true},
        {"vprSignalArray<vprSignalLogicVector<vdtLogic> > mV21;", true},
        {"vprSignalLogicVector<vdtLogic> mV22;", true},
        {"vprSignalArray<vprSignalArithVector<vdtInteger> > mV23;", true},
        {"static vdtReal *smC10;", true},
        {"vprSignal<vdtEvent> mE27;", true},
        {"vprSignal<vdtInteger> mGV28;", true},
        {"vdtLogicVector<vdtLogic> *cM0::smC6 = NULL;", false},
        {": vprModule(smFileName, smModuleName, inHierName, 9, 12)\n", false},
        {", mPoS1(*(cM0::smPoS1)), mPoF_S1(cM0::smPoF_S1), mPoT_S1(cM0::smPoT_S1), "
         "mPoE_S1(cM0::smPoE_S1)\n",
         false},
        {", mPoS2(3L, 0L, *(cM0::smPoS2), false)", false},
        {",mV13(Z3AV_NETTYPE_REG, 0, 7L, 0L)\n", false},
        {",mV14(Z3AV_NETTYPE_REG, 1, 7L, 0L)\n", false},
        {",mS15(Z3AV_NETTYPE_WIRE)\n", false},
        {",mS16(Z3AV_NETTYPE_TRI1)\n", false},
        {",mV17(Z3AV_NETTYPE_VAR)\n", false},
        {",mV21(\n0L, 255L, vprSignalLogicVector<vdtLogic>(Z3AV_NETTYPE_REG, 0, 7L, 0L))\n", false},
        {",mV22(\nZ3AV_NETTYPE_REG, 0, 0L, 3L)\n", false},
        {",mV23(\n0L, 1L, vprSignalArithVector<vdtInteger>(\nZ3AV_NETTYPE_VAR, 0L, 2L))\n", false},
        {",mS24(Z3AV_NETTYPE_WIRE, 0, ((mC6 - vdtInteger(1L))).mToLong(), 0L)\n", false},
        {",mS26(Z3AV_NETTYPE_SUPPLY0)\n", false},
        {", mPaF_C6(cM0::smPaF_C6), mC6(*(cM0::smC6))\n", false},
        {",mE27()\n", false},
        {", mGV28(Z3AV_NETTYPE_VAR)\n", false},
        {"case 0: return \"W\";\ncase 1: return \"DELAY\";", false},
        {"case 1: return \"a\";\ncase 2: return \"b\";", false},
        {"cM0::smC10 = new vdtReal(vdtReal(1.500000000000000e+00));", false},
        {"if (!(mPoF_S1 & PORT_FLAG_MAPPED)) {\ndelete (&(mPoS1));\n}\n", false},
    };
    for (const auto &entry : expected)
        EXPECT_TRUE(has(entry.mInHeader ? mHeader : mCode, entry.mText))
            << entry.mText << "\n--- in ---\n"
            << (entry.mInHeader ? mHeader : mCode);
    // A vector port gets a port object of its own, which the destructor leaves alone.
    EXPECT_FALSE(has(mCode, "delete (&(mPoS2))"));
    // The fragments above cannot show that the pieces fit together, so the whole class is also
    // checked against the real run time header.
    EXPECT_EQ(compile(), "");
}

TEST_F(ModuleClass, OperatorsPrintTheirOwnParenthesesOrRunTimeCalls) {
    const char source[] = "module top;\n  reg [7:0] a, b;\n  reg c;\n"
                          "  parameter P = 2.5;\n"
                          "endmodule\n";
    ASSERT_TRUE(generate(source, "1ns/1ns")) << mErrors;
    // Some rows depend on the operand and not only on the operator. A concatenation of one is just
    // its operand, and one of three is nested pairs. A single-bit constant uses a shared object
    // such as vctLogic1, whereas 2'b1x is built from its digits. In the last row the parentheses
    // keep && bound tighter than ||.
    const struct {
        const char *mVerilog;
        const char *mText;
    } cases[] = {
        {"a ~^ b", "(~(mV1 ^ mV2))"},
        {"a >>> b", "mArithRightShiftOp(mV1 , mV2)"},
        {"a <<< b", "mArithLeftShiftOp(mV1, mV2)"},
        {"a % b", "(mV1 % mV2)"},
        {"a ** b", "mPwrOp(mV1, mV2)"},
        {"a === b", "mCaseEqual(mV1, mV2)"},
        {"a !== b", "mCaseNotEqual(mV1, mV2)"},
        {"-a", "(- mV1)"},
        {"~&a", "mReductionNandOp(mV1)"},
        {"c ? a : b", "mConditionalOp( mV3, mV1, mV2) "},
        {"{a, b, c}", "mConcatOp(mV1, mConcatOp(mV2, mV3))"},
        {"{a}", "mV1"},
        {"{2{a}}", "mConcatNOp(2L, mV1)"},
        {"1'b1", "vctLogic1"},
        {"1'bx", "vctLogicX"},
        {"2'b1x", "vdtLogicVector<vdtLogic>(\"1x\")"},
        {"\"hi\"", "vdtLogicVector<vdtLogic>(\"hi\", true)"},
        {"a[3]", "mV1[3L]"},
        {"a[7:4]", "vdtLogicVector<vdtLogic >(7L, 4L, mV1, true)"},
        {"a && b || !c", "((mV1 && mV2) || (!mV3))"},
    };
    for (const auto &entry : cases) {
        // The expression is parsed as the right side of an assignment in a module of its own, so a
        // syntax error in one row is reported with that row's text.
        T_Parse parsed = parse(std::string("module e;\n  reg [7:0] a, b;\n  reg c;\n"
                                           "  initial a = ") +
                               entry.mVerilog + ";\nendmodule\n");
        ASSERT_EQ(parsed.mResult, 1) << entry.mVerilog << parsed.mErr;
        auto *module = static_cast<V2K_Module *>(unit(parsed, "e"));
        // Restarted for each row, so that a, b and c are mV1, mV2 and mV3 every time.
        mContext.mNameCounter = 0;
        module->assignNames(mContext);
        // The inner search finds the initial block and the outer one the assignment below it. If
        // either is missing the result is null, which the next assertion catches.
        auto *assignment =
            static_cast<V2K_Assign *>(findKind(findKind(module, V2K_INITIAL), V2K_ASSIGN));
        ASSERT_NE(assignment, nullptr) << entry.mVerilog;
        std::string text;
        mContext.mCapture = &text;
        mContext.mNoObjectPath = 1;
        assignment->getRight()->emitExpression(mContext);
        // The captured string is local to this pass of the loop, so the context must let go of it
        // before the string is destroyed.
        mContext.mCapture = nullptr;
        EXPECT_EQ(text, entry.mText) << entry.mVerilog;
    }
}

TEST_F(ModuleClass, DelaysAreRoundedToThePrecisionAndStrengthsPutTheZeroFirst) {
    ASSERT_TRUE(generate("module top;\nendmodule\n", "1ns/1ns"));
    // Unit and precision are both 1 ns. The delay #2.5 therefore falls between two steps and is
    // rounded up to 3, printed in seconds as 3.0e-09.
    mContext.mTimeUnit = 9;
    mContext.mTimePrecision = 9;
    T_Parse parsed = parse("module e;\n  wire (weak1, strong0) w = 1;\n"
                           "  initial #2.5 ;\nendmodule\n");
    ASSERT_EQ(parsed.mResult, 1) << parsed.mErr;
    auto *module = static_cast<V2K_Module *>(unit(parsed, "e"));
    auto *items = static_cast<V2K_Node *>(module->getItems());
    // Child 0 is the wire declaration and child 1 the initial block, so the first value found
    // below it is the 2.5 of the delay.
    V2K_Object *delay = findKind(items->child(1), V2K_VALUE);
    ASSERT_NE(delay, nullptr);
    std::string text;
    mContext.mCapture = &text;
    mContext.printSeconds(delay);
    EXPECT_EQ(text, "3.000000000000000e-09");
    // The capture still points at this string, so it is emptied to keep the delay out of the next
    // comparison.
    text.clear();
    auto *declaration = static_cast<V2K_Decl *>(items->child(0));
    // The source names weak1 before strong0, yet the strength for zero is printed first, whatever
    // the order in the declaration.
    declaration->getDeclStrength()->emitExpression(mContext);
    EXPECT_EQ(text, "Z3AV_STRENGTH_STRONG0, Z3AV_STRENGTH_WEAK1");
    mContext.mCapture = nullptr;
    // Both signs are needed to pin the rule down. Rounding halves to even would give -2 and 2, and
    // adding 0.5 and taking the floor would give -2 for the first.
    EXPECT_EQ(VERILOG_RoundHalfAway(-2.5), -3.0);
    EXPECT_EQ(VERILOG_RoundHalfAway(2.5), 3.0);
}

TEST_F(ModuleClass, DeclarationsTheGeneratorCannotBuildStopItAtTheirLine) {
    const struct {
        const char *mHeader;
        const char *mItems;
        const char *mMessage;
        const char *mScale;
    } cases[] = {
        {"module top;", "integer [3:0] j;",
         "top.v(2): vector range not allowed in 'integer' declaration\n", "1ns/1ps"},
        {"module top(i);", "input i; integer i;",
         "top.v(2): unexpected overload type specification on input port declaration\n", "1ns/1ps"},
        {"module top;", "defparam x.y = 1;", "top.v(2): 'defparam' not yet supported\n", "1ns/1ps"},
        {"module top;", "reg r;",
         "top.v(1): 'timescale directive: time precision must at least as precise as time unit\n",
         "1ps/1ns"},
        {"module top;", "reg r;",
         "top.v(1): module 'top' has no user-defined timescale and no default "
         "timescale\n",
         nullptr},
    };
    // A false result alone does not tell why the build stopped, so the message is checked as well.
    for (const auto &entry : cases) {
        bool done = generate(std::string(entry.mHeader) + "\n  " + entry.mItems + "\nendmodule\n",
                             entry.mScale);
        EXPECT_FALSE(done) << entry.mItems;
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << entry.mItems << ": " << mErrors;
    }
    // A parameter default that is no constant stops the analysis before any build.
    T_Parse refused = parse("module top;\n  reg r; parameter p = r;\nendmodule\n");
    // Here the parse itself fails, so generate is not used, as it expects a result of 1. The two
    // output texts are joined so that the check does not depend on which of them holds the
    // message.
    EXPECT_EQ(refused.mResult, 0);
    EXPECT_TRUE(has(refused.mOut + refused.mErr, "top.v(2): Parameter/localpram identifier 'p' has "
                                                 "non-constant initial value."))
        << refused.mOut << refused.mErr;
}

TEST_F(ModuleClass, AnIgnoredDeclarationWhoseNameIsUsedStopsTheBuildWithItsOwnMessage) {
    const struct {
        const char *mSource;
        const char *mMessage;
    } cases[] = {
        {"module top;\n  localparam L = 2;\n  wire [L:0] w;\nendmodule\n",
         "top.v(2): Verilog-2001 'localparam' declaration not yet supported\n"},
        {"module top #(parameter P = 1);\n  wire [P:0] w;\nendmodule\n",
         "top.v(1): Verilog-2001 parameter declaration not yet supported\n"},
        {"module top(input [3:0] a);\n  wire [3:0] w;\n  parameter Q = 1;\n"
         "  reg [Q:0] r [0:1];\nendmodule\n",
         nullptr},
    };
    for (const auto &entry : cases) {
        bool done = generate(entry.mSource);
        if (entry.mMessage == nullptr) {
            // Unused, the ignored construct only warns.
            EXPECT_TRUE(done) << mErrors;
            EXPECT_TRUE(has(mErrors, "WARNING: ")) << mErrors;
            // The check below would build a std::string from the null message, which is not
            // allowed, so this row must end here.
            continue;
        }
        EXPECT_FALSE(done) << entry.mSource;
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << entry.mSource << ": " << mErrors;
    }
}

TEST_F(ModuleClass, TheEntryPointsNameAndCheckParametersAndPorts) {
    // DELAY has no declared type and takes REAL from its default 1.5, while R is declared real.
    // Only b has a range, so it serves for the size check.
    ASSERT_TRUE(generate("module top(a, b, c);\n  input a;\n  input [3:0] b;\n  output c;\n"
                         "  parameter WIDTH = 8, DELAY = 1.5;\n  parameter real R = 1.0;\n"
                         "endmodule\n"))
        << mErrors;
    // The unit's entry points in a library of their own, with a maker of signals to bind.
    std::string source = mDir / "entry.cpp";
    // The extern "C" declarations come before the generated code because a later definition takes
    // over their linkage. That gives the functions the plain names that dlsym looks for. The
    // passes behind mCode write no body for mCreateDispatchers, so an empty one is added for the
    // library to load.
    std::ofstream(source) << "#include \"mixcomp.hpp\"\n#include <cstring>\n"
                          << mHeader
                          << "extern \"C\" {\n"
                             "const char *work_top_GetGenericName(short);\n"
                             "const char *work_top_GetPortName(short);\n"
                             "short work_top_SetGeneric(const char *, const char *, const char *, "
                             "int32_t, double, void *);\n"
                             "short work_top_SetPort(short, const char *, const char *, const char "
                             "*, const char *, void *, int32_t, double, short, short);\n"
                             "void *makeSignal(long, long);\n"
                             "void freeSignal(void *);\n}\n"
                          << mCode
                          << "void cM0::mCreateDispatchers() {}\n"
                             "void *makeSignal(long inLeft, long inRight) {\n"
                             "return new vprSignalLogicVector<vdtLogic>(Z3AV_NETTYPE_WIRE, false, "
                             "inLeft, inRight);\n}\n"
                             "void freeSignal(void *inSignal) {\n"
                             "delete static_cast<vprSignalLogicVector<vdtLogic> *>(inSignal);\n}\n";
    std::string library = mDir / "entry.so";
    ASSERT_EQ(buildRunTimeLibrary(source, library), "");
    // RTLD_NOW resolves every function at load time, so a missing one shows up here through
    // dlerror and not in the middle of a later call.
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Name = const char *(*)(short);
    using SetGeneric = short (*)(const char *, const char *, const char *, int32_t, double, void *);
    using SetPort = short (*)(short, const char *, const char *, const char *, const char *, void *,
                              int32_t, double, short, short);
    using Maker = void *(*)(long, long);
    // The compiler cannot check these casts. The function types above must match the declarations
    // written into entry.cpp, argument by argument, and both must change together.
    auto genericName = reinterpret_cast<Name>(dlsym(handle, "work_top_GetGenericName"));
    auto portName = reinterpret_cast<Name>(dlsym(handle, "work_top_GetPortName"));
    auto setGeneric = reinterpret_cast<SetGeneric>(dlsym(handle, "work_top_SetGeneric"));
    auto setPort = reinterpret_cast<SetPort>(dlsym(handle, "work_top_SetPort"));
    auto makeSignal = reinterpret_cast<Maker>(dlsym(handle, "makeSignal"));
    auto freeSignal = reinterpret_cast<void (*)(void *)>(dlsym(handle, "freeSignal"));
    ASSERT_TRUE(genericName && portName && setGeneric && setPort && makeSignal && freeSignal);

    // Parameters count from 0, so the three of them end at index 2 and index 3 gives null. Ports
    // count from 1, which is why port 0 gives null.
    EXPECT_STREQ(genericName(0), "WIDTH");
    EXPECT_STREQ(genericName(1), "DELAY");
    EXPECT_EQ(genericName(3), nullptr);
    EXPECT_STREQ(portName(1), "a");
    EXPECT_STREQ(portName(2), "b");
    EXPECT_EQ(portName(0), nullptr);

    // All calls below concern this one instance, and their order is part of the test. Parameters
    // come before ports, and DELAY is tried once more at the end with the right type, so only its
    // late position can be the reason for the refusal.
    const char *hier = "X1";
    // Without a report file the kernel writes these messages to standard output.
    testing::internal::CaptureStdout();
    // A netlist passes every value as REAL: an integral one sets a vector parameter.
    EXPECT_EQ(setGeneric(hier, "WIDTH", "REAL", 8, 8.0, nullptr), 1);
    // A second value for the same parameter of one instance is refused.
    EXPECT_EQ(setGeneric(hier, "WIDTH", "REAL", 9, 9.0, nullptr), 0);
    EXPECT_EQ(setGeneric(hier, "R", "REAL", 1, 1.5, nullptr), 1);
    // The declared type decides, not the value: 1.0 would fit, but INTEGER does not match REAL. A
    // missing type name, tried next, is refused too.
    EXPECT_EQ(setGeneric(hier, "DELAY", "INTEGER", 1, 1.0, nullptr), 0);
    EXPECT_EQ(setGeneric(hier, "DELAY", nullptr, 1, 1.0, nullptr), 0);
    EXPECT_EQ(setGeneric(hier, "NOPE", "REAL", 1, 1.0, nullptr), 0);
    // An expression on a port that is not an input is refused; on an input it is kept.
    EXPECT_EQ(setPort(LANG_VERILOG, hier, "c", "BASEDNUM_SCALAR", nullptr, nullptr, 1, 0.0,
                      PORT_FLAG_EXPRESSION, 0),
              0);
    EXPECT_EQ(setPort(LANG_VERILOG, hier, "a", "BASEDNUM_SCALAR", nullptr, nullptr, 1, 0.0,
                      PORT_FLAG_EXPRESSION, 0),
              1);
    // A ranged port bound to a signal of another length is refused.
    // The instantiating side owns the signals it binds.
    void *wide = makeSignal(7, 0);
    void *fitting = makeSignal(3, 0);
    EXPECT_EQ(setPort(LANG_VERILOG, hier, "b", "BASEDNUM_VECTOR", nullptr, wide, 0, 0.0,
                      PORT_FLAG_NONE, 0),
              0);
    EXPECT_EQ(setPort(LANG_VERILOG, hier, "b", "BASEDNUM_VECTOR", nullptr, fitting, 0, 0.0,
                      PORT_FLAG_NONE, 0),
              1);
    // A generic after a port of the same instance is refused.
    EXPECT_EQ(setGeneric(hier, "DELAY", "REAL", 2, 2.5, nullptr), 0);
    // Pushes out whatever the C streams still hold, so that the kernel's messages are in the
    // capture before it ends.
    fflush(nullptr);
    std::string messages = testing::internal::GetCapturedStdout();
    // The wording tells the two kinds of refusal apart: a parameter error speaks of an instance of
    // a module, and a port error of an instance of a component.
    for (const char *line :
         {"unable to elaborate instance 'X1' of module 'top'\n",
          "  type mismatch for the parameter 'DELAY' in module/instance declaration\n",
          "  instance type = INTEGER , module type = REAL.\n",
          "  'NOPE' is not a parameter of module 'top'\n",
          "  mode mismatch for the port 'c' in module/instance declaration\n",
          "unable to elaborate instance 'X1' of component 'top'\n",
          "  size mismatch for the port 'b' in module/instance declaration\n",
          "  instance size = 8 , module size = 4.\n", "unable to set generic after setting port\n"})
        EXPECT_TRUE(has(messages, line)) << line << "--- in ---\n" << messages;
    // The library made these signals and knows their type, so they go back to it. Here they are
    // only void pointers, which cannot be deleted properly.
    freeSignal(wide);
    freeSignal(fitting);
}

} // namespace
