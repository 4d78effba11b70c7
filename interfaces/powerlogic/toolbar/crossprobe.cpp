// Cross-probing between the schematic and the simulator's waveform windows, and the lists of
// the selected signals. Names cross through the maps the netlister leaves in the name-map file.
#include "platform/profile.h"
#include "toolbar_session.h"

namespace {

// The status of the add commands: lists up to this length fit the status bar.
constexpr size_t kStatusListLength = 41;
// Both lists fit the two panels up to this length.
constexpr size_t kPanelListLength = 25;
// One blink is a clear and a mark with a pause after each, so a sheet takes 5 * 2 * 300 = 3000
// milliseconds.
constexpr int kBlinks = 5;
constexpr int kBlinkMilliseconds = 300;
constexpr int kMessageMilliseconds = 1000;

// The selected object under both its names. mMessage is filled by schematicSelection when nothing
// or too much is selected; simulatorSelection leaves it empty, and there mKind alone tells whether
// a trace was found.
struct T_Selection {
    T_SignalKind mKind = SIGNAL_NONE;
    std::string mSchematic, mSimulator, mMessage;
};

// A builder's answer: false with its message, true with the list (or the message).
struct T_Built {
    // True means that something was selected, not that a signal was added: currentBuilder answers
    // true with a message when none of the gates is passive.
    bool mAny = false;
    std::string mText;
};

// Connects first, since the job call and the queries that follow go through mPowerLogic. Each
// command pairs this with probeEnds.
void probeBegins(T_Toolbar &ioToolbar) {
    toolbar_ConnectPowerLogic(ioToolbar);
    powerlogic_Call(ioToolbar.mPowerLogic, kPowerLogicApplication, PL_APP_BEGIN_JOB);
}

void probeEnds(T_Toolbar &ioToolbar) {
    powerlogic_Call(ioToolbar.mPowerLogic, kPowerLogicApplication, PL_APP_END_JOB);
}

// Empties the shared list and hands it to the form with false. The builders append to mSignals, so
// without this the groups of the previous command would stay in front of the new ones.
void clearSignals(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    ioToolbar.mSignals.clear();
    inView.mSignalForm(false, ioToolbar.mSignals);
}

// The name goes to the simulator as it stands, so callers also pass expressions such as I(R1) or
// V(A,B).
void showNet(T_Toolbar &ioToolbar, const std::string &inName) {
    simulator_Check(KorvaAutomation_DispatchShowNet(toolbar_Simulator(ioToolbar), inName.c_str()),
                    "DispatchShowNet");
}

// Goes by the first letter, in upper case: R12 passes, Q3, r12 and an empty name do not. Callers
// pass the simulator's name, not the schematic's.
bool isPassive(const std::string &inName) {
    return !inName.empty() && (inName[0] == 'R' || inName[0] == 'L' || inName[0] == 'C');
}

// The trace selected in the simulator, by its schematic name.
T_Selection simulatorSelection(T_Toolbar &ioToolbar) {
    // Starts as null, so that simulator_Take has a defined pointer even if the call sets nothing.
    // The string is taken before the status is checked, so it is dealt with whatever the check
    // does.
    char *trace = nullptr;
    int32_t status = KorvaAutomation_GetSelectedSignalName(toolbar_Simulator(ioToolbar), &trace);
    const std::string name = simulator_Take(trace);
    simulator_Check(status, "GetSelectedSignalName");
    T_Selection selection;
    // Fills mSimulator as well as the kind, so it must run before the mapping below reads that
    // name. Gates are looked up among the components, and every other kind, SIGNAL_NONE included,
    // among the nets.
    selection.mKind = toolbar_ClassifyTrace(name, selection.mSimulator);
    selection.mSchematic = selection.mKind == SIGNAL_GATE
                               ? toolbar_ToSchematic(ioToolbar.mComponents, selection.mSimulator)
                               : toolbar_ToSchematic(ioToolbar.mNets, selection.mSimulator);
    return selection;
}

// Reads the selected nets and gates and keeps the first of each kind. Two nets without a gate
// count as the first net, with no message; a net together with a gate gives SIGNAL_SEVERAL.
T_Selection schematicSelection(T_Toolbar &ioToolbar) {
    const std::vector<std::string> nets = toolbar_QueryNames(ioToolbar, kPowerLogicNet, true);
    const std::vector<std::string> gates = toolbar_QueryNames(ioToolbar, kPowerLogicGate, true);
    T_Selection selection;
    if (nets.empty() && gates.empty()) {
        selection.mMessage = "No signal or gate selected";
        return selection;
    }
    if (!nets.empty()) {
        selection.mKind = SIGNAL_NET;
        selection.mSchematic = nets[0];
        selection.mSimulator = toolbar_ToSimulator(ioToolbar.mNets, nets[0]);
    }
    // Overwrites what the net left in the selection. With both present the names are the gate's,
    // but the kind is replaced once more below, so the tests for a net or a gate in
    // toolbar_ProbeCommand both fail.
    if (!gates.empty()) {
        selection.mKind = SIGNAL_GATE;
        selection.mSchematic = gates[0];
        selection.mSimulator = toolbar_GateToSimulator(ioToolbar.mComponents, gates[0]);
    }
    if (!nets.empty() && !gates.empty()) {
        selection.mKind = SIGNAL_SEVERAL;
        selection.mMessage = "More than one element has selected";
    }
    return selection;
}

// Makes the objects of that type and name blink on every sheet that holds them.
void blink(T_Toolbar &ioToolbar, const T_ToolbarView &inView, int32_t inType,
           const std::string &inName) {
    const T_PowerLogic &link = ioToolbar.mPowerLogic;
    const uint32_t document = toolbar_Document(ioToolbar);
    auto mark = [&](int32_t inMarkType, const std::string &inMarkName, bool inOn) {
        powerlogic_Invoke(link, document, PL_DOC_MARK, PL_METHOD,
                          {T_PowerLogicValue::Long(inMarkType), T_PowerLogicValue::Text(inMarkName),
                           T_PowerLogicValue::Boolean(inOn)});
    };
    // Clears the marks of earlier probes, whatever their type or name, before the new object is
    // marked.
    mark(kPowerLogicAnyObject, "", false);
    powerlogic_Put(link, kPowerLogicApplication, PL_APP_VISIBLE, T_PowerLogicValue::Boolean(true));
    std::vector<uint32_t> sheets;
    powerlogic_Items(link, powerlogic_GetObject(link, document, PL_DOC_SHEETS), sheets);
    for (uint32_t sheet : sheets) {
        const uint32_t found = powerlogic_CallForObject(link, sheet, PL_SHEET_QUERY,
                                                        {T_PowerLogicValue::Long(inType),
                                                         T_PowerLogicValue::Text(inName),
                                                         T_PowerLogicValue::Boolean(false)});
        // A sheet without the object is passed over before it is activated, so the view doesn't
        // jump to sheets that have nothing to show.
        if (found == 0 || powerlogic_GetNumber(link, found, PL_COLLECTION_COUNT) == 0)
            continue;
        // The view belongs to the document, not to the sheet, so the sheet is made active before
        // the view is asked to show what was found.
        powerlogic_Call(link, sheet, PL_SHEET_ACTIVATE);
        powerlogic_Call(link, powerlogic_GetObject(link, document, PL_DOC_VIEW),
                        PL_VIEW_SHOW_FOUND);
        // Each round clears first and marks last, so the object is still marked when the blinking
        // ends.
        for (int i = 0; i < kBlinks; i++) {
            mark(inType, inName, false);
            inView.mPause(kBlinkMilliseconds);
            mark(inType, inName, true);
            inView.mPause(kBlinkMilliseconds);
        }
    }
}

// Sends each selected net to the simulator and collects the names twice: in the text, each after a
// blank, and in a new "Voltage" group of mSignals. With no net selected it adds no group.
T_Built voltageBuilder(T_Toolbar &ioToolbar) {
    const std::vector<std::string> nets = toolbar_QueryNames(ioToolbar, kPowerLogicNet, true);
    if (nets.empty())
        return {false, "No signal selected"};
    T_Built built{true, ""};
    ioToolbar.mSignals.push_back({"Voltage", {}});
    for (const std::string &net : nets) {
        std::string name = toolbar_ToSimulator(ioToolbar.mNets, net);
        // The text takes the name before ground is renamed. Nets that map to 0 and N5 give " 0 N5"
        // here, but GND and N5 in the group and in the simulator.
        built.mText += " " + name;
        if (name == "0")
            name = "GND";
        showNet(ioToolbar, name);
        ioToolbar.mSignals.back().second.push_back(name);
    }
    return built;
}

// As voltageBuilder, but for gates, with each name wrapped as a current: R1 becomes I(R1). Gates
// that are not passive are left out without a word as long as one other is added.
T_Built currentBuilder(T_Toolbar &ioToolbar) {
    const std::vector<std::string> gates = toolbar_QueryNames(ioToolbar, kPowerLogicGate, true);
    if (gates.empty())
        return {false, "No gate selected"};
    T_Built built{true, ""};
    ioToolbar.mSignals.push_back({"Current", {}});
    for (const std::string &gate : gates) {
        const std::string name = toolbar_ToSimulator(ioToolbar.mComponents, gate);
        if (!isPassive(name))
            continue;
        const std::string current = "I(" + name + ")";
        showNet(ioToolbar, current);
        built.mText += " " + current;
        ioToolbar.mSignals.back().second.push_back(current);
    }
    // The message takes the place of the list and the empty "Current" group stays. At 32
    // characters it is below kStatusListLength, so toolbar_AddCurrentsCommand shows it in the
    // status bar behind its title.
    if (ioToolbar.mSignals.back().second.empty())
        built.mText = "Can't add Current for Subcircuit";
    return built;
}

// One list in the status bar, or the signal form when it is too long.
void showList(T_Toolbar &ioToolbar, const T_ToolbarView &inView, const char *inTitle,
              const std::string &inList) {
    // Measures the list without its title, and strictly: 40 characters go to the status bar, 41 to
    // the form. The form shows mSignals rather than this text, so the builder must have filled it.
    if (inList.size() < kStatusListLength) {
        inView.mStatus(inTitle + inList);
    } else {
        inView.mStatus("");
        inView.mSignalForm(true, ioToolbar.mSignals);
    }
}

// An add command of one kind of signal.
void addOneList(T_Toolbar &ioToolbar, const T_ToolbarView &inView,
                T_Built (*inBuilder)(T_Toolbar &), const char *inTitle, bool inTrim) {
    // The order matters: the connection before the queries, the clearing before the builder
    // appends, and the builder before showList, which may hand mSignals to the form. Trimming
    // comes before the length is measured.
    probeBegins(ioToolbar);
    clearSignals(ioToolbar, inView);
    const T_Built built = inBuilder(ioToolbar);
    if (!built.mAny)
        inView.mStatus(built.mText);
    else
        showList(ioToolbar, inView, inTitle, inTrim ? toolbar_TrimList(built.mText) : built.mText);
    probeEnds(ioToolbar);
}

} // namespace

