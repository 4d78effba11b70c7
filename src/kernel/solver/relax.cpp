// Relaxation mode: which circuits it accepts, the renumbering of the analog nodes in
// signal-flow order (sources first, then every node after the gates that drive it) and the
// per-node lists of the devices and neighbours a node-by-node solve visits.
#include "kernel/solver/relax.h"
#include "kernel/compiled/vord.h"
#include "kernel/compiled/zmodule.h"

#include <new>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/itf.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/results/output.h"
#include "kernel/solver/ic.h"
#include "kernel/solver/solver.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/plugin.h"

namespace {

constexpr const char *kRelaxInternalError =
    "internal error while building data structures for relaxation mode.\n";

// Results of the builders, valid for the node numbering in force when they ran. The tables and the
// capacitance vector are indexed by node number with one extra place for ground at 0, so
// renumbering the nodes again makes them stale.
struct T_RelaxState {
    int32_t mSourceNodes = 0; // the first numbers, given to voltage-source terminals
    std::vector<std::vector<T_RelaxEntry>> mTables[RELAX_TABLES];
    std::vector<double> mNodeCapacitance;
};

T_RelaxState gRelax;

int32_t relaxNodeCount() {
    return gCircuit.mNodeCount;
}

const T_VoltageSourceHead *relaxVSource(int32_t inIndex) {
    return reinterpret_cast<const T_VoltageSourceHead *>(vsource_GetInstance(inIndex));
}

const T_MosInstanceHead *relaxMos(int32_t inIndex) {
    return reinterpret_cast<const T_MosInstanceHead *>(mos_GetInstance(inIndex));
}

const T_TwoNodeInstance *relaxTwoNodes(T_DeviceInstance *inInstance) {
    return reinterpret_cast<const T_TwoNodeInstance *>(inInstance);
}

// The internal net behind a series resistor, read as the plug-in publishes it; the terminal
// itself without one.
int32_t relaxSeriesNet(int32_t inIndex, const char *inVariable, int32_t inTerminal) {
    T_DeviceInstance *instance = mos_GetInstance(inIndex);
    const T_DeviceModelOperations &ops = device_GetOperations(instance);
    // A negative index means the plug-in publishes no such variable, and the terminal then stands
    // for the net. Otherwise the published value is itself the node number.
    int16_t variable = ops.mGetInternalVariableIndex(instance->mModel, inVariable);
    if (variable < 0)
        return inTerminal;
    return static_cast<int32_t>(ops.mGetInternalVariableValue(instance, variable, ANALYSIS_OP));
}

void relaxDepend(std::vector<std::vector<int32_t>> &ioDependencies, int32_t inNode, int32_t inOn) {
    // Ground needs no number, and a node that depended on itself could never become ready in
    // relax_RenumberNodes, so both are dropped.
    if (inNode > 0 && inOn > 0 && inNode != inOn)
        ioDependencies[inNode].push_back(inOn);
}

// Appends the entry to the node's list of the table; ground has none.
void relaxAdd(int32_t inTable, int32_t inNode, T_RelaxEntry inEntry) {
    if (inNode > 0)
        gRelax.mTables[inTable][inNode].push_back(inEntry);
}

void relaxClearTable(int32_t inTable) {
    // Fresh empty lists replace the old ones, which lets a builder run again without doubling
    // entries; the size must be in place before relaxAdd indexes it.
    gRelax.mTables[inTable].assign(relaxNodeCount() + 1, {});
}

// The instances of a two-node family on each of their nodes.
void relaxTwoNodeLists(int32_t inTable, int32_t inCount, T_DeviceInstance *(*inInstance)(int32_t)) {
    relaxClearTable(inTable);
    for (int32_t i = 0; i < inCount; i++) {
        const T_TwoNodeInstance *d = relaxTwoNodes(inInstance(i));
        relaxAdd(inTable, d->mNode1, {i, 0});
        if (d->mNode2 != d->mNode1)
            relaxAdd(inTable, d->mNode2, {i, 0});
    }
}

int16_t relaxOutOfMemory() {
    viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
    return 0;
}

// A builder that runs out of memory shows the out-of-memory dialog and gives 0.
template <typename F> int16_t relaxGuard(F inBuild) {
    try {
        return inBuild();
    } catch (const std::bad_alloc &) {
        return relaxOutOfMemory();
    }
}

// The node entries of a solution vector move with their nodes.
void relaxPermute(double *ioVector, const int32_t *inNumbers) {
    if (ioVector == nullptr)
        return;
    int32_t n = relaxNodeCount();
    // The copy is needed because the moves overlap: if 1 becomes 2 and 2 becomes 1, writing in
    // place would lose one value. Entries above the node count, the branch currents, stay where
    // they are.
    std::vector<double> moved(ioVector, ioVector + n + 1);
    for (int32_t node = 1; node <= n; node++)
        ioVector[inNumbers[node]] = moved[node];
}

void relaxRenumber(int32_t &ioNode, const int32_t *inNumbers) {
    if (ioNode > 0)
        ioNode = inNumbers[ioNode];
}

// Every node reference the kernel keeps follows the new numbers, so that names, devices,
// outputs, formulas and forced values go on meaning the nets they named: one left behind would
// silently read another node. False when memory runs out.
bool relaxApply(const int32_t *inNumbers) {
    if (!nodehistory_Renumber(inNumbers, relaxNodeCount()) ||
        !nametable_Renumber(&gCircuit.mAnalogNodes, inNumbers))
        return false;
    device_RenumberNodes(inNumbers);
    vord_RenumberNodes(inNumbers);
    zmodule_RenumberNodes(inNumbers);
    for (int32_t i = 0; i < ic_GetCount(); i++) {
        T_ForcedValue *entry = ic_GetEntry(i);
        // An inductor entry does not hold a node number in mUnknown, so renumbering it would point
        // at something else.
        if ((entry->mFlags & IC_INDUCTOR) == 0)
            relaxRenumber(entry->mUnknown, inNumbers);
    }
    // Formulas read node voltages through output items, so these carry their V() bindings.
    for (T_OutputItem *first : gResultLists.mItems) {
        for (T_OutputItem *item = first; item != nullptr; item = item->mNext) {
            if (item->mKind == OUTPUT_VOLTAGE) {
                relaxRenumber(item->mNodeA, inNumbers);
                relaxRenumber(item->mNodeB, inNumbers);
            }
        }
    }
    relaxRenumber(gCircuit.mNoise.mOutPlus, inNumbers);
    relaxRenumber(gCircuit.mNoise.mOutMinus, inNumbers);
    relaxPermute(gSolver.vt, inNumbers);
    relaxPermute(gSolver.vtdc, inNumbers);
    return true;
}

} // namespace

