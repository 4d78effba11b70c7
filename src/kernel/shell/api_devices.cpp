// Exports through which hosts and plug-ins read the device instances of the loaded circuit (and
// set a source value or a conductance): lookups, records, values, nodes and their voltages,
// models, internal variables and walks. Every index is checked against its family's count.
#include <cfloat>
#include <cmath>

#include "kernel/core/circuit.h"
#include "kernel/core/model.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/shell/apitext.h"
#include "kernel/shell/session.h"
#include "korva/circuit.h"
#include "korva/instances.h"

namespace {

// Shared by the index exports below. The family is not passed on, so the name alone decides what
// is found and a caller must give the name of a device of the family it means. -1 stands for no
// loaded circuit or no name.
int32_t apidevices_IndexOf(const char *inName) {
    if (!gSession.mLoaded || inName == nullptr)
        return -1;
    return device_GetIndex(nullptr, inName);
}

// The cast is unchecked: T must be the record type of the family inKind, or one that begins with
// the same layout. A null instance stays null, so callers test the result and not the index.
template <typename T> T *apidevices_At(int16_t inKind, int32_t inIndex) {
    return reinterpret_cast<T *>(device_GetInstance(inKind, inIndex));
}

// Hands out the instance's own name, not a copy. The caller must not free it or keep it beyond the
// life of the circuit.
const char *apidevices_Name(int16_t inKind, int32_t inIndex) {
    const T_DeviceInstance *instance = device_GetInstance(inKind, inIndex);
    return instance != nullptr ? instance->mName : nullptr;
}

// The default case reads a bipolar record, so only the diode, JFET and bipolar kinds may be
// passed; another family needs its own case. 0.0 also stands for an instance that does not exist,
// which a caller cannot tell from an area of 0.
double apidevices_Area(int16_t inKind, int32_t inIndex) {
    switch (inKind) {
    case DEVICE_D:
        if (auto *diode = apidevices_At<T_DiodeInstanceHead>(inKind, inIndex))
            return diode->mArea;
        return 0.0;
    case DEVICE_J:
        if (auto *jfet = apidevices_At<T_JfetInstanceHead>(inKind, inIndex))
            return jfet->mArea;
        return 0.0;
    default:
        if (auto *bjt = apidevices_At<T_BipolarInstanceHead>(inKind, inIndex))
            return bjt->mArea;
        return 0.0;
    }
}

// Finds the model by kind and name, with kNoGeometry in both geometry places, and returns its
// position. -1 covers no loaded circuit, no name and no such model alike.
int32_t apidevices_ModelIndex(int32_t inKind, const char *inName) {
    if (!gSession.mLoaded || inName == nullptr)
        return -1;
    const T_DeviceModelEntry *entry =
        model_Find(&gCircuit.mModels, inKind, nullptr, inName, nullptr, kNoGeometry, kNoGeometry);
    return entry != nullptr ? entry->mPosition : -1;
}

// Null unless a circuit is loaded and its node voltages are held.
const double *apidevices_Voltages() {
    // apidevices_Begin uses this as its gate, so an export that has got an instance from there can
    // go on to read voltages without testing the pointer again.
    return gSession.mLoaded ? gRunState.mSolution : nullptr;
}

void apidevices_Node(int32_t inNode, const double *inVoltages, int32_t *outNode,
                     double *outVoltage) {
    // Each output is optional. The data exports pass their callers' pointers straight to here, so
    // a null must simply skip that output.
    if (outNode != nullptr)
        *outNode = inNode;
    if (outVoltage != nullptr)
        *outVoltage = inNode > 0 ? runstate_ReadUnknown(inVoltages, inNode) : 0.0;
}

// The instance of a data export with its name (and model) copied; null when the export fails.
T_DeviceInstance *apidevices_Begin(int16_t inKind, int32_t inIndex, char *outName,
                                   int32_t *outModelIndex, char *outModelName) {
    // Both refusals come before anything is copied, so the name and model outputs are untouched
    // when null is returned. This also means that the data exports need a solution even if the
    // caller asks for no voltage.
    if (apidevices_Voltages() == nullptr)
        return nullptr;
    T_DeviceInstance *instance = device_GetInstance(inKind, inIndex);
    if (instance == nullptr)
        return nullptr;
    if (outName != nullptr)
        api_CopyText(outName, instance->mName);
    // The model and its entry may each be missing. The export still succeeds then, with model
    // index -1 and an empty model name.
    const T_DeviceModelEntry *entry =
        instance->mModel != nullptr ? instance->mModel->mEntry : nullptr;
    if (outModelIndex != nullptr)
        *outModelIndex = entry != nullptr ? entry->mPosition : -1;
    if (outModelName != nullptr)
        api_CopyText(outModelName, entry != nullptr ? entry->mName : "");
    return instance;
}

// L keeps its nodes after the head as R and C do, behind a head of its own type.
void apidevices_TwoNodes(int16_t inKind, const T_DeviceInstance *inInstance, int32_t *outNode1,
                         int32_t *outNode2) {
    // The instance and both outputs must not be null here; they are used unchecked. Kinds other
    // than L are read through T_TwoNodeInstance, so a new kind must share that layout or get its
    // own branch.
    if (inKind == DEVICE_L) {
        const auto *inductor = reinterpret_cast<const T_InductorInstanceHead *>(inInstance);
        *outNode1 = inductor->mNode1;
        *outNode2 = inductor->mNode2;
        return;
    }
    const auto *device = reinterpret_cast<const T_TwoNodeInstance *>(inInstance);
    *outNode1 = device->mNode1;
    *outNode2 = device->mNode2;
}

using T_ApiValueGetter = int16_t (*)(int32_t, double *);

// Returns 0 on success and 1 on failure, as the other data exports do. Name, nodes and voltages
// are filled before the value is looked at, so a failure on the value leaves those outputs already
// set.
int16_t apidevices_TwoNodeData(int16_t inKind, T_ApiValueGetter inGetValue, int32_t inIndex,
                               char *outName, int32_t *outN1, int32_t *outN2, double *outVn1,
                               double *outVn2, double *outValue) {
    T_DeviceInstance *instance = apidevices_Begin(inKind, inIndex, outName, nullptr, nullptr);
    if (instance == nullptr)
        return 1;
    int32_t node1 = 0;
    int32_t node2 = 0;
    apidevices_TwoNodes(inKind, instance, &node1, &node2);
    apidevices_Node(node1, apidevices_Voltages(), outN1, outVn1);
    apidevices_Node(node2, apidevices_Voltages(), outN2, outVn2);
    // Without a value output the work is done, and a resistor's conductance is not examined at
    // all.
    if (outValue == nullptr)
        return 0;
    // A resistor's record holds its conductance, so the value is its reciprocal: 0.001 gives 1000.
    // inGetValue is not used for this kind.
    if (inKind == DEVICE_R) {
        double conductance = reinterpret_cast<T_ResistorInstanceHead *>(instance)->mConductance;
        // Zero has no finite reciprocal and NaN has no usable one. The export fails and leaves
        // outValue as the caller set it.
        if (conductance == 0.0 || std::isnan(conductance))
            return 1;
        *outValue = 1.0 / conductance;
        return 0;
    }
    // For C and L a getter that fails gives the value 0.0, and the export still reports success.
    double value = 0.0;
    *outValue = inGetValue(inIndex, &value) ? value : 0.0;
    return 0;
}

// Goes from the name to the instance's variable index and from there to the value, with inMode
// handed on unchanged. A missing instance, a missing name and an unknown variable all give 0.0,
// which looks the same as a variable that is 0.
double apidevices_InternalVariable(int16_t inKind, int32_t inIndex, const char *inName,
                                   int16_t inMode) {
    T_DeviceInstance *instance = device_GetInstance(inKind, inIndex);
    if (instance == nullptr || inName == nullptr)
        return 0.0;
    int16_t variable = device_GetInternalVariableIndex(instance, inName);
    if (variable == -1)
        return 0.0;
    return device_GetInternalVariableValue(instance, variable, inMode);
}

int16_t apidevices_Range(int32_t inCount, T_ApiValueGetter inGetValue, double *outMin,
                         double *outMax) {
    if (!gSession.mLoaded)
        return 1;
    // The limits start reversed so that the first value replaces both: 10, 2 and 5 end as low 2
    // and high 10. If no instance gives a value, the call still returns 0 and the minimum stays
    // above the maximum, by which a caller can recognise an empty range.
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (int32_t i = 0; i < inCount; i++) {
        double value = 0.0;
        // An instance whose value cannot be read is left out and not counted as 0, which would
        // pull the minimum down.
        if (!inGetValue(i, &value))
            continue;
        // fmin and fmax return the other operand when one is NaN, so a single NaN value does not
        // spoil the range.
        low = std::fmin(low, value);
        high = std::fmax(high, value);
    }
    if (outMin != nullptr)
        *outMin = low;
    if (outMax != nullptr)
        *outMax = high;
    return 0;
}

// inCount must be the count of the family inKind, because the instance is used without a null
// test. A null callback makes no visits and still returns 0; 1 means only that no circuit is
// loaded.
int16_t apidevices_WalkTwoNodes(int16_t inKind, int32_t inCount, T_ApiValueGetter inGetValue,
                                T_TwoNodeVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    for (int32_t i = 0; i < inCount && inCallback != nullptr; i++) {
        T_DeviceInstance *instance = device_GetInstance(inKind, i);
        int32_t node1 = 0;
        int32_t node2 = 0;
        apidevices_TwoNodes(inKind, instance, &node1, &node2);
        double value = 0.0;
        // The visitor gets a resistor's conductance, not the resistance that KORVA_GetResistorData
        // gives: 1000 ohms arrives here as 0.001.
        if (inKind == DEVICE_R)
            value = reinterpret_cast<T_ResistorInstanceHead *>(instance)->mConductance;
        else if (!inGetValue(i, &value))
            value = 0.0;
        // The visitor ends the walk by returning 0. The walk still reports success then, so a
        // caller that needs to know about an early stop must remember it itself.
        if (inCallback(i, instance->mName, node1, node2, value) == 0)
            break;
    }
    return 0;
}

} // namespace

