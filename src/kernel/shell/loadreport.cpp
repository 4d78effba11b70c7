// Checks and summaries at the end of a load: DC paths of the analog nodes, undriven logic
// signals, warning statistics, element counts, the random seed and the release information.
#include "kernel/shell/loadreport.h"
#include "kernel/compiled/vord.h"

#include <sys/utsname.h>
#include <zlib.h>

#include <algorithm>

#include "kernel/compiled/ams.h"
#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/release.h"
#include "kernel/core/report.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/hdlside.h"
#include "kernel/logic/itf.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/udg.h"
#include "kernel/shell/compiler.h"
#include "kernel/shell/tcl.h"
#include "kernel/solver/ic.h"
#include "korva/messages.h"
#include "korva/random.h"
#include "korva/vhdlgen.h"
#include "korva/vprep.h"

namespace {

// A count of zero prints nothing, so a summary lists just the kinds the circuit contains. The
// seven-character column matches that of the warning summary.
void writeCount(const char *inLabel, int32_t inCount) {
    if (inCount != 0)
        KORVA_Message("%7d  %s\n", inCount, inLabel);
}

// One line per interface device of a list, under its count: its name and its model.
void writeInterfaceDevices(int32_t inCount, T_InterfaceDevice *(*inDevice)(int32_t)) {
    // The callback must return a device for each index from 0 to inCount - 1, because its result
    // is used without a null check. Callers therefore pass the count and the getter of the same
    // list.
    for (int32_t i = 0; i < inCount; i++) {
        const T_InterfaceDevice *device = inDevice(i);
        KORVA_Message("           %s (model %s)\n", device->mName, device->mModelName);
    }
}

} // namespace

// Gathers the counts afresh on each call from the device families, the circuit database and the
// logic counters. A result is a snapshot: it does not follow devices added later.
T_CircuitCounts circuit_GetCounts() {
    T_CircuitCounts counts = {};
    counts.mParameters = param_GetCount(&gCircuit.mParams, 0);
    counts.mSubcircuits = gCircuit.mSubcktInstanceCount;
    // This total still contains the VHDL-AMS quantities, which occupy node numbers too; the analog
    // summary subtracts them before printing.
    counts.mNodes = gCircuit.mNodeCount;
    counts.mCapacitors = capacitor_GetCount();
    counts.mDiodes = diode_GetCount();
    counts.mJfets = jfet_GetCount();
    counts.mCouplings = coupling_GetCount();
    counts.mInductors = inductor_GetCount();
    counts.mMosTransistors = mos_GetCount();
    counts.mBipolarTransistors = bjt_GetCount();
    counts.mResistors = resistor_GetCount();
    counts.mQuantities = ams_GetQuantityCount();
    counts.mVoltageSources = vsource_GetCount();
    counts.mCurrentSources = isource_GetCount();
    // Two kinds of compiled analog module share one count, so the summary shows them as a single
    // line.
    counts.mAnalogModules = vord_GetModuleCount() + zmodule_GetCount();
    counts.mVerilogInterfaces = itf_GetVerilogDeviceCount();
    counts.mVhdlInterfaces = itf_GetVhdlDeviceCount();
    counts.mVerilogNodes = gLogicCounters.mVerilogSignals;
    counts.mVerilogProcesses = gLogicCounters.mVerilogProcesses;
    counts.mDigitalModules = udg_GetInstanceCount();
    counts.mClocks = clock_GetCount();
    counts.mVhdlSignals = gLogicCounters.mVhdlSignals;
    counts.mVhdlPorts = vhdl_GetPortCount();
    counts.mVhdlProcesses = gLogicCounters.mVhdlProcesses;
    counts.mOutputDrivers = gLogicCounters.mDrivers;
    return counts;
}

