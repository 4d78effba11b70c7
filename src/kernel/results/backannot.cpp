// The three back-annotation files read the same state: the solution vector, the device family
// tables with the currents their plug-ins stored, the node names and the logic signals.
#include "kernel/results/backannot.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/unknowns.h"
#include "kernel/devices/families.h"
#include "kernel/devices/family.h"
#include "kernel/devices/sources.h"
#include "kernel/logic/signal.h"
#include "kernel/results/logicvalues.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "korva/z3av.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr int32_t kBackNameSize = 1024;
constexpr int32_t kBackOperatingPoint = 1; // the analysis kind the plug-ins are asked for
// Printed as a number where the other .atr lines carry a korva_ attribute name. atrMos writes it
// for MOS devices in the linear region.
constexpr int32_t kBackMarkerAttribute = 250;
constexpr int32_t kBackValueTextSize = 1024;

// The families in the order of the .opsba file.
enum T_BackFamily {
    BACK_CAPACITOR,
    BACK_DIODE,
    BACK_ISOURCE, // I, F and G
    BACK_JFET,
    BACK_INDUCTOR,
    BACK_MOS,
    BACK_BIPOLAR,
    BACK_RESISTOR,
    BACK_VSOURCE, // V, E and H
    BACK_FAMILIES
};

// Access to one family's instances: the count, and the instance at an index from 0 to count - 1.
struct T_BackFamilyTable {
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
};

// Indexed by T_BackFamily, so the rows must keep the order of the enum. backDevice casts each
// instance by its family, and a swapped row would make it read another family's layout.
const T_BackFamilyTable kBackFamilies[BACK_FAMILIES] = {{capacitor_GetCount, capacitor_GetInstance},
                                                        {diode_GetCount, diode_GetInstance},
                                                        {isource_GetCount, isource_GetInstance},
                                                        {jfet_GetCount, jfet_GetInstance},
                                                        {inductor_GetCount, inductor_GetInstance},
                                                        {mos_GetCount, mos_GetInstance},
                                                        {bjt_GetCount, bjt_GetInstance},
                                                        {resistor_GetCount, resistor_GetInstance},
                                                        {vsource_GetCount, vsource_GetInstance}};

// Indexed by the region number of a MOS instance through backRegion, which guards the range 0 to
// 3.
constexpr const char *kBackRegions[] = {"OFF", "LIN", "SUB", "SAT"};

// A number in engineering notation at the kernel's precision, alive for one statement.
struct T_BackNumber {
    char mText[64];
};

// Returned by value, so each call has its own text and several numbers can appear in one print.
T_BackNumber backNumber(double inValue) {
    T_BackNumber number;
    KORVA_ConvertE3toK(inValue, number.mText, -1);
    return number;
}

// Gives a pointer into a temporary that ends with the full expression. Use it as an argument of
// the print itself; kept in a variable, the pointer would dangle at the next statement.
#define BACK_NUMBER(value) backNumber(value).mText

// One value line of a device: its label, the number and the number's unit.
struct T_BackLabel {
    const char *mLabel;
    const char *mUnit;
};

void backWriteValue(FILE *ioFile, const T_BackLabel &inLabel, double inValue) {
    fprintf(ioFile, "%s=%s%s\n", inLabel.mLabel, BACK_NUMBER(inValue), inLabel.mUnit);
}

// Nodes at or below 0, ground among them, read as 0 V, and so does every node while there is no
// solution vector. The index is not checked against an upper limit. backannot_WritePadsAttrFile
// relies on this to read the source currents stored above the node voltages.
double backVoltage(int32_t inNode) {
    return inNode > 0 && gSolver.vt != nullptr ? gSolver.vt[inNode] : 0.0;
}

// A negative number or a node without a record falls back to 0, the usual netlist name of ground,
// so the prints do not receive a null pointer from a failed lookup.
const char *backNodeName(int32_t inNode) {
    const T_AnalogNode *node =
        inNode >= 0 ? nametable_GetRecord(&gCircuit.mAnalogNodes, inNode) : nullptr;
    return node != nullptr ? node->mName : "0";
}

// The kernel's companions (R$L1, V$...) are no schematic devices.
bool backIsCompanion(const T_DeviceInstance *inInstance) {
    // Testing the first character keeps the read of the second inside the string when the name is
    // empty.
    return inInstance->mName[0] != '\0' && inInstance->mName[1] == '$';
}

// Null stands for a number outside the table, and the callers then leave the region line out.
const char *backRegion(int16_t inRegion) {
    return inRegion >= 0 && inRegion <= 3 ? kBackRegions[inRegion] : nullptr;
}

// The terminals and the current of a device: two terminals for C, D, I, L, R and V (node 1 to
// node 2), three for J and Q (the current of J is its drain current).
struct T_BackDevice {
    // Two-terminal devices leave the third slot at 0, so loops must stop at mNodeCount or they
    // would report ground as a terminal.
    int32_t mNodes[3];
    int32_t mNodeCount;
    double mCurrent;
};

