// The toolbar's decisions without a display or a connection: trace names, name maps, source
// lines, sweep directives and the enabling rules.
#include <gtest/gtest.h>

#include "toolbar_rules.h"

namespace {

using T_Attributes = std::vector<std::pair<std::string, std::string>>;

// Each case pairs a trace with its kind and with the name left once a known prefix and one closing
// parenthesis are gone. For "V(F(X))" the prefix "V(" goes first, leaving "F(X))", and the first
// ")" goes next, leaving "F(X)". A text with no known prefix counts as a net, yet loses its ")"
// all the same: "IX(R1)" becomes "IX(R1" and is no gate despite its I. Only the empty trace has no
// kind.
TEST(PowerLogicToolbarTraces, PrefixesGiveTheKindAndTheNameInside) {
    struct T_Case {
        const char *mTrace;
        T_SignalKind mKind;
        const char *mName;
    };
    const T_Case cases[] = {
        {"V(OUT)", SIGNAL_NET, "OUT"},
        {"VDB(OUT)", SIGNAL_NET, "OUT"},
        {"VM(N1)", SIGNAL_NET, "N1"},
        {"VP(N1)", SIGNAL_NET, "N1"},
        {"VY(N1)", SIGNAL_NET, "N1"},
        {"V(A,B)", SIGNAL_NET, "A,B"},
        {"I(R1)", SIGNAL_GATE, "R1"},
        {"IDB(R1)", SIGNAL_GATE, "R1"},
        {"II(C3)", SIGNAL_GATE, "C3"},
        {"IY(L2)", SIGNAL_GATE, "L2"},
        {"OUT", SIGNAL_NET, "OUT"},
        {"", SIGNAL_NONE, ""},
        // Case counts, and only the first ")" left goes.
        {"v(OUT)", SIGNAL_NET, "v(OUT"},
        {"V(F(X))", SIGNAL_NET, "F(X)"},
        {"VDB(OUT", SIGNAL_NET, "OUT"},
        {"IX(R1)", SIGNAL_NET, "IX(R1"},
    };
    for (const T_Case &c : cases) {
        std::string name;
        EXPECT_EQ(toolbar_ClassifyTrace(c.mTrace, name), c.mKind) << c.mTrace;
        EXPECT_EQ(name, c.mName) << c.mTrace;
    }
}

// A line of the map reads simulator name, equals sign, schematic name, while a row holds the two
// the other way round: "0=GND" becomes {"GND", "0"}. Names without a row come back unchanged in
// both directions.
TEST(PowerLogicToolbarNameMaps, RowsFollowTheKeysAndUnknownNamesStay) {
    T_IniFile file;
    file.mLines = {"[NetKORVAtoSCH]", "0=GND",      "N_1=1V",
                   "[CmpKORVAtoSCH]", "VI_1V=1V",   "XU1_A=U1-A",
                   "RX=VI_1V",        "[SchToPat]", "V1=1"};
    T_NameMap nets, components, missing;
    toolbar_LoadNameMap(file, "NetKORVAtoSCH", nets);
    toolbar_LoadNameMap(file, "CmpKORVAtoSCH", components);
    // A section that the file lacks leaves the map empty, and an empty map passes names through,
    // as "OUT" shows below.
    toolbar_LoadNameMap(file, "Nowhere", missing);
    const T_Attributes rows = {{"GND", "0"}, {"1V", "N_1"}};
    EXPECT_EQ(nets.mRows, rows);
    EXPECT_TRUE(missing.mRows.empty());

    EXPECT_EQ(toolbar_ToSimulator(nets, "GND"), "0");
    // The comparison is by case, so "gnd" does not find the row of "GND".
    EXPECT_EQ(toolbar_ToSimulator(nets, "gnd"), "gnd");
    EXPECT_EQ(toolbar_ToSchematic(nets, "N_1"), "1V");
    EXPECT_EQ(toolbar_ToSchematic(nets, "A,B"), "A,B");
    EXPECT_EQ(toolbar_ToSchematic(components, "XU1_A"), "U1-A");
    EXPECT_EQ(toolbar_ToSimulator(missing, "OUT"), "OUT");
    // The first match alone, unlike the selected gate's chain through every later row.
    EXPECT_EQ(toolbar_ToSimulator(components, "1V"), "VI_1V");
    // The gate's name is carried on from row to row: "1V" becomes "VI_1V" at the first row, the
    // second does not match, and the third, whose schematic name is "VI_1V", makes it "RX". The
    // order of the rows therefore matters.
    EXPECT_EQ(toolbar_GateToSimulator(components, "1V"), "RX");
    EXPECT_EQ(toolbar_GateToSimulator(components, "U1-A"), "XU1_A");
    EXPECT_EQ(toolbar_GateToSimulator(components, "R7"), "R7");
}

// The net text says "renamed" only when the two names differ. Trimming takes off a single leading
// blank, not the whole run, so two blanks leave one.
TEST(PowerLogicToolbarNameMaps, ProbeTextsAndLists) {
    EXPECT_EQ(toolbar_NetSelectedText("GND", "0"), "Net GND renamed 0");
    EXPECT_EQ(toolbar_NetSelectedText("OUT", "OUT"), "Net OUT selected");
    EXPECT_EQ(toolbar_TrimList(" 0 OUT"), "0 OUT");
    EXPECT_EQ(toolbar_TrimList("  OUT"), " OUT");
    EXPECT_EQ(toolbar_TrimList(""), "");
}

// The first field is the instance, two nodes follow, and the source's kind stands fourth. The
// expected vectors are compared in order: the AC pair comes first wherever it stands in the line,
// then the values of the kind.
TEST(PowerLogicToolbarSources, LinesGiveTheAttributesInOrder) {
    struct T_Case {
        const char *mLine;
        const char *mInstance;
        T_Attributes mAttributes;
    };
    // Without an AC field both AC values are "0"; with "AC 1" alone the phase is left out rather
    // than set to 0. A PWL source gives its period before its pairs, empty when the line has no
    // .REP, and the pairs keep the blank after the removed parenthesis. The instance's first
    // letter chooses between "T/V PAIRS" for VW and "T/I PAIRS" for IW.
    const T_Case cases[] = {
        {"VIN       N1 0  DC 5 AC 0.0  0.0",
         "VIN",
         {{"AC MAGNITUDE", "0.0"}, {"AC PHASE", "0.0"}, {"DC MAGNITUDE", "5"}}},
        {"V1        IN 0  DC 7 AC 1 90",
         "V1",
         {{"AC MAGNITUDE", "1"}, {"AC PHASE", "90"}, {"DC MAGNITUDE", "7"}}},
        {"VS A 0 SIN (0 1 1K 0 0 0)",
         "VS",
         {{"AC MAGNITUDE", "0"},
          {"AC PHASE", "0"},
          {"OFFSET", "0"},
          {"AMPLITUDE", "1"},
          {"FREQUENCY", "1K"},
          {"DELAY", "0"},
          {"DAMPING FACTOR", "0"},
          {"PHASE", "0"}}},
        // Without a blank before the parenthesis the kind is SIN0: a bare value.
        {"VS A 0 SIN(0 1 1K 0 0 0)",
         "VS",
         {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"DC MAGNITUDE", "SIN0"}}},
        {"VP A 0 PULSE (0 5 1n 2n 3n 4n 10n) AC 1 0",
         "VP",
         {{"AC MAGNITUDE", "1"},
          {"AC PHASE", "0"},
          {"INITIAL VOLTAGE", "0"},
          {"PULSE VOLTAGE", "5"},
          {"DELAY", "1n"},
          {"RISE TIME", "2n"},
          {"FALL TIME", "3n"},
          {"PULSE WIDTH", "4n"},
          {"PERIOD", "10n"}}},
        {"VW A 0 PWL (0 0 1u 5) .REP 2u AC 1 0",
         "VW",
         {{"AC MAGNITUDE", "1"}, {"AC PHASE", "0"}, {"PERIOD", "2u"}, {"T/V PAIRS", " 0 0 1u 5"}}},
        {"IW A 0 PWL (0 0 1u 5)",
         "IW",
         {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"PERIOD", ""}, {"T/I PAIRS", " 0 0 1u 5"}}},
        // Kind words are compared exactly.
        {"V2 A 0 dc 3", "V2", {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"DC MAGNITUDE", "dc"}}},
        {"I1 A 0 2m", "I1", {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"DC MAGNITUDE", "2m"}}},
        // Tabs are no separators.
        {"V3\tA 0 DC 1",
         "V3\tA",
         {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"DC MAGNITUDE", "1"}}},
        // Fields the line lacks are not written; "AC" as the last field is no AC field.
        {"VS A 0 SIN (0 1)",
         "VS",
         {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"OFFSET", "0"}, {"AMPLITUDE", "1"}}},
        {"V4 A 0 DC 2 AC 1", "V4", {{"AC MAGNITUDE", "1"}, {"DC MAGNITUDE", "2"}}},
        {"V5 A 0 DC 2 AC", "V5", {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}, {"DC MAGNITUDE", "2"}}},
        {"V6 A 0 DC", "V6", {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}}},
        {"V7 A 0", "V7", {{"AC MAGNITUDE", "0"}, {"AC PHASE", "0"}}},
    };
    for (const T_Case &c : cases) {
        T_SourceUpdate update;
        // ASSERT ends the test here, since a refused line gives no update worth comparing.
        ASSERT_TRUE(toolbar_SourceUpdate(c.mLine, update)) << c.mLine;
        EXPECT_EQ(update.mInstance, c.mInstance) << c.mLine;
        EXPECT_EQ(update.mAttributes, c.mAttributes) << c.mLine;
    }
}