int32_t KORVA_GetBjtIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetCapacitorIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetDiodeIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetIIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetJfetIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetMosIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetResistorIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

int32_t KORVA_GetVIndex(const char *inName) {
    return apidevices_IndexOf(inName);
}

// The value is set only if the index has an instance. The returned pointer doubles as the result,
// with null meaning that nothing was set.
T_DeviceInstance *KORVA_SetVInstanceValue(int32_t inIndex, double inValue) {
    T_DeviceInstance *instance = device_GetInstance(DEVICE_V, inIndex);
    if (instance != nullptr)
        vsource_SetValue(inIndex, inValue);
    return instance;
}

// This and the two exports after it give the circuit's live record, so a write through the pointer
// changes the circuit itself. Null means there is no such instance.
T_DeviceInstance *KORVA_GetResistorInstanceByIndex(int32_t inIndex) {
    return device_GetInstance(DEVICE_R, inIndex);
}

T_DeviceInstance *KORVA_GetCapacitorInstanceByIndex(int32_t inIndex) {
    return device_GetInstance(DEVICE_C, inIndex);
}

T_DeviceInstance *KORVA_GetMosInstanceByIndex(int32_t inIndex) {
    return device_GetInstance(DEVICE_M, inIndex);
}

// Takes a conductance, not a resistance, and stores it as given: for 1000 ohms pass 0.001. After a
// 0, KORVA_GetResistorData returns 1 when asked for the value, since there is no reciprocal.
T_DeviceInstance *KORVA_SetGValue(int32_t inIndex, double inNewValue) {
    auto *resistor = apidevices_At<T_ResistorInstanceHead>(DEVICE_R, inIndex);
    if (resistor == nullptr)
        return nullptr;
    resistor->mConductance = inNewValue;
    // The general instance is nested two heads deep in the resistor's record.
    return &resistor->mHead.mHead;
}

