// The connections and the commands of the netlist, parameter and analysis buttons.
#include "toolbar_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "platform/process.h"

namespace {

const char *const kNetxfer = "netxfer";

// Starts netxfer beside the toolbar's program and waits for it. 0 with its exit status, or the
// errno value of a start that failed.
int runNetxfer(const T_Toolbar &inToolbar, bool inBackAnnotate, int &outExitStatus) {
    std::vector<std::string> arguments = {platform_JoinPath(inToolbar.mProgramDir, kNetxfer)};
    if (inBackAnnotate)
        arguments.emplace_back("backannotate");
    // This blocks until netxfer ends. A wait that fails returns its error the same way as a start
    // that fails, so callers look at the return value first and use the exit status only when it
    // is 0.
    pid_t child = 0;
    int failure = platform_SpawnInheriting(arguments, &child);
    if (failure != 0)
        return failure;
    return platform_WaitForExit(child, &outExitStatus);
}

} // namespace

// Does nothing when a connection is already held, so it can be called ahead of any use.
// toolbar_Document does that, and so a query attaches again by itself after
// toolbar_DisconnectPowerLogic.
void toolbar_ConnectPowerLogic(T_Toolbar &ioToolbar) {
    if (ioToolbar.mPowerLogicHeld)
        return;
    std::string reason;
    if (!powerlogic_Attach(ioToolbar.mPowerLogic, reason))
        throw PowerLogicFailure(reason);
    // Set as soon as the attach succeeds and before the next call. If making the application
    // visible throws, the connection still counts as held and toolbar_Close will end its job.
    ioToolbar.mPowerLogicHeld = true;
    powerlogic_Put(ioToolbar.mPowerLogic, kPowerLogicApplication, PL_APP_VISIBLE,
                   T_PowerLogicValue::Boolean(true));
}

// Detaches even when nothing is held, as toolbar_Close and a failed refresh may ask for. Clearing
// the flag is what lets the next toolbar_ConnectPowerLogic attach again.
void toolbar_DisconnectPowerLogic(T_Toolbar &ioToolbar) {
    powerlogic_Detach(ioToolbar.mPowerLogic);
    ioToolbar.mPowerLogicHeld = false;
}

// The document is asked for on each call and not kept, so the commands follow the user to another
// design. A handle of 0 means that no document is active.
uint32_t toolbar_Document(T_Toolbar &ioToolbar) {
    toolbar_ConnectPowerLogic(ioToolbar);
    uint32_t document =
        powerlogic_GetObject(ioToolbar.mPowerLogic, kPowerLogicApplication, PL_APP_ACTIVE_DOCUMENT);
    if (document == 0)
        throw PowerLogicFailure("PowerLogic has no active document");
    return document;
}

std::string toolbar_DesignPath(T_Toolbar &ioToolbar) {
    return powerlogic_GetText(ioToolbar.mPowerLogic, toolbar_Document(ioToolbar), PL_DOC_FULL_NAME);
}

// Returns the handle of the collection, not its items: powerlogic_Items lists them and
// PL_COLLECTION_COUNT counts them. Callers here pass an empty name when only the type matters.
uint32_t toolbar_Query(T_Toolbar &ioToolbar, int32_t inType, const std::string &inName,
                       bool inSelectedOnly) {
    uint32_t document = toolbar_Document(ioToolbar);
    return powerlogic_CallForObject(ioToolbar.mPowerLogic, document, PL_DOC_QUERY,
                                    {T_PowerLogicValue::Long(inType),
                                     T_PowerLogicValue::Text(inName),
                                     T_PowerLogicValue::Boolean(inSelectedOnly)});
}

// Reads the PL_DEFAULT text of each object found, with one call per object. The names keep the
// collection's order and duplicates stay in; an empty collection gives an empty list.
std::vector<std::string> toolbar_QueryNames(T_Toolbar &ioToolbar, int32_t inType,
                                            bool inSelectedOnly) {
    std::vector<uint32_t> items;
    std::vector<std::string> names;
    powerlogic_Items(ioToolbar.mPowerLogic, toolbar_Query(ioToolbar, inType, "", inSelectedOnly),
                     items);
    for (uint32_t item : items)
        names.push_back(powerlogic_GetText(ioToolbar.mPowerLogic, item, PL_DEFAULT));
    return names;
}

