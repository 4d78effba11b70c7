/*
 * Feeds single netlist entries to the parser and checks what they leave behind: device lines,
 * parameter values, interned words, messages and the error count. The parse helper takes the text,
 * the expected result and optionally the definition to fill, and returns the output; without a
 * definition, device lines go to the top level. In the described values, the number after # tells
 * the kinds apart: 1 for numbers, 3 for plain words, 4 for names of known parameters, 5 for
 * double-quoted text and 6 for expressions. Later tests open nested parse contexts by hand, which
 * must be ended or abandoned.
 */
#include "kernel/netlist/parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/common/circuit_fixture.h"
#include "kernel/common/describe.h"
#include "kernel/netlist/subckt.h"

namespace {

class NetlistEntries : public CircuitTest {
protected:
    // The newest line sits at the count minus one, so a test parses first and then asks for it.
    const T_DeviceLine &lastLine() {
        T_SubcktDefinition *top = topLevel();
        EXPECT_GT(top->mDeviceLineCount, 0);
        return top->mDeviceLines[top->mDeviceLineCount - 1];
    }

    // Makes an empty definition outside the parser. It has no room for device lines until the test
    // gives it an array and a capacity.
    T_SubcktDefinition *definition(const char *inName) {
        T_SubcktDefinition *entry = subckt_AllocEntry();
        entry->mName = KORVA_HashString(gCircuit.mDefinitionNames, nullptr, "%s", inName);
        return entry;
    }
};

TEST_F(NetlistEntries, DeviceLinesKeepTheirNodesModelsAndValues) {
    struct Case {
        const char *mText;
        int32_t mKind;
        const char *mWords;
        const char *mValues;
    };
    // Q, D, J and X lines keep the model or subcircuit name among the words, while M, S, A and N
    // lines put it first among the values. Parameters of an X line follow PARAMS:, a comma or a
    // backslash. Nested lists are flattened, so TC=((1,2),(3,4)) gives four values, and an empty
    // list gives none. Unquoted text is upper-cased, but expressions and quoted text keep their
    // case. 1k5, 1.2.3 and 5e are not numbers and stay words.
    const Case cases[] = {
        {"R1 A B 10kohm", DEVICE_R, "A B", "10KOHM#1"},
        {"Q1 C B E QMOD", DEVICE_Q, "C B E QMOD", ""},
        {"D1 A K DMOD AREA=2", DEVICE_D, "A K DMOD", "AREA=2#1"},
        {"m1 d g s b nch w=1u l=0.18u", DEVICE_M, "D G S B", "NCH#3, W=1U#1, L=0.18U#1"},
        {"J1 D G S JMOD", DEVICE_J, "D G S JMOD", ""},
        {"X1 A B SUB", DEVICE_X, "A B SUB", ""},
        {"X2 A B SUB PARAMS: W=1 L=2", DEVICE_X, "A B SUB", "W=1#1, L=2#1"},
        {"X3 A B SUB , W=1 L=2", DEVICE_X, "A B SUB", "W=1#1, L=2#1"},
        {"X4 A B SUB \\ 1 2", DEVICE_X, "A B SUB", "1#1, 2#1"},
        {"V1 IN 0 PULSE(0 5 1N 1N 1N 5N 10N)", DEVICE_V, "IN 0",
         "PULSE#3, 0#1, 5#1, 1N#1, 1N#1, 1N#1, 5N#1, 10N#1"},
        {"I1 A 0 DC 1M AC 1", DEVICE_I, "A 0", "DC#3, 1M#1, AC#3, 1#1"},
        {"E1 OUT 0 IN 0 2", DEVICE_E, "OUT 0", "IN#3, 0#1, 2#1"},
        {"S1 A B C D SMOD V(C)=1", DEVICE_S, "A B C D", "SMOD#3, V(C)=1#1"},
        {"Z1 AMP (A B C) G=2", DEVICE_Z, "A B C", "G=2#1"},
        {"K1 L1 L2 0.99", DEVICE_K, "L1 L2", "0.99#1"},
        {"A1 A B C D ITF", DEVICE_A, "A B C D", "ITF#3"},
        {"N1 A B C D ITF", DEVICE_N, "A B C D", "ITF#3"},
        {"R2 A B 'w*Lx'", DEVICE_R, "A B", "w*Lx#6"},
        {"R3 A B {  W*{2} }", DEVICE_R, "A B", "W*{2} #6"},
        {"R4 A B 1 TC=(1,2)", DEVICE_R, "A B", "1#1, TC=1#1, 2#1"},
        {"R5 A B 1 TC=((1,2),(3,4))", DEVICE_R, "A B", "1#1, TC=1#1, 2#1, 3#1, 4#1"},
        {"R6 A B 1 TC=()", DEVICE_R, "A B", "1#1"},
        {"R7 A B .LIB", DEVICE_R, "A B", ".LIB#3"},
        {"C1 A B \"some Text\"", DEVICE_C, "A B", "some Text#5"},
        {"R8 A B 1k5 1.2.3 5e", DEVICE_R, "A B", "1K5#3, 1.2.3#3, 5E#3"},
        {"L1 A B 1U IC=1M", DEVICE_L, "A B", "1U#1, IC=1M#1"},
    };
    // Nothing is cleared between cases: the lines pile up in the top level and each case looks at
    // the last one.
    for (const Case &c : cases) {
        parse(c.mText, 1);
        const T_DeviceLine &line = lastLine();
        EXPECT_EQ(line.mKind, c.mKind) << c.mText;
        EXPECT_EQ(describeWords(line), c.mWords) << c.mText;
        EXPECT_EQ(describeValues(line.mParams), c.mValues) << c.mText;
    }
    EXPECT_STREQ(lastLine().mName, "L1");
}

TEST_F(NetlistEntries, NumbersTakeScaleFactorsAndUnits) {
    struct Case {
        const char *mText;
        double mValue;
    };
    // Letters after the scale factor are ignored as a unit, so 10kohm is 1e4 and 2MEGHZ is 2e6.
    // MEG is tried as a whole, or 1MEG would be read as milli. An exponent and a factor multiply:
    // 1.5e-3u is 1.5e-3 times 1e-6, or 1.5e-9. Decibels are a voltage ratio: 6dB is 10^(6/20),
    // about 1.99526.
    const Case cases[] = {
        {"10kohm", 1e4},  {"1uF", 1e-6},       {"1MEG", 1e6}, {"1x", 1e6},    {"1mil", 2.54e-5},
        {"6dB", 1.99526}, {"50%", 0.5},        {"10ohm", 10}, {"3V", 3},      {"1f", 1e-15},
        {".5", 0.5},      {"-2.5m", -2.5e-3},  {"1e3", 1e3},  {"4.7k", 4700}, {"2MEGHZ", 2e6},
        {"1mA", 1e-3},    {"1.5e-3u", 1.5e-9}, {"+2G", 2e9},  {"7T", 7e12},   {"3p", 3e-12},
        {".5p", 0.5e-12},
    };
    for (const Case &c : cases) {
        parse(("R1 A B " + std::string(c.mText)).c_str(), 1);
        const T_ParamValue *value = lastLine().mParams.mItems[0];
        EXPECT_EQ(value->mKind, PARAM_REAL) << c.mText;
        // The tolerance is relative because the values run from 1e-15 to 7e12; a fixed one would
        // accept anything for the small ones.
        EXPECT_NEAR(value->mValue, c.mValue, std::fabs(c.mValue) * 1e-5) << c.mText;
    }
}

TEST_F(NetlistEntries, RefusedEntriesSayWhy) {
    struct Case {
        const char *mText;
        const char *mOutput;
    };
    // Each text need only occur somewhere in the output, so many cases give just the telling part.
    // X1 is refused because nothing separates SUB from W=1. The last two numbers overflow only
    // once scaled: 1E308 times 1e6 is 1e314, and 9000DB is 10^(9000/20), or 1e450, while a double
    // ends near 1.8e308.
    const Case cases[] = {
        {"T1 A 0 B 0 Z0=50",
         "ERROR: unable to parse device (lossless T transmission lines are not yet supported)\n"
         "T1 A 0 B 0 Z0=50\n"},
        {"U1 A B", "(lossy U transmission lines are not yet supported)\n"},
        {"W1 A B", "(lossy W transmission lines are not yet supported)\n"},
        {"Y1 A B", "(lossy Y transmission lines are not yet supported)\n"},
        {"B1 A B 1", "ERROR: unable to parse device (syntax error)\nB1 A B 1\n"},
        {".TRANS 1N 10N", "ERROR: unexpected directive '.TRANS' found\n"
                          "ERROR: unable to parse directive (syntax error)\n"},
        {"X1 A B SUB W=1", "unable to parse device (syntax error)"},
        {"R1 A B 1 ; 2", "ERROR: unexpected character ';' found\n"},
        {"R1 A B \"a\nb\"", "ERROR: unexpected character '\"' found\n"},
        {".SUBCKT AMP A B",
         "ERROR: unexpected definition of sub-circuit AMP in library file (supported with "
         "'>>> SPICE')\nERROR: unable to parse directive\n"},
        {".SUBCKT AMP A B \\ W", "ERROR: unexpected definition of sub-circuit AMP in library "
                                 "file\n"},
        {".MODEL Q1 NPN DEV/NORMAL 5%",
         "(invalid lot or dev distribution specification DEV/NORMAL in model parameters)\n"},
        {".MODEL Q1 NPN FOO 5%", "(invalid lot or dev specification FOO in model parameters)\n"},
        {".MODEL Q1 NPN LOT / NORMAL 5%",
         "(invalid lot or dev distribution specification LOT/NORMAL in model parameters)\n"},
        {".MCMOD Q1 VTO DEV/NORMAL 5%",
         "(invalid lot or dev distribution specification DEV/NORMAL for model parameters)\n"},
        {".ENDS", "unable to parse directive (syntax error)"},
        {".GLOBAL VDD", "unable to parse directive (syntax error)"},
        {".MODEL Q1 NPN (BF=(1,2))", "unable to parse directive (syntax error)"},
        // Beyond the doubles: refused where read, never a floating-point trap.
        {"R1 A B 1E999", "ERROR: numeric value '1E999' out of range\n"
                         "ERROR: unable to parse device (syntax error)\n"},
        {"R1 A B 1E308MEG", "ERROR: numeric value '1E308MEG' out of range\n"},
        {"E1 A B C D 9000DB", "ERROR: numeric value '9000DB' out of range\n"},
    };
    for (const Case &c : cases)
        EXPECT_NE(parse(c.mText, 0).find(c.mOutput), std::string::npos) << c.mText;
}

TEST_F(NetlistEntries, DirectivesAreAccepted) {
    const char *entries[] = {
        ".tran 1n 10n",
        ".END",
        ".IC V(1)=2 V(2) 3 A 1",
        ".NODESET V(OUT)=0",
        ".PRINT DC V(1) V(2) V(OUT)",
        ".PLOT TRAN V(1) (0,5) Max=3",
        ".CONNECT A B",
        ".PARAM W=1u",
    };
    // The nodes that .IC and .NODESET force.
    for (const char *node : {"1", "2", "A", "OUT"})
        ASSERT_GE(addNode(node), 0);
    // An empty output is demanded, so even a warning fails the case.
    for (const char *entry : entries)
        EXPECT_EQ(parse(entry, 1), "") << entry;
    // Their handlers judge what these say (no such model, node or option here); the grammar
    // takes their shape.
    const char *judged[] = {
        ".MODEL DMOD D (IS=1E-14 N=1 DEV/UNIFORM 5%)",
        ".MODEL Q2 AKO: Q1 NPN BF=100",
        ".MODEL Q1 NPN LOT / GAUSS 5% DEV/GAUSS=1%",
        ".MCMOD Q1 (M1 M2) VTO DEV 5%, LOT/UNIFORM=2%",
        ".NOISE V(OUT, 0) VIN 10",
        ".NOISE V(OUT) VIN 10 1 1MEG",
        ".OPTIONS RELTOL=1e-3 NOWARN=(DEVGEO,MODLIM)",
        ".MEAS TRAN RISE TRIG V(IN) VAL=0.5 RISE=1 TARG=V(OUT)",
        ".MEAS TRAN X PARAM=(V(A)+2*(3))",
        ".MEAS AC G MAX VDB(OUT) V(A)=1 V(A,B)=V(C) MAX(V(A,B))",
        ".STEP R1 1 10 1",
        ".PARAMSWEEP R1 LIST 1 2",
    };
    for (const char *entry : judged) {
        // The result is not checked, since a handler may refuse the entry for its contents; only a
        // syntax error in the output counts as a failure.
        auto [out, err] = captured([&] { netlist_ParseEntry(nullptr, nullptr, nullptr, entry); });
        EXPECT_EQ((err + out).find("syntax error"), std::string::npos) << entry << "\n"
                                                                       << err << out;
    }
}

TEST_F(NetlistEntries, WordsNamingParametersAreReferences) {
    // The parameter must exist before the line is parsed. RVAL then becomes a reference that
    // carries the value 2000, while TCX, which nobody created, stays a plain word.
    ASSERT_NE(param_Create(&gCircuit.mParams, nullptr, "RVAL", 2e3, "2K", 1), nullptr);
    parse("R1 A B RVAL TC=TCX", 1);
    EXPECT_EQ(describeValues(lastLine().mParams), "RVAL#4, TC=TCX#3");
    EXPECT_EQ(lastLine().mParams.mItems[0]->mValue, 2e3);
}

TEST_F(NetlistEntries, FileNamesKeepTheirCase) {
    // The file does not exist: the directive is refused, naming it as written.
    EXPECT_NE(parse(".INC Lib/Models.lib", 0).find("\"Lib/Models.lib\""), std::string::npos);
    // Words that keep their case are interned in a table of their own; the upper-case spelling
    // must not turn up in the ordinary one.
    EXPECT_NE(KORVA_HashFindString(gCircuit.mNetlistCaseWords, "%s", "Lib/Models.lib"), nullptr);
    EXPECT_EQ(KORVA_HashFindString(gCircuit.mNetlistWords, "%s", "LIB/MODELS.LIB"), nullptr);
    // After the list, words are upper-cased again.
    parse("R1 a b rmod", 1);
    EXPECT_EQ(describeWords(lastLine()), "A B");
    EXPECT_EQ(describeValues(lastLine().mParams), "RMOD#3");
}

TEST_F(NetlistEntries, InsideADefinition) {
    T_SubcktDefinition *amp = definition("AMP");
    // Room for exactly one line: R1 fills it, and R2 is then refused rather than written past the
    // end.
    amp->mDeviceLineCapacity = 1;
    amp->mDeviceLines = static_cast<T_DeviceLine *>(calloc(1, sizeof(T_DeviceLine)));
    parse(".PARAM W=1u L='W*2' TC=(1,2)", 1, amp);
    EXPECT_EQ(describeValues(amp->mBodyParams), "W=1U#1, L=W*2#6, TC=1#1, 2#1");
    parse("R1 A B W", 1, amp);
    // W is a parameter of this definition, yet the line keeps it as a plain word, unlike a global
    // parameter, which becomes a reference.
    EXPECT_EQ(describeLines(amp), std::vector<std::string>{"R1 13: A B | W#3"});
    // The definition has room for the lines it counted only.
    EXPECT_NE(parse("R2 A B 1", 0, amp).find("internal error in line count"), std::string::npos);
    EXPECT_NE(parse(".SUBCKT INNER A", 0, amp)
                  .find("ERROR: unexpected .SUBCKT directive found in sub-circuit AMP\n"),
              std::string::npos);
}

TEST_F(NetlistEntries, ReportsNameTheFilesOfEveryContext) {
    std::string output;
    auto [out, err] = captured([&] {
        // Opens the outer context by hand, so the entry parsed next runs nested in it. The report
        // lists the files from the innermost outwards and names an entry only where one was given.
        ASSERT_EQ(netlist_BeginParse("outer.lib", nullptr, nullptr, ".LIB inner.inc"), 1);
        EXPECT_EQ(netlist_ParseEntry("inner.inc", "E1", nullptr, "B1 X"), 0);
        // Closes the context opened by netlist_BeginParse; the nested call has already closed its
        // own.
        netlist_EndParse();
    });
    EXPECT_EQ(err + out, "ERROR: unable to parse device (syntax error)\n"
                         "       in file 'inner.inc' entry E1\n"
                         "       in file 'outer.lib'\n"
                         "B1 X\n");
}

// A math error jumps out of a parse and leaves its context, whose definition the failed load
// frees: the next load must not report through it.
TEST_F(NetlistEntries, ContextsLeftByAJumpAreDropped) {
    T_SubcktDefinition *amp = definition("AMP");
    ASSERT_EQ(netlist_BeginParse("left.cir", nullptr, amp, "R1 A B 1"), 1);
    // Stands in for the netlist_EndParse that a jump would skip, and drops the contexts still
    // open.
    netlist_AbandonParses();
    EXPECT_EQ(netlist_GetFileName(), nullptr);
    auto [out, err] =
        captured([&] { EXPECT_EQ(netlist_ParseEntry(nullptr, nullptr, nullptr, "B1 X"), 0); });
    // No file line appears, so left.cir is no longer part of the report.
    EXPECT_EQ(err + out, "ERROR: unable to parse device (syntax error)\nB1 X\n");
}

TEST_F(NetlistEntries, SyntaxErrorsAreCounted) {
    // The counter runs on through the whole process, so only the difference is compared.
    int32_t before = gParseErrorCount;
    parse("B1 A B", 0);
    // T1 begins a refused device only at the start of an entry; as a parameter name it is accepted
    // and adds no error.
    parse("R1 A B 1 T1=50", 1);
    EXPECT_EQ(gParseErrorCount, before + 1);
}

// A failure inside a generated scanner is reported and ends the work that drove it, never the
// process.
TEST(ScannerFailures, FailTheWorkWithTheirMessage) {
    auto [out, err] = captured([] {
        // The guard turns a fatal scanner error in the callback into a printed message and a
        // result of 0; a callback that finishes gives 1.
        EXPECT_EQ(scanner_Guard([](void *) { scanner_FatalError("flex scanner jammed"); }, nullptr),
                  0);
    });
    EXPECT_EQ(err + out, "ERROR: unable to parse netlist entry (flex scanner jammed)\n");
    EXPECT_EQ(scanner_Guard([](void *) {}, nullptr), 1);
}

} // namespace