// The casts rely on the family: the instance must come from that family's row of kBackFamilies, or
// fields are read at the wrong places. The order of the nodes matters too, since the writers'
// label tables and terminal numbers follow it, such as drain, gate, source for the JFET.
T_BackDevice backDevice(T_BackFamily inFamily, const T_DeviceInstance *inInstance) {
    switch (inFamily) {
    case BACK_CAPACITOR: {
        const auto *c = reinterpret_cast<const T_CapacitorInstanceHead *>(inInstance);
        return {{c->mHead.mNode1, c->mHead.mNode2, 0}, 2, c->mCurrent};
    }
    case BACK_DIODE: {
        const auto *d = reinterpret_cast<const T_DiodeInstanceHead *>(inInstance);
        return {{d->mHead.mNode1, d->mHead.mNode2, 0}, 2, d->mCurrent[0]};
    }
    case BACK_ISOURCE: {
        const auto *i = reinterpret_cast<const T_CurrentSourceHead *>(inInstance);
        return {{i->mNodePlus, i->mNodeMinus, 0}, 2, i->mCurrent};
    }
    case BACK_JFET: {
        const auto *j = reinterpret_cast<const T_JfetInstanceHead *>(inInstance);
        return {
            {j->mHead.mNodes[0], j->mHead.mNodes[1], j->mHead.mNodes[2]}, 3, j->mCurrents[0][0]};
    }
    case BACK_INDUCTOR: {
        const auto *l = reinterpret_cast<const T_InductorInstance *>(inInstance);
        return {{l->mHead.mNode1, l->mHead.mNode2, 0}, 2, l->mCurrent};
    }
    case BACK_BIPOLAR: {
        const auto *q = reinterpret_cast<const T_FourNodeInstance *>(inInstance);
        // The current is left at 0 here; the writers ask the plug-in for IC, IB and IE instead.
        return {{q->mNodes[0], q->mNodes[1], q->mNodes[2]}, 3, 0.0};
    }
    case BACK_RESISTOR: {
        const auto *r = reinterpret_cast<const T_ResistorInstanceHead *>(inInstance);
        return {{r->mHead.mNode1, r->mHead.mNode2, 0}, 2, r->mCurrent};
    }
    case BACK_VSOURCE: {
        const auto *v = reinterpret_cast<const T_VoltageSourceHead *>(inInstance);
        return {{v->mNodePlus, v->mNodeMinus, 0}, 2, v->mCurrent};
    }
    default: {
        // MOS is the family left for the default. Its bulk and fifth node do not fit the three
        // slots, so opsbaMos and atrMos read them from the instance itself.
        const auto *m = reinterpret_cast<const T_MosInstanceHead *>(inInstance);
        return {{m->mDrain, m->mGate, m->mSource}, 3, m->mTerminalCurrents[0][0]};
    }
    }
}

// Takes the voltage between the first two nodes, so it suits two-terminal devices. With 5 V and 3
// V at the nodes and 2 mA the result is 4 mW. The absolute value makes a source that delivers
// power read the same as one that absorbs it.
double backPower(const T_BackDevice &inDevice) {
    return std::fabs((backVoltage(inDevice.mNodes[0]) - backVoltage(inDevice.mNodes[1])) *
                     inDevice.mCurrent);
}

// Internal variables read by name from the plug-in, their indexes asked again whenever the
// model changes; a name the plug-in does not know (index -1) has no value.
struct T_BackVariables {
    const char *const *mNames;
    int32_t mCount;
    // The model the indexes belong to. It starts as null, so the first instance with a model
    // triggers the lookup.
    const T_DeviceModel *mModel;
    // Room for the longest list, the four MOS names; mCount must not exceed it.
    int16_t mIndexes[4];
};

// The position of a name is its index in mIndexes and in the label tables of the writers, and the
// item switches follow the same order. A reordered name would put its value under another label.
constexpr const char *kBackMosNames[] = {"VTH", "VDSAT", "GM", "GDS"};
constexpr const char *kBackBipolarNames[] = {"IC", "IB", "IE"};
enum { BACK_VTH, BACK_VDSAT, BACK_GM, BACK_GDS };
enum { BACK_IC, BACK_IB, BACK_IE };

T_BackVariables backMosVariables() {
    return {kBackMosNames, 4, nullptr, {-1, -1, -1, -1}};
}

T_BackVariables backBipolarVariables() {
    return {kBackBipolarNames, 3, nullptr, {-1, -1, -1, -1}};
}

