// Headers and rows of the master trace files. Opening a kind's file fixes its columns once (a
// plan); every row then writes the values of those columns, so that rows always match the
// header even when outputs come and go during a run.
#include "kernel/results/mastertrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/devices.h"
#include "korva/messages.h"

namespace {

constexpr int kTextSize = 2048;

// A device terminal current saved under print-all.
struct T_CurrentColumn {
    int16_t mDeviceKind;
    int32_t mDeviceIndex;
    int32_t mCurrent; // item kind of the current
};

// The columns of a kind's rows after x, in header order.
struct T_MasterPlan {
    int32_t mUnknowns = 0; // print-all: unknowns 1 to this
    std::vector<T_CurrentColumn> mCurrents;
    std::vector<const T_OutputItem *> mItems; // null once an item was freed
    std::vector<int32_t> mParams;
    std::vector<double> mRow;
};

T_MasterPlan sPlans[kAnalysisMath + 1];

// The families whose terminal currents print-all saves, in header order.
struct T_Family {
    int16_t mDeviceKind;
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
    int32_t mCurrents[4];
    int32_t mCurrentCount;
};

const T_Family kFamilies[] = {
    {DEVICE_M, mos_GetCount, mos_GetInstance, {OUTPUT_ID, OUTPUT_IG, OUTPUT_IS, OUTPUT_IB}, 4},
    {DEVICE_Q, bjt_GetCount, bjt_GetInstance, {OUTPUT_IC, OUTPUT_IB, OUTPUT_IE}, 3},
    {DEVICE_J, jfet_GetCount, jfet_GetInstance, {OUTPUT_ID, OUTPUT_IG, OUTPUT_IS}, 3},
    {DEVICE_D, diode_GetCount, diode_GetInstance, {OUTPUT_CURRENT}, 1},
    {DEVICE_R, resistor_GetCount, resistor_GetInstance, {OUTPUT_CURRENT}, 1},
    {DEVICE_C, capacitor_GetCount, capacitor_GetInstance, {OUTPUT_CURRENT}, 1},
};

struct T_Header {
    std::vector<int32_t> mIndexes;
    std::vector<std::string> mNames;

