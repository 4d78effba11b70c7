/*
 * Turns the graphs and traces of a result window into directive text and puts that text into the
 * circuit's pattern file. Building is layered: small lookups give the keyword, analysis name and
 * radix, directiveTrace appends one trace, and viewer_WriteTraceDirectives joins them into one
 * line per graph. viewer_UpdatePatternTraces decides whether a rewrite is due, collects the lines
 * of the kinds in one string and passes it on in a single call, so the old group is replaced as a
 * whole.
 */
#include "kernel/viewer/directives.h"

#include <cstdio>

#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/netlist/pattern.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/preferences.h"

namespace {

// The trailing blanks are part of the text, because the analysis name is appended straight after
// it.
const char *directiveKeyword(int32_t inForm) {
    switch (inForm) {
    case TRACE_ANALOG:
        return ".Trace  ";
    case TRACE_LOGIC:
    case TRACE_BUS:
        return ".LTrace ";
    default:
        return ".VhdlTrace ";
    }
}

const char *directiveAnalysis(int32_t inKind) {
    switch (inKind) {
    case kAnalysisPowerup:
        return "OpTran ";
    case kAnalysisDc:
        return "DC     ";
    case kAnalysisAc:
        return "AC     ";
    case kAnalysisTransient:
        return "Tran   ";
    case kAnalysisNoise:
        return "Noise  ";
    case kAnalysisMath:
        return "Math   ";
    default:
        return "";
    }
}

const char *directiveRadix(int16_t inRadix) {
    switch (inRadix) {
    case RADIX_DEC:
        return "Dec";
    case RADIX_BIN:
        return "Bin";
    case RADIX_OCT:
        return "Oct";
    default:
        return "Hex";
    }
}

// Appends one trace and a closing blank, so that the next trace or the range can follow directly.
// A bus DATA in hex with alias D gives "Hex DATA Alias D ", and a formula P with text a*b gives
// "{P = a * b} ".
void directiveTrace(const ViewerTrace *inTrace, std::string &ioText) {
    const char *name = inTrace->mName != nullptr ? inTrace->mName : "";
    const char *reference = (inTrace->mFlags & TRACE_REFERENCE) != 0 ? "&Ref" : "";
    const T_OutputItem *item = inTrace->mOutput;
    switch (inTrace->mForm) {
    case TRACE_ANALOG:
        if (item != nullptr && item->mKind == OUTPUT_FORMULA && item->mFormulaText != nullptr) {
            ioText += "{";
            ioText += name;
            ioText += reference;
            ioText += " = ";
            // The operators get a blank on each side, as the formula dialog writes them.
            for (const char *c = item->mFormulaText; *c != '\0'; c++) {
                if (*c == '+' || *c == '-' || *c == '/' || *c == '*') {
                    ioText += ' ';
                    ioText += *c;
                    ioText += ' ';
                } else {
                    ioText += *c;
                }
            }
            ioText += "} ";
            return;
        }
        // A formula without a text, like a plain output, is written by its name alone.
        [[fallthrough]];
    case TRACE_LOGIC:
        ioText += name;
        ioText += reference;
        ioText += ' ';
        return;
    case TRACE_BUS:
        ioText += directiveRadix(inTrace->mRadix);
        ioText += ' ';
        ioText += name;
        ioText += ' ';
        if (inTrace->mAlias[0] != '\0') {
            ioText += "Alias ";
            ioText += inTrace->mAlias;
            ioText += ' ';
        }
        return;
    default:
        ioText += name;
        ioText += ' ';
        return;
    }
}

} // namespace

void viewer_WriteTraceDirectives(int32_t inKind, std::string &ioText) {
    if (inKind < 0 || inKind >= kTraceResultKinds)
        return;
    for (int16_t g = 0; g < viewer_GetGraphCount(inKind); g++) {
        const ViewerTrace *first = viewer_FirstTraceOfGraph(inKind, g);
        if (first != nullptr) {
            // One keyword serves the whole line, so it is taken from the form of the graph's first
            // trace; the traces after it are still written by their own forms.
            ioText += directiveKeyword(first->mForm);
            ioText += directiveAnalysis(inKind);
            for (const ViewerTrace *trace = gResultLists.mTraces[inKind]; trace != nullptr;
                 trace = trace->mNext)
                if (trace->mGraph == g)
                    directiveTrace(trace, ioText);
            // The y range closes the line of an analog graph; a limit of 1.5 is written as
            // 1.5000000E+00.
            if (first->mForm == TRACE_ANALOG) {
                const ViewerGraph *graph = viewer_GetGraph(inKind, g);
                char range[96];
                snprintf(range, sizeof range, "Min=%.7E Max=%.7E", graph->mYMin, graph->mYMax);
                ioText += range;
            }
        }
        // The line end stands outside the test for a first trace, which keeps line n in step with
        // graph n.
        ioText += '\n';
    }
}

int16_t viewer_UpdatePatternTraces(int16_t inForce) {
    if (!inForce) {
        bool modified = false;
        for (int32_t kind = kAnalysisPowerup; kind <= kAnalysisMath; kind++)
            modified = modified || viewer_IsModified(kind);
        // Without force both conditions must hold: the preference is on and at least one kind was
        // changed.
        if (!KORVA_GetViewerUpdatePattern(0) || !modified)
            return 0;
    }
    // Even a forced call ends with 0 here, as there is no pattern file to rewrite without a loaded
    // circuit and a pattern name.
    if (!gSession.mLoaded || gSession.mPattern[0] == '\0')
        return 0;
    std::string block;
    // This list fixes the order of the blocks in the file, which differs from the numeric order of
    // the kinds.
    for (int32_t kind : {kAnalysisAc, kAnalysisDc, kAnalysisNoise, kAnalysisPowerup,
                         kAnalysisTransient, kAnalysisMath})
        viewer_WriteTraceDirectives(kind, block);
    // The group to replace also covers .PLOT, a prefix that the writer above does not produce
    // itself.
    static const char *const kPrefixes[] = {".TRACE", ".PLOT", ".VHDLTRACE", ".LTRACE"};
    return pattern_UpdateDirectiveGroup(kPrefixes, 4, block.c_str(), 1, 1, 1);
}