// Indexes are kept for the last model seen, which saves the name lookups when devices of one model
// follow one another. A record serves a single family, since it holds that family's names. On
// false outValue is left untouched, and the callers then write no line.
bool backVariable(T_BackVariables &ioVariables, const T_DeviceInstance *inInstance, int32_t inWhich,
                  double *outValue) {
    const T_DeviceModelOperations &operations = device_GetOperations(inInstance);
    if (inInstance->mModel != ioVariables.mModel) {
        ioVariables.mModel = inInstance->mModel;
        for (int32_t i = 0; i < ioVariables.mCount; i++)
            ioVariables.mIndexes[i] = operations.mGetInternalVariableIndex != nullptr
                                          ? operations.mGetInternalVariableIndex(
                                                inInstance->mModel, ioVariables.mNames[i])
                                          : -1;
    }
    int16_t index = ioVariables.mIndexes[inWhich];
    // Covers both a name without an index and a plug-in that offers no function to read values.
    if (index < 0 || operations.mGetInternalVariableValue == nullptr)
        return false;
    *outValue = operations.mGetInternalVariableValue(const_cast<T_DeviceInstance *>(inInstance),
                                                     index, kBackOperatingPoint);
    return true;
}

// A file being written beside its old version; renamed over it once complete.
struct T_BackFile {
    char mPath[KORVA_PATH_SIZE];
    T_FileReplacement mReplacement;
    FILE *mFile;
};

// A write error stays set in the stream, so one check before the commit covers the prints made
// until then. After such an error the replacement is abandoned rather than committed; a failed
// commit is reported with the same message.
int16_t backClose(T_BackFile &ioFile) {
    bool written = ferror(ioFile.mFile) == 0;
    if (!written)
        platform_AbandonReplacement(ioFile.mReplacement);
    else
        written = platform_CommitReplacement(ioFile.mReplacement);
    if (!written)
        KORVA_Error("unable to write file '%s'\n", ioFile.mPath);
    return written ? 1 : 0;
}

// Opens the file; a run without a bias point leaves it empty. False with the result to return:
// 1 without a circuit to name the file after, 0 after a failure.
bool backBegin(T_BackFile &outFile, const char *inSuffix, int16_t inValid, int16_t *outResult) {
    *outResult = 1;
    // Having no circuit name is not treated as a failure: the result is already 1 and no
    // replacement has been started.
    if (file_BuildCircuitFileName(outFile.mPath, inSuffix) != 0)
        return false;
    *outResult = 0;
    if (!platform_BeginReplacement(outFile.mPath, outFile.mReplacement)) {
        KORVA_Error("unable to open file '%s' to write\n", outFile.mPath);
        return false;
    }
    outFile.mFile = outFile.mReplacement.mFile;
    if (inValid)
        return true;
    // Committing with nothing written replaces an older file by an empty one, so values of an
    // earlier run do not linger beside the new circuit state.
    backClose(outFile);
    return false;
}

std::string backSchematicName(const T_DeviceInstance *inInstance) {
    char name[kBackNameSize];
    // A name that needs more than 1023 characters is cut to fit the buffer.
    backannot_SchematicName(inInstance->mName, name, sizeof name);
    return name;
}

// Calls the visitor for every schematic device of the families, in the order given.
template <class F> void backForEachDevice(std::initializer_list<T_BackFamily> inOrder, F inVisit) {
    // Devices are visited family by family, each in the order of its table. Companions are dropped
    // here, so the visitors need no test of their own.
    for (T_BackFamily family : inOrder)
        for (int32_t i = 0; i < kBackFamilies[family].mCount(); i++) {
            const T_DeviceInstance *instance = kBackFamilies[family].mInstance(i);
            if (!backIsCompanion(instance))
                inVisit(family, instance);
        }
}

// The families of the attribute files, in their order.
constexpr std::initializer_list<T_BackFamily> kBackAttributeOrder = {
    BACK_MOS,       BACK_BIPOLAR,  BACK_DIODE,   BACK_JFET,   BACK_RESISTOR,
    BACK_CAPACITOR, BACK_INDUCTOR, BACK_VSOURCE, BACK_ISOURCE};

// ---- .opsba ----

void opsbaTerminals(FILE *ioFile, const T_BackDevice &inDevice, const char *const *inLabels) {
    // The label array needs at least mNodeCount entries, in the order in which backDevice stores
    // the nodes.
    for (int32_t i = 0; i < inDevice.mNodeCount; i++)
        fprintf(ioFile, "V(%s)=%sV\n", inLabels[i], BACK_NUMBER(backVoltage(inDevice.mNodes[i])));
}