// Fills the two maps by which the probe commands translate names, so it has to run before them.
// Both are sections of the design's one .cfg file, which is read once.
void toolbar_LoadNameMaps(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    const std::string path = powerlogic_DesignFile(toolbar_DesignPath(ioToolbar), ".cfg");
    T_IniFile file;
    platform_IniLoad(path, file);
    inView.mStatus("Loading component name mapping...");
    toolbar_LoadNameMap(file, "CmpKORVAtoSCH", ioToolbar.mComponents);
    inView.mStatus(" ");
    inView.mStatus("Loading net name mapping...");
    toolbar_LoadNameMap(file, "NetKORVAtoSCH", ioToolbar.mNets);
    inView.mStatus(" ");
}

// Probes in either direction. A trace selected in the simulator wins and blinks in the schematic;
// without one, the schematic's selection is shown in the simulator.
void toolbar_ProbeCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    probeBegins(ioToolbar);
    clearSignals(ioToolbar, inView);
    T_Selection traced = simulatorSelection(ioToolbar);
    std::string message;
    if (traced.mKind == SIGNAL_NONE) {
        const T_Selection selected = schematicSelection(ioToolbar);
        toolbar_BringSimulatorForward(ioToolbar);
        // Covers the cases of nothing and of several selected; the branches below replace it for a
        // single net or gate.
        message = selected.mMessage;
        if (selected.mKind == SIGNAL_NET) {
            message = toolbar_NetSelectedText(selected.mSchematic, selected.mSimulator);
            showNet(ioToolbar, selected.mSimulator);
        } else if (selected.mKind == SIGNAL_GATE && isPassive(selected.mSimulator)) {
            showNet(ioToolbar, selected.mSimulator);
            message = "Gate " + selected.mSimulator + " selected, add/show I(" +
                      selected.mSimulator + ")";
        } else if (selected.mKind == SIGNAL_GATE) {
            message = "Only Resistor, Inductor or Capacitor can be selected";
        }
    } else {
        const bool net = traced.mKind == SIGNAL_NET;
        message = (net ? "Signal " : "Gate ") + traced.mSchematic + " selected";
        blink(ioToolbar, inView, net ? kPowerLogicNet : kPowerLogicGate, traced.mSchematic);
    }
    // The job ends before the message is shown and held for a second, so PowerLogic is not kept in
    // it during that pause.
    probeEnds(ioToolbar);
    inView.mStatus(message);
    inView.mHint(message);
    inView.mPause(kMessageMilliseconds);
}