TEST(PowerLogicToolbarSources, OtherLinesAreNoSources) {
    for (const char *line : {"", "()", "* V1 IN 0 DC 5", " V1 IN 0 DC 5", "R1 IN OUT 1k",
                             "vlow IN 0 DC 5", ".PARAM R1_VALUE=1k"}) {
        T_SourceUpdate update;
        EXPECT_FALSE(toolbar_SourceUpdate(line, update)) << line;
    }
}

TEST(PowerLogicToolbarSources, FieldFunctions) {
    // A run of separators counts as one, and those at either end give no empty fields. The tab
    // stays inside its field because only the blank was named as separator.
    const std::vector<std::string> fields = toolbar_SplitFields("  a  b\tc d  ", ' ');
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b\tc", "d"}));
    EXPECT_EQ(toolbar_FindField(fields, "a"), 0);
    // "d" is there, at index 2, but the last field is not found: a keyword there has no value
    // after it. This is why a line ending in "AC" gets the default AC values above.
    EXPECT_EQ(toolbar_FindField(fields, "d"), -1);
    EXPECT_EQ(toolbar_FindField({"AC", "AC", "x"}, "AC"), 0);
    EXPECT_TRUE(toolbar_SplitFields("   ", ' ').empty());
}

// The arguments after the parameter are start, stop, step and list. The directive puts the word
// for the type before the step: 1k, 10k, 1k becomes "1k 10k LIN 1k". A list sweep uses the last
// argument alone.
TEST(PowerLogicToolbarSweeps, DirectiveLines) {
    EXPECT_EQ(toolbar_StepLine(kLinearSweep, "R1_VALUE", "1k", "10k", "1k", ""),
              ".STEP R1_VALUE 1k 10k LIN 1k");
    EXPECT_EQ(toolbar_StepLine(kLogSweep, "C1_VALUE", "1p", "1n", "10", ""),
              ".STEP C1_VALUE 1p 1n DEC 10");
    EXPECT_EQ(toolbar_StepLine(kListSweep, "R1_VALUE", "", "", "", "1k 2k 5k"),
              ".STEP R1_VALUE LIST 1k 2k 5k");
    // While no type is chosen the line is empty, even with the other arguments filled in.
    EXPECT_EQ(toolbar_StepLine(kSelectType, "R1_VALUE", "1k", "10k", "1k", "1k"), "");
    EXPECT_EQ(toolbar_MonteCarloLine("25"), ".RUNMONTECARLO 25");
    // The count is copied as text and not checked to be a number.
    EXPECT_EQ(toolbar_MonteCarloLine("many"), ".RUNMONTECARLO many");

    // Each pair holds a directive and its new text. The plain and the commented .PARAMSWEEP get
    // the same commented text, and .STEP gets the line passed in.
    const std::vector<std::pair<std::string, std::string>> updates = {
        {".PARAMSWEEP", "//.PARAMSWEEP as converted in .STEP"},
        {".STEP", ".STEP R1_VALUE LIST 1k"},
        {"//.PARAMSWEEP", "//.PARAMSWEEP as converted in .STEP"}};
    EXPECT_EQ(toolbar_SweepUpdates(".STEP R1_VALUE LIST 1k"), updates);
    // The index gives the type in the order linear, logarithmic, list.
    EXPECT_STREQ(toolbar_SweepTypeName(0), kLinearSweep);
    EXPECT_STREQ(toolbar_SweepTypeName(1), kLogSweep);
    EXPECT_STREQ(toolbar_SweepTypeName(2), kListSweep);
}

