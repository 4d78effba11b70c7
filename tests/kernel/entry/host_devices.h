/* What the C host saw of the device instances, for the checks in C++. */
#ifndef HOST_DEVICES_H
#define HOST_DEVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct T_HostDeviceRecord {
    int16_t mRangeResult;
    int16_t mWalkResult;
    int32_t mIndexResult;
    double mOut;
    double mDiodeCurrent;
    double mUnknownVariable;
    double mResistance2;
    int16_t mDataResult;
    char mName[1024];
    int32_t mN1;
    int32_t mN2;
    int32_t mIn;
    int32_t mOutNode;
    double mVn1;
    double mVn2;
    double mValue;
    int32_t mMosIndexOfR2;
    int16_t mBeyondDataResult;
    int16_t mBipolarResult;
    double mVnextB;
    int32_t mModelIndex;
    int32_t mDataModelIndex;
    char mModelName[1024];
    int32_t mMissingModelIndex;
    int16_t mResistorRangeResult;
    double mMinR;
    double mMaxR;
    int16_t mCapacitorRangeResult;
    double mMinC;
    double mMaxC;
    double mMos[4];
    int16_t mZeroResult;
    char mZeroName[1024];
    int16_t mZeroWithoutValueResult;
    int mSetGFound;
    int mSetGBeyondNull;
    char mWalk[256];
    char mResistorWalk[256];
    int mFirstNode;
    char mGroundName[64];
} T_HostDeviceRecord;

/* What the host read of the semiconductor, capacitor and inductor families. */
typedef struct T_HostFamiliesRecord {
    int16_t mBipolarResult;
    int32_t mBipolarNodes[4];
    double mVnextB;
    double mVnc;
    int16_t mMosResult;
    int32_t mMosNodes[4];
    char mMosModel[1024];
    int16_t mJfetResult;
    char mJfetName[1024];
    double mAreas[3];
    double mWidth;
    double mLength;
    double mMosRange[4];
    double mCapacitorRange[2];
    int16_t mInductorResult;
    double mInductance;
    char mWalks[512];
} T_HostFamiliesRecord;

/* The device exports before a load. */
void host_DevicesWithoutCircuit(T_HostDeviceRecord *outRecord);
/* A divider with a diode, read after the operating point; 0 when the load or the operating
   point failed. */
int host_ReadDiodeDivider(const char *inNetlist, T_HostDeviceRecord *outRecord);
/* A circuit with one instance of each of Q, M, J, C and L, read after the operating point; 0
   when the load or the operating point failed. */
int host_ReadFamilies(const char *inNetlist, T_HostFamiliesRecord *outRecord);
/* An RC whose source the host steps to 1 V after the operating point: V(OUT) at each of the
   times; 0 when a step failed. */
int host_StepSource(const char *inNetlist, const double *inTimes, int inCount, double *outVoltages);

#ifdef __cplusplus
}
#endif

#endif