// Stops at the first obstacle. Device kinds, modules without output impedance and floating sources
// are named in a warning; a clocked source node and a circuit without nodes give 0 silently.
int16_t relax_CheckCircuit() {
    if (diode_GetCount() > 0) {
        KORVA_TypedWarning(
            WARNING_MISC, "the .RELAX algorithm cannot be used with circuits containing diodes.\n");
        return 0;
    }
    if (jfet_GetCount() > 0) {
        KORVA_TypedWarning(WARNING_MISC,
                           "the .RELAX algorithm cannot be used with circuits containing JFETs.\n");
        return 0;
    }
    if (inductor_GetCount() > 0) {
        KORVA_TypedWarning(
            WARNING_MISC,
            "the .RELAX algorithm cannot be used with circuits containing inductors.\n");
        return 0;
    }
    if (bjt_GetCount() > 0) {
        KORVA_TypedWarning(WARNING_MISC,
                           "the .RELAX algorithm cannot be used with circuits containing BJTs.\n");
        return 0;
    }
    if (!zmodule_AllOutputsHaveImpedance()) {
        KORVA_TypedWarning(WARNING_MISC,
                           "the .RELAX algorithm cannot be used with Z-modules which have "
                           "no output resistance.\nAdd /ZS=1 to the modules outputs.");
        return 0;
    }
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        const T_VoltageSourceHead *source = relaxVSource(i);
        // With one end on ground the source fixes the voltage of the other; with both ends on
        // nodes it fixes just a difference, which no single-node step can impose.
        if (source->mNodePlus != 0 && source->mNodeMinus != 0) {
            KORVA_TypedWarning(WARNING_MISC,
                               "the .RELAX algorithm cannot be used with floating voltage "
                               "sources (%s).\n",
                               source->mHead.mName);
            return 0;
        }
    }
    // A clock on a source's terminal would drive the node the source holds.
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        const T_VoltageSourceHead *source = relaxVSource(i);
        for (int32_t node : {source->mNodePlus, source->mNodeMinus}) {
            const char *name = node > 0 ? KORVA_GetNetName(node) : nullptr;
            // The analog node is matched to a logic signal by name; a negative index covers both a
            // ground terminal and a net without a logic counterpart.
            int32_t signal = name != nullptr ? KORVA_GetLogicNodeIndex("%s", name) : -1;
            if (signal >= 0 && clock_ExistsForSignal(signal))
                return 0;
        }
    }
    return relaxNodeCount() > 0 ? 1 : 0;
}