    void add(int32_t inIndex, std::string inName) {
        mIndexes.push_back(inIndex);
        mNames.push_back(std::move(inName));
    }
};

std::string currentName(int32_t inCurrent, const char *inDevice) {
    return std::string(output_GetCurrentName(inCurrent)) + "(" + (inDevice ? inDevice : "") + ")";
}

// Every unknown, then the terminal currents of every device not created internally.
void planPrintAll(T_MasterPlan &ioPlan, T_Header &ioHeader) {
    int32_t nodes = gCircuit.mNodeCount;
    int32_t sources = vsource_GetCount();
    int32_t inductors = inductor_GetCount();
    ioPlan.mUnknowns = nodes + sources + inductors;
    char text[kTextSize];
    for (int32_t node = 1; node <= nodes; node++)
        ioHeader.add(node, output_GetNodeText(node, text, sizeof text));
    for (int32_t i = 0; i < sources; i++)
        ioHeader.add(nodes + 1 + i, currentName(OUTPUT_CURRENT, vsource_GetName(i)));
    for (int32_t i = 0; i < inductors; i++)
        ioHeader.add(nodes + sources + 1 + i, currentName(OUTPUT_CURRENT, inductor_GetName(i)));
    for (const T_Family &family : kFamilies) {
        for (int32_t i = 0; i < family.mCount(); i++) {
            const T_DeviceInstance *instance = family.mInstance(i);
            if (instance == nullptr || (instance->mFlags & INSTANCE_INTERNAL) != 0)
                continue;
            std::vector<int32_t> currents(family.mCurrents,
                                          family.mCurrents + family.mCurrentCount);
            if (family.mDeviceKind == DEVICE_M && mos_HasFifthNode(instance))
                currents.push_back(OUTPUT_IE);
            for (int32_t current : currents) {
                ioPlan.mCurrents.push_back({family.mDeviceKind, i, current});
                ioHeader.add(i, currentName(current, instance->mName));
            }
        }
    }
}

void planItem(T_MasterPlan &ioPlan, T_Header &ioHeader, const T_OutputItem *inItem) {
    ioPlan.mItems.push_back(inItem);
    ioHeader.add(0, inItem->mText);
}

T_MasterPlan plan(int32_t inKind, T_Header &ioHeader) {
    T_MasterPlan result;
    if (inKind == kAnalysisNoise) {
        for (int32_t i = 0; i < kOutputNoiseNames; i++)
            ioHeader.add(0, output_GetNoiseName(i));
        for (const ViewerTrace *trace = gResultLists.mTraces[kAnalysisNoise]; trace != nullptr;
             trace = trace->mNext)
            if (trace->mOutput != nullptr && (trace->mOutput->mKind == OUTPUT_FORMULA ||
                                              trace->mOutput->mKind == OUTPUT_INTERNAL))
                planItem(result, ioHeader, trace->mOutput);
    } else if (inKind == kAnalysisMath) {
        for (int32_t i = 0; i < param_GetCount(&gCircuit.mParams, 0); i++) {
            const T_Param *param = param_GetEntry(&gCircuit.mParams, i);
            if (param != nullptr && (param->mFlags & PARAM_LOCAL) == 0) {
                result.mParams.push_back(i);
                ioHeader.add(i, param->mKey);
            }
        }
    } else {
        bool printAll = output_GetPrintAll(&gResultLists);
        if (printAll)
            planPrintAll(result, ioHeader);
        for (const T_OutputItem *item = gResultLists.mItems[inKind]; item != nullptr;
             item = item->mNext)
            if (!printAll || !output_CoveredByPrintAll(item))
                planItem(result, ioHeader, item);
    }
    return result;
}

bool mastertraceIsOpen(int32_t inKind) {
    return inKind >= kAnalysisPowerup && inKind <= kAnalysisMath && gResultFiles[inKind] != nullptr;
}

// The real or small-signal current of a print-all column.
void columnCurrent(const T_CurrentColumn &inColumn, int16_t inComplex, double *outReal,
                   double *outImag) {
    const T_DeviceInstance *instance =
        device_GetInstance(inColumn.mDeviceKind, inColumn.mDeviceIndex);
    *outReal = 0.0;
    *outImag = 0.0;
    if (instance != nullptr)
        device_GetCurrent(instance, inColumn.mCurrent, inComplex, outReal, outImag);
}

// The row of a plan's columns at x: their real values, or for small-signal rows the real parts
// and then the imaginary parts; false when it could not be written (reported).
bool appendRow(int32_t inKind, double inX, bool inComplex) {
    T_MasterPlan &plan = sPlans[inKind];
    std::vector<double> &row = plan.mRow;
    std::vector<double> imaginary;
    row.clear();
    auto add = [&](double inReal, double inImag) {
        row.push_back(inReal);
        if (inComplex)
            imaginary.push_back(inImag);
    };
    const double *real = inComplex ? gRunState.mSmallSignalReal : gRunState.mSolution;
    for (int32_t unknown = 1; unknown <= plan.mUnknowns; unknown++)
        add(runstate_ReadUnknown(real, unknown),
            runstate_ReadUnknown(gRunState.mSmallSignalImag, unknown));
    double re = 0.0;
    double im = 0.0;
    for (const T_CurrentColumn &column : plan.mCurrents) {
        columnCurrent(column, inComplex, &re, &im);
        add(re, im);
    }
    for (const T_OutputItem *item : plan.mItems) {
        if (inComplex)
            output_GetComplexValue(item, inX, &re, &im);
        else
            re = output_GetRealValue(item, inX);
        add(re, im);
    }
    row.insert(row.end(), imaginary.begin(), imaginary.end());
    return master_AppendRow(inKind, inX, row.data(), static_cast<int32_t>(row.size())) != 0;
}

// Opens the kind's master file with the plan of its columns; false when it could not be
// (reported).
bool openPlanned(int32_t inKind, const char *inPath, int16_t inAppend) {
    T_Header header;
    sPlans[inKind] = plan(inKind, header);
    std::vector<T_MasterEntry> entries;
    for (size_t i = 0; i < header.mNames.size(); i++)
        entries.push_back({header.mIndexes[i], header.mNames[i].c_str()});
    return master_OpenFile(inKind, inPath, inAppend, entries) != 0;
}

double decibels(double inPower) {
    return 10.0 * log10(std::max(inPower, 1e-30));
}

} // namespace