// There is no result code and outValue is left alone when the resistor does not exist, so a caller
// should preset it with a value it can recognise.
void KORVA_GetGValue(int32_t inIndex, double *outValue) {
    const auto *resistor = apidevices_At<T_ResistorInstanceHead>(DEVICE_R, inIndex);
    if (resistor != nullptr && outValue != nullptr)
        *outValue = resistor->mConductance;
}

const char *KORVA_GetResistorInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_R, inIndex);
}

const char *KORVA_GetCapacitorInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_C, inIndex);
}

const char *KORVA_GetDiodeInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_D, inIndex);
}

const char *KORVA_GetJfetInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_J, inIndex);
}

const char *KORVA_GetBjtInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_Q, inIndex);
}

const char *KORVA_GetMosInstanceName(int32_t inIndex) {
    return apidevices_Name(DEVICE_M, inIndex);
}

double KORVA_GetDiodeArea(int32_t inIndex) {
    return apidevices_Area(DEVICE_D, inIndex);
}

double KORVA_GetJfetArea(int32_t inIndex) {
    return apidevices_Area(DEVICE_J, inIndex);
}

double KORVA_GetBjtArea(int32_t inIndex) {
    return apidevices_Area(DEVICE_Q, inIndex);
}

// The result tells whether the instance exists: 0 even when outValue is null, and 1 with outValue
// untouched when there is none. KORVA_GetMosLength follows the same rule.
int16_t KORVA_GetMosWidth(int32_t inIndex, double *outValue) {
    const auto *mos = apidevices_At<T_MosInstanceHead>(DEVICE_M, inIndex);
    if (mos == nullptr)
        return 1;
    if (outValue != nullptr)
        *outValue = mos->mWGiven;
    return 0;
}

