// The noise sweep. The forward solve excites the input source with 1 and gives the gain G to
// the output; the adjoint solve with -1 at out+ and +1 at out- gives, at every node, the
// transfer from a current injected there to the output, which the devices' ComputeNoise
// weigh their generators with.
#include "kernel/solver/noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/core/ui.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/ac.h"
#include "kernel/solver/analyses.h"
#include "kernel/solver/mixed_standin.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/smallsignal.h"
#include "kernel/solver/solver.h"
#include "kernel/viewer/rundisplay.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "sparse/sparse.h"

namespace {

constexpr double kFourBoltzmann = 5.5224904e-23;
// Floor for powers and for the gain: the lowest decibel value becomes -300, and 1/G^2 stays finite
// at 1e60 for a gain of 0.
constexpr double kSmallest = 1e-30;
constexpr int kReservedLines = 6;
constexpr int kReservedWidth = 100;

double sGain = 0.0;

double noiseDecibels(double inPower) {
    return 10.0 * log10(std::max(inPower, kSmallest));
}

// The unit excitation of the input source: +1 on the branch row of a voltage-type source,
// -1 and +1 on the nodes of a current-type one.
void exciteInput(double *ioRhs) {
    const T_NoiseSettings &noise = gCircuit.mNoise;
    int32_t kind = noise.mInputKind;
    if (kind == DEVICE_V || kind == DEVICE_E || kind == DEVICE_H) {
        // Nodes take the unknowns 1 to mNodeCount and the branches follow: with 5 nodes, branch
        // index 2 is row 8.
        ioRhs[gCircuit.mNodeCount + 1 + noise.mInputIndex] += 1.0;
        return;
    }
    const auto *source =
        reinterpret_cast<const T_CurrentSourceHead *>(isource_GetInstance(noise.mInputIndex));
    if (source == nullptr)
        return;
    ioRhs[source->mNodePlus] -= 1.0;
    ioRhs[source->mNodeMinus] += 1.0;
}

// The value of a noise name (exact, case-sensitive): the square root of an output density
// ("ONOISE", "OFLN", "OTHN", "OSHN") or of its input-referred value ("INOISE"...), or either in
// decibels ("DB(ONOISE)"...); false for another name.
bool namedValue(const char *inName, double inK, const T_NoiseSums &inSums, double *outValue) {
    struct T_Density {
        const char *mName;
        double mValue;
    };
    const T_Density densities[] = {{"NOISE", inSums.mTotal},
                                   {"FLN", inSums.mFlicker},
                                   {"THN", inSums.mThermal},
                                   {"SHN", inSums.mShot}};
    char candidate[16];
    // Densities are in V^2/Hz, so the plain name gives the root, 4e-18 becoming 2e-9, while the
    // decibel form takes the density itself, 1e-16 becoming -160.
    for (const T_Density &density : densities) {
        for (char side : {'O', 'I'}) {
            double value = side == 'I' ? density.mValue * inK : density.mValue;
            snprintf(candidate, sizeof candidate, "%c%s", side, density.mName);
            if (strcmp(inName, candidate) == 0) {
                *outValue = sqrt(value);
                return true;
            }
            snprintf(candidate, sizeof candidate, "DB(%c%s)", side, density.mName);
            if (strcmp(inName, candidate) == 0) {
                *outValue = noiseDecibels(value);
                return true;
            }
        }
    }
    return false;
}

// The reserved room at the head of the report, and the integrals written over it at the end.
void reserveSummary(FILE *ioFile) {
    // Six lines of 100 blanks and a newline hold 606 characters, more than the two summary texts
    // need, so writing those at offset 0 leaves the first report block intact.
    for (int line = 0; line < kReservedLines; line++)
        fprintf(ioFile, "%*s\n", kReservedWidth, "");
}

void writeSummary(FILE *ioFile, double inFmin, double inFmax, double inInput, double inOutput) {
    fseek(ioFile, 0, SEEK_SET);
    fprintf(ioFile,
            "\n\n**** Integrated input noise in band [%.2g Hz, %.2g Hz] is : %.2e V (%.2g dB).\n",
            inFmin, inFmax, sqrt(fabs(inInput)), noiseDecibels(inInput));
    fprintf(ioFile,
            "\n\n**** Integrated output noise in band [%.2g Hz, %.2g Hz] is : %.2e V (%.2g dB).\n",
            inFmin, inFmax, sqrt(fabs(inOutput)), noiseDecibels(inOutput));
}

} // namespace

