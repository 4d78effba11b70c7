/* A host written in C, as hosts use the kernel: public headers and libkorva.so only. Each
   function records what it saw into the record for the C++ checks. */
#include "host_queries.h"

#include <string.h>

#include "korva/circuit.h"
#include "korva/shell.h"
#include "korva/transient.h"

/* Fills a caller's record with the raw results of kernel queries and judges none of them. One
   function asks with no circuit loaded; the other loads a netlist, starts the transient analysis,
   reads nodes, parts and parameters, and ends the run. Both clear the record first, so a field
   that a function does not query stays zero. Neither opens nor closes the kernel context, which
   the caller keeps open around the call. */
void host_QueryWithoutCircuit(T_HostRecord *outRecord) {
    double untouched = -7.0;
    char text[8] = "keep";
    memset(outRecord, 0, sizeof *outRecord);
    outRecord->mSignalCount = KORVA_GetSignalCount();
    outRecord->mPartCount = KORVA_GetPartCount();
    outRecord->mFirstSignalEmpty = KORVA_GetSignalAt(1)[0] == '\0';
    outRecord->mFirstPartEmpty = KORVA_GetPartAt(1)[0] == '\0';
    outRecord->mLogicIndex = KORVA_GetLogicSignalIndex("A");
    /* The variable enters as -7.0, so the recorded voltage tells a refused call that wrote nothing
       from one that wrote zero. */
    outRecord->mVoltageResult = KORVA_GetNodeVoltage(0, &untouched);
    outRecord->mVoltage = untouched;
    outRecord->mVersionResult = KORVA_GetVersionString(text, 4);
    strcpy(outRecord->mVersion, text);
    /* Only the result is recorded here: the text was copied before this call. */
    outRecord->mEmptyVersionResult = KORVA_GetVersionString(text, 0);
    outRecord->mLoaded = KORVA_IsCircuitLoaded();
    outRecord->mNextTime = KORVA_FindNextTimePoint();
    outRecord->mAnalogBehavioral = -3;
    outRecord->mFlagResult =
        KORVA_GetCircuitContainsAnalogBehavioralFlag(&outRecord->mAnalogBehavioral);
}

int host_QueryDivider(const char *inNetlist, T_HostRecord *outRecord) {
    int32_t out;
    int32_t nodes;
    int32_t param;
    memset(outRecord, 0, sizeof *outRecord);
    /* A failed load skips the initialisation, and either failure leaves the record all zero. */
    if (!KORVA_LoadCircuit(inNetlist) || !KORVA_SimulationTransientInit())
        return 0;
    outRecord->mLoaded = KORVA_IsCircuitLoaded();
    outRecord->mSignalCount = KORVA_GetSignalCount();
    outRecord->mPartCount = KORVA_GetPartCount();
    out = KORVA_GetAnalogNodeIndex("OUT");
    nodes = KORVA_GetNumberOfAnalogNodes();
    outRecord->mVoltageResult = KORVA_GetNodeVoltage(out, &outRecord->mVoltage);
    outRecord->mGroundResult = KORVA_GetNodeVoltage(0, &outRecord->mGround);
    /* One past the last node: with IN and OUT the count is 2, so this asks for 3. It shares its
       output with the ground query, so a value written here would replace the ground reading. */
    outRecord->mBeyondResult = KORVA_GetNodeVoltage(nodes + 1, &outRecord->mGround);
    strcpy(outRecord->mSignalNames, KORVA_GetSignalAt(1));
    strcat(outRecord->mSignalNames, ",");
    strcat(outRecord->mSignalNames, KORVA_GetSignalAt(nodes));
    strcat(outRecord->mSignalNames, ",");
    strcat(outRecord->mSignalNames, KORVA_GetSignalAt(nodes + 1));
    strcpy(outRecord->mPartNames, KORVA_GetPartAt(1));
    strcat(outRecord->mPartNames, ",");
    strcat(outRecord->mPartNames, KORVA_GetPartAt(3));
    strcat(outRecord->mPartNames, ",");
    strcat(outRecord->mPartNames, KORVA_GetPartAt(4));
    outRecord->mResistors = KORVA_GetNumberOfResistors();
    outRecord->mCapacitors = KORVA_GetNumberOfCapacitors();
    param = KORVA_GetDotParamIndex(NULL, "RUPPER", 1);
    outRecord->mParamValue = KORVA_GetDotParamValue(param);
    outRecord->mParamResult =
        KORVA_GetDotParamAt(param, outRecord->mParamName, outRecord->mParamText, NULL);
    /* Parameters count from 0, so the count itself is the first index out of range. */
    outRecord->mBadParamResult = KORVA_GetDotParamAt(KORVA_GetDotParamCount(), NULL, NULL, NULL);
    outRecord->mBadParamName = KORVA_GetDotParamName(-1) == NULL;
    outRecord->mLogicIndex = KORVA_GetLogicSignalIndex(NULL);
    outRecord->mNextTime = KORVA_FindNextTimePoint();
    outRecord->mAnalogBehavioral = -3;
    outRecord->mLogicBehavioral = -3;
    /* Adding the two results lets a failure of either one reach the single field. */
    outRecord->mFlagResult =
        KORVA_GetCircuitContainsAnalogBehavioralFlag(&outRecord->mAnalogBehavioral) +
        KORVA_GetCircuitContainsLogicBehavioralFlag(&outRecord->mLogicBehavioral);
    KORVA_SimulationTransientEnd();
    outRecord->mNextTimeAfterEnd = KORVA_FindNextTimePoint();
    return 1;
}