int16_t KORVA_GetMosLength(int32_t inIndex, double *outValue) {
    const auto *mos = apidevices_At<T_MosInstanceHead>(DEVICE_M, inIndex);
    if (mos == nullptr)
        return 1;
    if (outValue != nullptr)
        *outValue = mos->mLGiven;
    return 0;
}

int32_t KORVA_GetMosModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_M, inName);
}

int32_t KORVA_GetJfetModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_J, inName);
}

int32_t KORVA_GetBjtModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_Q, inName);
}

int32_t KORVA_GetDiodeModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_D, inName);
}

int32_t KORVA_GetResistorModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_R, inName);
}

int32_t KORVA_GetCapacitorModelIndex(const char *inName) {
    return apidevices_ModelIndex(DEVICE_C, inName);
}

// The three range exports differ only in the count and getter they pass, which must belong to the
// same family because the index runs over that count.
int16_t KORVA_GetValueRangeOfResistors(double *outMin, double *outMax) {
    return apidevices_Range(resistor_GetCount(), resistor_GetValue, outMin, outMax);
}

int16_t KORVA_GetValueRangeOfCapacitors(double *outMin, double *outMax) {
    return apidevices_Range(capacitor_GetCount(), capacitor_GetValue, outMin, outMax);
}

int16_t KORVA_GetValueRangeOfInductors(double *outMin, double *outMax) {
    return apidevices_Range(inductor_GetCount(), inductor_GetValue, outMin, outMax);
}

// Either all requested outputs are set or, with no circuit loaded, none is. Each may be null on
// its own.
int16_t KORVA_GetMinMaxWidthLengthOfMosTransistors(double *outMinimumWidth, double *outMaximumWidth,
                                                   double *outMinimumLength,
                                                   double *outMaximumLength) {
    if (!gSession.mLoaded)
        return 1;
    if (outMinimumWidth != nullptr)
        *outMinimumWidth = mos_GetMinWidth();
    if (outMaximumWidth != nullptr)
        *outMaximumWidth = mos_GetMaxWidth();
    if (outMinimumLength != nullptr)
        *outMinimumLength = mos_GetMinLength();
    if (outMaximumLength != nullptr)
        *outMaximumLength = mos_GetMaxLength();
    return 0;
}

// Kind and getter must name the same family in this export and the next two. The resistor's getter
// only fills the parameter, since its value comes from the conductance.
int16_t KORVA_GetResistorData(int32_t inIndex, char *outName, int32_t *outN1, int32_t *outN2,
                              double *outVn1, double *outVn2, double *outValue) {
    return apidevices_TwoNodeData(DEVICE_R, resistor_GetValue, inIndex, outName, outN1, outN2,
                                  outVn1, outVn2, outValue);
}

int16_t KORVA_GetCapacitorData(int32_t inIndex, char *outName, int32_t *outN1, int32_t *outN2,
                               double *outVn1, double *outVn2, double *outValue) {
    return apidevices_TwoNodeData(DEVICE_C, capacitor_GetValue, inIndex, outName, outN1, outN2,
                                  outVn1, outVn2, outValue);
}

int16_t KORVA_GetInductorData(int32_t inIndex, char *outName, int32_t *outN1, int32_t *outN2,
                              double *outVn1, double *outVn2, double *outValue) {
    return apidevices_TwoNodeData(DEVICE_L, inductor_GetValue, inIndex, outName, outN1, outN2,
                                  outVn1, outVn2, outValue);
}

