// MOS characteristic curves: the plug-in's Current evaluates the device at the voltages of each
// point, with its four terminals moved for the time of a sweep onto the first four entries of
// a private copy of the solution vector, so that the operating point is never written.
#include "kernel/results/moscurves.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/devicekind.h"
#include "kernel/core/report.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/devices/family.h"
#include "kernel/results/annotations.h"
#include "kernel/results/captions.h"
#include "kernel/results/output.h"
#include "korva/analyses.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/settings.h"

namespace {

constexpr const char *kMosSection = kMosCharacteristicsSection;
constexpr int32_t kMosShowGeneric = 307;
constexpr int32_t kMosRefreshGeneric = 325;
constexpr double kMosLogFloor = 1e-30;
constexpr double kMosVthDrain = 0.1; // drain voltage of the threshold curve
// Tolerance on the last point of a sweep, so that 0 to 5 in steps of 0.1 ends on 5.
constexpr double kMosStepSlack = 1e-9;

enum T_MosTerminal { MOS_D, MOS_G, MOS_S, MOS_B, MOS_TERMINALS };

// What a family sweeps, and at which curve parameter.
enum T_MosSweep {
    MOS_SWEEP_VDS,            // drain swept at each gate voltage of the VDS@VGS list
    MOS_SWEEP_VGS,            // gate swept at each drain voltage of the VGS@VDS list
    MOS_SWEEP_VGS_AT_MAX_VDS, // gate swept at the largest drain voltage of that list
    MOS_SWEEP_VSB             // bulk swept at a fixed drain voltage
};

// How the plug-in's value becomes the point's ordinate.
enum T_MosForm { MOS_AS_RETURNED, MOS_BY_POLARITY, MOS_ABSOLUTE, MOS_LOG };

struct T_MosFamily {
    const char *mName;
    const char *mOperatingPointName;
    const char *mVariable;
    const char *mUnit;
    int32_t T_MosCharSettings::*mFlag;
    T_MosSweep mSweep;
    T_MosForm mForm;
};

// In the order they are drawn.
const T_MosFamily kMosFamilies[] = {
    {"IDS(VDS)@VGS", "IDS(VDS)@VGS(.OP)", "IDS", "A", &T_MosCharSettings::mIds, MOS_SWEEP_VDS,
     MOS_BY_POLARITY},
    {"LOG_GDS(VDS)@VGS", "LOG_GDS(VDS)@VGS(.OP)", "GDS", nullptr, &T_MosCharSettings::mLogGds,
     MOS_SWEEP_VDS, MOS_LOG},
    {"LOG_IDS(VGS)", "LOG_IDS(VGS)@VDS(.OP)", "IDS", nullptr, &T_MosCharSettings::mLogIds,
     MOS_SWEEP_VGS_AT_MAX_VDS, MOS_LOG},
    {"GM(VGS)@VDS", "GM(VGS)@VDS(.OP)", "GM", "mho", &T_MosCharSettings::mGm, MOS_SWEEP_VGS,
     MOS_AS_RETURNED},
    {"GM/IDS(VGS)", "GM/IDS(VGS)@VDS(.OP)", "GMONIDS", "/V", &T_MosCharSettings::mGmIds,
     MOS_SWEEP_VGS_AT_MAX_VDS, MOS_ABSOLUTE},
    {"VTH(VSB)", "VTH(VSB)@(.OP)", "VTH", "V", &T_MosCharSettings::mVth, MOS_SWEEP_VSB,
     MOS_AS_RETURNED},
};

// The instance under study, with its operating point.
struct T_MosDevice {
    T_DeviceInstance *mInstance;
    T_MosInstanceHead *mHead;
    const T_DeviceModelOperations *mOps;
    double mPolarity;
    double mNodes[MOS_TERMINALS]; // operating-point voltages of D, G, S, B
    // Bias as the caption shows it: for an n-channel device against the lower of drain and
    // source, for a p-channel device against the higher.
    double mVgs;
    double mVds;
    double mVbs;
};

T_MosDevice mosDevice(T_DeviceInstance *ioInstance) {
    T_MosDevice device{};
    device.mInstance = ioInstance;
    device.mHead = reinterpret_cast<T_MosInstanceHead *>(ioInstance);
    device.mOps = &device_GetOperations(ioInstance);
    device.mPolarity = ioInstance->mModel->mPolarity < 0 ? -1.0 : 1.0;
    const T_MosInstanceHead &h = *device.mHead;
    const int32_t nodes[MOS_TERMINALS] = {h.mDrain, h.mGate, h.mSource, h.mBulk};
    for (int t = 0; t < MOS_TERMINALS; t++)
        device.mNodes[t] = runstate_ReadUnknown(gRunState.mSolution, nodes[t]);
    double vD = device.mNodes[MOS_D];
    double vG = device.mNodes[MOS_G];
    double vS = device.mNodes[MOS_S];
    double vB = device.mNodes[MOS_B];
    if (device.mPolarity > 0) {
        device.mVds = std::fabs(vD - vS);
        device.mVgs = std::fmax(vG - vD, vG - vS);
        device.mVbs = std::fmax(vB - vD, vB - vS);
    } else {
        device.mVds = -std::fabs(vD - vS);
        device.mVgs = std::fmin(vG - vD, vG - vS);
        device.mVbs = std::fmin(vB - vD, vB - vS);
    }
    return device;
}

// Points start, start + step, ... not above stop; none for a step that is not positive, and
// no more than a trace can count.
int64_t mosPointCount(double inStart, double inStop, double inStep) {
    if (!(inStep > 0.0) || !(inStop >= inStart))
        return 0;
    double intervals = std::floor((inStop - inStart) / inStep + kMosStepSlack);
    return intervals < INT32_MAX ? static_cast<int64_t>(intervals) + 1 : INT32_MAX;
}

// The entries of a ";"-separated list that read as numbers; the others are skipped.
std::vector<double> mosValueList(const char *inText) {
    std::vector<double> values;
    std::istringstream list(inText);
    std::string entry;
    while (std::getline(list, entry, ';')) {
        size_t first = entry.find_first_not_of(" \t");
        double value = 0.0;
        if (first != std::string::npos &&
            KORVA_ExtractValue(
                nullptr, entry.substr(first, entry.find_last_not_of(" \t") + 1 - first).c_str(),
                &value, nullptr, 0))
            values.push_back(value);
    }
    return values;
}

double mosOrdinate(T_MosForm inForm, double inValue, double inPolarity) {
    switch (inForm) {
    case MOS_BY_POLARITY:
        return inValue * inPolarity;
    case MOS_ABSOLUTE:
        return std::fabs(inValue);
    case MOS_LOG:
        return std::log10(std::fmax(std::fabs(inValue), kMosLogFloor));
    default:
        return inValue;
    }
}

// Annotations are owned by the trace of their curve, so that a failed sweep takes them back.
ViewerCosmetic mosAnnotation(const ViewerTrace *inOwner, T_CosmeticType inType, int16_t inGraph,
                             double inX, double inY) {
    ViewerCosmetic annotation{};
    annotation.mType = inType;
    annotation.mOwner = inOwner;
    annotation.mOwnerGraph = inGraph;
    annotation.mX1 = inX;
    annotation.mY1 = inY;
    return annotation;
}

void mos_AddCurveLabel(const ViewerTrace *inOwner, int16_t inGraph, double inX, double inY,
                       const char *inQuantity, double inValue, const char *inUnit) {
    ViewerCosmetic label = mosAnnotation(inOwner, COSMETIC_TEXT, inGraph, inX, inY);
    char value[64];
    KORVA_ConvertE3toK(inValue, value, -1);
    snprintf(label.mText, sizeof label.mText, "%s=%s%s", inQuantity, value, inUnit);
    cosmetic_Add(kAnalysisGeneric, label);
}

void mos_AddOperatingPointMarker(const ViewerTrace *inOwner, int16_t inGraph, double inX,
                                 double inY) {
    cosmetic_Add(kAnalysisGeneric, mosAnnotation(inOwner, COSMETIC_MARKER, inGraph, inX, inY));
}

// One curve of a family: the terminal voltages of each point (n-channel frame) and the swept
// terminal, with the label that ends it.
struct T_MosCurve {
    double mVoltages[MOS_TERMINALS];
    T_MosTerminal mSwept;
    double mSign;          // of the swept terminal's voltage against the swept quantity
    const char *mQuantity; // of the label, null for none
    double mParameter;
};

// A sweep in progress: the trace's stream, the private vector the terminals point into.
struct T_MosSweepState {
    const T_MosDevice *mDevice;
    const T_MosFamily *mFamily;
    int16_t mVariable;
    int16_t mGraph;
    double *mVector;
    ViewerTrace *mTrace;
    bool mWritten;
};

// The device at the terminal voltages (n-channel frame); the ordinate of the point.
double mosEvaluate(T_MosSweepState &ioSweep, const double inVoltages[MOS_TERMINALS]) {
    const T_MosDevice &device = *ioSweep.mDevice;
    for (int t = 0; t < MOS_TERMINALS; t++)
        ioSweep.mVector[t] = device.mPolarity * inVoltages[t];
    device.mOps->mCurrent(device.mInstance, ioSweep.mVector);
    double value = device.mOps->mGetInternalVariableValue(device.mInstance, ioSweep.mVariable,
                                                          kAnalysisGeneric);
    return mosOrdinate(ioSweep.mFamily->mForm, value, device.mPolarity);
}

void mosDrawCurve(T_MosSweepState &ioSweep, const T_MosCurve &inCurve, double inStart,
                  double inStop, double inStep, bool inLabel) {
    double voltages[MOS_TERMINALS];
    memcpy(voltages, inCurve.mVoltages, sizeof voltages);
    int64_t count = mosPointCount(inStart, inStop, inStep);
    double point[2] = {0.0, 0.0};
    for (int64_t i = 0; i < count && ioSweep.mWritten; i++) {
        point[0] = inStart + static_cast<double>(i) * inStep;
        voltages[inCurve.mSwept] = inCurve.mSign * point[0];
        point[1] = mosEvaluate(ioSweep, voltages);
        ioSweep.mWritten = stream_Write(point, sizeof point[0], 2, &ioSweep.mTrace->mSamples) == 2;
    }
    if (inLabel && count > 0 && inCurve.mQuantity != nullptr)
        mos_AddCurveLabel(ioSweep.mTrace, ioSweep.mGraph, point[0], point[1], inCurve.mQuantity,
                          inCurve.mParameter, "V");
}

// The curves of a family, or its one curve through the operating point with its marker.
void mosDrawFamily(T_MosSweepState &ioSweep, const T_MosCharSettings &inSettings,
                   bool inOperatingPoint) {
    const T_MosDevice &device = *ioSweep.mDevice;
    bool label = inSettings.mShowParametricValues != 0;
    T_MosSweep sweep = ioSweep.mFamily->mSweep;
    // The operating point in the n-channel frame: the quantities the curves are drawn over.
    double vgs = device.mPolarity * device.mVgs;
    double vds = device.mPolarity * device.mVds;
    double vsb = -device.mPolarity * device.mVbs;
    double markerX = 0.0;
    if (sweep == MOS_SWEEP_VDS) {
        std::vector<double> gates =
            inOperatingPoint ? std::vector<double>{vgs} : mosValueList(inSettings.mVgsValues);
        for (double gate : gates)
            mosDrawCurve(ioSweep, {{0.0, gate, 0.0, 0.0}, MOS_D, 1.0, "VGS", gate},
                         inSettings.mVdsStart, inSettings.mVdsStop, inSettings.mVdsStep, label);
        markerX = vds;
    } else if (sweep == MOS_SWEEP_VSB) {
        double drain = inOperatingPoint ? vds : kMosVthDrain;
        mosDrawCurve(ioSweep, {{drain, 0.0, 0.0, 0.0}, MOS_B, -1.0, nullptr, 0.0},
                     inSettings.mVsbStart, inSettings.mVsbStop, inSettings.mVsbStep, false);
        markerX = vsb;
    } else {
        std::vector<double> drains =
            inOperatingPoint ? std::vector<double>{vds} : mosValueList(inSettings.mVdsValues);
        if (sweep == MOS_SWEEP_VGS_AT_MAX_VDS && drains.size() > 1) {
            double largest = drains[0];
            for (double drain : drains)
                largest = std::fmax(largest, drain);
            drains = {largest};
        }
        for (double drain : drains)
            mosDrawCurve(ioSweep, {{drain, 0.0, 0.0, 0.0}, MOS_G, 1.0, "VDS", drain},
                         inSettings.mVgsStart, inSettings.mVgsStop, inSettings.mVgsStep, label);
        markerX = vgs;
    }
    if (inOperatingPoint && ioSweep.mWritten) {
        // The device at its own node voltages, which carry the polarity already.
        double nodes[MOS_TERMINALS];
        for (int t = 0; t < MOS_TERMINALS; t++)
            nodes[t] = device.mPolarity * device.mNodes[t];
        mos_AddOperatingPointMarker(ioSweep.mTrace, ioSweep.mGraph, markerX,
                                    mosEvaluate(ioSweep, nodes));
    }
}

// The solver unknowns the curves count with, ground included.
int32_t mosUnknownCount() {
    return gRunState.mSolution != nullptr ? gRunState.mUnknownCount : gCircuit.mNodeCount + 1;
}

// One family into a new graph, or its operating-point curve into the last graph. 0 when
// nothing was added (the trace and a new graph are dropped).
int16_t mos_SweepCharacteristic(const T_MosDevice &inDevice, const T_MosFamily &inFamily,
                                int16_t inVariable, const T_MosCharSettings &inSettings,
                                bool inOperatingPoint) {
    bool newGraph = !inOperatingPoint || viewer_GetGraphCount(kAnalysisGeneric) == 0;
    int16_t graph = newGraph ? viewer_NewGraph(kAnalysisGeneric, 1)
                             : static_cast<int16_t>(viewer_GetGraphCount(kAnalysisGeneric) - 1);
    if (graph < 0)
        return 0;
    const char *name = inOperatingPoint ? inFamily.mOperatingPointName : inFamily.mName;
    ViewerTrace *trace = trace_Allocate(kAnalysisGeneric, graph, name, TRACE_ANALOG);
    auto drop = [&]() {
        viewer_FreeTrace(kAnalysisGeneric, trace);
        if (newGraph)
            viewer_DeleteGraph(kAnalysisGeneric, graph);
        return static_cast<int16_t>(0);
    };
    int16_t inMemory = (gResultLists.mFlags & OUTPUT_STREAMS_IN_MEMORY) != 0;
    // The item makes the curve an analog trace that fits, readouts and dumps take.
    if (trace != nullptr)
        trace->mOutput = output_CreateNamedItem(&gResultLists, kAnalysisGeneric, name, 0);
    if (trace == nullptr || trace->mOutput == nullptr ||
        !stream_Open(&trace->mSamples, "wb+", inMemory)) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return drop();
    }
    trace->mUnit = inFamily.mUnit;
    int32_t unknowns = mosUnknownCount();
    if (unknowns < 3)
        return drop();

