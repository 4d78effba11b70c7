/*
 * Answers the toolbar's questions from constant tables and the arguments alone, so no state is
 * carried from one call to the next. The command and button tables are read by position, and the
 * frame builds its controls from them. A trace text goes through toolbar_ClassifyTrace for its
 * kind and inner name, which the maps filled by toolbar_LoadNameMap can translate between
 * schematic and simulator. A source line is split into fields and read by position into named
 * attributes. The sweep functions share one set of type texts, so what toolbar_SweepTypeName
 * returns can be passed to toolbar_StepLine.
 */
#include "toolbar_rules.h"

#include <cstring>

namespace {

// The row number is the T_ToolbarAction value and nothing checks the match, so a new command goes
// at the same place in both lists. Kind and words are set row by row: the transient Monte Carlo
// run is ACTION_RUN, the AC one ACTION_FORWARD_FIRST.
const std::vector<T_ToolbarActionInfo> kActions = {
    {"Netlist_Run", "Netlist", "Create Netlist", 1000, nullptr, ACTION_OWN, {}},
    {"Netlist_BackAnnotate",
     "Back Annotation",
     "Back Annotate simulation information in schematic",
     1001,
     nullptr,
     ACTION_OWN,
     {}},
    {"Netlist_UpdateAnalogSources",
     "Update Analog Stimuli",
     "Update Analog Stimuli",
     1002,
     nullptr,
     ACTION_OWN,
     {}},
    {"Tools_list", "Tools List", "Simulation tools", 2000, nullptr, ACTION_OWN, {}},
    {"Tools_OP",
     "Operating Point",
     "Configure Operating Point",
     2001,
     "Ctrl+B",
     ACTION_FORWARD_FIRST,
     {"operatingpointparams"}},
    {"Tools_PowerUp",
     "Power Up",
     "Configure PowerUp",
     2002,
     nullptr,
     ACTION_FORWARD_AFTER,
     {"powerupparms"}},
    {"Tools_Sweep", "Sweep Params", "Configure Sweep Parameters", 2003, nullptr, ACTION_OWN, {}},
    {"Tools_MonteCarlo",
     "MonteCarlo Params",
     "Configure MonteCarlo",
     2004,
     nullptr,
     ACTION_OWN,
     {}},
    {"Transient_Run",
     "Transient Run",
     "Run Transient Analysis",
     3000,
     "Ctrl+T",
     ACTION_RUN,
     {"transientrun"}},
    {"Transient_Params",
     "Transient Params",
     "Configure Transient Analysis",
     3001,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"transientparms"}},
    {"Transient_MonteCarlo",
     "Transient MonteCarlo",
     "Run Transient analysis with MonteCarlo parameters",
     3002,
     nullptr,
     ACTION_RUN,
     {"transientmc", "fullfit"}},
    {"Transient_Sweep",
     "Transient Sweep",
     "Run Transient analysis with Sweep parameters",
     3003,
     nullptr,
     ACTION_RUN,
     {"transientsweep", "fullfit"}},
    {"Ac_Run", "AC Run", "Run AC analysis", 4000, "Ctrl+Y", ACTION_RUN, {"acrun"}},
    {"Ac_Params",
     "AC Params",
     "Configure AC analysis",
     4001,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"acparms"}},
    {"Ac_MonteCarlo",
     "AC MonteCarlo",
     "Run AC analysis with MonteCarlo Parameters",
     4002,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"acmc", "fullfit"}},
    {"Ac_Sweep",
     "AC Sweep",
     "Run AC analysis with Sweep parameters",
     4003,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"acsweep"}},
    {"Noise_Run", "Noise Run", "Run Noise analysis", 5000, nullptr, ACTION_RUN, {"noiserun"}},
    {"Noise_Params",
     "Noise Params",
     "Configure Noise analysis",
     5001,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"noiseparms"}},
    {"Noise_MonteCarlo",
     "Noise MonteCarlo",
     "Run Noise analysis with MonteCarlo Parameters",
     5002,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"noisemc", "fullfit"}},
    {"Noise_Sweep",
     "Noise Sweep",
     "Run Noise analysis with Sweep parameters",
     5003,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"noisesweep"}},
    {"Dc_Run", "DC Run", "Run DC analysis", 6000, "Ctrl+D", ACTION_RUN, {"dcrun"}},
    {"Dc_Params",
     "DC params",
     "Configure DC analysis",
     6001,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"dcparms"}},
    {"Dc_MonteCarlo",
     "DC MonteCarlo",
     "Run DC analysis with MonteCarlo parameters",
     6002,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"dcmc", "fullfit"}},
    {"Dc_Sweep",
     "DC Sweep",
     "Run DC analysis with Sweep parameters",
     6003,
     nullptr,
     ACTION_FORWARD_FIRST,
     {"dcsweep"}},
    {"Probe_Dynamic",
     "Dynamic Cross Probing",
     "Dynamic Cross probing",
     7000,
     nullptr,
     ACTION_OWN,
     {}},
    {"Probe_Diff_Voltage",
     "Add Differential Voltage",
     "Add Differential Voltage",
     7001,
     nullptr,
     ACTION_OWN,
     {}},
    {"Probe_All_Selected_Currents",
     "Add all selected currents",
     "Add all selected currents",
     7002,
     nullptr,
     ACTION_OWN,
     {}},
    {"Probe_All_Selected_Voltage",
     "Add all selected voltages",
     "Add all selected voltages",
     7003,
     nullptr,
     ACTION_OWN,
     {}},
    {"Probe_All_Selected",
     "Add all selected (I, V)",
     "Add all selected currents && voltages",
     7004,
     nullptr,
     ACTION_OWN,
     {}},
};