// Only S_OK passes: any other value throws, positive ones included. The cast to unsigned gives the
// usual spelling of a result code, so -2147467259 is shown as 0x80004005.
void simulator_Check(int32_t inResult, const char *inMethod) {
    if (inResult == KORVA_AUTOMATION_S_OK)
        return;
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(inResult));
    throw SimulatorFailure(std::string("KORVA: ") + inMethod + " failed (" + code + ")");
}

// Copies the text before freeing it and then clears the caller's pointer, so a second take gives
// "" and does not free twice. Callers take their texts before simulator_Check, because a throw
// from the check would otherwise leak them.
std::string simulator_Take(char *&ioText) {
    std::string text = ioText != nullptr ? ioText : "";
    KorvaAutomation_FreeText(ioText);
    ioText = nullptr;
    return text;
}

// Connects on first use. The toolbar keeps ownership of the pointer, and toolbar_DropSimulator
// ends its life, so callers ask for it again in each command and do not store it.
KorvaAutomation *toolbar_Simulator(T_Toolbar &ioToolbar) {
    if (ioToolbar.mSimulator == nullptr) {
        char reason[512];
        ioToolbar.mSimulator = KorvaAutomation_Connect(reason, sizeof reason);
        if (ioToolbar.mSimulator == nullptr)
            throw SimulatorFailure(std::string("KORVA: ") + reason);
    }
    return ioToolbar.mSimulator;
}

void toolbar_DropSimulator(T_Toolbar &ioToolbar) {
    if (ioToolbar.mSimulator != nullptr)
        KorvaAutomation_Disconnect(ioToolbar.mSimulator);
    // With the pointer cleared, the next toolbar_Simulator makes a new connection. The netlist
    // fields of the toolbar are left as they are.
    ioToolbar.mSimulator = nullptr;
}

// Only whether the call gets through counts here; a simulator without a circuit is alive too. With
// no connection held the answer is false and none is made.
bool toolbar_SimulatorAlive(T_Toolbar &ioToolbar) {
    int16_t loaded = 0;
    if (ioToolbar.mSimulator == nullptr)
        return false;
    if (KorvaAutomation_IsCircuitLoaded(ioToolbar.mSimulator, &loaded) == KORVA_AUTOMATION_S_OK)
        return true;
    toolbar_DropSimulator(ioToolbar);
    return false;
}

bool toolbar_CircuitLoaded(T_Toolbar &ioToolbar) {
    int16_t loaded = 0;
    if (ioToolbar.mSimulator == nullptr)
        return false;
    if (KorvaAutomation_IsCircuitLoaded(ioToolbar.mSimulator, &loaded) != KORVA_AUTOMATION_S_OK) {
        // A failed call is taken as a lost connection. Dropping it here keeps later commands from
        // using it, and they connect afresh through toolbar_Simulator.
        toolbar_DropSimulator(ioToolbar);
        return false;
    }
    return loaded != 0;
}

// Starts the simulator when none is held, and throws when the word is refused, so a list of words
// stops at the first failure.
void toolbar_RunWord(T_Toolbar &ioToolbar, const char *inWord) {
    simulator_Check(KorvaAutomation_RunMenuCommand(toolbar_Simulator(ioToolbar), inWord),
                    "RunMenuCommand");
}

void toolbar_BringSimulatorForward(T_Toolbar &ioToolbar) {
    simulator_Check(KorvaAutomation_BringToForeground(toolbar_Simulator(ioToolbar)),
                    "BringToForeground");
}

