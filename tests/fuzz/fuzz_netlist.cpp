// Fuzz target: netlist text through the line reader (comment and continuation lines, position
// markers, line counting) and every logical line through the word splitters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/netlist/linereader.h"
#include "korva/messages.h"

// The reader's messages have no kernel to go to here.
void KORVA_Message(const char *, ...) {}
void KORVA_Error(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    FILE *text = fmemopen(const_cast<uint8_t *>(inData), inSize, "rb");
    if (text == nullptr)
        return 0;
    T_LineOrigin origin;
    netlist_BeginOrigin(&origin, "fuzz.cir");
    char *line = nullptr;
    int32_t capacity = 0;
    T_NetlistWord *words = nullptr;
    int32_t wordCapacity = 0;
    int32_t count = 0;
    int16_t dollar = inData[0] & 1;
    while (netlist_ReadLine(text, &line, &capacity, 0, dollar, -1, -1, &origin) ==
           NETLIST_LINE_READ) {
        netlist_SplitLine(line, 0, &words, &wordCapacity, &count);
        netlist_SplitLineExpandBuses(line, 1, &words, &wordCapacity, &count);
    }
    free(words);
    free(line);
    fclose(text);
    return 0;
}
