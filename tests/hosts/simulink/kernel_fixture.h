/* A stand-in kernel library for the block's tests: it exports the entries the block binds by
   name, with the kernel's own declarations, over a small table of signals that a test fills,
   and records what the block asked of it. Tests reach the table through FIXTURE_Kernel. */
#ifndef SFUN_KERNEL_FIXTURE_H
#define SFUN_KERNEL_FIXTURE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FIXTURE_MAX_SIGNALS 32
/* The kind of an analog node in the table; logic signals carry their kernel type (1 to 6). */
#define FIXTURE_ANALOG (-1)

typedef struct T_FixtureSignal {
    char mName[128];
    int32_t mKind;
    /* An analog node's voltage source "V<name>", or a logic signal's driver. */
    int16_t mHasTarget;
    /* What the kernel reads: a voltage, a logic signal's integer or real value. */
    double mValue;
    /* What the block sent last: how often, the value, as an integer transaction (1), a real
       one (0) or a source value (2), and the transaction's time. */
    int32_t mSentCount;
    double mSentValue;
    int16_t mSentAs;
    double mSentTime;
} T_FixtureSignal;

typedef struct T_FixtureKernel {
    /* Set by the test. */
    double mVersion;
    int32_t mRevision;
    int16_t mRefuseContext;
    int16_t mLoadResult;
    int16_t mTransientInitResult;
    double mEndTime;       /* a run to this time or beyond ends the analysis */
    double mNextTimePoint; /* what KORVA_FindNextTimePoint gives; negative: the time plus mStep */
    double mStep;
    double mMinimumStep;
    int32_t mSignalCount;
    T_FixtureSignal mSignals[FIXTURE_MAX_SIGNALS];

    /* Recorded. */
    int32_t mContexts;
    int32_t mFinalized;
    char mNetlist[1024];
    int16_t mExclusiveFlag;
    int16_t mExclusiveRate;
    double mDuration;
    int32_t mTransientInits;
    int32_t mRuns;
    double mTime;
    int32_t mTransientEnds;
} T_FixtureKernel;

/* The table, reset to a kernel of release 5.5 with an empty circuit that loads and runs. */
T_FixtureKernel *FIXTURE_Kernel(void);
typedef T_FixtureKernel *(*T_FixtureKernelEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
