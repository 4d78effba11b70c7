// .CALIBRATE: the finished transient's master file against a reference result, signal by
// signal, through the waveform library's comparison; the verdicts go to "<circuit>.calib".
#include "kernel/solver/calibration.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kernel/compiled/ams.h"
#include "kernel/core/analysis_settings.h"
#include "kernel/core/circuit.h"
#include "kernel/core/editors.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/ui.h"
#include "kernel/netlist/tolerance.h"
#include "kernel/solver/mixed_standin.h"
#include "waves/waves.h"

namespace {

// The buffers and the length passed along with them both use this constant, so the two cannot
// disagree.
constexpr int32_t kCalibrationMessageSize = 260;

// A name that yields no tolerance counts as 0.0 and does not stop the comparison.
double calibration_NamedTolerance(const char *inName) {
    const T_Tolerance *tolerance = tolerance_Instantiate(inName);
    return tolerance != nullptr ? tolerance->mValue : 0.0;
}

// Scans the AMS quantities for the one whose unknown number is this node; the first match decides,
// and a node without a quantity gets 0.0.
double calibration_QuantityTolerance(int32_t inNode) {
    for (int32_t i = 0; i < ams_GetQuantityCount(); i++) {
        T_AmsEntry quantity = ams_GetQuantity(i);
        if (quantity.mUnknown == inNode)
            return quantity.mTolerance;
    }
    return 0.0;
}

// Reads one file into its set; on failure the library's text is reported and the set freed.
bool calibration_Read(const char *inPath, T_WavesCompareData *ioData, int32_t *outSignals) {
    // Starts empty so that a failure that supplies no text still prints a valid string.
    char message[kCalibrationMessageSize] = "";
    int32_t points = 0;
    // Initialised before the read so that the set can be deleted on the failure path below. After
    // a success the caller owns the set and must delete it.
    WAVES_CompareInitializeData(ioData);
    if (WAVES_CompareReadData(inPath, ioData, outSignals, &points, message,
                              kCalibrationMessageSize))
        return true;
    KORVA_Error("%s\n", message);
    WAVES_CompareDeleteDataMember(ioData);
    return false;
}

// The report, written as a result file: beside the old one and renamed into place when
// complete, so a failed write names the file and leaves the previous report as it was.
bool calibration_WriteReport(const char *inPath, int32_t inCompared,
                             const T_WavesCompareData &inReference,
                             const std::vector<T_WavesCompareResult> &inResults) {
    T_ResultFile report;
    if (result_OpenFile(report, inPath, false) == nullptr)
        return false;
    fprintf(report.mStream, "\nCompared signals: %ld\n\n", static_cast<long>(inCompared));
    // The library gets the verdicts as a bare pointer with the reference's signal count, so the
    // array must hold at least that many entries.
    WAVES_AnalyseCompareResults(inReference.mSignalCount, inReference.mPointCount, inResults.data(),
                                report.mStream);
    fputs("\n", report.mStream);
    // Buffered text can still fail to reach the disk at the close, so the report counts as written
    // only when the close returns 1.
    return result_CloseFile(report) == 1;
}

} // namespace

// Handed to the library as a callback. The prefixes are tested first and in either case: "v(out)"
// takes DEFAULT_VOLTAGE without a node lookup, while "vout" has no bracket and is looked up as a
// node.
double calibration_SignalTolerance(const char *inName, void *) {
    if (inName == nullptr)
        return 0.0;
    if (strncasecmp(inName, "V(", 2) == 0)
        return calibration_NamedTolerance("DEFAULT_VOLTAGE");
    if (strncasecmp(inName, "I(", 2) == 0)
        return calibration_NamedTolerance("DEFAULT_CURRENT");
    // The name is an argument to "%s", so a percent sign in it is not read as a conversion.
    int32_t node = nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName);
    if (node < 0)
        return 0.0;
    const T_AnalogNode *record = nametable_GetRecord(&gCircuit.mAnalogNodes, node);
    if (record != nullptr && (record->mConnection & NODE_AMS_QUANTITY) != 0)
        return calibration_QuantityTolerance(node);
    return calibration_NamedTolerance("DEFAULT_TOLERANCE");
}

int16_t calibration_Run(const T_CalibrationSettings &inSettings) {
    ui_SetPromptBarText("Calibration runs...");
    if (!file_Exists(inSettings.mFile)) {
        KORVA_Error("(.CALIBRATE) Unable to find %s file", inSettings.mFile);
        return 0;
    }
    if (!file_Exists(inSettings.mResultFile)) {
        KORVA_Error("(CALIBRATE) Unable to find %s file", inSettings.mResultFile);
        return 0;
    }
    T_WavesCompareData reference;
    T_WavesCompareData result;
    int32_t referenceSignals = 0;
    int32_t resultSignals = 0;
    if (!calibration_Read(inSettings.mFile, &reference, &referenceSignals))
        return 0;
    // The reference set is already loaded here, so a failure of the second read has to free it;
    // calibration_Read has freed the second set itself.
    if (!calibration_Read(inSettings.mResultFile, &result, &resultSignals)) {
        WAVES_CompareDeleteDataMember(&reference);
        return 0;
    }
    // One verdict per reference signal, even when the result holds fewer. With 12 signals in the
    // reference and 10 in the result, the array has 12 entries and the report's heading says 10.
    std::vector<T_WavesCompareResult> results(static_cast<size_t>(referenceSignals));
    char message[kCalibrationMessageSize] = "";
    bool written = false;
    if (!WAVES_CompareAllSignals(&reference, &result, calibration_SignalTolerance,
                                 inSettings.mTolerance, nullptr, results.data(), message,
                                 kCalibrationMessageSize))
        KORVA_Error("%s\n", message);
    else
        written = calibration_WriteReport(
            inSettings.mReportFile, std::min(referenceSignals, resultSignals), reference, results);
    // Freed only now because the report still reads the reference's counts. A failed comparison
    // comes through here too, with written still false.
    WAVES_CompareDeleteDataMember(&reference);
    WAVES_CompareDeleteDataMember(&result);
    if (!written)
        return 0;
    editors_OpenFile(1, inSettings.mReportFile);
    return 1;
}