void opsbaMos(FILE *ioFile, const T_DeviceInstance *inInstance, T_BackVariables &ioVariables) {
    const auto *m = reinterpret_cast<const T_MosInstanceHead *>(inInstance);
    fprintf(ioFile, "V(D)=%s\n", BACK_NUMBER(backVoltage(m->mDrain)));
    fprintf(ioFile, "V(G)=%s\n", BACK_NUMBER(backVoltage(m->mGate)));
    fprintf(ioFile, "V(S)=%s\n", BACK_NUMBER(backVoltage(m->mSource)));
    // A fifth node of -1 means that the device has none. When present, its line comes before that
    // of the bulk.
    if (m->mFifthNode != -1)
        fprintf(ioFile, "V(E)=%s\n", BACK_NUMBER(backVoltage(m->mFifthNode)));
    fprintf(ioFile, "V(B)=%s\n", BACK_NUMBER(backVoltage(m->mBulk)));
    fprintf(ioFile, "IDS=%sA\n", BACK_NUMBER(m->mTerminalCurrents[0][0]));
    constexpr T_BackLabel kLabelsAndUnits[] = {
        {"VTH", "V"}, {"VDSAT", "V"}, {"GM", "V"}, {"GDS", "V"}};
    // The loop index selects both the variable and its label. A variable the plug-in cannot give
    // produces no line, rather than a misleading 0.
    for (int32_t i = 0; i < 4; i++) {
        double value = 0.0;
        if (backVariable(ioVariables, inInstance, i, &value))
            backWriteValue(ioFile, kLabelsAndUnits[i], value);
    }
    if (const char *region = backRegion(m->mRegion))
        fprintf(ioFile, "REGION=%s\n", region);
}

void opsbaBipolar(FILE *ioFile, const T_DeviceInstance *inInstance, T_BackVariables &ioVariables) {
    // Follows the node order of backDevice for bipolar devices: collector, base, emitter.
    constexpr const char *kLabels[] = {"C", "B", "E"};
    opsbaTerminals(ioFile, backDevice(BACK_BIPOLAR, inInstance), kLabels);
    constexpr T_BackLabel kLabelsAndUnits[] = {{"IC", "A"}, {"IB", "A"}, {"IE", "A"}};
    for (int32_t i = 0; i < 3; i++) {
        double value = 0.0;
        if (backVariable(ioVariables, inInstance, i, &value))
            backWriteValue(ioFile, kLabelsAndUnits[i], value);
    }
}

// Chooses the lines by family. Only MOS and bipolar devices use the plug-in records, which the
// caller owns so that indexes found for one device still serve the next.
void opsbaInstance(FILE *ioFile, T_BackFamily inFamily, const T_DeviceInstance *inInstance,
                   T_BackVariables &ioMos, T_BackVariables &ioBipolar) {
    constexpr const char *kNumbered[] = {"1", "2"};
    constexpr const char *kDiode[] = {"A", "C"};
    constexpr const char *kJfet[] = {"D", "G", "S"};
    T_BackDevice device = backDevice(inFamily, inInstance);
    switch (inFamily) {
    case BACK_MOS:
        opsbaMos(ioFile, inInstance, ioMos);
        return;
    case BACK_BIPOLAR:
        opsbaBipolar(ioFile, inInstance, ioBipolar);
        return;
    case BACK_DIODE:
        opsbaTerminals(ioFile, device, kDiode);
        fprintf(ioFile, "I=%sA\n", BACK_NUMBER(device.mCurrent));
        return;
    case BACK_JFET:
        opsbaTerminals(ioFile, device, kJfet);
        fprintf(ioFile, "IDS=%sA\n", BACK_NUMBER(device.mCurrent));
        return;
    // Capacitors get their terminal voltages only, without a current line.
    case BACK_CAPACITOR:
        opsbaTerminals(ioFile, device, kNumbered);
        return;
    case BACK_INDUCTOR:
        opsbaTerminals(ioFile, device, kNumbered);
        fprintf(ioFile, "I=%sA\n", BACK_NUMBER(device.mCurrent));
        return;
    default: // resistors and sources
        opsbaTerminals(ioFile, device, kNumbered);
        fprintf(ioFile, "I=%sA\n", BACK_NUMBER(device.mCurrent));
        fprintf(ioFile, "POWER=%sW\n", BACK_NUMBER(backPower(device)));
        return;
    }
}

void opsbaNets(FILE *ioFile) {
    char text[kBackValueTextSize];
    // Runs from 1 to mNodeCount inclusive, so ground, node 0, gets no section.
    for (int32_t n = 1; n <= gCircuit.mNodeCount; n++) {
        const char *name = backNodeName(n);
        fprintf(ioFile, "[Net %s]\nvoltage=%sV\n", name, BACK_NUMBER(backVoltage(n)));
        // The name is passed as an argument to %s rather than as the format itself, so a percent
        // sign in a node name stays plain text. A logic line is added when a signal of the same
        // name has a value text.
        int32_t signal = KORVA_GetLogicNodeIndex("%s", name);
        if (signal >= 0 && logic_GetSignalValueText(signal, text, sizeof text) == 1)
            fprintf(ioFile, "logic=%s\n", text);
        fprintf(ioFile, "\n");
    }
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    // Logic signals get sections of their own, except those flagged as interface driven. A
    // negative result drops the signal, 1 adds the logic line, and any other result leaves the
    // heading alone.
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        if ((signal->mFlags & kSignalInterfaceDriven) != 0)
            continue;
        int16_t got = logic_GetSignalValueText(i, text, sizeof text);
        if (got < 0)
            continue;
        fprintf(ioFile, "[Net %s]\n", signal->mName);
        if (got == 1)
            fprintf(ioFile, "logic=%s\n", text);
        fprintf(ioFile, "\n");
    }
}