// The first table amounts to three rules: the analysis group needs a loaded design that is also
// the same one, the netlist needs a design that is not empty, and probing needs both conditions.
// So loaded, same and empty enables the group alone.
TEST(PowerLogicToolbarEnabling, RefreshAndSweepRules) {
    struct T_Case {
        bool mLoaded, mSame, mEmpty;
        bool mGroup, mNetlist, mProbe;
    };
    const T_Case cases[] = {
        {true, true, false, true, true, true},     {true, false, false, false, true, false},
        {false, true, false, false, true, false},  {true, true, true, true, false, false},
        {false, false, true, false, false, false},
    };
    for (const T_Case &c : cases) {
        const T_Refresh refresh = toolbar_Refresh(c.mLoaded, c.mSame, c.mEmpty);
        EXPECT_EQ(refresh.mAnalysisGroup, c.mGroup) << c.mLoaded << c.mSame << c.mEmpty;
        EXPECT_EQ(refresh.mNetlist, c.mNetlist) << c.mLoaded << c.mSame << c.mEmpty;
        EXPECT_EQ(refresh.mProbe, c.mProbe) << c.mLoaded << c.mSame << c.mEmpty;
    }
    struct T_SweepCase {
        int mParameters;
        bool mDefined, mRuns, mForm, mMonteCarlo;
    };
    // The form and Monte Carlo need at least one parameter. The sweep runs need a defined sweep as
    // well, so a defined sweep with no parameters still enables nothing.
    for (const T_SweepCase &c :
         {T_SweepCase{0, false, false, false, false}, T_SweepCase{0, true, false, false, false},
          T_SweepCase{2, false, false, true, true}, T_SweepCase{2, true, true, true, true}}) {
        const T_SweepEnabling enabling = toolbar_SweepEnabling(c.mParameters, c.mDefined);
        EXPECT_EQ(enabling.mSweepRuns, c.mRuns) << c.mParameters << c.mDefined;
        EXPECT_EQ(enabling.mSweepForm, c.mForm) << c.mParameters << c.mDefined;
        EXPECT_EQ(enabling.mMonteCarlo, c.mMonteCarlo) << c.mParameters << c.mDefined;
    }
    EXPECT_TRUE(toolbar_InAnalysisGroup(ACTION_NETLIST_UPDATE_ANALOG_SOURCES));
    // Running the netlister and opening the sweep tool stay outside the group, so the group's
    // state does not govern them.
    EXPECT_FALSE(toolbar_InAnalysisGroup(ACTION_NETLIST_RUN));
    EXPECT_FALSE(toolbar_InAnalysisGroup(ACTION_TOOLS_SWEEP));
}

