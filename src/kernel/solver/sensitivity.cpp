// Relative sensitivities S = x (dY/dx) dV dL / V(n) of node n to each two-terminal admittance
// Y(x), dV and dL the differences across the device of the AC solution and of the adjoint
// solution L = -inv(transpose(A)) e(n). Reported per device: the relative sensitivity of the
// node's magnitude in dB and of its phase.
#include "kernel/solver/sensitivity.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/session.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/solver/smallsignal.h"
#include "kernel/solver/solver.h"
#include "korva/plugin.h"
#include "platform/profile.h"
#include "sparse/sparse.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// This is 20 / ln 10: a relative magnitude change of 0.01 is about 0.087 dB.
constexpr double kDecibelsPerNeper = 8.685889;
// Stands for the division by a magnitude or phase of 0.
constexpr double kHuge = 999999999999999.875;
constexpr int32_t kSensitivityAnalysisCode = 4;
constexpr int kSensitivityTextSize = 1024;

// The largest sensitivity of a section and its device.
struct T_Largest {
    // If no device exceeds 0, these defaults are what the section reports: a value of 0 and the
    // device "?".
    double mValue = 0.0;
    // Points at the instance's own name, not at a copy, so it is good only while the instance
    // exists.
    const char *mDevice = "?";
};

// A family whose value x enters its admittance: S = (numerator factor) dV dL / (x-dependent
// denominator factor) V(n).
struct T_SensitiveFamily {
    // Name of the instance variable that holds x, looked up by smallsignal_VariableIndex.
    const char *mVariable;
    int32_t (*mCount)();
    T_DeviceInstance *(*mInstance)(int32_t);
    T_Complex (*mNumerator)(double inValue);
    double (*mDenominator)(double inValue);
};

// The factors give x dY/dx. For R, Y = 1/R gives -1/R: numerator -1, denominator R. For C, Y = jwC
// gives jwC itself. For L, Y = 1/(jwL) gives -1/(jwL) = j/(wL): numerator j, denominator wL. The
// frequency is read from gSmallSignalOmega at each call, so it must be that of the current point.
const T_SensitiveFamily kSensitivityFamilies[] = {
    {"R", resistor_GetCount, resistor_GetInstance,
     [](double) {
         return T_Complex{-1.0, 0.0};
     },
     [](double inR) { return inR; }},
    {"C", capacitor_GetCount, capacitor_GetInstance,
     [](double inC) {
         return T_Complex{0.0, gSmallSignalOmega * inC};
     },
     [](double) { return 1.0; }},
    {"L", inductor_GetCount, inductor_GetInstance,
     [](double) {
         return T_Complex{0.0, 1.0};
     },
     [](double inL) { return gSmallSignalOmega * inL; }},
};

// R, C and L records all begin with the head and the two terminals.
const T_TwoNodeInstance *terminals(const T_DeviceInstance *inInstance) {
    // Valid only for families with that record layout; a family added to the table must share it.
    return reinterpret_cast<const T_TwoNodeInstance *>(inInstance);
}

T_Complex difference(const double *inRe, const double *inIm, int32_t inA, int32_t inB) {
    return {inRe[inA] - inRe[inB], inIm[inA] - inIm[inB]};
}

// A node that a voltage-type source ties directly to ground has a fixed voltage.
bool tiedToGround(int32_t inNode) {
    // Only a single source straight between the node and node 0 counts, in either polarity.
    for (int32_t i = 0; i < vsource_GetCount(); i++) {
        const auto *source = reinterpret_cast<const T_VoltageSourceHead *>(vsource_GetInstance(i));
        if (source != nullptr && ((source->mNodePlus == inNode && source->mNodeMinus == 0) ||
                                  (source->mNodeMinus == inNode && source->mNodePlus == 0)))
            return true;
    }
    return false;
}

// m or p: the sensitivity relative to a magnitude or phase that may be 0.
double relative(double inSensitivity, double inReference) {
    // With a reference of 0, a sensitivity of 0.5 becomes about 5e14, while one of 0 stays 0.
    return inReference != 0.0 ? inSensitivity / inReference : inSensitivity * kHuge;
}

void sensitivityWriteHeader(FILE *ioFile) {
    fputs(";AC sensitivities - file format:\n", ioFile);
    fputs(";\n", ioFile);
    fputs(";[NODE @ FREQUENCY]\n", ioFile);
    fputs("; DEVICE = rel_sens(magdb(NODE, DEVICE) rel_sens(phase(NODE), DEVICE)\n", ioFile);
    fputs("; ...\n", ioFile);
    fputs(";\n", ioFile);
}