// ---- .atr and .padsattr ----

bool backShow(const char *inKey) {
    char value[16];
    // A missing key counts as yes, so items are shown by default. Only the word yes, in any letter
    // case, shows an item: a value such as 1 or true hides it.
    KORVA_GetPrivateProfileString("ecsbackop", inKey, "yes", value, sizeof value,
                                  KORVA_GetPreferenceFile());
    return strcasecmp(value, "yes") == 0;
}

// What each family shows, by the keys of section "ecsbackop".
struct T_BackShow {
    bool mVoltages;
    bool mCurrent;
    bool mPower;
};

T_BackShow backShowFamily(T_BackFamily inFamily) {
    switch (inFamily) {
    case BACK_DIODE:
        return {backShow("show_diode_voltages"), backShow("show_diode_i"), false};
    case BACK_JFET:
        return {backShow("show_jfet_voltages"), backShow("show_jfet_i"), false};
    case BACK_RESISTOR:
        return {backShow("show_res_voltages"), backShow("show_res_i"), backShow("show_res_p")};
    case BACK_CAPACITOR:
        return {backShow("show_cap_voltages"), false, false};
    case BACK_INDUCTOR:
        return {backShow("show_self_voltages"), backShow("show_self_i"), false};
    case BACK_VSOURCE:
        return {backShow("show_vsource_voltages"), backShow("show_vsource_i"),
                backShow("show_vsource_p")};
    case BACK_ISOURCE:
        return {backShow("show_isource_voltages"), backShow("show_isource_i"),
                backShow("show_isource_p")};
    // MOS and bipolar devices have switch records of their own, so nothing is shown through this
    // one.
    default:
        return {false, false, false};
    }
}

// The MOS and bipolar items shown, in the order the files write them.
struct T_BackShowDevice {
    bool mVoltages;
    // For MOS devices item 0 is the current stored in the instance and the other four are plug-in
    // variables, so variable i is switched by item i + 1. For bipolar devices variable i is
    // switched by item i, and the last two stay false.
    bool mItems[5]; // MOS: IDS, VTH, VDSAT, GM, GDS; bipolar: IC, IB, IE
    bool mRegion;
};

T_BackShowDevice backShowMos() {
    return {backShow("show_mos_voltages"),
            {backShow("show_mos_ids"), backShow("show_mos_vth"), backShow("show_mos_vdsat"),
             backShow("show_mos_gm"), backShow("show_mos_gds")},
            backShow("show_mos_region")};
}

T_BackShowDevice backShowBipolar() {
    return {
        backShow("show_bjt_voltages"),
        {backShow("show_bjt_ic"), backShow("show_bjt_ib"), backShow("show_bjt_ie"), false, false},
        false};
}

// The terminal number counts from 1 and becomes part of the attribute name: terminal 2 writes
// korva_opv2.
void atrVoltage(FILE *ioFile, int32_t inTerminal, const char *inPath, int32_t inNode) {
    fprintf(ioFile, "I korva_opv%d .%s %sV\n", inTerminal, inPath,
            BACK_NUMBER(backVoltage(inNode)));
}

void atrValue(FILE *ioFile, const char *inAttribute, const char *inPath, const char *inPrefix,
              double inValue, char inUnit) {
    // A zero character means no unit. It needs its own format, as printing it with %c would put a
    // null byte into the text file.
    if (inUnit != '\0')
        fprintf(ioFile, "I %s .%s %s%s%c\n", inAttribute, inPath, inPrefix, BACK_NUMBER(inValue),
                inUnit);
    else
        fprintf(ioFile, "I %s .%s %s%s\n", inAttribute, inPath, inPrefix, BACK_NUMBER(inValue));
}

void atrMarkers(FILE *ioFile) {
    // A capacitor or resistor with both ends on one node acts as a voltage marker: it has no
    // voltage across it, so its single line shows the voltage of the node it touches. These loops
    // do not go through backForEachDevice and must skip the companions themselves.
    for (T_BackFamily family : {BACK_CAPACITOR, BACK_RESISTOR})
        for (int32_t i = 0; i < kBackFamilies[family].mCount(); i++) {
            const T_DeviceInstance *instance = kBackFamilies[family].mInstance(i);
            T_BackDevice device = backDevice(family, instance);
            if (!backIsCompanion(instance) && device.mNodes[0] == device.mNodes[1])
                atrVoltage(ioFile, 1, backSchematicName(instance).c_str(), device.mNodes[0]);
        }
}

