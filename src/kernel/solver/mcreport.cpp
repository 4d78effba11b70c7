/*
 * Writes the ".mc" report piece by piece and finds a run's place in it again. mc_BeginReport
 * empties the file, then the summary, the run headers and the statistics each open it for
 * appending and close it, so no handle is held between runs. The order of the calls is the order
 * in the file, and mc_ShowRunReport depends on it because it counts "###" lines. Statistics come
 * from the measurement table on disk, read through callbacks into columns, and end as a histogram
 * for Monte Carlo or a list per device for imbalance runs.
 */
#include "kernel/solver/mcreport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/editors.h"
#include "kernel/core/file.h"
#include "kernel/results/measure.h"
#include "kernel/solver/matching.h"
#include "kernel/solver/montecarlo.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/random.h"
#include "waves/waves.h"

namespace {

// Absolute bound below which a spread of values or a histogram edge counts as zero.
constexpr double kTiny = 2.220446e-16;

// The ".mc" report, fresh or for appending a part; null when it cannot be opened (named).
FILE *openReport(T_ResultFile &outFile, bool inAppend) {
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, ".mc") != 0)
        return nullptr;
    return result_OpenFile(outFile, path, inAppend);
}

// The minimum of 11 is the length of "random seed", which mc_WriteRunHeader prints in the same
// column as the parameter names.
int nameWidth(const T_McParameter *inParams, int32_t inCount) {
    size_t width = 11;
    for (int32_t i = 0; i < inCount; i++)
        if (const T_Param *p = param_GetEntry(&gCircuit.mParams, inParams[i].mParamIndex))
            width = std::max(width, strlen(p->mKey));
    return static_cast<int>(width);
}

const char *paramName(const T_McParameter &inParam) {
    const T_Param *p = param_GetEntry(&gCircuit.mParams, inParam.mParamIndex);
    return p != nullptr ? p->mKey : "";
}

// Where the value lies in its tolerance band, 0 … 40 with the nominal at 20.
int barPosition(const T_McParameter &inParam) {
    // The tolerance is relative to the nominal. With a negative nominal the spread is negative
    // too, so a value of larger magnitude still lies to the right of the centre.
    double spread = inParam.mTolerance * inParam.mNominal;
    // A zero tolerance or nominal has no band: the bar marks the centre.
    if (inParam.mNominal == 0.0 || spread == 0.0)
        return 20;
    double r = (inParam.mCurrent - inParam.mNominal) / spread;
    // A uniform band spans one spread to each side, a gaussian one four. With nominal 100,
    // tolerance 0.1 and current 105, r is 0.5: uniform gives 10 + 20 = 30, gaussian 2.5 rounded to
    // 3, plus 20 = 23. Values further out are held at the ends.
    double p = round((inParam.mDistribution == 0 ? 20.0 : 5.0) * r) + 20.0;
    return static_cast<int>(std::clamp(p, 0.0, 40.0));
}

// Filled by the reader callbacks: column m holds the values of name m, one for each point read.
struct T_Table {
    std::vector<std::string> mNames;
    std::vector<std::vector<double>> mColumns;
};

int16_t onHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t, void *ioUser,
                 char *, int32_t) {
    auto *table = static_cast<T_Table *>(ioUser);
    for (int32_t i = 0; i < inCount; i++)
        table->mNames.emplace_back(inNames[i]);
    // The columns must exist before the first point arrives, since onPoint ignores values beyond
    // them.
    table->mColumns.resize(static_cast<size_t>(inCount));
    return 1;
}

int16_t onPoint(int32_t inCount, int32_t, double, const double *inValues, const double *,
                void *ioUser, char *, int32_t) {
    auto *table = static_cast<T_Table *>(ioUser);
    for (int32_t i = 0; i < inCount && i < static_cast<int32_t>(table->mColumns.size()); i++)
        table->mColumns[static_cast<size_t>(i)].push_back(inValues[i]);
    return 1;
}

int16_t onEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