// Works in two passes: the first counts what each element gives its nodes directly, the second
// lets well-connected nodes help their neighbours. Nodes from 1 up with fewer than two connections
// are returned in ascending order. Node numbers must lie between 0 and inNodeCount, since they
// index the tables unchecked. With no elements, every node except ground is returned.
std::vector<int32_t> dcpath_FindWeakNodes(int32_t inNodeCount,
                                          const std::vector<T_DcElement> &inElements) {
    // One extra slot makes the node number the index, with ground at 0. Ground collects a count
    // like the others, and the second pass uses it.
    std::vector<int32_t> count(static_cast<size_t>(inNodeCount) + 1, 0);
    // Marks nodes that a single resistive element or voltage source joins directly to ground. The
    // second pass reads it for voltage sources, where a high count alone is not enough.
    std::vector<int32_t> tied(count.size(), 0);
    for (const T_DcElement &element : inElements) {
        const int32_t *n = element.mNodes;
        switch (element.mKind) {
        case DC_RESISTIVE:
            count[n[0]]++;
            count[n[1]]++;
            if (n[0] == 0)
                tied[n[1]] = 1;
            if (n[1] == 0)
                tied[n[0]] = 1;
            break;
        // Each end gains one connection, but the second pass ignores these kinds, so nothing is
        // carried from one end to the other.
        case DC_CURRENT_SOURCE:
        case DC_DIODE:
            count[n[0]]++;
            count[n[1]]++;
            break;
        // An end whose other end is ground gets two connections at once, enough to keep it off the
        // weak list by itself. A source between two other nodes gives each of them one.
        case DC_VOLTAGE_SOURCE:
            count[n[0]]++;
            count[n[1]]++;
            if (n[0] == 0) {
                count[n[1]]++;
                tied[n[1]] = 1;
            } else if (n[1] == 0) {
                count[n[0]]++;
                tied[n[0]] = 1;
            }
            break;
        // The middle node of the three is left out on purpose of the count: a node attached to
        // nothing but such terminals stays at 0 and is reported as weak.
        case DC_MOS:
            count[n[0]]++;
            count[n[2]]++;
            break;
        case DC_THREE_TERMINAL:
            count[n[0]]++;
            count[n[1]]++;
            count[n[2]]++;
            break;
        // For contributions already added up by the caller: one node and the number of connections
        // it receives. The other two node slots are unused.
        case DC_CONNECTIONS:
            count[n[0]] += element.mConnections;
            break;
        }
    }
    // A resistive path or a voltage source carries a well-connected node to its other end.
    for (const T_DcElement &element : inElements) {
        // This is one sweep in list order, and a raised count is seen by the elements after it. It
        // must follow the complete first pass, because it judges nodes by their totals.
        const int32_t *n = element.mNodes;
        if (element.mKind == DC_RESISTIVE) {
            // At most one end gains. With resistors 0-1 and 1-2, the first pass gives nodes 0, 1
            // and 2 the counts 1, 2 and 1; the sweep lifts node 0 and then node 2 to 2, so none is
            // weak. A lone resistor between nodes 1 and 2 leaves both at 1, and both are weak.
            if (count[n[0]] > 1)
                count[n[1]]++;
            else if (count[n[1]] > 1)
                count[n[0]]++;
        } else if (element.mKind == DC_VOLTAGE_SOURCE) {
            // The far end gains just when the well-connected end is also tied to ground. With
            // sources 0-1 and 1-2, node 1 has count 3 and is tied, so node 2 rises from 1 to 2.
            // Had node 1 reached its count through two diodes instead, node 2 would stay at 1 and
            // be weak.
            if (count[n[0]] >= 2)
                count[n[1]] += tied[n[0]];
            else if (count[n[1]] >= 2)
                count[n[0]] += tied[n[1]];
        }
    }
    std::vector<int32_t> weak;
    // Starts at 1 because ground needs no path to itself.
    for (int32_t node = 1; node <= inNodeCount; node++)
        if (count[node] < 2)
            weak.push_back(node);
    return weak;
}