    // The private vector holds the operating point, so that any other node the plug-in reads
    // sees its own voltage; it is never shorter than the four terminal entries.
    size_t size = static_cast<size_t>(std::max({unknowns, gCircuit.mNodeCount + 1, 4}));
    auto *vector = static_cast<double *>(calloc(size, sizeof(double)));
    if (vector == nullptr) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return drop();
    }
    if (gRunState.mSolution != nullptr)
        memcpy(vector, gRunState.mSolution,
               sizeof(double) * static_cast<size_t>(gRunState.mUnknownCount));
    T_MosInstanceHead &head = *inDevice.mHead;
    const int32_t terminals[MOS_TERMINALS] = {head.mDrain, head.mGate, head.mSource, head.mBulk};
    head.mDrain = MOS_D;
    head.mGate = MOS_G;
    head.mSource = MOS_S;
    head.mBulk = MOS_B;

    T_MosSweepState sweep{&inDevice, &inFamily, inVariable, graph, vector, trace, true};
    mosDrawFamily(sweep, inSettings, inOperatingPoint);

    head.mDrain = terminals[MOS_D];
    head.mGate = terminals[MOS_G];
    head.mSource = terminals[MOS_S];
    head.mBulk = terminals[MOS_B];
    // What the device keeps of its last evaluation is its operating point's again.
    if (gRunState.mSolution != nullptr)
        inDevice.mOps->mCurrent(inDevice.mInstance, gRunState.mSolution);
    free(vector);
    stream_Close(&trace->mSamples);
    if (!sweep.mWritten) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        cosmetic_DeleteMatching(kAnalysisGeneric, trace, -1);
        return drop();
    }
    if (!viewer_AppendTrace(kAnalysisGeneric, trace)) {
        cosmetic_DeleteMatching(kAnalysisGeneric, trace, -1);
        return drop();
    }
    return 1;
}