// Works in four stages: collect which nodes each node waits for, number the source-held nodes,
// number the rest as their dependencies are met, then check the result and apply it. Nothing
// outside the local vectors and the source count changes until the check has passed.
int16_t relax_RenumberNodes() {
    return relaxGuard([]() -> int16_t {
        int32_t n = relaxNodeCount();
        std::vector<std::vector<int32_t>> dependencies(n + 1);
        for (int32_t i = 0; i < mos_GetCount(); i++) {
            const T_MosInstanceHead *m = relaxMos(i);
            int32_t drain = m->mDrain;
            int32_t source = m->mSource;
            // Behind a series resistor the channel drives the internal net and the net the
            // terminal.
            if (m->mRdDevice != nullptr) {
                // With a drain resistor the chain gets one link longer: for gate G, internal net X
                // and drain D, X waits for G and D waits for X, giving the order G, X, D. The
                // comparison picks the resistor end that is not the internal net.
                int32_t net = relaxSeriesNet(i, "RD_NET", drain);
                const T_TwoNodeInstance &r = m->mRdDevice->mHead;
                relaxDepend(dependencies, r.mNode1 == net ? r.mNode2 : r.mNode1, net);
                drain = net;
            }
            if (m->mRsDevice != nullptr) {
                int32_t net = relaxSeriesNet(i, "RS_NET", source);
                const T_TwoNodeInstance &r = m->mRsDevice->mHead;
                relaxDepend(dependencies, r.mNode1 == net ? r.mNode2 : r.mNode1, net);
                source = net;
            }
            relaxDepend(dependencies, drain, m->mGate);
            relaxDepend(dependencies, source, m->mGate);
        }
        for (int32_t i = 0; i < zmodule_GetCount(); i++) {
            const FUNCMODEL *z = zmodule_GetInstance(i);
            // mOutputs holds the outputs followed by the internal nodes, and each of them waits
            // for every input of the module.
            for (int32_t j = 0; j < z->nb_outputs + z->nb_internals; j++)
                for (int32_t k = 0; k < z->nb_inputs; k++)
                    relaxDepend(dependencies, z->mOutputs[j], z->mInputs[k]);
        }

        // A node numbered twice (shared by two sources) takes its last number and leaves a gap.
        std::vector<int32_t> numbers(n + 1, 0);
        int32_t next = 0;
        int32_t numbered = 0;
        auto number = [&](int32_t inNode) {
            if (inNode <= 0)
                return;
            if (numbers[inNode] == 0)
                numbered++;
            numbers[inNode] = ++next;
        };
        for (int32_t i = 0; i < vsource_GetCount(); i++) {
            number(relaxVSource(i)->mNodePlus);
            number(relaxVSource(i)->mNodeMinus);
        }
        // The driven mixed nodes of Verilog interface devices are sources too.
        for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++)
            if (itf_GetVerilogDevice(i)->mHasDrivers)
                number(itf_GetVerilogDevice(i)->mMixedNode);
        // Numbers 1 to this count now mean held by a source; relax_BuildNeighbourLists relies on
        // that to leave such nodes out.
        gRelax.mSourceNodes = next;
        // A number given in a pass counts at once for the nodes after it, so a chain in ascending
        // order finishes in one pass. Each pass numbers at least one node, by readiness or by
        // breaking a loop, so the search ends.
        while (numbered < n) {
            bool progress = false;
            for (int32_t node = 1; node <= n; node++) {
                if (numbers[node] != 0)
                    continue;
                bool ready = true;
                for (int32_t on : dependencies[node])
                    ready = ready && numbers[on] != 0;
                if (ready) {
                    number(node);
                    progress = true;
                }
            }
            // A loop of dependencies: its lowest node goes first.
            for (int32_t node = 1; !progress && node <= n; node++) {
                if (numbers[node] == 0) {
                    number(node);
                    progress = true;
                }
            }
        }
        // The numbers must be a permutation of 1 to n, since tables and vectors are rearranged by
        // them. A gap shows in next: 3 nodes with one numbered twice end at 4, and the renumbering
        // is refused. The range test comes first so that given is never indexed outside its
        // bounds.
        std::vector<int32_t> given(n + 1, 0);
        bool onto = next == n;
        for (int32_t node = 1; onto && node <= n; node++)
            onto = numbers[node] >= 1 && numbers[node] <= n && ++given[numbers[node]] == 1;
        if (!onto) {
            KORVA_Error(kRelaxInternalError);
            return 0;
        }
        return relaxApply(numbers.data()) ? 1 : relaxOutOfMemory();
    });
}