int16_t KORVA_GetDiodeData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                           char *outModelName, int32_t *outNa, int32_t *outNc, double *outVna,
                           double *outVnc) {
    // A diode keeps its two nodes where R and C keep theirs, so the same record type serves. The
    // cast comes before the test, which works because a null instance stays null.
    auto *diode = reinterpret_cast<T_TwoNodeInstance *>(
        apidevices_Begin(DEVICE_D, inIndex, outName, outModelIndex, outModelName));
    if (diode == nullptr)
        return 1;
    apidevices_Node(diode->mNode1, apidevices_Voltages(), outNa, outVna);
    apidevices_Node(diode->mNode2, apidevices_Voltages(), outNc, outVnc);
    return 0;
}

int16_t KORVA_GetJfetData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                          char *outModelName, int32_t *outNd, int32_t *outNg, int32_t *outNs,
                          double *outVnd, double *outVng, double *outVns) {
    auto *jfet = reinterpret_cast<T_ThreeNodeInstance *>(
        apidevices_Begin(DEVICE_J, inIndex, outName, outModelIndex, outModelName));
    if (jfet == nullptr)
        return 1;
    // The order in mNodes is fixed: 0 goes to outNd, 1 to outNg and 2 to outNs. KORVA_ForEachJfet
    // passes the nodes in the same order.
    apidevices_Node(jfet->mNodes[0], apidevices_Voltages(), outNd, outVnd);
    apidevices_Node(jfet->mNodes[1], apidevices_Voltages(), outNg, outVng);
    apidevices_Node(jfet->mNodes[2], apidevices_Voltages(), outNs, outVns);
    return 0;
}

int16_t KORVA_GetBipolarData(int32_t inIndex, char *outName, int32_t *outModelIndex,
                             char *outModelName, int32_t *outNc, int32_t *outNintB, int32_t *outNe,
                             int32_t *outNs, double *outVnc, double *, double *outVnintb,
                             double *outVne, double *outVns) {
    auto *bjt = reinterpret_cast<T_FourNodeInstance *>(
        apidevices_Begin(DEVICE_Q, inIndex, outName, outModelIndex, outModelName));
    if (bjt == nullptr)
        return 1;
    apidevices_Node(bjt->mNodes[0], apidevices_Voltages(), outNc, outVnc);
    // The second node goes to outNintB and outVnintb. The unnamed pointer between outVnc and
    // outVnintb in the parameter list is never written, so a caller must not expect a value there.
    apidevices_Node(bjt->mNodes[1], apidevices_Voltages(), outNintB, outVnintb);
    apidevices_Node(bjt->mNodes[2], apidevices_Voltages(), outNe, outVne);
    apidevices_Node(bjt->mNodes[3], apidevices_Voltages(), outNs, outVns);
    return 0;
}

int16_t KORVA_GetMosData(int32_t inIndex, char *outName, int32_t *outModelIndex, char *outModelName,
                         int32_t *outNd, int32_t *outNg, int32_t *outNs, int32_t *outNb,
                         double *outVnd, double *outVng, double *outVns, double *outVnb) {
    auto *mos = reinterpret_cast<T_MosInstanceHead *>(
        apidevices_Begin(DEVICE_M, inIndex, outName, outModelIndex, outModelName));
    if (mos == nullptr)
        return 1;
    // The record also has a fifth node, which this export does not give; KORVA_ForEachMos passes
    // it to its visitor.
    apidevices_Node(mos->mDrain, apidevices_Voltages(), outNd, outVnd);
    apidevices_Node(mos->mGate, apidevices_Voltages(), outNg, outVng);
    apidevices_Node(mos->mSource, apidevices_Voltages(), outNs, outVns);
    apidevices_Node(mos->mBulk, apidevices_Voltages(), outNb, outVnb);
    return 0;
}

// Like the five exports after it, this only fixes the family. An unknown instance or name gives
// 0.0.
double KORVA_GetMosInternalVariable(int32_t inIndex, const char *inTraceName, int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_M, inIndex, inTraceName, inMode);
}

double KORVA_GetJfetInternalVariable(int32_t inIndex, const char *inTraceName, int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_J, inIndex, inTraceName, inMode);
}

