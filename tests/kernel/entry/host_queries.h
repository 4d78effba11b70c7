/* What the C host saw, for the checks in C++. */
#ifndef HOST_QUERIES_H
#define HOST_QUERIES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Carries readings from the C host to the C++ tests as a plain struct, with C linkage on the
   functions that fill it. The caller owns the record and need not initialise it, since both
   functions zero it first. */
typedef struct T_HostRecord {
    int16_t mLoaded;
    int32_t mSignalCount;
    int32_t mPartCount;
    int mFirstSignalEmpty;
    int mFirstPartEmpty;
    int32_t mLogicIndex;
    int16_t mVoltageResult;
    double mVoltage;
    int16_t mGroundResult;
    double mGround;
    int16_t mBeyondResult;
    int16_t mVersionResult;
    int16_t mEmptyVersionResult;
    char mVersion[8];
    /* Names at the first, last and one-past-last index, joined by commas; the empty last one
       leaves a trailing comma. */
    char mSignalNames[256];
    char mPartNames[256];
    int32_t mResistors;
    int32_t mCapacitors;
    double mParamValue;
    int16_t mParamResult;
    char mParamName[1024];
    char mParamText[1024];
    int16_t mBadParamResult;
    int mBadParamName;
    double mNextTime;
    double mNextTimeAfterEnd;
    int16_t mAnalogBehavioral;
    int16_t mLogicBehavioral;
    /* Holds one call's result without a circuit, but the sum of two for the divider. */
    int32_t mFlagResult;
} T_HostRecord;

void host_QueryWithoutCircuit(T_HostRecord *outRecord);
/* 0 when the load or the operating point failed. */
int host_QueryDivider(const char *inNetlist, T_HostRecord *outRecord);

#ifdef __cplusplus
}
#endif

#endif