void atrMos(FILE *ioFile, const T_DeviceInstance *inInstance, const T_BackShowDevice &inShow,
            bool inShowLinear, T_BackVariables &ioVariables) {
    const auto *m = reinterpret_cast<const T_MosInstanceHead *>(inInstance);
    std::string path = backSchematicName(inInstance);
    const char *p = path.c_str();
    if (inShow.mVoltages) {
        atrVoltage(ioFile, 1, p, m->mDrain);
        atrVoltage(ioFile, 2, p, m->mGate);
        atrVoltage(ioFile, 3, p, m->mSource);
        // The bulk takes number 5 behind a fifth node and number 4 without one, so the attribute
        // numbers run without a gap.
        if (m->mFifthNode != -1) {
            atrVoltage(ioFile, 4, p, m->mFifthNode);
            atrVoltage(ioFile, 5, p, m->mBulk);
        } else {
            atrVoltage(ioFile, 4, p, m->mBulk);
        }
    }
    if (inShow.mItems[0])
        atrValue(ioFile, "korva_opcurrent", p, "ids=", m->mTerminalCurrents[0][0], 'A');
    struct {
        const char *mAttribute;
        const char *mPrefix;
        char mUnit;
    } const kItems[] = {{"korva_opvth", "vth=", 'V'},
                        {"korva_opvdsat", "vdsat=", 'V'},
                        {"korva_opgm", "gm=", '\0'},
                        {"korva_opgds", "gds=", '\0'}};
    for (int32_t i = 0; i < 4; i++) {
        double value = 0.0;
        // The switch is tested first, so the plug-in is not asked for a variable that is hidden.
        if (inShow.mItems[i + 1] && backVariable(ioVariables, inInstance, i, &value))
            atrValue(ioFile, kItems[i].mAttribute, p, kItems[i].mPrefix, value, kItems[i].mUnit);
    }
    const char *region = backRegion(m->mRegion);
    if (inShow.mRegion && region != nullptr)
        fprintf(ioFile, "I korva_opregion .%s zone=%s\n", p, region);
    // Depends on show_mos_lin alone, so a device can carry the marker while its zone line is
    // hidden.
    if (inShowLinear && m->mRegion == MOS_REGION_LIN)
        fprintf(ioFile, "I %d .%s *\n", kBackMarkerAttribute, p);
}

void atrBipolar(FILE *ioFile, const T_DeviceInstance *inInstance, const T_BackShowDevice &inShow,
                T_BackVariables &ioVariables) {
    std::string path = backSchematicName(inInstance);
    T_BackDevice device = backDevice(BACK_BIPOLAR, inInstance);
    if (inShow.mVoltages)
        for (int32_t i = 0; i < 3; i++)
            atrVoltage(ioFile, i + 1, path.c_str(), device.mNodes[i]);
    // Attributes, prefixes, switches and plug-in variables are matched by position alone: index 1
    // stands for the base current in all four.
    constexpr const char *kAttributes[] = {"korva_opic", "korva_opib", "korva_opie"};
    constexpr const char *kPrefixes[] = {"ic=", "ib=", "ie="};
    for (int32_t i = 0; i < 3; i++) {
        double value = 0.0;
        if (inShow.mItems[i] && backVariable(ioVariables, inInstance, i, &value))
            atrValue(ioFile, kAttributes[i], path.c_str(), kPrefixes[i], value, 'A');
    }
}

// Serves the families other than MOS and bipolar. It trusts the switches: backShowFamily leaves
// the current off for capacitors and the power off for all but resistors and sources, so no
// further test by family is made for them.
void atrDevice(FILE *ioFile, T_BackFamily inFamily, const T_DeviceInstance *inInstance,
               const T_BackShow &inShow) {
    std::string path = backSchematicName(inInstance);
    T_BackDevice device = backDevice(inFamily, inInstance);
    if (inShow.mVoltages)
        for (int32_t i = 0; i < device.mNodeCount; i++)
            atrVoltage(ioFile, i + 1, path.c_str(), device.mNodes[i]);
    if (inShow.mCurrent)
        atrValue(ioFile, "korva_opcurrent", path.c_str(),
                 inFamily == BACK_JFET ? "id=" : "i=", device.mCurrent, 'A');
    if (inShow.mPower)
        atrValue(ioFile, "korva_oppower", path.c_str(), "p=", backPower(device), 'W');
}

void padsVoltage(FILE *ioFile, int32_t inNode, bool inUnit) {
    // Lines are keyed by node name instead of terminal number, so two terminals on the same node
    // write the same line twice. The flag decides whether the unit follows the number: padsMos
    // leaves it out, the other callers ask for it.
    fprintf(ioFile, inUnit ? "KORVA_V(%s)=%sV\n" : "KORVA_V(%s)=%s\n", backNodeName(inNode),
            BACK_NUMBER(backVoltage(inNode)));
}