// Works on exactly two nets; the initial message stands for none. Unlike the add commands it
// leaves mSignals and the signal form alone.
void toolbar_DifferentialVoltageCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    probeBegins(ioToolbar);
    const std::vector<std::string> nets = toolbar_QueryNames(ioToolbar, kPowerLogicNet, true);
    std::string message = "No signal selected";
    if (nets.size() == 1) {
        message = "Select two signals to add differential voltage";
    } else if (nets.size() > 2) {
        message = "More than two signals are selected";
    } else if (nets.size() == 2) {
        // The nets stand in the order in which the query returned them, and that order sets the
        // sign: A then B gives V(A,B), the voltage of A against B.
        const std::string expression = "V(" + toolbar_ToSimulator(ioToolbar.mNets, nets[0]) + "," +
                                       toolbar_ToSimulator(ioToolbar.mNets, nets[1]) + ")";
        showNet(ioToolbar, expression);
        message = "Add " + expression + " differential voltage";
    }
    inView.mStatus(message);
    probeEnds(ioToolbar);
}

void toolbar_AddVoltagesCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    addOneList(ioToolbar, inView, voltageBuilder, "Voltage list: ", true);
}

// The current list is shown as built, its leading blank kept.
void toolbar_AddCurrentsCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    addOneList(ioToolbar, inView, currentBuilder, "Current list: ", false);
}