int16_t output_OpenMasterFile(int32_t inKind, int16_t inAppend) {
    const char *extension = master_GetExtension(inKind);
    if (extension == nullptr)
        return 0;
    output_CloseMasterFile(inKind);
    char path[KORVA_PATH_SIZE];
    bool named = file_BuildCircuitFileName(path, extension) == 0;
    if (gCircuit.mNodeCount == 0 && inKind != kAnalysisMath) {
        // No results of the kind: the file of an earlier run must not pass for them.
        if (named && !inAppend)
            remove(path);
        return 1;
    }
    // An analysis without the file of its results fails: no run passes without its rows.
    if (!named) {
        KORVA_Error("unable to open master trace file '%s'\n", extension);
        KORVA_MathErrorJump();
    }
    // The jumps leave from here, where nothing of the plan is alive.
    if (!openPlanned(inKind, path, inAppend))
        KORVA_MathErrorJump();
    return 1;
}

void trace_AppendRealPoint(int32_t inKind, double inX) {
    if ((inKind == kAnalysisPowerup || inKind == kAnalysisDc || inKind == kAnalysisTransient) &&
        mastertraceIsOpen(inKind) && !appendRow(inKind, inX, false))
        KORVA_MathErrorJump();
}

void trace_AppendComplexPoint(int32_t inKind, double inFrequency) {
    if (inKind == kAnalysisAc && mastertraceIsOpen(inKind) && !appendRow(inKind, inFrequency, true))
        KORVA_MathErrorJump();
}

void trace_AppendNoisePoint(double inFrequency, double inK, double inTotal, double inFlicker,
                            double inThermal, double inShot) {
    if (!mastertraceIsOpen(kAnalysisNoise))
        return;
    T_MasterPlan &plan = sPlans[kAnalysisNoise];
    std::vector<double> &row = plan.mRow;
    row.clear();
    for (double output : {inTotal, inFlicker, inThermal, inShot}) {
        row.push_back(sqrt(output));
        row.push_back(sqrt(inK * output));
    }
    for (double output : {inTotal, inFlicker, inThermal, inShot}) {
        row.push_back(decibels(output));
        row.push_back(decibels(inK * output));
    }
    for (const T_OutputItem *item : plan.mItems)
        row.push_back(output_GetRealValue(item, 0.0));
    if (!master_AppendRow(kAnalysisNoise, inFrequency, row.data(),
                          static_cast<int32_t>(row.size())))
        KORVA_MathErrorJump();
}

void trace_AppendMathPoint(double inX) {
    if (!mastertraceIsOpen(kAnalysisMath))
        return;
    T_MasterPlan &plan = sPlans[kAnalysisMath];
    std::vector<double> &row = plan.mRow;
    row.clear();
    for (int32_t index : plan.mParams) {
        double value = 0.0;
        param_GetValue(&gCircuit.mParams, index, &value);
        row.push_back(value);
    }
    if (!master_AppendRow(kAnalysisMath, inX, row.data(), static_cast<int32_t>(row.size())))
        KORVA_MathErrorJump();
}

void master_ForgetItem(const T_OutputItem *inItem) {
    for (T_MasterPlan &plan : sPlans)
        for (const T_OutputItem *&item : plan.mItems)
            if (item == inItem)
                item = nullptr;
}