void mos_ShowOperatingPoint(const T_MosDevice &inDevice) {
    char width[64];
    char length[64];
    KORVA_ConvertE3toK(mos_GetWidth(inDevice.mInstance->mIndex), width, -1);
    KORVA_ConvertE3toK(mos_GetLength(inDevice.mInstance->mIndex), length, -1);
    char caption[1024];
    snprintf(caption, sizeof caption,
             "Instance: %s, Model %s, W=%s, L=%s, VGS=%.3gV, VDS=%.3gV, VBS=%.3g, "
             "Temperature: %.3lg",
             inDevice.mInstance->mName, inDevice.mInstance->mModel->mName, width, length,
             inDevice.mVgs, inDevice.mVds, inDevice.mVbs, KORVA_GetTemperature());
    viewer_SetWindowCaption(kAnalysisGeneric, caption);
}

struct T_MosFlagKey {
    const char *mKey;
    int32_t T_MosCharSettings::*mField;
};
constexpr T_MosFlagKey kMosFlagKeys[] = {
    {"VDS@VGS.Ids", &T_MosCharSettings::mIds},
    {"VDS@VGS.LogGds", &T_MosCharSettings::mLogGds},
    {"VGS@VDS.Gm", &T_MosCharSettings::mGm},
    {"VGS@VDS.LogIds", &T_MosCharSettings::mLogIds},
    {"VGS@VDS.GmIds", &T_MosCharSettings::mGmIds},
    {"VSB.Vth", &T_MosCharSettings::mVth},
    {"DrawOperatingPoint", &T_MosCharSettings::mDrawOperatingPoint},
    {"ShowParametricValues", &T_MosCharSettings::mShowParametricValues}};
