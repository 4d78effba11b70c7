/*
 * Feeds single directive lines to the parser and checks two things for each: the messages
 * returned, usually as exact text, and the state left behind. That state is global: the result
 * lists, the circuit's options, the history flags of logic signals, and the settings and rules of
 * the electrical rule checker. Lines parsed within one test therefore build on each other, and
 * later expectations depend on the earlier lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/common/circuit_fixture.h"
#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/parse.h"
#include "kernel/results/erc.h"
#include "kernel/results/export.h"
#include "kernel/results/output.h"
#include "kernel/shell/tcl.h"
#include "korva/z3av.h"

namespace {

class OutputDirectives : public CircuitTest {
protected:
    // The Tcl interpreter is shared by the whole suite: made before its first test and deleted
    // after its last.
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    // Net A is created after the base fixture's own set-up. It is the known net of these tests:
    // V(A) is saved and .HIST accepts A, while NOPE stands for a name that does not exist.
    void SetUp() override {
        CircuitTest::SetUp();
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "A");
    }

    // Builds the complete warning, since callers compare with EXPECT_EQ. The syntax line brings
    // its own indentation and final newline.
    static std::string syntax(const char *inDirective, const char *inLine) {
        return std::string("WARNING: unexpected ") + inDirective +
               " directive syntax\nValid syntaxes are:\n" + inLine;
    }
};

constexpr const char *kPrintSyntax = "    .PRINT [<analysis>] {<voltage>|<current>|<variable>}*\n";
constexpr const char *kErcSyntax =
    "    .ERC [NAME=<name>|\"<description>\"] NET|DEVICE=<device>|MODEL=<model> "
    "{CHECK='<expression>'}+ {[ANALYSIS=DC|TRAN]}+ [WLIMIT=<value>] "
    "[DEBUG=WARNING|PAUSE|ABORT]\n";

TEST_F(OutputDirectives, PrintSavesOutputsOfItsAnalysis) {
    EXPECT_EQ(parse(".PRINT V(A)"), "");
    EXPECT_EQ(parse(".PRINT AC V(A)"), "");
    // Noise is saved by .TRACE NOISE: each item here is said to save nothing.
    EXPECT_EQ(parse(".PRINT NOISE ONOISE INOISE"),
              "WARNING: .PRINT NOISE ONOISE saves nothing (use .TRACE NOISE ONOISE)\n"
              "WARNING: .PRINT NOISE INOISE saves nothing (use .TRACE NOISE INOISE)\n");
    // The unknown element costs only itself: the line gets a warning, and the DC list checked
    // below holds V(A) alone.
    EXPECT_EQ(parse(".PRINT DC V(NOPE) V(A)"),
              "WARNING: analog element 'V(NOPE)' cannot be saved\n");
    EXPECT_EQ(parse(".PRINT"), syntax(".PRINT", kPrintSyntax));
    // No line above names the transient analysis, so its item can only come from the first one,
    // which gives no analysis. A null mNext shows that each list holds V(A) once, although several
    // lines asked for it.
    for (int32_t kind : {kAnalysisTransient, kAnalysisAc, kAnalysisDc}) {
        ASSERT_NE(gResultLists.mItems[kind], nullptr) << kind;
        EXPECT_STREQ(gResultLists.mItems[kind]->mText, "V(A)");
        EXPECT_EQ(gResultLists.mItems[kind]->mNext, nullptr);
    }
    EXPECT_EQ(gResultLists.mItems[kAnalysisNoise], nullptr);
}

TEST_F(OutputDirectives, DirectivesWithoutItems) {
    EXPECT_EQ(parse(".PRINTALL"), "");
    EXPECT_EQ(output_GetPrintAll(&gResultLists), 1);
    EXPECT_EQ(parse(".PRINTALL X"), syntax(".PRINTALL", "    .PRINTALL\n"));
    EXPECT_EQ(parse(".CREATEHISFILE"), "");
    EXPECT_EQ(gCircuit.mOptions.mCreateHisFile, 1);
    // The obsolete directive still takes effect: besides the warning, it sets the ICD bit in the
    // mask of export formats.
    EXPECT_EQ(parse(".CREATEICDFILE"), "WARNING: .CREATEICDFILE directive is obsolete and will be "
                                       "removed in a future release (use .OPTIONS ICD instead)\n");
    EXPECT_NE(gCircuit.mOptions.mExportFormats & kExportIcd, 0);
}

TEST_F(OutputDirectives, SubcircuitsRefuseThem) {
    T_SubcktDefinition *definition = subckt_AllocEntry();
    definition->mName = "SUB";
    for (const char *directive : {".PRINT", ".TRACE", ".PLOT", ".ERC", ".HIST", ".PRINTALL"}) {
        // Passing a definition makes the line count as read inside that sub-circuit. Searching
        // with rfind from position 0 can match only at the start, so this tests a prefix and lets
        // further text follow.
        std::string messages = parse((std::string(directive) + " X").c_str(), 0, definition);
        EXPECT_EQ(messages.rfind(std::string("ERROR: unexpected ") + directive +
                                     " directive found in sub-circuit SUB\n",
                                 0),
                  0u)
            << messages;
    }
}

// The three signals differ, besides their names, only in the last two arguments: HIDDEN has 1
// where the others have 0, and VHDL has 8 where the others have 2. Either difference is enough to
// keep a signal out of .LPRINTALL.
TEST_F(OutputDirectives, LogicHistoriesSkipHiddenSignals) {
    T_Z3AVSigIndex shown =
        Z3AV_InstantiateSignal("SHOWN", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 2);
    T_Z3AVSigIndex hidden =
        Z3AV_InstantiateSignal("HIDDEN", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 1, 2);
    T_Z3AVSigIndex vhdl =
        Z3AV_InstantiateSignal("VHDL", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, 8);
    ASSERT_GE(vhdl, 0);
    EXPECT_EQ(parse(".LPRINTALL"), "");
    EXPECT_EQ(gCircuit.mOptions.mLprintAll, 1);
    EXPECT_NE(logic_GetSignal(shown)->mFlags & kSignalInHistory, 0u);
    EXPECT_EQ(logic_GetSignal(hidden)->mFlags & kSignalInHistory, 0u);
    EXPECT_EQ(logic_GetSignal(vhdl)->mFlags & kSignalInHistory, 0u);
    // Three separate refusals, reported in the order of the line: a name that does not exist, a
    // signal that exists but is not Verilog, and an item with a value.
    EXPECT_EQ(parse(".LPRINT NOPE VHDL Q=1"),
              "WARNING: .LPRINT unknown Verilog signal 'NOPE' ignored\n"
              "WARNING: .LPRINT unknown Verilog signal 'VHDL' ignored (not a Verilog signal)\n"
              "WARNING: .LPRINT invalid Verilog signal specification ignored (Q=1)\n");
}

TEST_F(OutputDirectives, HistoryOfAnalogNets) {
    EXPECT_EQ(parse(".HIST A NOPE"), "WARNING: unknown net NOPE in .HIST directive ignored\n");
    EXPECT_EQ(parse(".HIST"), "");
    // A quoted name is a syntax error here, not an unknown net. As in the sub-circuit test, the
    // call that expects an ERROR passes 0 as second argument.
    std::string refused = parse(".HIST \"A\"", 0);
    EXPECT_EQ(refused.rfind("ERROR: unexpected .HIST directive syntax\n", 0), 0u) << refused;
    EXPECT_NE(refused.find("Valid syntaxes are:\n    .HIST {<net>}+\n"), std::string::npos);
}

TEST_F(OutputDirectives, CheckSetsTheGlobalRuleSettings) {
    EXPECT_EQ(parse(".CHECK ERC=NO TSTART=1N TSTOP=2N WLIMIT=3.7"), "");
    const T_ErcOptions &options = erc_GetOptions();
    EXPECT_EQ(options.mEnabled, 0);
    EXPECT_EQ(options.mStart, 1e-9);
    EXPECT_EQ(options.mStop, 2e-9);
    // The limit is a whole number and the fraction is dropped: 3.7 gives 3, where rounding would
    // give 4.
    EXPECT_EQ(options.mLimit, 3);
    EXPECT_EQ(parse(".CHECK ERC=MAYBE COLOR=1 EXTRA"),
              "WARNING: unexpected .CHECK directive parameter 'ERC=MAYBE' ignored (bad value)\n"
              "WARNING: unexpected .CHECK directive parameter 'COLOR=1' ignored\n"
              "WARNING: unexpected .CHECK directive parameter 'EXTRA' ignored\n");
    // The ERC=NO of the first line does not last: after a second .CHECK with a bad ERC value, the
    // setting reads 1.
    EXPECT_EQ(erc_GetOptions().mEnabled, 1);
}

TEST_F(OutputDirectives, RuleChecks) {
    // mMessages is the start of the expected output, and mRule tells whether the line still yields
    // a rule. A bad optional parameter such as TW or ANALYSIS is dropped and the rule kept; a
    // missing target or check loses the rule.
    struct Case {
        const char *mLine;
        const char *mMessages;
        bool mRule;
    } cases[] = {
        {".ERC NET DEVICE=M*",
         "WARNING: more than one NET, DEVICE or MODEL parameter in .ERC directive (must specify "
         "only one)\n",
         false},
        {".ERC CHECK='V(A)<5'",
         "WARNING: no NET, DEVICE or MODEL parameter in .ERC directive (must specify one)\n",
         false},
        {".ERC NET", "WARNING: no checks specified in .ERC directive\n", false},
        {".ERC NET CHECK=5",
         "WARNING: unexpected .ERC directive parameter 'CHECK=\"5\"' ignored (unexpected real "
         "value)\nWARNING: no checks specified in .ERC directive\n",
         false},
        {".ERC NET CHECK='V(A)<5' TW='2*1N'",
         "WARNING: unexpected .ERC directive parameter TW='2*1N' ignored (unexpected dynamic "
         "formula value)\n",
         true},
        {".ERC DEVICE=Q* CHECK='1'", "WARNING: no device(s) selected by 'Q*' in .ERC directive\n",
         false},
        {".ERC MODEL=FOO CHECK='1'", "WARNING: no model(s) selected by 'FOO' in .ERC directive\n",
         false},
        {".ERC NET CHECK='1' ANALYSIS=AC",
         "WARNING: unexpected .ERC directive parameter 'ANALYSIS=AC' ignored (bad value)\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLine);
        // Rules accumulate from line to line, so the list is emptied for each case to make the
        // expected size 0 or 1.
        erc_FreeRules();
        std::string messages = parse(c.mLine);
        EXPECT_EQ(messages.rfind(c.mMessages, 0), 0u) << messages;
        bool refused = messages.find("unexpected .ERC directive syntax") != std::string::npos;
        // The syntax help is expected when no rule was made, unless the line was well formed and
        // merely selected nothing. So ".ERC NET" prints it, but "DEVICE=Q*" does not, though both
        // leave no rule.
        EXPECT_EQ(refused, !c.mRule && messages.find("selected by") == std::string::npos)
            << messages;
        EXPECT_EQ(erc_GetRules().size(), c.mRule ? 1u : 0u);
    }
    erc_FreeRules();
    EXPECT_EQ(parse(".ERC NET CHECK='V(A)<5' NAME=\"LIMIT\""), "");
    EXPECT_EQ(parse(".ERC NET CHECK='V(A)<6' TW=2N WLIMIT=4 DEBUG=ABORT"), "");
    EXPECT_EQ(parse(".ERC MODEL=nmos ANALYSIS=DC ANALYSIS=TRAN CHECK='1' CHECK='2'"), "");
    const auto &rules = erc_GetRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0]->mName, "LIMIT");
    ASSERT_EQ(rules[0]->mChecks.size(), 1u);
    EXPECT_EQ(rules[0]->mChecks[0].mText, "V(A)<5");
    // Without an ANALYSIS parameter the rule applies to the transient analysis and not to DC.
    EXPECT_EQ(rules[0]->mAnalyses[kAnalysisTransient], 1);
    EXPECT_EQ(rules[0]->mAnalyses[kAnalysisDc], 0);
    // A rule without a NAME is called after its place in the list, counted from one.
    EXPECT_EQ(rules[1]->mName, "Rule 2");
    EXPECT_EQ(rules[1]->mTimeWidth, 2e-9);
    EXPECT_EQ(rules[1]->mLimit, 4);
    EXPECT_EQ(rules[1]->mAbort, 1);
    // MODEL=nmos ends up as a device kind and a polarity. Repeated ANALYSIS and CHECK parameters
    // add up instead of replacing one another.
    EXPECT_EQ(rules[2]->mDeviceKind, DEVICE_M);
    EXPECT_EQ(rules[2]->mPolarity, 1);
    EXPECT_EQ(rules[2]->mAnalyses[kAnalysisDc], 1);
    EXPECT_EQ(rules[2]->mAnalyses[kAnalysisTransient], 1);
    EXPECT_EQ(rules[2]->mChecks.size(), 2u);
    EXPECT_EQ(parse(".ERC NET CHECK='1' ANALYSIS=DC TW=1N")
                  .rfind("WARNING: erc  - timewidth 1ns ignored for dc analysis checks\n", 0),
              0u);
    // Searched for anywhere in the output, because the warning about missing checks comes before
    // the syntax text.
    EXPECT_NE(parse(".ERC NET").find(kErcSyntax), std::string::npos);
}

} // namespace