// A histogram edge from a value written with 6 digits: rounded down (or, for the upper edge,
// up) at the fifth digit, scaled by the whole suffix of the text.
double histogramEdge(double inValue, bool inUpper) {
    char text[64];
    KORVA_ConvertE3toK(inValue, text, 6);
    char *suffix = nullptr;
    double m = strtod(text, &suffix);
    // The suffix is turned into a factor by converting "1" followed by it; without a suffix, or
    // with one that does not convert, the factor stays 1.
    std::string one = std::string("1") + (suffix != nullptr ? suffix : "");
    double multiplier = 1.0;
    if (suffix != nullptr && *suffix != '\0' && !KORVA_ConvertKtoE3(one.c_str(), &multiplier))
        multiplier = 1.0;
    double scale = 1.0;
    // Shifts the number to six digits before the point. A text of 1.23456 becomes 123456 with
    // scale 0.00001; dropping the last digit leaves 12345, so the lower edge is 1.2345 and the
    // upper one 1.2346, each times the suffix factor. Zero would never grow, hence the test for
    // it.
    for (int i = 0; i < 10 && fabs(m) < 100000 && m != 0.0; i++) {
        m *= 10;
        scale /= 10;
    }
    return (trunc(m / 10) + (inUpper ? 1 : 0)) * 10 * scale * multiplier;
}

// Takes its own copy of the values because it sorts them. There must be at least one value.
void writeDistribution(FILE *ioReport, const std::string &inName, std::vector<double> inValues,
                       int32_t inBins) {
    size_t count = inValues.size();
    // The first value is that of the nominal run, so it has to be read before sorting moves it.
    double nominal = inValues[0];
    std::sort(inValues.begin(), inValues.end());
    double low = inValues.front();
    double high = inValues.back();
    double sum = 0.0;
    for (double v : inValues)
        sum += v;
    double average = sum / static_cast<double>(count);
    double squares = 0.0;
    for (double v : inValues)
        squares += (v - average) * (v - average);
    // Divides by the full count, not by the count less one.
    double deviation = sqrt(squares / static_cast<double>(count));
    fprintf(ioReport, "Distribution of %s\n", inName.c_str());
    fprintf(ioReport, "    Range             : [%e %e]\n", low, high);
    fprintf(ioReport, "    Nominal value     :  %e\n", nominal);
    fprintf(ioReport, "    Average value     :  %e\n", average);
    fprintf(ioReport, "    Standard deviation:  %e\n", deviation);
    // When all values are the same there is no range to divide, and the histogram is left out.
    if (fabs(high - low) > kTiny) {
        double lower = histogramEdge(low, false);
        double upper = histogramEdge(high, true);
        // Dividing by one less than the bin count makes the last bin start at the upper edge. With
        // 5 bins from 0 to 4 the width is 1 and the edges run from 0 to 5.
        double width = (upper - lower) / (inBins - 1);
        std::vector<double> edges(static_cast<size_t>(inBins) + 1);
        edges[0] = lower;
        for (size_t k = 1; k < edges.size(); k++) {
            edges[k] = edges[k - 1] + width;
            // Repeated addition leaves a residue where an edge should be zero: -0.3 plus three
            // times 0.1 gives about 2.8e-17, which would be printed as a tiny number.
            if (fabs(edges[k]) < kTiny)
                edges[k] = 0.0;
        }
        std::vector<int32_t> counts(static_cast<size_t>(inBins), 0);
        int32_t total = 0;
        // A value goes to the first bin whose end lies above it, so one below the lowest edge
        // lands in the first bin. Only values that found a bin enter the total, and the
        // percentages refer to that total.
        for (double v : inValues)
            for (size_t k = 0; k < counts.size(); k++)
                if (v < edges[k + 1]) {
                    counts[k]++;
                    total++;
                    break;
                }
        if (total > 0) {
            fprintf(ioReport, "\n");
            for (size_t k = 0; k < counts.size(); k++) {
                char from[64];
                char to[64];
                char percent[32];
                double q = 100.0 * counts[k] / total;
                // The leading blanks keep the units digit in one column for 100, 50 and 5.
                if (q == 100.0)
                    snprintf(percent, sizeof percent, "%3.5g", q);
                else if (q >= 10.0)
                    snprintf(percent, sizeof percent, " %2.4g", q);
                else
                    snprintf(percent, sizeof percent, "  %1.3g", q);
                fprintf(ioReport, "    [%7s    %7s  ]  NB = %6g  FREQ = %-7s %% |",
                        KORVA_ConvertE3toK(edges[k], from, 4),
                        KORVA_ConvertE3toK(edges[k + 1], to, 4), static_cast<double>(counts[k]),
                        percent);
                // One star for two percent, the odd one dropped: 12.5 rounds to 13 and gives 6
                // stars, 100 gives 50.
                for (long star = 0; star < lround(q) / 2; star++)
                    fputc('*', ioReport);
                fputc('\n', ioReport);
            }
        }
    }
    fprintf(ioReport, "\n");
}