// The section of node n: every device's line, then the largest of each kind.
void writeNode(FILE *ioFile, int32_t inNode, const char *inName, double inFrequency,
               const double *inLambdaRe, const double *inLambdaIm) {
    // Real and imaginary parts of the AC solution, indexed by node number.
    const double *re = gSolver.ires;
    const double *im = gSolver.jires;
    char section[kSensitivityTextSize];
    // ac_SensitivityLabel builds the same text to find the section, so both formats must change
    // together. Node "out" at 1000 Hz gives "out @ 1.00000e+03".
    snprintf(section, sizeof section, "%s @ %.5e", inName, inFrequency);
    fprintf(ioFile, "\n[%s]\n", section);
    T_Complex vn = {re[inNode], im[inNode]};
    double magnitude = std::hypot(vn.mRe, vn.mIm);
    // A zero magnitude has no logarithm; 0 dB stands in, and relative() handles it as a zero
    // reference.
    double magdb = magnitude != 0.0 ? 20.0 * log10(magnitude) : 0.0;
    double phase = complex_PhaseDegrees(vn.mRe, vn.mIm);
    T_Largest largestM;
    T_Largest largestP;
    for (const T_SensitiveFamily &family : kSensitivityFamilies) {
        T_VariableLookup lookup = {family.mVariable};
        for (int32_t i = 0; i < family.mCount(); i++) {
            T_DeviceInstance *instance = family.mInstance(i);
            // Devices with a '$' in their name are left out, which also keeps their lines apart
            // from the "$MS", "$MD", "$PS" and "$PD" keys below.
            if (instance == nullptr || strchr(instance->mName, '$') != nullptr)
                continue;
            const T_TwoNodeInstance *device = terminals(instance);
            int16_t variable = smallsignal_VariableIndex(lookup, instance);
            double value = variable >= 0 ? device_GetInternalVariableValue(instance, variable,
                                                                           kSensitivityAnalysisCode)
                                         : 0.0;
            // dV times dL, both taken from mNode1 to mNode2. Swapping the terminals changes both
            // signs and leaves the product as it is.
            T_Complex product = complex_Multiply(
                difference(re, im, device->mNode1, device->mNode2),
                difference(inLambdaRe, inLambdaIm, device->mNode1, device->mNode2));
            // The denominator is real, so it can scale both parts of V(n) and a single complex
            // division does the rest.
            double scale = family.mDenominator(value);
            T_Complex s = complex_Divide(complex_Multiply(family.mNumerator(value), product),
                                         {scale * vn.mRe, scale * vn.mIm});
            // The real part of S is the relative change of the magnitude. A value of 0.1 at a node
            // of 20 dB gives 8.685889 * 0.1 / 20, about 0.043.
            double m = relative(kDecibelsPerNeper * s.mRe, magdb);
            double p = relative(s.mIm, phase);
            fprintf(ioFile, "%-6s = % .2e  % .2e\n", instance->mName, m, p);
            // At exactly 0 dB, m is scaled by kHuge and says nothing useful about rank, so no
            // device is entered as the largest. The strict comparison keeps the first of equal
            // devices.
            if (magdb != 0.0 && fabs(m) > fabs(largestM.mValue))
                largestM = {m, instance->mName};
            if (fabs(p) > fabs(largestP.mValue))
                largestP = {p, instance->mName};
        }
    }
    // ac_SensitivityLabel reads these keys back from the section; renaming one here breaks the
    // labels.
    fprintf(ioFile, ";\n%s = %.2e\n%s = %s\n", "$MS", largestM.mValue, "$MD", largestM.mDevice);
    fprintf(ioFile, ";\n%s = %.2e\n%s = %s\n", "$PS", largestP.mValue, "$PD", largestP.mDevice);
}

} // namespace

T_Complex complex_Multiply(T_Complex inA, T_Complex inB) {
    return {inA.mRe * inB.mRe - inA.mIm * inB.mIm, inA.mRe * inB.mIm + inA.mIm * inB.mRe};
}

// Multiplies by the conjugate of inB, then divides by its squared magnitude. For a zero inB and a
// finite inA the product is already 0, so the result is 0 and not a NaN.
T_Complex complex_Divide(T_Complex inA, T_Complex inB) {
    T_Complex result = complex_Multiply(inA, {inB.mRe, -inB.mIm});
    double norm = inB.mRe * inB.mRe + inB.mIm * inB.mIm;
    if (norm != 0.0) {
        result.mRe /= norm;
        result.mIm /= norm;
    }
    return result;
}

