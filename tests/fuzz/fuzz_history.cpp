// Fuzz target: logic histories read back, the binary ".bhf" record by record and the ".his"
// text through the export of a ".WAVEFORM" block from two of its signals.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "kernel/results/history.h"
#include "kernel/results/masterfile.h"
#include "korva/messages.h"

// No circuit, no logic signals: the writer's side is never reached. Messages go nowhere.
T_Circuit gCircuit;
T_LogicCounters gLogicCounters;
T_LogicEngine gLogicEngine;
void KORVA_Error(const char *, ...) {}
int32_t KORVA_MessageBox(int32_t, const char *, ...) {
    return 0;
}
int16_t file_BuildCircuitFileName(char *, const char *) {
    return 1;
}
FILE *result_OpenFile(T_ResultFile &, const char *, bool, bool, const char *) {
    abort();
}
int16_t result_CloseFile(T_ResultFile &, bool) {
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the reader and, for the text, the number of signals it claims.
    if (inSize == 0)
        return 0;
    T_FuzzInput input("history", inData[0] & 1 ? ".his" : ".bhf", inData + 1, inSize - 1);
    if (!input.written())
        return 0;
    if ((inData[0] & 1) == 0) {
        T_HistoryReader reader;
        if (!history_OpenReader(reader, input.path()))
            return 0;
        double time = 0.0;
        std::vector<T_HistoryChange> changes;
        while (history_ReadRecord(reader, &time, changes) == 1)
            for (const T_HistoryChange &change : changes)
                history_ValueDigit(change.mPair);
        history_CloseReader(reader);
        return 0;
    }
    FILE *his = fopen(input.path(), "rb");
    FILE *block = fopen("/dev/null", "w");
    T_HisSignal selection[2] = {{"A", "A1", -1, '2'}, {"B", "B", -1, '2'}};
    if (his != nullptr && block != nullptr)
        his_ExportWaveformBlock(input.path(), his, block, 0.0, 1e9, selection, 2, inData[0] >> 1);
    if (his != nullptr)
        fclose(his);
    if (block != nullptr)
        fclose(block);
    return 0;
}