// Goes through the action numbers from 0 to ACTION_COUNT - 1, so the enumeration must stay without
// gaps. toolbar_InAnalysisGroup alone decides which actions belong, and a new action needs no
// change here.
void toolbar_SetAnalysisGroup(const T_ToolbarView &inView, bool inEnabled) {
    for (int action = 0; action < ACTION_COUNT; action++)
        if (toolbar_InAnalysisGroup(static_cast<T_ToolbarAction>(action)))
            inView.mEnable(static_cast<T_ToolbarAction>(action), inEnabled);
}

// Runs netxfer on the active design and loads its result into the simulator. An empty schematic
// ends the command before either program is touched; the later outcomes each set a status text and
// then meet again at the end, where the windows are put in order.
void toolbar_NetlistCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    if (powerlogic_GetNumber(ioToolbar.mPowerLogic,
                             toolbar_Query(ioToolbar, kPowerLogicGate, "", false),
                             PL_COLLECTION_COUNT) == 0) {
        inView.mStatus("An empty schematic can't be netlisted");
        return;
    }
    // A held connection may have died since the last command, so it is tried first.
    // toolbar_SimulatorAlive drops a dead one, and the other branch then connects before netxfer
    // is started.
    if (toolbar_SimulatorAlive(ioToolbar)) {
        if (toolbar_CircuitLoaded(ioToolbar) && toolbar_CircuitLoaded(ioToolbar))
            toolbar_RunWord(ioToolbar, "closeall");
    } else {
        toolbar_Simulator(ioToolbar);
    }
    inView.mStatus("Netlisting...");
    // The toolbar lets go of PowerLogic while netxfer runs, as the back annotation does too. Until
    // it is connected again, no query may be made, since toolbar_Document would attach at once.
    toolbar_DisconnectPowerLogic(ioToolbar);
    int exitStatus = 0;
    const int failure = runNetxfer(ioToolbar, false, exitStatus);
    // PowerLogic is taken up again whatever became of netxfer.
    toolbar_ConnectPowerLogic(ioToolbar);
    if (failure != 0) {
        inView.mStatus(std::string("netxfer could not be started: ") + strerror(failure));
    } else if (exitStatus != 0) {
        // The files beside the design may be those of an earlier run: load none of them.
        inView.mStatus("Netlisting failed (netxfer ended with " + std::to_string(exitStatus) + ")");
    } else {
        inView.mStatus("Loading netlist");
        // Kept for toolbar_RefreshCommands, which compares it with the active design's file to see
        // whether the loaded circuit belongs to that design. The path is read after the reconnect,
        // from the document active at that moment.
        ioToolbar.mLoadedNetlist = powerlogic_DesignFile(toolbar_DesignPath(ioToolbar), ".nsx");
        int16_t loaded = 0;
        // The call can succeed and still load nothing, so its result and the loaded flag are
        // checked separately: the first throws, the second only changes the status text.
        simulator_Check(KorvaAutomation_LoadCircuit(toolbar_Simulator(ioToolbar),
                                                    ioToolbar.mLoadedNetlist.c_str(), &loaded),
                        "LoadCircuit");
        if (loaded == 1) {
            toolbar_RunWord(ioToolbar, "showpattern");
            toolbar_RunWord(ioToolbar, "shownetlist");
            toolbar_SetAnalysisGroup(inView, true);
            toolbar_LoadNameMaps(ioToolbar, inView);
            inView.mStatus("Netlist loaded");
            // Set last. If one of the words or the name maps throws during the first load, the
            // flag stays false and toolbar_RefreshCommands keeps its hands off the buttons.
            ioToolbar.mNetlistLoaded = true;
        } else {
            inView.mStatus("Netlist not loaded, see the KORVA report");
        }
    }
    // The order matters: the simulator comes to the front first and the toolbar then goes above
    // it. This also happens after a failed netlisting.
    toolbar_BringSimulatorForward(ioToolbar);
    inView.mToTop();
}