// sGain keeps its last value after a sweep, so a caller in another analysis is given 0 instead.
double KORVA_NoiseGetInOutGain() {
    return gRunState.mAnalysisKind == ANALYSIS_NOISE ? sGain : 0.0;
}

T_NoiseSums noise_ComputeContributions() {
    // The record carries the adjoint solution, 4kT (about 1.657e-20 at 300 K) and the gain. They
    // must be set before the first device call; the sums are read after the last one.
    TRANS_PARAM_BIM bim;
    ac_FillRecord(&bim, gSolver.ires, gSolver.jires);
    bim.mFourKT = (gCircuit.mOptions.mTemperature.mValue + kKelvinOffset) * kFourBoltzmann;
    bim.mNoiseGain = sGain;
    // Resistors first: D, J, M and Q copy their series resistors' noise of this frequency.
    resistor_ComputeNoiseAll(&bim);
    isource_ComputeNoiseAll(&bim);
    vsource_ComputeNoiseAll(&bim);
    capacitor_ComputeNoiseAll(&bim);
    diode_ComputeNoiseAll(&bim);
    jfet_ComputeNoiseAll(&bim);
    inductor_ComputeNoiseAll(&bim);
    coupling_ComputeNoiseAll(&bim);
    mos_ComputeNoiseAll(&bim);
    bjt_ComputeNoiseAll(&bim);
    // The behavioural modules' elements are noise sources of the circuit too.
    vord_AddNoise(&bim.mNoiseTotal);
    return {bim.mNoiseTotal, bim.mNoiseFlicker, bim.mNoiseThermal, bim.mNoiseShot};
}

double noise_BandArea(double inPrevious, double inFrequency, double inPreviousDensity,
                      double inDensity, double inFmin, double inFmax) {
    // An interval that ends at or below fmin or starts at or above fmax does not overlap the band.
    // The negated form also gives 0 when the frequency or a band edge is NaN.
    if (!(inFmin > 0.0 && inFmax > 0.0 && inFrequency > inFmin) || inPrevious >= inFmax)
        return 0.0;
    double span = inFrequency - inPrevious;
    // Without a positive span there is no line to interpolate on, so the present density is used
    // and no division by 0 occurs.
    auto density = [&](double inAt) {
        return span > 0.0 ? inPreviousDensity +
                                (inDensity - inPreviousDensity) * (inAt - inPrevious) / span
                          : inDensity;
    };
    // From 10 to 20 Hz with densities 2 and 4 and a band of 15 to 100 Hz, the density at 15 is 3
    // and the area (3 + 4) * 5 / 2 = 17.5.
    double low = std::max(inPrevious, inFmin);
    double high = std::min(inFrequency, inFmax);
    return (density(low) + density(high)) * (high - low) / 2.0;
}

void noise_UpdateTraces(void *, bool inFirst, double inFrequency, double inK,
                        const T_NoiseSums &inSums) {
    if (!inFirst)
        viewer_DrawRunProgress(inFrequency);
    for (ViewerTrace *trace = gResultLists.mTraces[kAnalysisNoise]; trace != nullptr;
         trace = trace->mNext) {
        if (trace->mForm != TRACE_ANALOG)
            continue;
        double value = 0.0;
        // The noise names take precedence; a trace with another name reads its own output.
        if (!namedValue(trace->mName, inK, inSums, &value))
            value = output_GetRealValue(trace->mOutput, inFrequency);
        trace_AppendSample(trace, inFrequency, value);
        viewer_DrawRunPoint(trace, inFrequency, value);
    }
}