struct T_MosNumberKey {
    const char *mKey;
    double T_MosCharSettings::*mField;
    double mDefault;
};
constexpr T_MosNumberKey kMosNumberKeys[] = {{"VDS@VGS.XMin", &T_MosCharSettings::mVdsStart, 0.0},
                                             {"VDS@VGS.XMax", &T_MosCharSettings::mVdsStop, 3.0},
                                             {"VDS@VGS.XStep", &T_MosCharSettings::mVdsStep, 0.05},
                                             {"VGS@VDS.XMin", &T_MosCharSettings::mVgsStart, 0.0},
                                             {"VGS@VDS.XMax", &T_MosCharSettings::mVgsStop, 3.0},
                                             {"VGS@VDS.XStep", &T_MosCharSettings::mVgsStep, 0.05},
                                             {"VSB.XMin", &T_MosCharSettings::mVsbStart, 0.0},
                                             {"VSB.XMax", &T_MosCharSettings::mVsbStop, 3.0},
                                             {"VSB.XStep", &T_MosCharSettings::mVsbStep, 0.1}};

} // namespace

void mos_ReadCharacteristicSettings(T_MosCharSettings *outSettings) {
    T_MosCharSettings &s = *outSettings;
    for (const T_MosFlagKey &flag : kMosFlagKeys)
        KORVA_GetCircuitPreferenceLong(kMosSection, flag.mKey, 1, &(s.*flag.mField));
    for (const T_MosNumberKey &number : kMosNumberKeys)
        KORVA_GetCircuitPreferenceDouble(kMosSection, number.mKey, number.mDefault,
                                         &(s.*number.mField));
    KORVA_GetCircuitPreferenceString(kMosSection, "VDS@VGS.Values", "1.0 ; 1.5 ; 2.0 ; 2.5 ; 3.0",
                                     s.mVgsValues, sizeof s.mVgsValues);
    KORVA_GetCircuitPreferenceString(kMosSection, "VGS@VDS.Values",
                                     "0.0 ; 1.0 ; 1.5 ; 2.0 ; 2.5 ; 3.0", s.mVdsValues,
                                     sizeof s.mVdsValues);
}