// The frame matches its pictures and left edges to these rows by position. BtnParams has mDropDown
// false, so it gets no arrow and its face opens the menu.
const std::vector<T_ToolbarButton> kButtons = {
    {"BtnNet",
     ACTION_NETLIST_RUN,
     false,
     true,
     {ACTION_NETLIST_UPDATE_ANALOG_SOURCES, ACTION_NETLIST_BACK_ANNOTATE}},
    {"BtnParams",
     ACTION_TOOLS_LIST,
     false,
     false,
     {ACTION_TOOLS_OP, ACTION_TOOLS_POWER_UP, ACTION_TOOLS_SWEEP, ACTION_TOOLS_MONTE_CARLO}},
    {"BtnTrans",
     ACTION_TRANSIENT_RUN,
     true,
     true,
     {ACTION_TRANSIENT_PARAMS, ACTION_TRANSIENT_MONTE_CARLO, ACTION_TRANSIENT_SWEEP}},
    {"BtnAc",
     ACTION_AC_RUN,
     false,
     true,
     {ACTION_AC_PARAMS, ACTION_AC_MONTE_CARLO, ACTION_AC_SWEEP}},
    {"BtnNoise",
     ACTION_NOISE_RUN,
     false,
     true,
     {ACTION_NOISE_PARAMS, ACTION_NOISE_MONTE_CARLO, ACTION_NOISE_SWEEP}},
    {"BtnDc",
     ACTION_DC_RUN,
     false,
     true,
     {ACTION_DC_PARAMS, ACTION_DC_MONTE_CARLO, ACTION_DC_SWEEP}},
    {"BtnProbe",
     ACTION_PROBE_DYNAMIC,
     true,
     true,
     {ACTION_PROBE_DIFF_VOLTAGE, ACTION_PROBE_ALL_SELECTED_CURRENTS,
      ACTION_PROBE_ALL_SELECTED_VOLTAGE, ACTION_PROBE_ALL_SELECTED}},
};

// The button row's help bands: first and last pixel, context.
struct T_HelpBand {
    // Both ends belong to the band.
    int mFrom, mTo, mContext;
};
// The first band is the netlist button with its arrow: left edge 2 plus 25 plus 12 pixels ends at
// 38. The bands do not overlap, so their order does not affect the answer.
const T_HelpBand kHelpBands[] = {{2, 38, 1000},    {43, 64, 2000},   {77, 110, 3000},
                                 {114, 148, 4000}, {151, 184, 5000}, {189, 229, 6000},
                                 {236, 270, 7000}};

// Trace prefixes in the order they are tried; the kind of the name inside.
struct T_TracePrefix {
    // The opening parenthesis is part of the prefix; it keeps "V(" from matching "VDB(OUT)" and
    // makes the rest of the trace start at the inner name.
    const char *mPrefix;
    T_SignalKind mKind;
};
const T_TracePrefix kTracePrefixes[] = {
    {"V(", SIGNAL_NET},    {"VDB(", SIGNAL_NET}, {"VM(", SIGNAL_NET},  {"VR(", SIGNAL_NET},
    {"VI(", SIGNAL_NET},   {"VP(", SIGNAL_NET},  {"VY(", SIGNAL_NET},  {"I(", SIGNAL_GATE},
    {"IDB(", SIGNAL_GATE}, {"IM(", SIGNAL_GATE}, {"IR(", SIGNAL_GATE}, {"II(", SIGNAL_GATE},
    {"IP(", SIGNAL_GATE},  {"IY(", SIGNAL_GATE},
};

