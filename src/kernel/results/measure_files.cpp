// Measurement result files and the per-run tables of multi-runs.
#include <cstdio>

#include "kernel/core/file.h"
#include "kernel/core/runstate.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/measure.h"

namespace {

// The default case gives a plain ".mes", so an analysis code outside the list still leads to a
// usable file name.
const char *resultSuffix(int32_t inAnalysis) {
    switch (inAnalysis) {
    case kAnalysisOperatingPoint:
        return ".op.mes";
    case kAnalysisDc:
        return ".dc.mes";
    case kAnalysisAc:
        return ".ac.mes";
    case kAnalysisTransient:
        return ".tran.mes";
    case kAnalysisNoise:
        return ".noise.mes";
    default:
        return ".mes";
    }
}

} // namespace

int16_t measure_BuildResultPath(std::string &outPath, int32_t inAnalysis) {
    char path[KORVA_PATH_SIZE];
    // file_BuildCircuitFileName signals success with 0 while this function returns 1, hence the
    // inverted test. On failure outPath keeps its old content.
    if (file_BuildCircuitFileName(path, resultSuffix(inAnalysis)) != 0)
        return 0;
    outPath = path;
    return 1;
}

int16_t measure_BuildTablePath(std::string &outPath, int32_t inAnalysis) {
    if (!measure_BuildResultPath(outPath, inAnalysis))
        return 0;
    // The table lies beside the result file: a transient path ending in ".tran.mes" becomes
    // ".tran.mes.icd".
    outPath += ".icd";
    return 1;
}

int16_t measure_BeginRunTable(int32_t inAnalysis) {
    int32_t count = KORVA_MeasureGetCount(static_cast<int16_t>(inAnalysis));
    std::string path;
    // Returns 0 when there is nothing to tabulate or no path can be built, and -1 when the file
    // cannot be opened or closed.
    if (count == 0 || !measure_BuildTablePath(path, inAnalysis))
        return 0;
    T_ResultFile file;
    FILE *table = result_OpenFile(file, path.c_str(), false);
    if (table == nullptr)
        return -1;
    fprintf(table, "ICD_block\n%d\n", count);
    for (int32_t i = 0; i < gMeasureRun.mCount; i++)
        if (gMeasureRun.mTable[i].mAnalysis == inAnalysis)
            fprintf(table, "%s\n", gMeasureRun.mTable[i].mName);
    return result_CloseFile(file) ? 1 : -1;
}

int16_t measure_AppendRunRow(int32_t inAnalysis, double inRunParameter) {
    std::string path;
    if (!measure_BuildTablePath(path, inAnalysis))
        return 0;
    T_ResultFile file;
    FILE *table = result_OpenFile(file, path.c_str(), true);
    if (table == nullptr)
        return 0;
    // The run parameter is the first column. The values follow in table order under the same
    // filter as the names in measure_BeginRunTable, and mValid is not consulted, so columns and
    // names stay aligned.
    fprintf(table, "%le", inRunParameter);
    for (int32_t i = 0; i < gMeasureRun.mCount; i++)
        if (gMeasureRun.mTable[i].mAnalysis == inAnalysis)
            fprintf(table, " %le", gMeasureRun.mTable[i].mValue);
    fprintf(table, "\n");
    return result_CloseFile(file);
}