void mos_WriteCharacteristicSettings(const T_MosCharSettings &inSettings) {
    for (const T_MosFlagKey &flag : kMosFlagKeys)
        KORVA_SetCircuitPreferenceLong(kMosSection, flag.mKey, inSettings.*flag.mField);
    for (const T_MosNumberKey &number : kMosNumberKeys)
        KORVA_SetCircuitPreferenceDouble(kMosSection, number.mKey, inSettings.*number.mField);
    KORVA_SetCircuitPreferenceString(kMosSection, "VDS@VGS.Values", inSettings.mVgsValues);
    KORVA_SetCircuitPreferenceString(kMosSection, "VGS@VDS.Values", inSettings.mVdsValues);
}

int16_t mos_ComputeCharacteristics(const char *inInstance, const T_MosCharSettings &inSettings) {
    int32_t kind = 0;
    int32_t index = -1;
    if (!device_KindFromName(inInstance, &kind, &index) || kind != DEVICE_M)
        return 0;
    T_DeviceInstance *instance = device_GetInstance(DEVICE_M, index);
    if (instance == nullptr)
        return 0;
    T_MosDevice device = mosDevice(instance);
    ui_DispatchCommand(kMosShowGeneric, 0);
    KORVA_SetMessageInPromptBar("Computing characteristics...");
    for (const T_MosFamily &family : kMosFamilies) {
        if (!(inSettings.*family.mFlag) || device.mOps->mCurrent == nullptr ||
            device.mOps->mGetInternalVariableValue == nullptr)
            continue;
        int16_t variable =
            device.mOps->mGetInternalVariableIndex(instance->mModel, family.mVariable);
        if (variable < 0)
            continue;
        if (mos_SweepCharacteristic(device, family, variable, inSettings, false) &&
            inSettings.mDrawOperatingPoint)
            mos_SweepCharacteristic(device, family, variable, inSettings, true);
    }
    mos_ShowOperatingPoint(device);
    ui_DispatchCommand(kMosRefreshGeneric, 0);
    KORVA_SetMessageInPromptBar("Select a command...");
    return 1;
}
