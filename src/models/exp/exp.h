// The two exponentials: V1, after TD1 an approach to V2 with the time constant TAU1, after TD2
// a return towards V1 with TAU2. TD2, TAU1 and TAU2 left off the line follow the transient
// display step at every InitInstance.
#pragma once

#include "models/sources/waveform.h"

struct T_Exponential : T_HeaderOnlyExchange<T_SourceData> {
    static constexpr int32_t kKind = SOURCE_V_EXP;
    static constexpr const char *kSyntax = "EXP [(] V1 V2 [TD1 [TAU1 [TD2 [TAU2]]]] [)]";
    static constexpr const char *kAcSyntax = "[AC=ACMAG [,] [ACPHASE]]";

    double mV1;
    double mV2;
    double mTd1;
    double mTd2;
    double mTau1;
    double mTau2;
    int16_t mTd2Given;
    int16_t mTau1Given;
    int16_t mTau2Given;

    void setDefaults();
    bool readValues(T_SourceLine &ioLine);
    void finishLine(T_SourceLine &ioLine);
    void init(const T_DeviceInstance &inHead);
    double value(const T_SourceValues &inValues, double inTime) const;
    int16_t breakTime(double inTime, double *ioBreak, int16_t *outFlag) const;
};
