/* The stand-in kernel (kernel_fixture.h). Built three times: whole, without the entries the
   block may do without (FIXTURE_WITHOUT_OPTIONAL), and without one it needs
   (FIXTURE_WITHOUT_DRIVERS). */
#include <stddef.h>
#include <string.h>

#include "kernel_fixture.h"
#include "korva_api.h"

/* Answers the kernel's calls from one static table and writes what was asked back into it, so a
   test sets fields before a call and reads counters and sent values after it. A lookup turns a
   name into an index into mSignals, the driver lookup turns that index into a pointer to the
   entry, and every send ends in record. Nothing is simulated: a run only moves mTime to the time
   asked for and compares it with mEndTime. */
#define FIXTURE_EXPORT __attribute__((visibility("default")))

/* Fields not named here start at zero: no signals, revision 0, contexts granted and all counters
   clear. */
static T_FixtureKernel sKernel = {
    .mVersion = 5.5,
    .mLoadResult = 1,
    .mTransientInitResult = 1,
    .mEndTime = 1.0,
    .mNextTimePoint = -1.0,
    .mStep = 1e-3,
    .mMinimumStep = 1e-12,
};

/* A context the block only hands back. */
static int sContext;

FIXTURE_EXPORT T_FixtureKernel *FIXTURE_Kernel(void) {
    return &sKernel;
}

/* The range check lets callers pass on the -1 of a failed lookup; they get NULL and must handle
   it. */
static T_FixtureSignal *signalAt(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sKernel.mSignalCount ? &sKernel.mSignals[inIndex] : NULL;
}

/* The index of the named entry of the kind class (analog or logic), -1 when none. */
static int32_t findSignal(const char *inName, int inLogic) {
    /* The first match in table order wins. The last comparison yields 0 or 1, so inLogic must be
       exactly one of these. An analog node and a logic signal may share a name, as the class keeps
       them apart. */
    for (int32_t i = 0; inName != NULL && i < sKernel.mSignalCount; i++)
        if (strcmp(sKernel.mSignals[i].mName, inName) == 0 &&
            (sKernel.mSignals[i].mKind != FIXTURE_ANALOG) == inLogic)
            return i;
    return -1;
}

/* Returns 1 when stored and 0 for a NULL signal. Only the last send is kept; earlier ones show in
   mSentCount alone. */
static int16_t record(T_FixtureSignal *ioSignal, double inValue, int16_t inAs, double inTime) {
    if (ioSignal == NULL)
        return 0;
    ioSignal->mSentCount++;
    ioSignal->mSentValue = inValue;
    ioSignal->mSentAs = inAs;
    ioSignal->mSentTime = inTime;
    return 1;
}

void KORVA_GetVersion(double *outVersion) {
    *outVersion = sKernel.mVersion;
}

void KORVA_GetRevision(int32_t *outRevision) {
    *outRevision = sKernel.mRevision;
}

void *KORVA_InitPraxo(int16_t inGraphic) {
    (void)inGraphic;
    if (sKernel.mRefuseContext)
        return NULL;
    sKernel.mContexts++;
    return &sContext;
}

void KORVA_FinalizePraxo(void *inContext) {
    /* Counts only the pointer KORVA_InitPraxo handed out, so mFinalized can be compared with
       mContexts. */
    if (inContext == &sContext)
        sKernel.mFinalized++;
}

void KORVA_SetExclusiveFlag(int16_t inResult, int16_t inRate) {
    sKernel.mExclusiveFlag = inResult;
    sKernel.mExclusiveRate = inRate;
}

int16_t KORVA_SetTransientDuration(double inNewValue) {
    sKernel.mDuration = inNewValue;
    return 0;
}

int16_t KORVA_LoadCircuit(const char *inPathName) {
    /* At most 1023 characters are copied, so the last byte keeps its initial zero and ends the
       string. The path is recorded even when the load is set to fail. */
    strncpy(sKernel.mNetlist, inPathName, sizeof sKernel.mNetlist - 1);
    return sKernel.mLoadResult;
}

int16_t KORVA_SimulationTransientInit(void) {
    sKernel.mTransientInits++;
    return sKernel.mTransientInitResult;
}

int16_t KORVA_SimulationTransientRun(double inUntil) {
    sKernel.mRuns++;
    sKernel.mTime = inUntil;
    /* Nonzero means the analysis goes on. With mEndTime 0.5, a run to 0.25 gives 1 and a run to
       0.5 gives 0. */
    return inUntil < sKernel.mEndTime;
}

void KORVA_SimulationTransientEnd(void) {
    sKernel.mTransientEnds++;
}

double KORVA_GetSimulationLogicTime(void) {
    return sKernel.mTime;
}

double KORVA_GetSimulationAnalogTime(void) {
    return sKernel.mTime;
}

double KORVA_GetTransientMinimumTimestep(void) {
    return sKernel.mMinimumStep;
}