const char *const kConvertedSweep = "//.PARAMSWEEP as converted in .STEP";

// The field at a position from 1, when the line has it.
bool field(const std::vector<std::string> &inFields, size_t inNumber, std::string &outValue) {
    // Zero is refused before the subtraction below, which would wrap around for an unsigned
    // number. On false outValue keeps what it held.
    if (inNumber < 1 || inNumber > inFields.size())
        return false;
    outValue = inFields[inNumber - 1];
    return true;
}

// Attributes from consecutive fields, from field inFirst on, as far as the line has them.
void fieldAttributes(const std::vector<std::string> &inFields, size_t inFirst,
                     std::initializer_list<const char *> inNames, T_SourceUpdate &ioUpdate) {
    // The names pair with fields in turn, and a name whose field is missing is left out, not added
    // empty: three names from field 5 on a line of six fields give two attributes.
    size_t number = inFirst;
    for (const char *name : inNames) {
        std::string value;
        if (field(inFields, number++, value))
            ioUpdate.mAttributes.emplace_back(name, value);
    }
}

} // namespace

// These pointers are const, which would keep them local to this source; the extern declarations in
// the header make them visible to the form. Their text is also the key that toolbar_StepLine
// compares.
const char *const kLinearSweep = "Linear Sweeping";
const char *const kLogSweep = "Log. Sweeping";
const char *const kListSweep = "List Sweeping";
const char *const kSelectType = "Select Type";

const T_ToolbarActionInfo &toolbar_Action(T_ToolbarAction inAction) {
    // at() throws std::out_of_range for a value past the table, such as ACTION_COUNT. The
    // reference stays valid for the whole run, so callers may keep it.
    return kActions.at(inAction);
}

const std::vector<T_ToolbarButton> &toolbar_Buttons() {
    return kButtons;
}

// An x of 38 gives 1000, 39 to 42 give 0 and 43 gives 2000.
int toolbar_ButtonHelpContext(int inX) {
    for (const T_HelpBand &band : kHelpBands)
        if (inX >= band.mFrom && inX <= band.mTo)
            return band.mContext;
    return 0;
}

// ACTION_NETLIST_RUN is not in the group; toolbar_Refresh answers for it separately. The run
// buttons' menu items are not listed either, but the frame does not open a menu whose button
// action is disabled.
bool toolbar_InAnalysisGroup(T_ToolbarAction inAction) {
    switch (inAction) {
    case ACTION_TOOLS_LIST:
    case ACTION_TRANSIENT_RUN:
    case ACTION_AC_RUN:
    case ACTION_NOISE_RUN:
    case ACTION_DC_RUN:
    case ACTION_PROBE_DYNAMIC:
    case ACTION_NETLIST_BACK_ANNOTATE:
    case ACTION_NETLIST_UPDATE_ANALOG_SOURCES:
        return true;
    default:
        return false;
    }
}

// With a circuit loaded from another, non-empty design just the netlist stays enabled. An empty
// design turns off netlist and probe, while the group depends on the other two conditions alone.
T_Refresh toolbar_Refresh(bool inCircuitLoaded, bool inSameDesign, bool inDesignEmpty) {
    T_Refresh refresh;
    refresh.mAnalysisGroup = inCircuitLoaded && inSameDesign;
    refresh.mNetlist = !inDesignEmpty;
    refresh.mProbe = !inDesignEmpty && inSameDesign && inCircuitLoaded;
    return refresh;
}

// Two parameters without a defined sweep enable the form and Monte Carlo but not the sweep runs;
// without parameters all three stay off, even if a sweep is defined.
T_SweepEnabling toolbar_SweepEnabling(int inParameterCount, bool inSweepDefined) {
    T_SweepEnabling enabling;
    enabling.mSweepRuns = inParameterCount > 0 && inSweepDefined;
    enabling.mSweepForm = inParameterCount > 0;
    enabling.mMonteCarlo = inParameterCount > 0;
    return enabling;
}