void padsMos(FILE *ioFile, const T_DeviceInstance *inInstance, const T_BackShowDevice &inShow,
             T_BackVariables &ioVariables) {
    const auto *m = reinterpret_cast<const T_MosInstanceHead *>(inInstance);
    // Drain, gate and source only; unlike atrMos, the bulk and the fifth node are not written.
    if (inShow.mVoltages)
        for (int32_t node : {m->mDrain, m->mGate, m->mSource})
            padsVoltage(ioFile, node, false);
    if (inShow.mItems[0])
        fprintf(ioFile, "KORVA_IDS=%sA\n", BACK_NUMBER(m->mTerminalCurrents[0][0]));
    constexpr T_BackLabel kLabelsAndUnits[] = {
        {"KORVA_VTH", "V"}, {"KORVA_VDSAT", "V"}, {"KORVA_GM", "V"}, {"KORVA_GDS", "V"}};
    for (int32_t i = 0; i < 4; i++) {
        double value = 0.0;
        if (inShow.mItems[i + 1] && backVariable(ioVariables, inInstance, i, &value))
            backWriteValue(ioFile, kLabelsAndUnits[i], value);
    }
    const char *region = backRegion(m->mRegion);
    if (inShow.mRegion && region != nullptr)
        fprintf(ioFile, "KORVA_REGION=%s\n", region);
}

void padsBipolar(FILE *ioFile, const T_DeviceInstance *inInstance, const T_BackShowDevice &inShow,
                 T_BackVariables &ioVariables) {
    T_BackDevice device = backDevice(BACK_BIPOLAR, inInstance);
    if (inShow.mVoltages)
        for (int32_t i = 0; i < 3; i++)
            padsVoltage(ioFile, device.mNodes[i], true);
    constexpr T_BackLabel kLabelsAndUnits[] = {
        {"KORVA_IC", "A"}, {"KORVA_IB", "A"}, {"KORVA_IE", "A"}};
    for (int32_t i = 0; i < 3; i++) {
        double value = 0.0;
        if (inShow.mItems[i] && backVariable(ioVariables, inInstance, i, &value))
            backWriteValue(ioFile, kLabelsAndUnits[i], value);
    }
}

void padsDevice(FILE *ioFile, T_BackFamily inFamily, const T_DeviceInstance *inInstance,
                const T_BackShow &inShow) {
    T_BackDevice device = backDevice(inFamily, inInstance);
    if (inShow.mVoltages)
        for (int32_t i = 0; i < device.mNodeCount; i++)
            padsVoltage(ioFile, device.mNodes[i], true);
    // The JFET's stored current is its drain current, so it goes under the same key that padsMos
    // uses, not under KORVA_CURRENT.
    if (inShow.mCurrent)
        fprintf(ioFile, inFamily == BACK_JFET ? "KORVA_IDS=%sA\n" : "KORVA_CURRENT=%sA\n",
                BACK_NUMBER(device.mCurrent));
    if (inShow.mPower)
        fprintf(ioFile, "KORVA_POWER=%sW\n", BACK_NUMBER(backPower(device)));
}

// The program of the schematic interface that reads the file back, when one is configured: one
// program path, given the single argument "backannotate".
void padsStartBackAnnotator() {
    char program[KORVA_PATH_SIZE];
    // The default no stands for a key that is not set. Both no, in any letter case, and an empty
    // value start nothing.
    KORVA_GetPrivateProfileString("pads", "backannotate", "no", program, sizeof program,
                                  KORVA_GetPreferenceFile());
    if (strcasecmp(program, "no") != 0 && program[0] != '\0')
        platform_SpawnDetached({program, "backannotate"});
}

} // namespace

// Moves the part before the first separator to the end and turns every separator into a dot. With
// _ as separator, M1_X2_X1 splits into M1 and X2_X1, is joined as X2_X1_M1 and written as
// X2.X1.M1. A name without the separator, or a circuit that has none set, is copied unchanged. The
// result is cut to inSize - 1 characters when it does not fit.
void backannot_SchematicName(const char *inName, char *outName, int32_t inSize) {
    char separator = gCircuit.mOptions.mHierChar;
    const char *split = separator != '\0' ? strchr(inName, separator) : nullptr;
    if (split == nullptr) {
        snprintf(outName, static_cast<size_t>(inSize), "%s", inName);
        return;
    }
    std::string name = std::string(split + 1) + separator + std::string(inName, split);
    if (separator != '.')
        for (char &c : name)
            if (c == separator)
                c = '.';
    snprintf(outName, static_cast<size_t>(inSize), "%s", name.c_str());
}

