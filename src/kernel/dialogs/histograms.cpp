// "Build Histograms": the values of every signal of a chosen waveform file as histograms in the
// generic window, by the histogram code of the Monte Carlo runs.
#include <string>
#include <vector>

#include "kernel/core/ui.h"
#include "kernel/dialogs/tracecommon.h"
#include "kernel/dialogs/tracedialogs.h"
#include "kernel/results/captions.h"
#include "kernel/results/measure.h"
#include "kernel/results/traces.h"
#include "kernel/viewer/graphcmd.h"
#include "kernel/viewer/wavefiles.h"
#include "korva/messages.h"
#include "korva/shell.h"

namespace {

constexpr int16_t kFullFit = 325;
// The bins of the Monte Carlo settings before any circuit set them.
constexpr int16_t kDefaultBins = 11;

} // namespace

int16_t viewer_BuildHistogramsFromFile(int16_t inBins) {
    char chosen[KORVA_PATH_SIZE];
    T_PreparedWaveform file;
    if (!trace_ChooseFile(nullptr, "", chosen) ||
        !waveform_PrepareForReading(chosen, T_WaveformUse::kHistogram, file))
        return 0;
    std::vector<std::string> names;
    const bool built =
        waveform_ListSignals(file.mPath, names) &&
        measure_BuildHistograms(file.mPath, names, inBins > 0 ? inBins : kDefaultBins) != 0;
    waveform_ReleasePrepared(file);
    if (!built) {
        KORVA_SetMessageInPromptBar("Error while creating measure traces");
        return 0;
    }
    ui_ShowResultWindow(kCommandGenericWindow);
    const std::string caption = std::string("Histograms from file: ") + chosen;
    viewer_SetWindowCaption(kTraceGenericKind, caption.c_str());
    if (void *window = ui_FindAnalysisWindow(kTraceGenericKind))
        viewer_RunGraphCommand(window, kFullFit);
    KORVA_SetMessageInPromptBar("Select a command...");
    return 1;
}