int16_t noise_Run(void *inWindow) {
    const T_Circuit &circuit = gCircuit;
    const T_NoiseSettings &settings = circuit.mNoise;
    if (settings.mOutPlus == -1 || gSolver.mMatrix == nullptr) {
        KORVA_Error("unable to run noise analysis (no noise analysis parameters defined)\n");
        return 0;
    }
    FILE *report = nullptr;
    T_ResultFile reportFile;
    // mPoints is both switch and period: -1 means no report, otherwise every mPoints-th point is
    // written, starting with point 0.
    if (settings.mPoints != -1) {
        char path[KORVA_PATH_SIZE] = "";
        if (file_BuildCircuitFileName(path, ".nze") == 0)
            report = result_OpenFile(reportFile, path, gRunMode != RUNMODE_PLAIN);
        // The analysis does not run without its report; it says nothing of it.
        if (report == nullptr)
            return 0;
        reserveSummary(report);
    }
    T_FrequencyGrid grid = ac_MakeGrid(circuit.mLogAxis[ANALYSIS_NOISE]);
    // A negative band edge takes the corresponding edge of the .AC sweep.
    double fmin = settings.mFmin < 0.0 ? circuit.mAc.mFstart : settings.mFmin;
    double fmax = settings.mFmax < 0.0 ? circuit.mAc.mFstop : settings.mFmax;
    double outputIntegral = 0.0;
    double inputIntegral = 0.0;
    double previousOutput = 0.0;
    double previousInput = 0.0;
    T_AnalysisRunState &run = gRunState;
    run.mRunning = 1;
    double *re = gSolver.ires;
    double *im = gSolver.jires;
    int32_t count = gSolver.mUnknownCount;
    int16_t reorder = 1;
    int32_t point = 0;
    bool finished = false;
    bool failed = false;
    double f = grid.mStart;
    while (runstate_KeepRunning()) {
        // Interactively, outside the exclusive modes, the windows stay alive between points.
        if (!gBatchMode && !gCircuit.mOptions.mFullExclusive && !gCircuit.mOptions.mExclusive)
            ui_PumpOneMessage();
        gSmallSignalOmega = kTwoPi * f;
        if (!ac_FactorPoint(&reorder, false)) {
            failed = true;
            break;
        }
        // The first point asks for a fresh order; later ones start from the order already there.
        reorder = 0;
        exciteInput(re);
        sparse_Solve(gSolver.mMatrix, re, re, im, im);
        // Unknown 0 is the reference node and must read 0, since either output node may be that
        // node.
        re[0] = im[0] = 0.0;
        double gain = std::hypot(re[settings.mOutPlus] - re[settings.mOutMinus],
                                 im[settings.mOutPlus] - im[settings.mOutMinus]);
        sGain = std::max(gain, kSmallest);
        // The forward solution is wiped so that the adjoint right-hand side holds just the output
        // pair.
        std::fill_n(re, count, 0.0);
        std::fill_n(im, count, 0.0);
        re[settings.mOutPlus] -= 1.0;
        re[settings.mOutMinus] += 1.0;
        // One solve with the transposed matrix gives the transfer from every node at once, where
        // forward solves would take one per generator.
        sparse_SolveTransposed(gSolver.mMatrix, re, re, im, im);
        re[0] = im[0] = 0.0;
        T_NoiseSums sums = noise_ComputeContributions();
        // A gain of 10 gives k = 0.01, which refers an output density of 1e-16 to 1e-18 at the
        // input.
        double k = 1.0 / (sGain * sGain);
        double input = sums.mTotal * k;
        // The first point has no predecessor, so its own density stands in and its interval is
        // taken as flat. That interval lies below the grid start and counts just where fmin is
        // lower than the start.
        if (point == 0) {
            previousOutput = sums.mTotal;
            previousInput = input;
        }
        trace_AppendNoisePoint(f, k, sums.mTotal, sums.mFlicker, sums.mThermal, sums.mShot);
        noise_UpdateTraces(inWindow, point == 0, f, k, sums);
        if (report != nullptr && point % settings.mPoints == 0)
            noise_WriteReport(report, f, input, sums.mTotal, sGain);
        point++;
        // Undoes one grid step: from f = 1000, a factor of 10 gives 100 on a logarithmic grid and
        // a step of 10 gives 990 on a linear one.
        double previous = grid.mLog ? f / grid.mStep : f - grid.mStep;
        outputIntegral += noise_BandArea(previous, f, previousOutput, sums.mTotal, fmin, fmax);
        inputIntegral += noise_BandArea(previous, f, previousInput, input, fmin, fmax);
        previousOutput = sums.mTotal;
        previousInput = input;
        ac_ShowSweepProgress(grid, f);
        if (!ac_NextFrequency(grid, &f)) {
            finished = true;
            break;
        }
    }
    if (report != nullptr) {
        // A sweep stopped by the user still gets its integrals, over the part covered; after a
        // failed factorization the reserved lines stay blank.
        if (!failed)
            writeSummary(report, fmin, fmax, inputIntegral, outputIntegral);
        if (!result_CloseFile(reportFile))
            finished = false;
    }
    if (!gBatchMode && gRunMode == RUNMODE_PLAIN)
        ui_SetProgress(0, -1);
    run.mRunning = 0;
    // A result of 1 needs the last grid frequency reached and, with a report, its file closed
    // without error; a user stop gives 0.
    return finished ? 1 : 0;
}