int16_t relax_BuildMosLists() {
    return relaxGuard([]() -> int16_t {
        relaxClearTable(RELAX_MOS);
        for (int32_t i = 0; i < mos_GetCount(); i++) {
            const T_MosInstanceHead *m = relaxMos(i);
            const int32_t nodes[4] = {m->mDrain, m->mGate, m->mSource, m->mBulk};
            for (int t = 0; t < 4; t++) {
                bool repeated = false;
                // A transistor with terminals tied together appears once per node, under the first
                // of its terminals in the order drain, gate, source, bulk.
                for (int u = 0; u < t; u++)
                    repeated = repeated || nodes[u] == nodes[t];
                // The second field is 1 on a gate node apart from drain and source. A gate tied to
                // the drain is already listed as the drain with 0, and a gate tied to the source
                // gets 0 through the comparison.
                if (!repeated)
                    relaxAdd(RELAX_MOS, nodes[t], {i, t == 1 && m->mGate != m->mSource ? 1 : 0});
            }
        }
        return 1;
    });
}

int16_t relax_BuildZModuleLists() {
    return relaxGuard([]() -> int16_t {
        relaxClearTable(RELAX_ZMODULES);
        for (int32_t i = 0; i < zmodule_GetCount(); i++) {
            const FUNCMODEL *z = zmodule_GetInstance(i);
            // The second field is the output's index within the module, internal nodes counting on
            // from the outputs: with 2 outputs, the first internal node is 2.
            for (int32_t j = 0; j < z->nb_outputs + z->nb_internals; j++)
                relaxAdd(RELAX_ZMODULES, z->mOutputs[j], {i, j});
        }
        return 1;
    });
}

int16_t relax_BuildResistorLists() {
    return relaxGuard([]() -> int16_t {
        relaxTwoNodeLists(RELAX_RESISTORS, resistor_GetCount(), resistor_GetInstance);
        return 1;
    });
}

// Gathers candidate neighbours from the devices, then filters them. Kind 1 marks a coupling
// entered both ways (channel, resistor, capacitor), kind 2 a one-way influence of a gate or module
// input on the nodes it drives.
int16_t relax_BuildNeighbourLists() {
    return relaxGuard([]() -> int16_t {
        int32_t n = relaxNodeCount();
        relaxClearTable(RELAX_NEIGHBOURS);
        std::vector<std::vector<T_RelaxEntry>> candidates(n + 1);
        auto couple = [&](int32_t inNode, int32_t inNeighbour, int32_t inKind) {
            if (inNode > 0 && inNeighbour > 0 && inNode != inNeighbour)
                candidates[inNode].push_back({inNeighbour, inKind});
        };
        for (int32_t i = 0; i < mos_GetCount(); i++) {
            const T_MosInstanceHead *m = relaxMos(i);
            couple(m->mDrain, m->mSource, 1);
            couple(m->mSource, m->mDrain, 1);
            couple(m->mGate, m->mDrain, 2);
            couple(m->mGate, m->mSource, 2);
        }
        for (int32_t i = 0; i < resistor_GetCount(); i++) {
            const T_TwoNodeInstance *r = relaxTwoNodes(resistor_GetInstance(i));
            couple(r->mNode1, r->mNode2, 1);
            couple(r->mNode2, r->mNode1, 1);
        }
        for (int32_t i = 0; i < capacitor_GetCount(); i++) {
            const T_TwoNodeInstance *c = relaxTwoNodes(capacitor_GetInstance(i));
            couple(c->mNode1, c->mNode2, 1);
            couple(c->mNode2, c->mNode1, 1);
        }
        for (int32_t i = 0; i < zmodule_GetCount(); i++) {
            const FUNCMODEL *z = zmodule_GetInstance(i);
            for (int32_t k = 0; k < z->nb_inputs; k++)
                for (int32_t j = 0; j < z->nb_outputs + z->nb_internals; j++)
                    couple(z->mInputs[k], z->mOutputs[j], 2);
        }
        // Each neighbour once per node, and none that a voltage source holds.
        std::vector<int32_t> mark(n + 1, 0);
        for (int32_t node = 1; node <= n; node++) {
            for (const T_RelaxEntry &e : candidates[node]) {
                // The first candidate wins, so its kind stays: a resistor between gate and drain
                // adds nothing to the kind 2 entry the transistor made on the gate. With 2 source
                // numbers, neighbours 1 and 2 are left out and 3 is kept.
                if (mark[e.mIndex] == node || e.mIndex <= gRelax.mSourceNodes)
                    continue;
                mark[e.mIndex] = node;
                relaxAdd(RELAX_NEIGHBOURS, node, e);
            }
        }
        return 1;
    });
}