double KORVA_FindNextTimePoint(void) {
    /* A point of 0.0 counts as set and is returned as it is; only a negative one selects the step,
       so time 0.25 and step 1e-3 give 0.251. */
    return sKernel.mNextTimePoint >= 0.0 ? sKernel.mNextTimePoint : sKernel.mTime + sKernel.mStep;
}

int16_t KORVA_RunMenuCommand(const char *inStrItem) {
    (void)inStrItem;
    return 0;
}

void KORVA_Quit(void) {}

int32_t KORVA_GetLogicSignalIndex(const char *inName) {
    return findSignal(inName, 1);
}

int32_t KORVA_GetAnalogNodeIndex(const char *inName) {
    return findSignal(inName, 0);
}

int32_t KORVA_GetVIndex(const char *inName) {
    /* "Vdut.x" is looked up as the analog node "dut.x". The result is the node's own index, so a
       value set on the source is recorded in the node's entry. */
    int32_t node = inName != NULL && inName[0] == 'V' ? findSignal(inName + 1, 0) : -1;
    return node >= 0 && sKernel.mSignals[node].mHasTarget ? node : -1;
}

int32_t KORVA_GetLogicSignalType(int32_t inIndex) {
    T_FixtureSignal *signal = signalAt(inIndex);
    /* An analog entry also gives -1, the value of FIXTURE_ANALOG, just like an index out of range. */
    return signal != NULL ? signal->mKind : -1;
}

#ifndef FIXTURE_WITHOUT_DRIVERS
T_Z3AVHandle KORVA_GetLogicDriverIndex(int32_t inIndex) {
    T_FixtureSignal *signal = signalAt(inIndex);
    /* The handle is the table entry itself, which lets the schedule calls record without another
       lookup. */
    return signal != NULL && signal->mHasTarget ? signal : NULL;
}
#endif

int32_t KORVA_GetLogicSignalInteger(int32_t inIndex) {
    T_FixtureSignal *signal = signalAt(inIndex);
    return signal != NULL ? (int32_t)signal->mValue : -1;
}

double KORVA_GetLogicSignalReal(int32_t inIndex) {
    T_FixtureSignal *signal = signalAt(inIndex);
    return signal != NULL ? signal->mValue : 0.0;
}

int16_t KORVA_GetNodeVoltage(int32_t inIndex, double *outValue) {
    T_FixtureSignal *signal = signalAt(inIndex);
    /* Here 1 means failure and 0 success, the reverse of record, and outValue is left untouched on
       failure. */
    if (signal == NULL)
        return 1;
    *outValue = signal->mValue;
    return 0;
}

/* Transactions after a delay: the block never sends them. */
int16_t KORVA_ScheduleLogicDriverInteger(T_Z3AVHandle inDriver, int32_t inValue, double inDelay) {
    /* The delay is stored negated to tell it from an absolute time: a delay of 1e-9 is recorded as
       -1e-9. */
    return record(inDriver, inValue, 1, -inDelay);
}

int16_t KORVA_ScheduleLogicDriverReal(T_Z3AVHandle inDriver, double inValue, double inDelay) {
    return record(inDriver, inValue, 0, -inDelay);
}

int16_t KORVA_ScheduleLogicDriverIntegerAbs(T_Z3AVHandle inDriver, int32_t inValue,
                                            double inAbsTime, int16_t inDeltaCycle) {
    (void)inDeltaCycle;
    return record(inDriver, inValue, 1, inAbsTime);
}

int16_t KORVA_ScheduleLogicDriverRealAbs(T_Z3AVHandle inDriver, double inValue, double inAbsTime,
                                         int16_t inDeltaCycle) {
    (void)inDeltaCycle;
    return record(inDriver, inValue, 0, inAbsTime);
}

T_DeviceInstance *KORVA_SetVInstanceValue(int32_t inIndex, double inValue) {
    T_FixtureSignal *signal = signalAt(inIndex);
    /* A source value carries no time of its own, so the time of the last run is recorded. With a
       bad index nothing is recorded and NULL is returned. */
    record(signal, inValue, 2, sKernel.mTime);
    return (T_DeviceInstance *)signal;
}

#ifndef FIXTURE_WITHOUT_OPTIONAL
int16_t KORVA_GetVersionString(char *outBuffer, int16_t inBufferSize) {
    if (outBuffer == NULL || inBufferSize < 1)
        return 0;
    strncpy(outBuffer, "5.5.0", (size_t)inBufferSize - 1);
    /* strncpy leaves out the terminator when the text fills the space: a buffer of 4 receives
       "5.5" and needs this zero. */
    outBuffer[inBufferSize - 1] = '\0';
    return 1;
}

void KORVA_PRAXO_GetRevision(int32_t *outRevision) {
    *outRevision = sKernel.mRevision;
}

int16_t KORVA_SetTransientMaximumTimestep(double inNewValue) {
    (void)inNewValue;
    return 0;
}

int16_t KORVA_SetTransientMinimumTimestep(double inNewValue) {
    (void)inNewValue;
    return 0;
}

FIXTURE_EXPORT void KORVA_InstantiateVhdlDriver(void) {}
#endif