double KORVA_GetBjtInternalVariable(int32_t inIndex, const char *inTraceName, int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_Q, inIndex, inTraceName, inMode);
}

double KORVA_GetDiodeInternalVariable(int32_t inIndex, const char *inTraceName, int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_D, inIndex, inTraceName, inMode);
}

double KORVA_GetResistorInternalVariable(int32_t inIndex, const char *inTraceName, int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_R, inIndex, inTraceName, inMode);
}

double KORVA_GetCapacitorInternalVariable(int32_t inIndex, const char *inTraceName,
                                          int16_t inMode) {
    return apidevices_InternalVariable(DEVICE_C, inIndex, inTraceName, inMode);
}

int16_t KORVA_ForEachAnalogNode(T_AnalogNodeVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    // The upper bound is included because node 0 comes on top of mNodeCount: with a count of 3 the
    // visitor is called for 0, 1, 2 and 3.
    for (int32_t node = 0; node <= gCircuit.mNodeCount && inCallback != nullptr; node++) {
        const char *name = KORVA_GetNetName(node);
        // A node without a name is passed as an empty string, so the visitor need not test for
        // null.
        if (inCallback(node, name != nullptr ? name : "") == 0)
            break;
    }
    return 0;
}

// The count is read once before the walk, unlike in the diode and transistor walks below, which
// ask for it again at every step.
int16_t KORVA_ForEachResistor(T_TwoNodeVisitor inCallback) {
    return apidevices_WalkTwoNodes(DEVICE_R, resistor_GetCount(), resistor_GetValue, inCallback);
}

int16_t KORVA_ForEachCapacitor(T_TwoNodeVisitor inCallback) {
    return apidevices_WalkTwoNodes(DEVICE_C, capacitor_GetCount(), capacitor_GetValue, inCallback);
}

int16_t KORVA_ForEachInductor(T_TwoNodeVisitor inCallback) {
    return apidevices_WalkTwoNodes(DEVICE_L, inductor_GetCount(), inductor_GetValue, inCallback);
}

// Needs only a loaded circuit, not a solution, because it passes nodes without voltages. The
// transistor walks below work the same way, so they can be used where the data exports would still
// return 1.
int16_t KORVA_ForEachDiode(T_DiodeVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    for (int32_t i = 0; i < diode_GetCount() && inCallback != nullptr; i++) {
        // The instance is used without a null test, which relies on every index below the family's
        // count having one.
        const auto *diode = apidevices_At<T_TwoNodeInstance>(DEVICE_D, i);
        if (inCallback(i, diode->mHead.mName, diode->mNode1, diode->mNode2) == 0)
            break;
    }
    return 0;
}

int16_t KORVA_ForEachJfet(T_JfetVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    for (int32_t i = 0; i < jfet_GetCount() && inCallback != nullptr; i++) {
        const auto *jfet = apidevices_At<T_ThreeNodeInstance>(DEVICE_J, i);
        if (inCallback(i, jfet->mHead.mName, jfet->mNodes[0], jfet->mNodes[1], jfet->mNodes[2]) ==
            0)
            break;
    }
    return 0;
}

int16_t KORVA_ForEachBipolar(T_BipolarVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    for (int32_t i = 0; i < bjt_GetCount() && inCallback != nullptr; i++) {
        const auto *bjt = apidevices_At<T_FourNodeInstance>(DEVICE_Q, i);
        // The four nodes go out in the order in which KORVA_GetBipolarData reads them, with
        // mNodes[1] as the one it calls outNintB.
        if (inCallback(i, bjt->mHead.mName, bjt->mNodes[0], bjt->mNodes[1], bjt->mNodes[2],
                       bjt->mNodes[3]) == 0)
            break;
    }
    return 0;
}

int16_t KORVA_ForEachMos(T_MosVisitor inCallback) {
    if (!gSession.mLoaded)
        return 1;
    for (int32_t i = 0; i < mos_GetCount() && inCallback != nullptr; i++) {
        const auto *mos = apidevices_At<T_MosInstanceHead>(DEVICE_M, i);
        // mFifthNode is passed as it is stored, without a check on whether the device uses it.
        if (inCallback(i, mos->mHead.mName, mos->mDrain, mos->mGate, mos->mSource, mos->mBulk,
                       mos->mFifthNode) == 0)
            break;
    }
    return 0;
}
