// The blocks of the ".nze" noise report: per device family a table of each device's noise
// contributions (V^2/Hz at the output) in groups of 8 devices with its ten largest, then the
// totals of the frequency.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/solver/noise.h"
#include "kernel/solver/noisefields.h"
#include "kernel/solver/smallsignal.h"

namespace {

constexpr int32_t kGroupSize = 8;
constexpr int32_t kSortedShown = 10;
// Bounds the named rows of a family. The bipolar table uses all six, so a family with a seventh
// row needs this raised first, as the value buffers are sized from it plus one for TOTAL.
constexpr int32_t kMaxRows = 6;
constexpr int32_t kAnalysisCode = 6;
constexpr int32_t kNoMemoryText = 588;
// A space and ten characters give an 11-character column, the same width as the %-11.11s the
// device names are printed with. Change both together or the table loses its alignment.
constexpr const char *kValueFormat = " %10.3E";

// A family's section: the rows before TOTAL come from the instance record; without them TOTAL
// is the plug-in variable.
struct T_ReportFamily {
    const char *mHeading; // null: no heading line
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
    // Used only when mRead is null, since readDevice returns before the lookup for a family that
    // has a reader.
    const char *mVariable;
    const char *mRows[kMaxRows];
    int32_t mRowCount;
    // Has to fill the first mRowCount values. The slot after them belongs to readDevice, which
    // puts the sum there.
    void (*mRead)(const T_DeviceInstance *, double *);
    // The variable is the root of the density (V/sqrt(Hz)); the report is in (SQ V)/Hz.
    bool mVariableIsRoot;
};

// The order here is the order in the report. mRowCount has to match the number of labels given,
// because it also fixes where TOTAL is kept and when the label TOTAL is printed.
const T_ReportFamily kNoisereportFamilies[] = {
    {"**** Resistors noise contributions in (SQ V)/Hz:\n\n",
     resistor_GetCount,
     resistor_GetInstance,
     "OTHN",
     {},
     0,
     nullptr,
     true},
    {"**** Bipolar transistors noise contributions in (SQ V)/Hz:\n\n",
     bjt_GetCount,
     bjt_GetInstance,
     nullptr,
     {"RB        ", "RC        ", "RE        ", "IB        ", "IC        ", "FN        "},
     6,
     noise_ReadBipolar,
     false},
    {"**** MOS transistors noise contributions in (SQ V)/Hz:\n\n",
     mos_GetCount,
     mos_GetInstance,
     nullptr,
     {"ID        ", "FN        "},
     2,
     noise_ReadMos,
     false},
    {"**** Diodes noise contributions in (SQ V)/Hz:\n\n",
     diode_GetCount,
     diode_GetInstance,
     nullptr,
     {"RS        ", "ID        ", "FN        "},
     3,
     noise_ReadDiode,
     false},
    {"**** JFETs noise contributions in (SQ V)/Hz:\n\n",
     jfet_GetCount,
     jfet_GetInstance,
     nullptr,
     {"RD        ", "RS        ", "ID        ", "FN        "},
     4,
     noise_ReadJfet,
     false},
    {"**** Voltage source noise contributions in (SQ V)/Hz:\n\n",
     vsource_GetCount,
     vsource_GetInstance,
     "PSD",
     {},
     0,
     nullptr,
     false},
    {nullptr, isource_GetCount, isource_GetInstance, "PSD", {}, 0, nullptr, false},
};

bool noisereportIsInternal(const T_DeviceInstance *inInstance) {
    return (inInstance->mFlags & INSTANCE_INTERNAL) != 0;
}

// The rows of one device, TOTAL last; false when the device has no value of its own (a plug-in
// without the variable), which keeps it out of the sorted list.
bool readDevice(const T_ReportFamily &inFamily, T_VariableLookup &ioLookup,
                T_DeviceInstance *inInstance, double *outValues) {
    // TOTAL sits just behind the named rows: index 2 for a MOS transistor with ID and FN, index 0
    // for a resistor, which has no named rows.
    double *total = &outValues[inFamily.mRowCount];
    *total = 0.0;
    if (inFamily.mRead != nullptr) {
        inFamily.mRead(inInstance, outValues);
        for (int32_t row = 0; row < inFamily.mRowCount; row++)
            *total += outValues[row];
        return true;
    }
    int16_t variable = smallsignal_VariableIndex(ioLookup, inInstance);
    if (variable < 0)
        return false;
    // An internal device keeps a TOTAL of 0 in the table but still counts as read. writeSorted
    // filters such devices out itself before it calls here.
    if (!noisereportIsInternal(inInstance))
        *total = device_GetInternalVariableValue(inInstance, variable, kAnalysisCode);
    // A resistor value of 4E-09 V/sqrt(Hz) becomes 1.6E-17 V^2/Hz here, which makes it comparable
    // with the other families.
    if (inFamily.mVariableIsRoot)
        *total *= *total;
    return true;
}

// The name is borrowed from the instance, not copied, so an entry is good only as long as its
// instance. The list is freed before writeSorted returns.
struct T_Ranked {
    const char *mName;
    double mValue;
};

// The ten largest values of the family's devices not created internally.
int16_t writeSorted(FILE *ioFile, const T_ReportFamily &inFamily) {
    // Not zero here, because writeFamily returns early for an empty family. That matters as malloc
    // may answer a request for zero bytes with null, which would be reported as lack of memory.
    int32_t count = inFamily.mCount();
    auto *ranked = static_cast<T_Ranked *>(malloc(static_cast<size_t>(count) * sizeof(T_Ranked)));
    if (ranked == nullptr) {
        viewer_ErrorDialog(nullptr, kNoMemoryText);
        return 0;
    }
    T_VariableLookup lookup = {inFamily.mVariable};
    double values[kMaxRows + 1];
    int32_t used = 0;
    for (int32_t i = 0; i < count; i++) {
        T_DeviceInstance *instance = inFamily.mInstance(i);
        // The null test must come first, as the other two use the instance. Entries are packed, so
        // used can end below count when devices are skipped.
        if (instance != nullptr && !noisereportIsInternal(instance) &&
            readDevice(inFamily, lookup, instance, values))
            ranked[used++] = {instance->mName, values[inFamily.mRowCount]};
    }
    // The stable sort leaves devices of equal noise in index order, so the list comes out the same
    // on each run. The comparison has to stay strict, as the sort requires.
    std::stable_sort(ranked, ranked + used, [](const T_Ranked &inA, const T_Ranked &inB) {
        return inA.mValue > inB.mValue;
    });
    fprintf(ioFile, "\nSORTED DEVICES:\n");
    // Ranks are printed from 0: a family with three listed devices shows 0 to 2, one with fifty
    // shows 0 to 9.
    for (int32_t rank = 0; rank < std::min(used, kSortedShown); rank++) {
        fprintf(ioFile, "\n%4d, ", rank);
        fprintf(ioFile, kValueFormat, ranked[rank].mValue);
        fprintf(ioFile, " : %s", ranked[rank].mName);
    }
    fprintf(ioFile, "\n\n");
    free(ranked);
    return 1;
}

// The groups of 8 devices of a family, then its sorted list.
void writeFamily(FILE *ioFile, const T_ReportFamily &inFamily) {
    int32_t count = inFamily.mCount();
    if (count == 0)
        return;
    if (inFamily.mHeading != nullptr)
        fputs(inFamily.mHeading, ioFile);
    T_VariableLookup lookup = {inFamily.mVariable};
    int32_t rows = inFamily.mRowCount + 1;
    // Nineteen devices give groups of 8, 8 and 3, each with its own name line and its own set of
    // rows.
    for (int32_t first = 0; first < count; first += kGroupSize) {
        int32_t size = std::min(kGroupSize, count - first);
        // Cleared for each group, so that a slot without an instance prints zeros and not figures
        // of the group before.
        double values[kGroupSize][kMaxRows + 1] = {};
        // Twelve characters put a name above the first digit of a value such as 1.234E-15, which
        // follows a 10-character row label, the format's space and one blank of padding.
        fputs("DEVICE      ", ioFile);
        for (int32_t i = 0; i < size; i++) {
            T_DeviceInstance *instance = inFamily.mInstance(first + i);
            if (instance == nullptr)
                continue;
            fprintf(ioFile, "%-11.11s", instance->mName);
            // The result is ignored on purpose of layout: a device whose plug-in lacks the
            // variable keeps its column with a TOTAL of 0 and is absent from the sorted list only.
            readDevice(inFamily, lookup, instance, values[i]);
        }
        fputs("\n\n", ioFile);
        for (int32_t row = 0; row < rows; row++) {
            fputs(row < inFamily.mRowCount ? inFamily.mRows[row] : "TOTAL     ", ioFile);
            for (int32_t i = 0; i < size; i++)
                fprintf(ioFile, kValueFormat, values[i][row]);
            fputs(row + 1 < rows ? "\n" : "\n\n", ioFile);
        }
    }
    writeSorted(ioFile, inFamily);
}

// A node index without a record gives an empty name and not an error, so the label then reads like
// V(out,).
const char *noisereportNodeName(int32_t inNode) {
    const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNode);
    return node != nullptr ? node->mName : "";
}