// The line (from 1) and text of the header of the run: the summary's "###" block comes first,
// then one block per run. 0 when the report has fewer blocks.
int32_t findRunHeader(FILE *ioReport, int32_t inRun, std::string &outHeader) {
    int32_t blocks = 0;
    int32_t line = 0;
    std::string text;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, ioReport) != nullptr) {
        text += chunk;
        // A line longer than the buffer comes in pieces, which are joined until the newline or the
        // end of the file, so that it counts as one line and its middle is never tested for "###".
        if (text.back() != '\n' && !feof(ioReport))
            continue;
        line++;
        // The counter advances only on lines that begin with "###". Run 2 is found at the fourth
        // such line, when the counter stands at 3: the summary and runs 0 and 1 come before it.
        if (text.rfind("###", 0) == 0 && blocks++ == inRun + 1) {
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            outHeader = text;
            return line;
        }
        text.clear();
    }
    return 0;
}

} // namespace

int16_t mc_ShowRunReport(int32_t inRun) {
    char path[KORVA_PATH_SIZE];
    if (inRun < 0 || file_BuildCircuitFileName(path, ".mc") != 0)
        return 0;
    FILE *report = fopen(path, "r");
    if (report == nullptr)
        return 0;
    std::string header;
    int32_t line = findRunHeader(report, inRun, header);
    fclose(report);
    if (line == 0)
        return 0;
    // The scroll starts from the top: the header becomes the first line shown.
    if (void *editor = editors_OpenFile(1, path))
        editors_ScrollLines(editor, line - 1);
    KORVA_SetMessageInPromptBar("%s", header.c_str());
    return 1;
}

// Opening without append is what empties the file, so this must come before the parts that append.
int16_t mc_BeginReport() {
    T_ResultFile file;
    return openReport(file, false) != nullptr ? result_CloseFile(file) : 0;
}

int16_t mc_WriteSummary(int32_t inType) {
    T_ResultFile file;
    FILE *report = openReport(file, true);
    if (report == nullptr)
        return 0;
    int32_t count = 0;
    const T_McParameter *params = mc_GetRunParameters(&count);
    if (inType == RUNMODE_MONTECARLO) {
        fprintf(report, "### Monte Carlo Analysis, data summary\n");
        fprintf(report, "    %ld runs\n", static_cast<long>(gCircuit.mMonteCarlo.mRuns));
    } else if (inType == RUNMODE_IMBALANCE_ONLY || inType == RUNMODE_IMBALANCE_EXCEPT) {
        fprintf(report, "### Imbalance Locate Analysis, data summary\n");
        fprintf(report, "    %ld components with dispersion\n",
                static_cast<long>(KORVA_MatchingGetCount()));
    }
    if (count > 0) {
        // The width is taken over all parameters first so that the equals signs line up.
        int width = nameWidth(params, count);
        fprintf(report, "    %ld parameters\n", static_cast<long>(count));
        for (int32_t i = 0; i < count; i++)
            fprintf(report, "    %-*s = %.5lE (tolerance %.2f %s)\n", width, paramName(params[i]),
                    params[i].mNominal, params[i].mTolerance,
                    params[i].mDistribution == 0 ? "uniform" : "gaussian");
    }
    return result_CloseFile(file);
}