// Inputs with both parts below 1e-15 count as zero and have phase 0.
double complex_PhaseDegrees(double inRe, double inIm) {
    if (fabs(inRe) < 1e-15 && fabs(inIm) < 1e-15)
        return 0.0;
    // Avoids the division by zero below; inIm cannot be 0 here, as the test above has already
    // returned for that.
    if (inRe == 0.0)
        return inIm > 0.0 ? 90.0 : -90.0;
    // atan covers only -90 to 90 degrees, so the left half-plane is shifted by 180 towards the
    // sign of inIm: (-1, 1) gives -45 + 180 = 135, and (-1, -1) gives 45 - 180 = -135.
    double angle = atan(inIm / inRe) * kDegreesPerRadian;
    if (inRe < 0.0)
        angle += inIm >= 0.0 ? 180.0 : -180.0;
    return angle;
}

// Takes one transposed solve per node, which serves all devices at once. Call it while gSolver
// still holds the matrix and solution of this frequency.
int16_t ac_WriteSensitivities(bool inFirstPoint, double inFrequency) {
    int32_t count = gSolver.mUnknownCount;
    // Node numbers index these vectors directly, so the unknown count must be greater than the
    // highest node number.
    auto *lambdaRe = static_cast<double *>(calloc(static_cast<size_t>(count), sizeof(double)));
    auto *lambdaIm = static_cast<double *>(calloc(static_cast<size_t>(count), sizeof(double)));
    char path[KORVA_PATH_SIZE];
    FILE *file = nullptr;
    T_ResultFile sensitivities;
    if (lambdaRe != nullptr && lambdaIm != nullptr && file_BuildCircuitFileName(path, ".sac") == 0)
        file = result_OpenFile(sensitivities, path, !inFirstPoint);
    // Failed allocations, a failed name and a failed open all end here; free accepts the null
    // pointer of an allocation that failed.
    if (file == nullptr) {
        free(lambdaRe);
        free(lambdaIm);
        return 0;
    }
    if (inFirstPoint)
        sensitivityWriteHeader(file);
    // Starts at 1 because node 0 is ground.
    for (int32_t node = 1; node <= gCircuit.mNodeCount; node++) {
        const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
        if (record == nullptr || strchr(record->mName, '$') != nullptr || tiedToGround(node))
            continue;
        // The solve leaves its solution in these same vectors, so they must be cleared before each
        // node's right-hand side is set.
        for (int32_t i = 0; i < count; i++)
            lambdaRe[i] = lambdaIm[i] = 0.0;
        // The right-hand side is -e(n), which puts the minus sign of L into the solution itself.
        lambdaRe[node] = -1.0;
        sparse_SolveTransposed(gSolver.mMatrix, lambdaRe, lambdaRe, lambdaIm, lambdaIm);
        writeNode(file, node, record->mName, inFrequency, lambdaRe, lambdaIm);
    }
    free(lambdaRe);
    free(lambdaIm);
    return result_CloseFile(sensitivities);
}

// For "VDB(out)" or "VP(out)" the label names the device with the largest sensitivity and its
// sign, such as " (R1-)". The text is emptied first, so each early return leaves an empty label.
void ac_SensitivityLabel(const char *inName, double inFrequency, char *outText, size_t inSize) {
    if (inSize > 0)
        outText[0] = '\0';
    bool magnitude = strncasecmp(inName, "VDB(", 4) == 0;
    if (!gSession.mLoaded || (!magnitude && strncasecmp(inName, "VP(", 3) != 0))
        return;
    // Skips "VDB(" or "VP(", so the node name runs from here to the first closing parenthesis.
    const char *open = inName + (magnitude ? 4 : 3);
    const char *close = strchr(open, ')');
    if (close == nullptr || close == open)
        return;
    std::string node(open, close);
    // The 32 extra bytes leave room for " @ " and the frequency after a long node name.
    char section[kSensitivityTextSize + 32];
    snprintf(section, sizeof section, "%s @ %.5e", node.c_str(), inFrequency);
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".sac") != 0)
        return;
    char device[kSensitivityTextSize];
    char value[kSensitivityTextSize];
    platform_GetProfileString(section, magnitude ? "$MD" : "$PD", "n/a", device, sizeof device,
                              path);
    platform_GetProfileString(section, magnitude ? "$MS" : "$PS", "n/a", value, sizeof value, path);
    // The default comes back when the file has no such section or key, as for a skipped node; the
    // label then stays empty.
    if (strcmp(device, "n/a") == 0)
        return;
    // Only the first character of the stored value matters: "-1.20e-01" gives "-", and anything
    // without a leading minus gives "+".
    snprintf(outText, inSize, " (%s%s)", device, value[0] == '-' ? "-" : "+");
}