// Runs both builders, so selected nets and gates are all sent to the simulator before the display
// is chosen. Currents come first, which puts their group above the voltages in mSignals.
void toolbar_AddSelectedCommand(T_Toolbar &ioToolbar, const T_ToolbarView &inView) {
    probeBegins(ioToolbar);
    clearSignals(ioToolbar, inView);
    const T_Built currents = currentBuilder(ioToolbar);
    const T_Built voltages = voltageBuilder(ioToolbar);
    const std::string currentList = toolbar_TrimList(currents.mText);
    const std::string voltageList = toolbar_TrimList(voltages.mText);
    if (!currents.mAny && !voltages.mAny) {
        inView.mStatus("No gate or signal selected");
    } else if (!currents.mAny) {
        showList(ioToolbar, inView, "Voltage list: ", voltageList);
    } else if (!voltages.mAny) {
        showList(ioToolbar, inView, "Current list: ", currentList);
    } else if (currentList.size() > kPanelListLength || voltageList.size() > kPanelListLength) {
        // One list over 25 characters sends both to the form: 25 and 25 still go to the panels, 26
        // and 3 do not.
        inView.mStatus("");
        inView.mSignalForm(true, ioToolbar.mSignals);
    } else {
        inView.mPanels(currentList, voltageList);
    }
    probeEnds(ioToolbar);
}