namespace {

// What the device families contribute to the DC connection counts.
std::vector<T_DcElement> deviceDcElements() {
    // Capacitors and coupled inductors are not entered: they add no DC connection, so a node
    // between two capacitors counts 0.
    std::vector<T_DcElement> elements;
    // Copies inCount consecutive integers starting at the given field. The node fields of each
    // instance head must therefore stay adjacent and in this order, and inCount may not exceed 3.
    auto add = [&](T_DcElementKind inKind, const int32_t *inNodes, int32_t inCount) {
        T_DcElement element = {inKind, {0, 0, 0}, 0};
        for (int32_t i = 0; i < inCount; i++)
            element.mNodes[i] = inNodes[i];
        elements.push_back(element);
    };
    for (int32_t i = 0; i < resistor_GetCount(); i++)
        add(DC_RESISTIVE, &reinterpret_cast<T_TwoNodeInstance *>(resistor_GetInstance(i))->mNode1,
            2);
    for (int32_t i = 0; i < inductor_GetCount(); i++)
        add(DC_RESISTIVE,
            &reinterpret_cast<T_InductorInstanceHead *>(inductor_GetInstance(i))->mNode1, 2);
    for (int32_t i = 0; i < isource_GetCount(); i++)
        add(DC_CURRENT_SOURCE,
            &reinterpret_cast<T_CurrentSourceHead *>(isource_GetInstance(i))->mNodePlus, 2);
    for (int32_t i = 0; i < vsource_GetCount(); i++)
        add(DC_VOLTAGE_SOURCE,
            &reinterpret_cast<T_VoltageSourceHead *>(vsource_GetInstance(i))->mNodePlus, 2);
    for (int32_t i = 0; i < mos_GetCount(); i++)
        add(DC_MOS, &reinterpret_cast<T_MosInstanceHead *>(mos_GetInstance(i))->mDrain, 3);
    // Takes the first three of the four nodes; the fourth adds no connection.
    for (int32_t i = 0; i < bjt_GetCount(); i++)
        add(DC_THREE_TERMINAL, reinterpret_cast<T_FourNodeInstance *>(bjt_GetInstance(i))->mNodes,
            3);
    for (int32_t i = 0; i < jfet_GetCount(); i++)
        add(DC_THREE_TERMINAL, reinterpret_cast<T_ThreeNodeInstance *>(jfet_GetInstance(i))->mNodes,
            3);
    for (int32_t i = 0; i < diode_GetCount(); i++)
        add(DC_DIODE, &reinterpret_cast<T_TwoNodeInstance *>(diode_GetInstance(i))->mNode1, 2);
    // A path to ground that is already registered and not disabled counts as two connections, so
    // its node is not reported and given a second path.
    for (int32_t i = 0; i < dcpath_GetCount(); i++) {
        const T_ForcedValue *path = dcpath_GetEntry(i);
        if ((path->mFlags & IC_DISABLED) == 0)
            elements.push_back({DC_CONNECTIONS, {path->mUnknown, 0, 0}, 2});
    }
    // Sums, per node, the connections from compiled modules, interfaces and disciplines, so that
    // each node yields at most one element for all of them.
    std::vector<int32_t> modules(static_cast<size_t>(gCircuit.mNodeCount) + 1, 0);
    vord_CountNodeConnections(modules.data());
    zmodule_CountNodeConnections(modules.data());
    // A driven interface node has the output stage's resistive path to its levels.
    for (int32_t i = 0; i < itf_GetVerilogDeviceCount() + itf_GetVhdlDeviceCount(); i++) {
        // The index runs through both lists, Verilog devices first. With 2 Verilog and 3 VHDL
        // devices, index 2 is VHDL device 0.
        int32_t verilog = itf_GetVerilogDeviceCount();
        const T_InterfaceDevice *device =
            i < verilog ? itf_GetVerilogDevice(i) : itf_GetVhdlDevice(i - verilog);
        // The range test precedes the indexing: ground and numbers beyond the analog nodes have no
        // place in this count.
        if (device->mHasDrivers && device->mMixedNode > 0 &&
            device->mMixedNode <= gCircuit.mNodeCount)
            modules[device->mMixedNode] += 2;
    }
    // A node bound to a net of a compiled unit's discipline is one of the unit's equations.
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++)
        if ((nametable_GetRecord(&gCircuit.mAnalogNodes, node)->mNameFlags & NODE_DISCIPLINE) != 0)
            modules[node] += 2;
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++)
        if (modules[node] > 0)
            elements.push_back({DC_CONNECTIONS, {node, 0, 0}, modules[node]});
    return elements;
}

} // namespace

