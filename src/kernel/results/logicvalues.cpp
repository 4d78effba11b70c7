#include "kernel/results/logicvalues.h"

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/logic/value.h"
#include "korva/z3av.h"

namespace {

// Positions of the time-domain and frequency-domain literals of the DOMAIN type.
constexpr int32_t kDomainTime = 1;
constexpr int32_t kDomainFrequency = 2;

// Hands every signal that is not hidden, in table order, to the writer with its value text
// (null when it cannot be retrieved) until the writer declines.
template <typename Writer> void logicForEachListed(Writer inWrite) {
    const T_LogicSignalTable &signals = gCircuit.mLogicSignals;
    char text[kValueTextSize];
    for (int32_t i = 0; i < signals.mCount; i++) {
        const T_LogicSignal *signal = signals.mSignals[i];
        if ((signal->mFlags & kSignalInternal) != 0)
            continue;
        const bool got = logic_GetSignalValueText(i, text, sizeof text) == 1;
        if (!inWrite(i, signal->mName, got ? text : nullptr))
            return;
    }
}

} // namespace

int16_t logic_GetSignalValueText(int32_t inSignal, char *outText, int32_t inSize) {
    const T_LogicSignal *signal = logic_GetSignal(inSignal);
    if (signal == nullptr || signal->mView.mGetStringValue == nullptr)
        return -1;
    if (inSize <= 0)
        return 0;
    outText[0] = '\0';
    return signal->mView.mGetStringValue(signal->mView.mHandle, outText, inSize) == 1 ? 1 : 0;
}

void logic_PrintSignalValues(FILE *ioFile, int16_t inInitialConditions) {
    // A circuit without logic signals lists nothing; the initial-condition form is read back as
    // netlist lines, where a heading would be a syntax error.
    bool listed = false;
    logicForEachListed([&](int32_t, const char *, const char *) {
        listed = true;
        return false; // one is enough
    });
    if (!listed)
        return;
    if (!inInitialConditions)
        fprintf(ioFile, "Logic signals:\n\n");
    logicForEachListed([&](int32_t inIndex, const char *inName, const char *inText) {
        if (inText == nullptr)
            fprintf(ioFile, "* internal error (could not retrieve value for signal #%ld\n",
                    static_cast<long>(inIndex));
        else if (inInitialConditions)
            fprintf(ioFile, ".ilogic %s = %s\n", inName, inText);
        else
            fprintf(ioFile, "    %-20s = %s\n", inName, inText);
        return true;
    });
    fprintf(ioFile, "\n");
}

void logic_WriteSignalValueSections(FILE *ioFile) {
    logicForEachListed([&](int32_t inIndex, const char *inName, const char *inText) {
        if (inText == nullptr) {
            fprintf(ioFile, "internal error (could not retrieve value for signal #%ld\n",
                    static_cast<long>(inIndex));
            return false;
        }
        fprintf(ioFile, "[%s]\nSignalValue=%s\n", inName, inText);
        return true;
    });
    fprintf(ioFile, "\n");
}

void logic_SetDomainSignal(int16_t inAnalysis) {
    const T_LogicSignal *signal = logic_GetSignal(KORVA_GetLogicNodeIndex("DOMAIN"));
    if (signal == nullptr || signal->mDrivers == nullptr)
        return;
    s_Z3AVValue value{};
    value.mZ3AVType = Z3AV_ENUM;
    if (inAnalysis == kAnalysisTransient)
        value._Z3AV_INT = kDomainTime;
    else if (inAnalysis == kAnalysisAc || inAnalysis == kAnalysisNoise)
        value._Z3AV_INT = kDomainFrequency;
    else
        return;
    Z3AV_ScheduleDriverEvent(gLogicEngine.mLogicTime, TIME_ABS, signal->mDrivers, value, 0.0, 0);
}
