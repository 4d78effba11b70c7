// What the PowerLogic toolbar decides without a display or a connection: its commands, the
// enabling rules, the names of traces and their translation between schematic and simulator,
// the source lines it carries back into the schematic and the directives of its sweep forms.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"

// The toolbar's commands, in the order of the buttons and their menus.
enum T_ToolbarAction {
    ACTION_NETLIST_RUN,
    ACTION_NETLIST_BACK_ANNOTATE,
    ACTION_NETLIST_UPDATE_ANALOG_SOURCES,
    ACTION_TOOLS_LIST,
    ACTION_TOOLS_OP,
    ACTION_TOOLS_POWER_UP,
    ACTION_TOOLS_SWEEP,
    ACTION_TOOLS_MONTE_CARLO,
    ACTION_TRANSIENT_RUN,
    ACTION_TRANSIENT_PARAMS,
    ACTION_TRANSIENT_MONTE_CARLO,
    ACTION_TRANSIENT_SWEEP,
    ACTION_AC_RUN,
    ACTION_AC_PARAMS,
    ACTION_AC_MONTE_CARLO,
    ACTION_AC_SWEEP,
    ACTION_NOISE_RUN,
    ACTION_NOISE_PARAMS,
    ACTION_NOISE_MONTE_CARLO,
    ACTION_NOISE_SWEEP,
    ACTION_DC_RUN,
    ACTION_DC_PARAMS,
    ACTION_DC_MONTE_CARLO,
    ACTION_DC_SWEEP,
    ACTION_PROBE_DYNAMIC,
    ACTION_PROBE_DIFF_VOLTAGE,
    ACTION_PROBE_ALL_SELECTED_CURRENTS,
    ACTION_PROBE_ALL_SELECTED_VOLTAGE,
    ACTION_PROBE_ALL_SELECTED,
    ACTION_COUNT
};

// How a command reaches the simulator.
enum T_ActionKind {
    ACTION_OWN,           // a handler of its own
    ACTION_RUN,           // status texts around: forward, then the words
    ACTION_FORWARD_FIRST, // forward, then the words
    ACTION_FORWARD_AFTER, // the words, then forward
};

struct T_ToolbarActionInfo {
    const char *mName;
    const char *mCaption;
    const char *mHint;
    int mHelpContext;
    const char *mKey; // "Ctrl+T" or null
    T_ActionKind mKind;
    std::vector<const char *> mWords; // to RunMenuCommand, in order
};
const T_ToolbarActionInfo &toolbar_Action(T_ToolbarAction inAction);

// The buttons from left to right (the separators where a button follows one), each with the
// items of its menu.
struct T_ToolbarButton {
    const char *mName;
    T_ToolbarAction mAction;
    bool mSeparatorBefore;
    bool mDropDown;
    std::vector<T_ToolbarAction> mMenu;
};
const std::vector<T_ToolbarButton> &toolbar_Buttons();

// The help context of the button row at a distance from the window's left edge; 0 between the
// buttons.
int toolbar_ButtonHelpContext(int inX);

// The analysis group is enabled and disabled together: the parameters button, the four run
// buttons, the probe, back-annotation and the source update.
bool toolbar_InAnalysisGroup(T_ToolbarAction inAction);

// The refresh's answer once a netlist has been loaded.
struct T_Refresh {
    bool mAnalysisGroup = false;
    bool mNetlist = false;
    bool mProbe = false;
};
T_Refresh toolbar_Refresh(bool inCircuitLoaded, bool inSameDesign, bool inDesignEmpty);

// The sweep and Monte Carlo actions by the count of circuit parameters and whether a sweep is
// defined.
struct T_SweepEnabling {
    bool mSweepRuns = false;  // the four analyses' sweep runs
    bool mSweepForm = false;  // Tools_Sweep
    bool mMonteCarlo = false; // Tools_MonteCarlo and the four Monte Carlo runs
};
T_SweepEnabling toolbar_SweepEnabling(int inParameterCount, bool inSweepDefined);

// The kind of a selected signal.
enum T_SignalKind { SIGNAL_NONE, SIGNAL_NET, SIGNAL_GATE, SIGNAL_SEVERAL };

// A trace name of the simulator's windows: a voltage ("V(OUT)", "VDB(OUT)", a bare name) or a
// current ("I(R1)"), with the name inside the parentheses.
T_SignalKind toolbar_ClassifyTrace(const std::string &inTrace, std::string &outName);

// A name map of the name-map file: rows of PowerLogic name and simulator name in the order of
// the section's keys (the simulator's names).
struct T_NameMap {
    std::vector<std::pair<std::string, std::string>> mRows; // PowerLogic, simulator
};
void toolbar_LoadNameMap(const T_IniFile &inFile, const char *inSection, T_NameMap &outMap);
// Exact look-ups, the first row that matches; a name not found comes back unchanged.
std::string toolbar_ToSimulator(const T_NameMap &inMap, const std::string &inName);
std::string toolbar_ToSchematic(const T_NameMap &inMap, const std::string &inName);
// A selected gate's simulator name: every row whose PowerLogic name equals the name so far
// renames it, from the first row on.
std::string toolbar_GateToSimulator(const T_NameMap &inMap, const std::string &inGate);

// The text of a probe command's status line.
std::string toolbar_NetSelectedText(const std::string &inSchematic, const std::string &inSimulator);
// A list that the builders start with a blank, without it.
std::string toolbar_TrimList(const std::string &inList);

// A source line of the pattern file as the schematic's attributes: the instance name and the
// attributes in the order they are written. False when the line is no source line.
struct T_SourceUpdate {
    std::string mInstance;
    std::vector<std::pair<std::string, std::string>> mAttributes;
};
bool toolbar_SourceUpdate(const std::string &inLine, T_SourceUpdate &outUpdate);

// The field functions of the source update: runs of the separator split, blanks at either end
// are ignored.
std::vector<std::string> toolbar_SplitFields(const std::string &inText, char inSeparator);
// The position of the word among all fields but the last, or -1.
int toolbar_FindField(const std::vector<std::string> &inFields, const std::string &inWord);

// The sweep form's types, as its combo box names them.
extern const char *const kLinearSweep;
extern const char *const kLogSweep;
extern const char *const kListSweep;
extern const char *const kSelectType;
// The ".STEP" line of a sweep (empty for a type the form does not know), the edits' texts as
// typed.
std::string toolbar_StepLine(const std::string &inType, const std::string &inParameter,
                             const std::string &inStart, const std::string &inEnd,
                             const std::string &inStep, const std::string &inList);
std::string toolbar_MonteCarloLine(const std::string &inRuns);
// The pattern updates of the sweep form's Apply, in order: key and line.
std::vector<std::pair<std::string, std::string>> toolbar_SweepUpdates(const std::string &inStep);
// The type's name in the combo box from the simulator's style (0 linear, 1 log, 2 list).
const char *toolbar_SweepTypeName(int inStyle);