T_SignalKind toolbar_ClassifyTrace(const std::string &inTrace, std::string &outName) {
    outName = inTrace;
    // A trace without a known prefix counts as a net under its whole text; an empty trace is
    // SIGNAL_NONE.
    T_SignalKind kind = inTrace.empty() ? SIGNAL_NONE : SIGNAL_NET;
    for (const T_TracePrefix &prefix : kTracePrefixes) {
        if (inTrace.compare(0, strlen(prefix.mPrefix), prefix.mPrefix) == 0) {
            outName = inTrace.substr(strlen(prefix.mPrefix));
            kind = prefix.mKind;
            break;
        }
    }
    // The first closing parenthesis is taken out wherever it stands: "V(A,B)" has become "A,B)" by
    // now and ends as "A,B".
    size_t close = outName.find(')');
    if (close != std::string::npos)
        outName.erase(close, 1);
    return kind;
}

void toolbar_LoadNameMap(const T_IniFile &inFile, const char *inSection, T_NameMap &outMap) {
    // Clearing first means a missing section leaves an empty map, through which names come back
    // unchanged, and not the rows of an earlier load.
    outMap.mRows.clear();
    T_IniEntries entries;
    if (!platform_IniSectionEntries(inFile, inSection, entries))
        return;
    // The file has the simulator's name as key and the schematic's as value, so the pair is turned
    // round: N1=OUT becomes the row (OUT, N1).
    for (const auto &[key, value] : entries)
        outMap.mRows.emplace_back(value, key);
}

std::string toolbar_ToSimulator(const T_NameMap &inMap, const std::string &inName) {
    for (const auto &[schematic, simulator] : inMap.mRows)
        if (schematic == inName)
            return simulator;
    return inName;
}

// Not a strict inverse of toolbar_ToSimulator: with rows (A, 1) and (A, 2), both 1 and 2 lead to
// A, but A leads to 1.
std::string toolbar_ToSchematic(const T_NameMap &inMap, const std::string &inName) {
    for (const auto &[schematic, simulator] : inMap.mRows)
        if (simulator == inName)
            return schematic;
    return inName;
}

std::string toolbar_GateToSimulator(const T_NameMap &inMap, const std::string &inGate) {
    std::string name = inGate;
    // The loop goes on after a match with the new name, so row order counts: (A, B) then (B, C)
    // turns A into C, while the reverse order stops at B.
    for (const auto &[schematic, simulator] : inMap.mRows)
        if (schematic == name)
            name = simulator;
    return name;
}

std::string toolbar_NetSelectedText(const std::string &inSchematic,
                                    const std::string &inSimulator) {
    if (inSchematic != inSimulator)
        return "Net " + inSchematic + " renamed " + inSimulator;
    return "Net " + inSchematic + " selected";
}

std::string toolbar_TrimList(const std::string &inList) {
    // Takes off one blank at most; a second one stays in the list.
    return !inList.empty() && inList[0] == ' ' ? inList.substr(1) : inList;
}

std::vector<std::string> toolbar_SplitFields(const std::string &inText, char inSeparator) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < inText.size()) {
        // Skipping separators here keeps empty fields out, so "V1  A 0" gives three fields and an
        // empty text gives none.
        if (inText[at] == inSeparator) {
            at++;
            continue;
        }
        size_t end = inText.find(inSeparator, at);
        if (end == std::string::npos)
            end = inText.size();
        fields.push_back(inText.substr(at, end - at));
        at = end;
    }
    return fields;
}

int toolbar_FindField(const std::vector<std::string> &inFields, const std::string &inWord) {
    // Writing i + 1 < size avoids the wrap that size() - 1 would have on an empty list. Leaving
    // out the last field guarantees that a found word has a field after it, which the .REP look-up
    // relies on.
    for (size_t i = 0; i + 1 < inFields.size(); i++)
        if (inFields[i] == inWord)
            return static_cast<int>(i);
    return -1;
}