// Runs netxfer with its "backannotate" argument and reports the outcome. A start error and an exit
// status share one wording, so a 2 from either reads "Backannotation error 2".
void toolbar_BackAnnotateCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    toolbar_DisconnectPowerLogic(ioToolbar);
    int exitStatus = 0;
    const int failure = runNetxfer(ioToolbar, true, exitStatus);
    std::string text = "Edit component attributes to see KORVA information";
    if (failure != 0)
        text = "Backannotation error " + std::to_string(failure);
    else if (exitStatus != 0)
        text = "Backannotation error " + std::to_string(exitStatus);
    // Connected again before the text is shown. If this throws, the connection failure is what the
    // user sees and not the outcome of netxfer.
    toolbar_ConnectPowerLogic(ioToolbar);
    inView.mStatus(text);
}

// Sends the action's words in their order. The kind decides what surrounds them:
// ACTION_FORWARD_AFTER raises the simulator after the words and the other kinds before them, while
// ACTION_RUN also shows a waiting text.
void toolbar_SimulatorCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView,
                              T_ToolbarAction inAction) {
    const T_ToolbarActionInfo &action = toolbar_Action(inAction);
    if (action.mKind == ACTION_RUN)
        inView.mStatus("Please wait for end of simulation...");
    if (action.mKind != ACTION_FORWARD_AFTER)
        toolbar_BringSimulatorForward(ioToolbar);
    for (const char *word : action.mWords)
        toolbar_RunWord(ioToolbar, word);
    if (action.mKind == ACTION_FORWARD_AFTER)
        toolbar_BringSimulatorForward(ioToolbar);
    // Clears the waiting text. When a word throws, this line is not reached and the text stays
    // until the failure replaces it.
    if (action.mKind == ACTION_RUN)
        inView.mStatus(" ");
}

void toolbar_RefreshCommands(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    // The closing flag matters because the queries below attach to PowerLogic when nothing is
    // held. Without it, a late hint would take up the connection that toolbar_Close has just given
    // back.
    if (!ioToolbar.mNetlistLoaded || ioToolbar.mClosing)
        return;
    try {
        const bool loaded = toolbar_CircuitLoaded(ioToolbar);
        const bool same = powerlogic_DesignFile(toolbar_DesignPath(ioToolbar), ".nsx") ==
                          ioToolbar.mLoadedNetlist;
        const bool empty =
            powerlogic_GetNumber(ioToolbar.mPowerLogic,
                                 toolbar_Query(ioToolbar, kPowerLogicGate, "", false),
                                 PL_COLLECTION_COUNT) == 0;
        // All three facts are gathered before any button changes, so a failure on the way leaves
        // the buttons as they were.
        const T_Refresh refresh = toolbar_Refresh(loaded, same, empty);
        toolbar_SetAnalysisGroup(inView, refresh.mAnalysisGroup);
        inView.mEnable(ACTION_NETLIST_RUN, refresh.mNetlist);
        inView.mEnable(ACTION_PROBE_DYNAMIC, refresh.mProbe);
    } catch (const PowerLogicFailure &) {
        // Dropping the connection keeps a dead one from being used again; the next refresh
        // attaches anew.
        toolbar_DisconnectPowerLogic(ioToolbar);
    } catch (const SimulatorFailure &) {
        toolbar_DropSimulator(ioToolbar);
    }
}

// Unlike the refresh, this lets a simulator failure through to the caller. With no connection both
// counts stay 0, and the rules are applied to "no parameters, no sweep defined".
void toolbar_ApplySweepRules(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    int32_t count = 0;
    int16_t defined = 0, result = 0;
    // Without a simulator there is no circuit, and opening a menu starts none.
    if (ioToolbar.mSimulator != nullptr) {
        simulator_Check(KorvaAutomation_GetDotParamCount(ioToolbar.mSimulator, &count),
                        "GetDotParamCount");
        simulator_Check(
            KorvaAutomation_CheckSweepParameters(ioToolbar.mSimulator, &defined, &result),
            "CheckSweepParameters");
    }
    const T_SweepEnabling enabling = toolbar_SweepEnabling(count, defined > 0);
    for (T_ToolbarAction action :
         {ACTION_TRANSIENT_SWEEP, ACTION_AC_SWEEP, ACTION_DC_SWEEP, ACTION_NOISE_SWEEP})
        inView.mEnable(action, enabling.mSweepRuns);
    inView.mEnable(ACTION_TOOLS_SWEEP, enabling.mSweepForm);
    for (T_ToolbarAction action :
         {ACTION_TOOLS_MONTE_CARLO, ACTION_TRANSIENT_MONTE_CARLO, ACTION_AC_MONTE_CARLO,
          ACTION_NOISE_MONTE_CARLO, ACTION_DC_MONTE_CARLO})
        inView.mEnable(action, enabling.mMonteCarlo);
}