// The quantities of compiled units are unknowns of their own equations, not nodes that need a
// path to ground.
int16_t circuit_CheckDcConnections() {
    // Must run after the interfaces are built, since their driven nodes count as connected, and
    // before the matrix is linked. The weak nodes are computed in full before the loop, so paths
    // appended inside it do not change the list being walked.
    double gmindc = gCircuit.mOptions.mGmindc.mValue;
    for (int32_t node : dcpath_FindWeakNodes(gCircuit.mNodeCount, deviceDcElements())) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        if ((record->mConnection & (NODE_UNIT_QUANTITY | NODE_AMS_QUANTITY)) != 0)
            continue;
        const char *name = record->mName;
        // The path is appended before the warning, so the node gets it whatever the warning call
        // returns. If no entry can be had, the node is still warned about, but the line announcing
        // the resistor is left out.
        T_ForcedValue *path = dcpath_Append();
        if (path != nullptr) {
            path->mUnknown = node;
            path->mConductance = gmindc;
        }
        if (KORVA_TypedWarning(WARNING_HZ, "less than two DC connections for node '%s'\n", name) &&
            path != nullptr)
            KORVA_Message("\tFor operating point analyse, a %g Ohms resistor (1/GMINDC) will be "
                          "added between node '%s' and Ground\n",
                          1.0 / gmindc, name);
    }
    // Weak nodes do not stop a load: the result is 1 in every case.
    return 1;
}

void logic_ReportUndrivenSignals() {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        // Signals without a solve function are passed over, and either flag is enough to count as
        // driven, be it by logic or by an interface.
        if (signal->mView.mSolve == nullptr ||
            (signal->mFlags & (kSignalDriven | kSignalInterfaceDriven)) != 0)
            continue;
        if (KORVA_TypedWarning(WARNING_HZ,
                               "signal '%s' is not driven by any gate or process "
                               "output.\n",
                               signal->mName))
            KORVA_Message("It may stay unaffected (U), unknown (X), high impedance (Z)... or "
                          "with its declaration initial value\n");
    }
}

// The rows of the table are indexed by warning class, so a new class needs its row at the same
// position, and the miscellaneous class must stay last.
void report_WarningSummary() {
    // The quoted class names keep the columns they have always had.
    static const char *const kLines[KORVA_WARNING_CLASS_COUNT][2] = {
        {"   'DEVGEO'", "Device dimension out of recommended bounds."},
        {" 'DEVPARAM'", "Unsupported/unknown device parameter, ignored."},
        {"    'SHORT'", "Device shorted."},
        {"  'MODPARAM'", "Unsupported/unknown model parameter, ignored."},
        {"    'MODLIM'", "Model parameter out of recommended bounds."},
        {"        'HZ'", "High impedance spice node."},
        {" 'DIRECTIVE'", "Unsupported/erroneous directive parameter, ignored."},
        {"   'VERILOG'", "Verilog warning."},
        {"      'VHDL'", "VHDL warning."},
        {"      'MISC'", "Miscellaneous warning."},
    };
    int32_t classified = 0;
    for (int32_t i = 0; i < KORVA_WARNING_CLASS_COUNT; i++) {
        const T_WarningCounter &counter = gCircuit.mWarnings[i];
        // Warnings given without a class are counted as miscellaneous.
        int32_t count = i < WARNING_MISC ? counter.mCount : gWarningCount - classified;
        // Added after the count is taken, so the miscellaneous row subtracts just the classes
        // before it. With 10 warnings in all, 3 for 'HZ' and 2 for 'VERILOG', it shows 5, even if
        // its own counter holds 1. The filtered number is what exceeds the class limit: 12 counted
        // with a limit of 10 gives 2.
        classified += counter.mCount;
        if (count > 0)
            KORVA_Message("%7d%s warning(s), %5d filtered: %s\n", count, kLines[i][0],
                          std::max(0, counter.mCount - counter.mLimit), kLines[i][1]);
    }
}