// The input source's name and the unit letter of its input-referred noise.
const char *inputSource(char *outUnit) {
    const T_NoiseSettings &noise = gCircuit.mNoise;
    int32_t kind = noise.mInputKind;
    bool voltage = kind == DEVICE_V || kind == DEVICE_E || kind == DEVICE_H;
    *outUnit = voltage ? 'V' : 'A';
    // The same index means a different device in each family, so the kind must be settled first.
    // Any kind other than V, E or H is looked up among the current sources.
    const T_DeviceInstance *source =
        voltage ? vsource_GetInstance(noise.mInputIndex) : isource_GetInstance(noise.mInputIndex);
    return source != nullptr ? source->mName : "";
}

} // namespace

// Both densities come in squared units and are printed twice, as given and as their root: 1E-16
// (SQ V)/Hz is followed by 1E-08 V/(RT Hz).
void noise_WriteReport(FILE *ioFile, double inFrequency, double inInputDensity,
                       double inOutputDensity, double inGain) {
    double temperature = gCircuit.mOptions.mTemperature.mValue;
    const std::string stars(80, '*');
    fprintf(ioFile, "\n\n%s\n", stars.c_str());
    fprintf(ioFile, "*           Frequency = %9.3E Hz,  Temperature = %9.3G Deg C.          *\n",
            inFrequency, temperature);
    fprintf(ioFile, "%s\n\n\n", stars.c_str());
    for (const T_ReportFamily &family : kNoisereportFamilies)
        writeFamily(ioFile, family);

    char label[1024];
    // The %-50.50s pads short labels and cuts long ones, so the equals signs line up even when
    // node names are long.
    fprintf(ioFile, "%-50.50s = %9.3E Hz.\n\n", "**** Frequency", inFrequency);
    fprintf(ioFile, "%-50.50s = %.3G Deg C.\n\n", "**** Temperature", temperature);
    snprintf(label, sizeof label, "**** Total output noise voltage at V(%s,%s)",
             noisereportNodeName(gCircuit.mNoise.mOutPlus),
             noisereportNodeName(gCircuit.mNoise.mOutMinus));
    fprintf(ioFile, "%-50.50s = %9.3E (SQ V)/Hz\n", label, inOutputDensity);
    fprintf(ioFile, "%-50.50s = %9.3E V/(RT Hz)\n", "", sqrt(inOutputDensity));
    fprintf(ioFile, "\n%-50.50s = %9.3E\n\n", "**** Small signal gain", inGain);
    char unit = 'V';
    // inputSource sets the unit while the label is being built, so this has to run before the two
    // lines below that print it.
    snprintf(label, sizeof label, "**** Equivalent input noise at %s", inputSource(&unit));
    fprintf(ioFile, "%-50.50s = %9.3E (SQ %c)/Hz\n", label, inInputDensity, unit);
    fprintf(ioFile, "%-50.50s = %9.3E %c/(RT Hz)\n", "", sqrt(inInputDensity), unit);
}