// These are samples of the action table, looked up by action: the words of a command, its kind,
// its name and its help context. They catch a row that has slipped out of step with the actions.
TEST(PowerLogicToolbarActions, TableAndHelpBands) {
    EXPECT_STREQ(toolbar_Action(ACTION_TOOLS_POWER_UP).mWords[0], "powerupparms");
    EXPECT_EQ(toolbar_Action(ACTION_TOOLS_POWER_UP).mKind, ACTION_FORWARD_AFTER);
    EXPECT_EQ(toolbar_Action(ACTION_TRANSIENT_SWEEP).mKind, ACTION_RUN);
    EXPECT_EQ(toolbar_Action(ACTION_AC_MONTE_CARLO).mWords.size(), 2u);
    EXPECT_STREQ(toolbar_Action(ACTION_PROBE_ALL_SELECTED).mName, "Probe_All_Selected");
    EXPECT_EQ(toolbar_Action(ACTION_DC_SWEEP).mHelpContext, 6003);
    EXPECT_EQ(toolbar_Buttons().size(), 7u);
    EXPECT_FALSE(toolbar_Buttons()[1].mDropDown);

    // Each pair is a horizontal position and the help context expected there. Positions between
    // buttons and beyond the last give 0: 38 is still in the first band, 40 lies in a gap and 43
    // is in the second. The fourth and fifth bands lie close together, with 148 in one and 151 in
    // the other.
    const std::pair<int, int> bands[] = {{0, 0},      {2, 1000},   {38, 1000},  {40, 0},
                                         {43, 2000},  {70, 0},     {77, 3000},  {148, 4000},
                                         {151, 5000}, {229, 6000}, {236, 7000}, {271, 0}};
    for (const auto &[x, context] : bands)
        EXPECT_EQ(toolbar_ButtonHelpContext(x), context) << x;
}

} // namespace