int16_t backannot_WriteOpsbaFile(int16_t inValid) {
    // A file that the settings do not ask for counts as success, and an older one is left as it
    // is.
    if (!KORVA_GetBackAnnotationGenerateOpsba(0))
        return 1;
    T_BackFile file;
    int16_t result = 0;
    if (!backBegin(file, ".opsba", inValid, &result))
        return result;
    // The records live for one file, so indexes found for a model are not carried over to a later
    // run, whose models may differ.
    T_BackVariables mos = backMosVariables();
    T_BackVariables bipolar = backBipolarVariables();
    backForEachDevice({BACK_CAPACITOR, BACK_DIODE, BACK_ISOURCE, BACK_JFET, BACK_INDUCTOR, BACK_MOS,
                       BACK_BIPOLAR, BACK_RESISTOR, BACK_VSOURCE},
                      [&](T_BackFamily inFamily, const T_DeviceInstance *inInstance) {
                          fprintf(file.mFile, "[Instance %s]\n",
                                  backSchematicName(inInstance).c_str());
                          opsbaInstance(file.mFile, inFamily, inInstance, mos, bipolar);
                          fprintf(file.mFile, "\n");
                      });
    opsbaNets(file.mFile);
    return backClose(file);
}

int16_t backannot_WriteAtrFile(int16_t inValid) {
    if (!KORVA_GetBackAnnotationGenerateSynarioAtr(0))
        return 1;
    T_BackFile file;
    int16_t result = 0;
    if (!backBegin(file, ".atr", inValid, &result))
        return result;
    // The markers have a switch of their own. The device loop below visits the same capacitors and
    // resistors again and applies their family's switches independently.
    if (backShow("show_node_voltages"))
        atrMarkers(file.mFile);
    T_BackVariables mos = backMosVariables();
    T_BackVariables bipolar = backBipolarVariables();
    // These switches are read once for the file, while backShowFamily reads the preferences again
    // for each of the other devices in the loop.
    T_BackShowDevice showMos = backShowMos();
    T_BackShowDevice showBipolar = backShowBipolar();
    bool showLinear = backShow("show_mos_lin");
    backForEachDevice(kBackAttributeOrder,
                      [&](T_BackFamily inFamily, const T_DeviceInstance *inInstance) {
                          if (inFamily == BACK_MOS)
                              atrMos(file.mFile, inInstance, showMos, showLinear, mos);
                          else if (inFamily == BACK_BIPOLAR)
                              atrBipolar(file.mFile, inInstance, showBipolar, bipolar);
                          else
                              atrDevice(file.mFile, inFamily, inInstance, backShowFamily(inFamily));
                      });
    return backClose(file);
}

int16_t backannot_WritePadsAttrFile(int16_t inValid) {
    if (!KORVA_GetBackAnnotationGeneratePadsAttr(0))
        return 1;
    T_BackFile file;
    int16_t result = 0;
    if (!backBegin(file, ".padsattr", inValid, &result))
        return result;
    FILE *out = file.mFile;
    for (int32_t n = 1; n <= gCircuit.mNodeCount; n++)
        fprintf(out, "[%s]\nVoltage=%sV\n", backNodeName(n), BACK_NUMBER(backVoltage(n)));
    // The solution vector holds the currents of the voltage sources after the node voltages, in
    // the order of the table: with 5 nodes, the source at index 0 is read at 6. Companions are
    // skipped but still counted by i, which keeps the positions of the sources after them right.
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        const T_DeviceInstance *instance = vsource_GetInstance(i);
        if (!backIsCompanion(instance))
            fprintf(out, "[%s]\nCurrent=%sA\n", instance->mName,
                    BACK_NUMBER(backVoltage(gCircuit.mNodeCount + i + 1)));
    }
    // Inductor currents come from the instances, not from the solution vector, so no position has
    // to be worked out.
    for (int32_t i = 0; i < inductor_GetCount(); i++) {
        const T_DeviceInstance *instance = inductor_GetInstance(i);
        if (!backIsCompanion(instance))
            fprintf(out, "[%s]\nCurrent=%sA\n", instance->mName,
                    BACK_NUMBER(backDevice(BACK_INDUCTOR, instance).mCurrent));
    }
    logic_WriteSignalValueSections(out);
    T_BackVariables mos = backMosVariables();
    T_BackVariables bipolar = backBipolarVariables();
    T_BackShowDevice showMos = backShowMos();
    T_BackShowDevice showBipolar = backShowBipolar();
    backForEachDevice(kBackAttributeOrder,
                      [&](T_BackFamily inFamily, const T_DeviceInstance *inInstance) {
                          // Uses the name as the kernel holds it, not the schematic form of the
                          // other two files. Voltage sources and inductors thus get a second
                          // section under the name already used above, now with the KORVA_ lines.
                          fprintf(out, "[%s]\n", inInstance->mName);
                          if (inFamily == BACK_MOS)
                              padsMos(out, inInstance, showMos, mos);
                          else if (inFamily == BACK_BIPOLAR)
                              padsBipolar(out, inInstance, showBipolar, bipolar);
                          else
                              padsDevice(out, inFamily, inInstance, backShowFamily(inFamily));
                      });
    // The file must be committed before the program that reads it is started, or that program
    // could find an old version or none. After a failure it is not started at all.
    result = backClose(file);
    if (result)
        padsStartBackAnnotator();
    return result;
}