void report_AnalogSummary() {
    T_CircuitCounts counts = circuit_GetCounts();
    // Nodes and voltage sources alone decide whether there is an analog part, the same test that
    // the load uses to set mAnalogPart.
    if (counts.mNodes == 0 && counts.mVoltageSources == 0) {
        KORVA_Message("No analog elements.\n");
        KORVA_Message("\n");
        return;
    }
    KORVA_Message("Analog elements summary:\n");
    writeCount("Parameters(s)", counts.mParameters);
    writeCount("Subcircuit(s)", counts.mSubcircuits);
    // Quantities get their own line further down: 12 nodes of which 4 are quantities print as 8
    // nodes and 4 quantities.
    writeCount("Node(s)", counts.mNodes - counts.mQuantities);
    writeCount("Capacitor(s)", counts.mCapacitors);
    writeCount("Diode(s)", counts.mDiodes);
    writeCount("Junction FET(s)", counts.mJfets);
    writeCount("Coupled inductor(s)", counts.mCouplings);
    writeCount("Inductor(s)", counts.mInductors);
    writeCount("MOS transistor(s)", counts.mMosTransistors);
    writeCount("Bipolar transistor(s)", counts.mBipolarTransistors);
    writeCount("Resistor(s)", counts.mResistors);
    writeCount("\"Laplace\" devices", counts.mLaplaceDevices);
    writeCount("Voltage source(s)", counts.mVoltageSources);
    writeCount("Current source(s)", counts.mCurrentSources);
    writeCount("Analog behavioral module(s)", counts.mAnalogModules);
    writeCount("VHDL-AMS quantities", counts.mQuantities);
    writeCount("Verilog/SPICE interfaces", counts.mVerilogInterfaces);
    writeInterfaceDevices(counts.mVerilogInterfaces, itf_GetVerilogDevice);
    writeCount("VHDL/SPICE interface(s)", counts.mVhdlInterfaces);
    writeInterfaceDevices(counts.mVhdlInterfaces, itf_GetVhdlDevice);
    KORVA_Message("\n");
}

void report_LogicSummary() {
    T_CircuitCounts counts = circuit_GetCounts();
    // Clocks, ports and digital modules are not part of the test, so a circuit with nothing but
    // those gets the short text.
    if (counts.mVhdlDispatcherProcesses == 0 && counts.mOutputDrivers == 0 &&
        counts.mVhdlSignals == 0 && counts.mVerilogProcesses == 0 && counts.mVerilogNodes == 0) {
        KORVA_Message("No logic elements.\n");
        KORVA_Message("\n");
        return;
    }
    KORVA_Message("Logic elements summary:\n");
    writeCount("Verilog-HDL node(s)", counts.mVerilogNodes);
    writeCount("Verilog-HDL process(es)", counts.mVerilogProcesses);
    writeCount("C-Digital behavioral module(s)", counts.mDigitalModules);
    writeCount("Clock(s)", counts.mClocks);
    writeCount("VHDL signal(s)", counts.mVhdlSignals);
    writeCount("VHDL port(s)", counts.mVhdlPorts);
    writeCount("VHDL dispatcher process(es)", counts.mVhdlDispatcherProcesses);
    writeCount("VHDL process(es)", counts.mVhdlProcesses);
    writeCount("Output logic driver(s)", counts.mOutputDrivers);
    KORVA_Message("\n");
}

// The load seeds the generator after its first netlist pass, so the seed must be reported after
// that point to belong to this load.
void report_RandomSeed() {
    KORVA_Message("Random seed: %u\n", KORVA_GetRandomSeed());
    KORVA_Message("\n");
}

// Also runs at the end of failed loads, even when the circuit tables could not be created, so
// nothing here may depend on a complete circuit.
void report_ReleaseInformation() {
    KORVA_Message(nullptr);
    KORVA_Message("Release information:\n");
    KORVA_Message("    Kernel (release %d.%d.%d%s of %s)\n", kReleaseMajor, kReleaseMinor,
                  kReleaseRevision, kReleaseSuffix, release_GetBuildDate());
    KORVA_Message("    %s\n", VPREP_GetVersionString());
    if (VHDL_HasCompiledLibraries() || VHDL_HasElaboration())
        KORVA_Message("    %s\n", VHDL_GetVersionString());
    model_ListLibraries(&gCircuit.mModels);
    tcl_ReportVersion();
    KORVA_Message("    zlib (release %s)\n", zlibVersion());
    char description[256];
    char release[256];
    compiler_GetDescription(description, sizeof description, release, sizeof release,
                            RELEASE_REMEMBERED);
    KORVA_Message("    %s (%s)\n", description, release);
    struct utsname system;
    // If the system call fails, the structure is not filled, and the line is left out.
    if (uname(&system) == 0)
        KORVA_Message("    %s %s %s (%s)\n", system.sysname, system.release, system.version,
                      system.machine);
    KORVA_Message("\n");
}