int16_t mc_WriteRunHeader(int32_t inType, int32_t inRun) {
    T_ResultFile file;
    FILE *report = openReport(file, true);
    if (report == nullptr)
        return 0;
    int32_t count = 0;
    const T_McParameter *params = mc_GetRunParameters(&count);
    int width = nameWidth(params, count);
    fprintf(report, "\n");
    if (inRun == 0) {
        fprintf(report, "### Monte Carlo Analysis, nominal run\n");
    } else if (inType == RUNMODE_MONTECARLO) {
        fprintf(report, "### Monte Carlo Analysis, run %ld\n", static_cast<long>(inRun));
    } else if (inType == RUNMODE_IMBALANCE_ONLY || inType == RUNMODE_IMBALANCE_EXCEPT) {
        // Registrations count from 0 and imbalance runs from 1, the same shift
        // KORVA_MatchingGetCoefficient uses.
        const char *device = KORVA_MatchingGetDeviceName(inRun - 1);
        fprintf(report, "### Imbalance Locate Analysis, run %ld\n", static_cast<long>(inRun));
        fprintf(report,
                inType == RUNMODE_IMBALANCE_ONLY
                    ? "    dispersion only applied to device '%s'\n"
                    : "    dispersion applied to all devices except '%s'\n",
                device != nullptr ? device : "");
    }
    if (inRun >= 1)
        fprintf(report, "    %-*s = %lu\n", width, "random seed",
                static_cast<unsigned long>(KORVA_GetRandomSeed()));
    // The bar has 41 places, matching positions 0 to 40. The 'x' is set after the 'n' and covers
    // it when the value is at the nominal. Run 0 takes the centre and the nominal directly and
    // does not look at the current value.
    for (int32_t i = 0; i < count; i++) {
        char bar[42];
        memset(bar, '-', 41);
        bar[41] = '\0';
        int p = inRun == 0 ? 20 : barPosition(params[i]);
        bar[20] = 'n';
        bar[p] = 'x';
        fprintf(report, "    %-*s = %.5lE %s\n", width, paramName(params[i]),
                inRun == 0 ? params[i].mNominal : params[i].mCurrent, bar);
    }
    return result_CloseFile(file);
}

// Having no table, an unreadable one or one without values is not a failure: the report is left
// untouched and the result is 1.
int16_t mc_WriteStatistics(int32_t inType, int32_t inKind) {
    std::string path;
    if (!measure_BuildTablePath(path, inKind))
        return 1;
    T_Table table;
    char error[WAVES_ERROR_SIZE] = "";
    if (!WAVES_ReadIcdFile(path.c_str(), onHeader, onPoint, onEnd, &table, error, sizeof error) ||
        table.mColumns.empty() || table.mColumns[0].empty())
        return 1;
    T_ResultFile file;
    FILE *report = openReport(file, true);
    if (report == nullptr)
        return 0;
    fprintf(report, "\n");
    for (size_t m = 0; m < table.mNames.size(); m++) {
        const std::vector<double> &values = table.mColumns[m];
        if (inType == RUNMODE_MONTECARLO) {
            writeDistribution(report, table.mNames[m], values, gCircuit.mMonteCarlo.mBins);
            continue;
        }
        // Imbalance runs have no nominal run: each run's value with its device.
        fprintf(report, "Values of %s\n", table.mNames[m].c_str());
        for (size_t k = 0; k < values.size(); k++) {
            // Row 0 is run 1, whose device is registration 0, so the row number serves directly as
            // the registry index.
            const char *device = KORVA_MatchingGetDeviceName(static_cast<int32_t>(k));
            fprintf(report, "    run %ld  %-11s  %e\n", static_cast<long>(k + 1),
                    device != nullptr ? device : "", values[k]);
        }
        fprintf(report, "\n");
    }
    return result_CloseFile(file);
}
