// The toolbar's two connections, to PowerLogic and to the simulator, and its commands over
// them. The window reaches the commands through these functions and the commands reach the
// window through the hooks of T_ToolbarView, so that no command needs a display.
//
// A failing call on either connection throws (PowerLogicFailure, SimulatorFailure); a command
// stops there and the window shows the failure. The refresh and the connection checks catch
// failures themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/automation.h"
#include "powerlogic_link.h"
#include "toolbar_rules.h"

class SimulatorFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Signals that an add command listed: a root ("Voltage", "Current") and its names.
using T_SignalTree = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct T_ToolbarView {
    std::function<void(const std::string &)> mStatus; // simple-text status
    std::function<void(const std::string &)> mHint;   // the status bar's hint
    // Both panels: the current list in panel 0 and the voltage list in panel 1.
    std::function<void(const std::string &, const std::string &)> mPanels;
    std::function<void(bool inShow, const T_SignalTree &)> mSignalForm; // hidden: tree empty
    std::function<void(T_ToolbarAction, bool)> mEnable;
    std::function<void()> mToTop; // the toolbar in front
    std::function<void(int inMilliseconds)> mPause;
};

struct T_Toolbar {
    T_PowerLogic mPowerLogic;
    bool mPowerLogicHeld = false;
    KorvaAutomation *mSimulator = nullptr;
    std::string mLoadedNetlist;
    bool mNetlistLoaded = false;
    bool mClosing = false;
    std::string mProgramDir; // where netxfer lies
    T_NameMap mComponents;   // "CmpKORVAtoSCH"
    T_NameMap mNets;         // "NetKORVAtoSCH"
    T_SignalTree mSignals;
};

// PowerLogic: attaches when nothing is held and shows the application; throws when it cannot.
void toolbar_ConnectPowerLogic(T_Toolbar &ioToolbar);
void toolbar_DisconnectPowerLogic(T_Toolbar &ioToolbar);
// The active document (throws when there is none) and its full path.
uint32_t toolbar_Document(T_Toolbar &ioToolbar);
std::string toolbar_DesignPath(T_Toolbar &ioToolbar);
// The document's query: a collection of objects of a type and name.
uint32_t toolbar_Query(T_Toolbar &ioToolbar, int32_t inType, const std::string &inName,
                       bool inSelectedOnly);
std::vector<std::string> toolbar_QueryNames(T_Toolbar &ioToolbar, int32_t inType,
                                            bool inSelectedOnly);

// The simulator: a failed result throws SimulatorFailure naming the method.
void simulator_Check(int32_t inResult, const char *inMethod);
// A text the client library gave, taken over and freed.
std::string simulator_Take(char *&ioText);
// The held connection, made (and the server started) when none is held.
KorvaAutomation *toolbar_Simulator(T_Toolbar &ioToolbar);
void toolbar_DropSimulator(T_Toolbar &ioToolbar);
// The connection answers IsCircuitLoaded; a failure drops it.
bool toolbar_SimulatorAlive(T_Toolbar &ioToolbar);
// IsCircuitLoaded, false when there is no connection or the call fails.
bool toolbar_CircuitLoaded(T_Toolbar &ioToolbar);
void toolbar_RunWord(T_Toolbar &ioToolbar, const char *inWord);
void toolbar_BringSimulatorForward(T_Toolbar &ioToolbar);

// The commands of the toolbar's buttons and menus.
void toolbar_NetlistCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_BackAnnotateCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
// A command of the kinds that send words to the simulator.
void toolbar_SimulatorCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView,
                              T_ToolbarAction inAction);
void toolbar_SetAnalysisGroup(const T_ToolbarView &inView, bool inEnabled);
// After each hint, once a netlist has been loaded; failures are ignored.
void toolbar_RefreshCommands(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
// The sweep and Monte Carlo actions before a menu opens.
void toolbar_ApplySweepRules(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
// On program end and when the form closes.
void toolbar_Close(T_Toolbar &ioToolbar);

// Probes and signal lists.
void toolbar_LoadNameMaps(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_ProbeCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_DifferentialVoltageCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_AddVoltagesCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_AddCurrentsCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);
void toolbar_AddSelectedCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView);

// The schematic's sources from the edited pattern file.
void UpdateAnalogSourcesFromPattern(T_Toolbar &ioToolbar);

// The sweep form's dealings with the simulator.
struct T_SweepShown {
    std::string mNominal; // the parameter's expression
    bool mDefined = false;
    int mStyle = -1; // 0 linear, 1 log, 2 list
    std::string mStart, mStop, mStep, mList;
};
std::vector<std::string> toolbar_SweepParameters(T_Toolbar &ioToolbar);
T_SweepShown toolbar_SweepOf(T_Toolbar &ioToolbar, int inParameter, const std::string &inName);
// Defines the sweep of the form's texts and writes its directive; the .STEP line written.
std::string toolbar_ApplySweep(T_Toolbar &ioToolbar, const std::string &inType,
                               const std::string &inParameter, const std::string &inStart,
                               const std::string &inEnd, const std::string &inStep,
                               const std::string &inList);
std::string toolbar_ApplyMonteCarlo(T_Toolbar &ioToolbar, const std::string &inRuns);