int16_t relax_BuildCapacitorLists() {
    return relaxGuard([]() -> int16_t {
        relaxTwoNodeLists(RELAX_CAPACITORS, capacitor_GetCount(), capacitor_GetInstance);
        return 1;
    });
}

int16_t relax_InitNodeTable() {
    return relaxGuard([]() -> int16_t {
        // Capacitance is summed per node, so several outputs on one node add up. Capacitor
        // instances are not part of the sum; relax_BuildCapacitorLists records those.
        gRelax.mNodeCapacitance.assign(relaxNodeCount() + 1, 0.0);
        for (int32_t i = 0; i < zmodule_GetCount(); i++) {
            const FUNCMODEL *z = zmodule_GetInstance(i);
            for (int32_t j = 0; j < z->nb_outputs + z->nb_internals; j++)
                if (z->mOutputs[j] > 0)
                    gRelax.mNodeCapacitance[z->mOutputs[j]] += z->zs_c[j];
        }
        const double interfaceCapacitance =
            gCircuit.mInterface.mHighCapa + gCircuit.mInterface.mLowCapa;
        for (int32_t i = 0; i < itf_GetVerilogDeviceCount(); i++) {
            const T_InterfaceDevice *device = itf_GetVerilogDevice(i);
            if (device->mHasDrivers && device->mMixedNode > 0 &&
                device->mMixedNode <= relaxNodeCount())
                gRelax.mNodeCapacitance[device->mMixedNode] += interfaceCapacitance;
        }
        return 1;
    });
}

int16_t relax_BuildStructures() {
    // Renumbering comes first because the lists are indexed by the new numbers, and it sets the
    // source count the neighbour lists need. The chain stops at the first builder that gives 0;
    // lists built before it stay until relax_Free or a rebuild.
    return relax_RenumberNodes() && relax_BuildMosLists() && relax_BuildZModuleLists() &&
           relax_BuildResistorLists() && relax_BuildNeighbourLists() &&
           relax_BuildCapacitorLists() && itf_BuildRelaxTable() && relax_InitNodeTable();
}

void relax_Free() {
    // Assigning a fresh state releases the tables and leaves them with size 0, so later queries
    // give no entries and zero capacitance instead of failing.
    gRelax = T_RelaxState();
}

int32_t relax_GetEntries(int32_t inTable, int32_t inNode, const T_RelaxEntry **outEntries) {
    // The pointer handed out looks into the table itself: it belongs to this module and lasts
    // until the table is rebuilt or freed. A node outside the table, or one asked for before the
    // build, gives null and 0.
    const auto &table = gRelax.mTables[inTable];
    if (inNode < 0 || inNode >= static_cast<int32_t>(table.size())) {
        *outEntries = nullptr;
        return 0;
    }
    *outEntries = table[inNode].data();
    return static_cast<int32_t>(table[inNode].size());
}

double relax_GetNodeCapacitance(int32_t inNode) {
    const auto &table = gRelax.mNodeCapacitance;
    return inNode >= 0 && inNode < static_cast<int32_t>(table.size()) ? table[inNode] : 0.0;
}