bool toolbar_SourceUpdate(const std::string &inLine, T_SourceUpdate &outUpdate) {
    outUpdate = T_SourceUpdate();
    std::string line;
    // Parentheses are dropped, not turned into blanks, so a keyword stands as its own field just
    // when a blank comes before the parenthesis: "SIN (0 5)" becomes "SIN 0 5".
    for (char c : inLine)
        if (c != '(' && c != ')')
            line += c;
    // The first letter test is case-sensitive. It also makes sure that the line does not begin
    // with a blank alone, so fields[0] below exists.
    if (line.empty() || (line[0] != 'V' && line[0] != 'I'))
        return false;
    const std::vector<std::string> fields = toolbar_SplitFields(line, ' ');
    outUpdate.mInstance = fields[0];
    std::string kind;
    // Field 4 follows the instance and its two nodes. If it is missing, kind stays empty and no DC
    // attribute is added.
    field(fields, 4, kind);

    // Positions below count from 1, as the fields do.
    const int ac = toolbar_FindField(fields, "AC") + 1;
    // In "V1 A 0 DC 5 AC 1 90" the word AC is field 6, so magnitude is field 7 and phase field 8.
    // Zero means not found, and then both attributes are still listed, as "0".
    if (ac > 0) {
        fieldAttributes(fields, ac + 1, {"AC MAGNITUDE", "AC PHASE"}, outUpdate);
    } else {
        outUpdate.mAttributes.emplace_back("AC MAGNITUDE", "0");
        outUpdate.mAttributes.emplace_back("AC PHASE", "0");
    }
    if (kind == "SIN")
        fieldAttributes(fields, 5,
                        {"OFFSET", "AMPLITUDE", "FREQUENCY", "DELAY", "DAMPING FACTOR", "PHASE"},
                        outUpdate);
    // With the keyword the value is field 5, as in "V1 A 0 DC 5"; a bare value such as "V1 A 0 5"
    // has it in field 4.
    if (kind == "DC")
        fieldAttributes(fields, 5, {"DC MAGNITUDE"}, outUpdate);
    else if (kind != "SIN" && kind != "PULSE" && kind != "PWL")
        fieldAttributes(fields, 4, {"DC MAGNITUDE"}, outUpdate);
    if (kind == "PULSE")
        fieldAttributes(fields, 5,
                        {"INITIAL VOLTAGE", "PULSE VOLTAGE", "DELAY", "RISE TIME", "FALL TIME",
                         "PULSE WIDTH", "PERIOD"},
                        outUpdate);
    if (kind == "PWL") {
        const int repeat = toolbar_FindField(fields, ".REP") + 1;
        // repeat counts from 1 and the vector from 0, so fields[repeat] is the field after .REP.
        // Without .REP the period is listed as an empty text.
        outUpdate.mAttributes.emplace_back("PERIOD", repeat > 0 ? fields[repeat] : "");
        // The pairs run up to .REP or AC, whichever comes first, or to the end of the line. "V1 A
        // 0 PWL 0 0 1m 5 .REP 2m" has .REP as field 9, so fields 5 to 8 give " 0 0 1m 5".
        size_t end = fields.size() + 1;
        for (int stop : {repeat, ac})
            if (stop > 0 && static_cast<size_t>(stop) < end)
                end = static_cast<size_t>(stop);
        std::string pairs;
        for (size_t number = 5; number < end; number++)
            pairs += " " + fields[number - 1];
        outUpdate.mAttributes.emplace_back(line[0] == 'V' ? "T/V PAIRS" : "T/I PAIRS", pairs);
    }
    return true;
}

// Linear and log sweeps ignore inList, and a list sweep ignores start, end and step. A linear
// sweep of R from 1 to 10 by 2 gives ".STEP R 1 10 LIN 2".
std::string toolbar_StepLine(const std::string &inType, const std::string &inParameter,
                             const std::string &inStart, const std::string &inEnd,
                             const std::string &inStep, const std::string &inList) {
    if (inType == kLinearSweep)
        return ".STEP " + inParameter + " " + inStart + " " + inEnd + " LIN " + inStep;
    if (inType == kLogSweep)
        return ".STEP " + inParameter + " " + inStart + " " + inEnd + " DEC " + inStep;
    if (inType == kListSweep)
        return ".STEP " + inParameter + " LIST " + inList;
    return "";
}

std::string toolbar_MonteCarloLine(const std::string &inRuns) {
    return ".RUNMONTECARLO " + inRuns;
}

// The converted text serves two keys, the directive and its commented-out form. An empty inStep
// still gives a .STEP entry, with an empty line.
std::vector<std::pair<std::string, std::string>> toolbar_SweepUpdates(const std::string &inStep) {
    return {
        {".PARAMSWEEP", kConvertedSweep}, {".STEP", inStep}, {"//.PARAMSWEEP", kConvertedSweep}};
}

// A style outside 0 to 2 gives kSelectType, for which toolbar_StepLine returns an empty line.
const char *toolbar_SweepTypeName(int inStyle) {
    switch (inStyle) {
    case 0:
        return kLinearSweep;
    case 1:
        return kLogSweep;
    case 2:
        return kListSweep;
    default:
        return kSelectType;
    }
}
