// Fuzz target: the pattern file's stimulus blocks (.WAVEFORM: timed assignments of signals and
// buses in scalar, binary, hexadecimal and decimal values) through the reader that turns them
// into the signals' edges.
#include <cstdint>
#include <cstdio>

#include <cstdlib>

#include "kernel/core/report.h"
#include "kernel/core/runmode.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/waveform.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// The lines one input may time: a LOOP repeats its lines as often as its count says, which a
// few bytes can make last for hours without being a fault.
constexpr int32_t kTimedLines = 100000;
int32_t sTimedLines = 0;

} // namespace

// Messages go nowhere. Times are plain numbers, and every signal is one stimulus record that
// takes any edge: the logic kernel's side is not what is fuzzed.
int16_t gBatchMode = 1;
void KORVA_Error(const char *, ...) {}
void KORVA_Message(const char *, ...) {}
void KORVA_SetMessageInPromptBar(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}
int16_t KORVA_ExtractValue(const char *, const char *inText, double *outValue, char *, int32_t) {
    if (++sTimedLines > kTimedLines)
        return 0;
    char *end = nullptr;
    *outValue = strtod(inText, &end);
    return end != inText && *end == '\0';
}
int16_t clock_ParseValue(const char *inText, s_Z3AVValue *) {
    return inText[0] != '\0' && inText[1] == '\0';
}
int32_t clock_GetStimulusSignal(const char *) {
    return 0;
}
T_Clock *clock_GetStimulusRecord(int32_t) {
    static T_Clock sRecord;
    return &sRecord;
}
int16_t clock_AppendEdge(T_Clock *, const s_Z3AVValue &, double) {
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte says whether '$' starts a comment; the rest is the block after its
    // opening line.
    if (inSize == 0)
        return 0;
    FILE *text = fmemopen(const_cast<uint8_t *>(inData + 1), inSize - 1, "rb");
    if (text == nullptr)
        return 0;
    sTimedLines = 0;
    waveform_ReadBlock(text, inData[0] & 1);
    fclose(text);
    return 0;
}
