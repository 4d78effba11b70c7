/*
 * Evaluates a formula once per row of a waveform file and stores the results as the (x, value)
 * pairs of a trace. The source is the flushed file of a running analysis, the circuit's file on
 * disk or, for the generic kind, a given path. Its column names become bindings that the parsed
 * formula reads, so each row is copied into the bindings before the evaluation. The trace's old
 * samples are dropped once the formula has parsed, and a failed write leaves the stream empty.
 */
#include "kernel/results/formulatrace.h"

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/core/formula.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"
#include "waves/master_format.h"

namespace {

constexpr int32_t kFormulaSmallSignal = 4;

} // namespace

std::string trace_FormulaSourcePath(int32_t inKind, const char *inPath) {
    if (inKind == kTraceGenericKind)
        return inPath != nullptr ? inPath : "";
    if (inKind < 2 || inKind > 6)
        return "";
    // A file still being written comes first, flushed so that its buffered rows can be read; an
    // empty answer leads to the circuit's file on disk.
    std::string open = master_FlushOpenFile(inKind);
    if (!open.empty())
        return open;
    char path[KORVA_PATH_SIZE];
    return file_BuildCircuitFileName(path, master_GetExtension(inKind)) == 0 ? path : "";
}

int16_t trace_ComputeFormulaFromFile(ViewerTrace *ioTrace, const char *inPath, char *outMessage,
                                     int32_t inSize) {
    const T_OutputItem *item = ioTrace->mOutput;
    if (item == nullptr || item->mKind != OUTPUT_FORMULA || item->mFormulaText == nullptr ||
        item->mFormulaText[0] == '\0') {
        snprintf(outMessage, static_cast<size_t>(inSize),
                 "unable to compute formula (empty formula)\n");
        return 0;
    }
    const char *text = item->mFormulaText;
    const int32_t kind = ioTrace->mKind;
    const std::string source = trace_FormulaSourcePath(kind, inPath);
    if (source.empty())
        return 0;
    FILE *file = fopen(source.c_str(), "rb");
    std::vector<std::string> names;
    int16_t swapped = 0;
    if (file == nullptr || !master_ReadNamesAnyOrder(file, names, &swapped)) {
        if (file != nullptr)
            fclose(file);
        KORVA_MessageOK("Korva Error",
                        "Unable to read this file, it is not a valid waveform file.");
        snprintf(outMessage, static_cast<size_t>(inSize),
                 "unable to compute formula '%s' (unable to read master file header)\n", text);
        return 0;
    }
    // The column names stand for the signals; the bindings end with a null name.
    std::vector<FormulaBinding> bindings;
    // The bindings point into the strings of names and are handed to the parser by address.
    // Neither vector may change size while the formula is in use.
    for (const std::string &name : names)
        bindings.push_back({name.c_str(), 0.0, 0.0});
    bindings.push_back({nullptr, 0.0, 0.0});
    const int32_t analysis = kind == kTraceGenericKind ? 0 : kind;
    Formula *formula = formula_Parse(analysis, nullptr, text, bindings.data(), outMessage, inSize);
    if (formula == nullptr) {
        fclose(file);
        return 0;
    }
    // Done after parsing, so a formula with a mistake leaves the trace's earlier samples in place.
    stream_Destroy(&ioTrace->mSamples);
    stream_Init(&ioTrace->mSamples);
    if (!trace_OpenStreamForWriting(ioTrace)) {
        snprintf(outMessage, static_cast<size_t>(inSize),
                 "unable to create trace for formula '%s' (out of memory)\n", text);
        formula_Delete(formula);
        fclose(file);
        return 0;
    }
    const auto count = static_cast<int32_t>(names.size());
    // A row is x, then one real part per name and, for kind 4, one imaginary part per name: with
    // three names, row[0] is x, row[1] to row[3] are real and row[4] to row[6] imaginary.
    const int32_t length = master_RowLength(count, kind == kFormulaSmallSignal);
    std::vector<double> row(static_cast<size_t>(length));
    bool written = true;
    char ignored[256];
    // A last row that is incomplete, as in a file still growing, ends the loop without an error.
    while (written && master_ReadDoubles(file, length, swapped, row.data()) == length) {
        for (int32_t i = 0; i < count; i++) {
            bindings[i].mReal = row[1 + i];
            bindings[i].mImag = kind == kFormulaSmallSignal ? row[1 + count + i] : 0.0;
        }
        double value = 0.0;
        // A point that cannot be evaluated is stored as 0, which keeps one point per row. Its
        // message goes to a scratch buffer, leaving outMessage for failures of the whole
        // computation.
        if (!formula_Evaluate(formula, analysis, row[0], &value, ignored, sizeof ignored))
            value = 0.0;
        written = stream_Write(&row[0], sizeof row[0], 1, &ioTrace->mSamples) == 1 &&
                  stream_Write(&value, sizeof value, 1, &ioTrace->mSamples) == 1;
        // Must run once per row, after the evaluation and also when that failed, to keep the
        // formula in step with the rows.
        formula_ShiftParameters(formula);
    }
    fclose(file);
    formula_Delete(formula);
    stream_Close(&ioTrace->mSamples);
    if (written)
        return 1;
    // Part of a curve could pass for a complete one, so the stream is emptied again.
    stream_Destroy(&ioTrace->mSamples);
    stream_Init(&ioTrace->mSamples);
    snprintf(outMessage, static_cast<size_t>(inSize),
             "unable to compute formula '%s' (out of memory)\n", text);
    return 0;
}