void toolbar_Close(T_Toolbar &ioToolbar) {
    try {
        // Asked only while a connection is held, so a second close does not end the job twice. A
        // failure is swallowed because the detach and the closing flag must follow in any case.
        if (ioToolbar.mPowerLogicHeld)
            powerlogic_Call(ioToolbar.mPowerLogic, kPowerLogicApplication, PL_APP_END_JOB);
    } catch (const PowerLogicFailure &) {
    }
    toolbar_DisconnectPowerLogic(ioToolbar);
    ioToolbar.mClosing = true;
}

namespace {

// A circuit parameter's name and expression.
void dotParameter(KorvaAutomation *inSimulator, int32_t inIndex, std::string &outName,
                  std::string &outExpression) {
    char *name = nullptr, *expression = nullptr;
    double value = 0;
    int16_t result = 0;
    int32_t status =
        KorvaAutomation_GetDotParamAt(inSimulator, inIndex, &name, &expression, &value, &result);
    // Both texts are taken before the status is checked, so they are freed even when the call
    // failed.
    outName = simulator_Take(name);
    outExpression = simulator_Take(expression);
    simulator_Check(status, "GetDotParamAt");
}

std::string withUnit(KorvaAutomation *inSimulator, double inValue) {
    char *text = nullptr, *returned = nullptr;
    int32_t status = KorvaAutomation_ConvertE3toK(inSimulator, inValue, &text, 10, &returned);
    // The call hands out two texts. Only the first is the result, but the second must be taken as
    // well to free it.
    simulator_Take(returned);
    std::string converted = simulator_Take(text);
    simulator_Check(status, "ConvertE3toK");
    return converted;
}

double withoutUnit(KorvaAutomation *inSimulator, const std::string &inText) {
    double value = 0;
    int16_t result = 0;
    simulator_Check(KorvaAutomation_ConvertKtoE3(inSimulator, inText.c_str(), &value, &result),
                    "ConvertKtoE3");
    return value;
}

// There are two ways to fail: the call itself, and a call that succeeds but reports nothing
// written. The second throws a plain runtime_error, which a handler for SimulatorFailure does not
// catch.
void updatePattern(KorvaAutomation *inSimulator, const std::string &inKey,
                   const std::string &inLine) {
    int16_t done = 0;
    simulator_Check(KorvaAutomation_UpdatePatternFileEx(inSimulator, inKey.c_str(), inLine.c_str(),
                                                        1, 1, 1, &done),
                    "UpdatePatternFileEx");
    if (done == 0)
        throw std::runtime_error("KORVA: the pattern file's " + inKey + " line was not written");
}

} // namespace

std::vector<std::string> toolbar_SweepParameters(T_Toolbar &ioToolbar) {
    KorvaAutomation *simulator = toolbar_Simulator(ioToolbar);
    int32_t count = 0;
    simulator_Check(KorvaAutomation_GetDotParamCount(simulator, &count), "GetDotParamCount");
    // A negative count is raised to 0 before the cast, since -1 as a size_t would ask for an
    // enormous list. The position of a name here is the index that toolbar_SweepOf expects.
    std::vector<std::string> names(static_cast<size_t>(std::max(count, 0)));
    std::string expression;
    for (int32_t i = 0; i < count; i++)
        dotParameter(simulator, i, names[static_cast<size_t>(i)], expression);
    return names;
}

