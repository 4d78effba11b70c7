// The trapezoidal pulse: V1 until TD, a rise to V2 in TR, V2 for PW, a fall back to V1 in TF,
// and all of it again every PER. TR, TF, PW and PER left off the line follow the transient
// settings at every InitInstance.
#pragma once

#include "models/sources/waveform.h"

struct T_Pulse {
    static constexpr int32_t kKind = SOURCE_V_PULSE;
    static constexpr const char *kSyntax = "PU[LSE] [(] V1 V2 [TD [TR [TF [PW [PER]]]]] [)]";
    static constexpr const char *kAcSyntax = kSourceAcSyntax;
    using T_Form = T_SourceDataPulse;

    double mV1;
    double mV2;
    double mTd;
    double mTr;
    double mTf;
    double mPw;
    double mPer;
    int16_t mTrGiven;
    int16_t mPerGiven;
    int16_t mTfGiven;
    int16_t mPwGiven;

    void setDefaults() {}
    bool readValues(T_SourceLine &ioLine);
    void finishLine(T_SourceLine &ioLine);
    void init(const T_DeviceInstance &inHead);
    double value(const T_SourceValues &inValues, double inTime) const;
    int16_t breakTime(double inTime, double *ioBreak, int16_t *outFlag) const;
    bool get(T_Form &outForm) const;
    bool check(const T_Form &inForm, bool inCurrent, char *outMessage, int32_t inSize) const;
    bool apply(const T_Form &inForm, bool inCurrent, T_SourceValues &ioValues, char *outMessage,
               int32_t inSize);
};