// Always fills in the nominal expression of the parameter at that index. The sweep fields are
// filled only when the sweep defined in the simulator is for inName; otherwise mDefined stays
// false.
T_SweepShown toolbar_SweepOf(T_Toolbar &ioToolbar, int inParameter, const std::string &inName) {
    KorvaAutomation *simulator = toolbar_Simulator(ioToolbar);
    T_SweepShown shown;
    std::string name;
    dotParameter(simulator, inParameter, name, shown.mNominal);

    double value = 0;
    int16_t defined = 0, result = 0;
    simulator_Check(KorvaAutomation_CheckSweepParameters(simulator, &defined, &result),
                    "CheckSweepParameters");
    if (defined == 0)
        return shown;
    char *swept = nullptr;
    int32_t index = 0, style = 0;
    double start = 0, stop = 0, step = 0;
    int32_t status = KorvaAutomation_GetSweepParameters(simulator, &swept, &index, &style, &start,
                                                        &stop, &step, &result);
    const std::string sweptName = simulator_Take(swept);
    simulator_Check(status, "GetSweepParameters");
    // The sweep belongs to another parameter, and its values must not appear under this one. The
    // comparison is exact, upper and lower case included.
    if (sweptName != inName)
        return shown;
    shown.mDefined = true;
    shown.mStyle = style;
    if (style == 2) {
        int32_t count = 0;
        simulator_Check(KorvaAutomation_GetSweepListCount(simulator, &count, &result),
                        "GetSweepListCount");
        for (int32_t i = 0; i < count; i++) {
            char *text = nullptr;
            status = KorvaAutomation_GetValueListSweepAt(simulator, i, &text, &value, &result);
            // A space follows each value, the last one too: values 1 and 2 become "1 2 ". The text
            // is taken before the check so that a failure does not leak it.
            shown.mList += simulator_Take(text) + " ";
            simulator_Check(status, "GetValueListSweepAt");
        }
    } else {
        shown.mStart = withUnit(simulator, start);
        shown.mStop = withUnit(simulator, stop);
        shown.mStep = withUnit(simulator, step);
    }
    return shown;
}

std::string toolbar_ApplySweep(T_Toolbar &ioToolbar, const std::string &inType,
                               const std::string &inParameter, const std::string &inStart,
                               const std::string &inEnd, const std::string &inStep,
                               const std::string &inList) {
    KorvaAutomation *simulator = toolbar_Simulator(ioToolbar);
    const std::string line = toolbar_StepLine(inType, inParameter, inStart, inEnd, inStep, inList);
    int16_t result = 0;
    // Linear is passed as 1 and log as 2, which is not the numbering of T_SweepShown's mStyle,
    // where 2 is a list. A type that is none of the three defines nothing, but its pattern lines
    // are still written below.
    if (inType == kLinearSweep || inType == kLogSweep)
        simulator_Check(KorvaAutomation_DefineLinOrLogSweepParameters(
                            simulator, inParameter.c_str(), inType == kLinearSweep ? 1 : 2,
                            withoutUnit(simulator, inStart), withoutUnit(simulator, inEnd),
                            withoutUnit(simulator, inStep), &result),
                        "DefineLinOrLogSweepParameters");
    else if (inType == kListSweep)
        simulator_Check(KorvaAutomation_DefineListSweepParameters(simulator, inParameter.c_str(),
                                                                  inList.c_str(), &result),
                        "DefineListSweepParameters");
    // The lines are written one by one, and a failure stops there with the earlier ones already in
    // the pattern file.
    for (const auto &[key, text] : toolbar_SweepUpdates(line))
        updatePattern(simulator, key, text);
    return line;
}

// Only the pattern file is changed; no define call goes to the simulator, unlike for a sweep. The
// line is formed before a simulator is connected.
std::string toolbar_ApplyMonteCarlo(T_Toolbar &ioToolbar, const std::string &inRuns) {
    const std::string line = toolbar_MonteCarloLine(inRuns);
    updatePattern(toolbar_Simulator(ioToolbar), ".RUNMONTECARLO", line);
    return line;
}
