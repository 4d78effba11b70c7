// The damped sine: VO + VA exp(-THETA (t - TD)) sin(2 pi (FREQ (t - TD) + PHASE / 360)) after
// the delay, its value at the delay before. A FREQ left off the line is one period over the
// transient duration, taken at every InitInstance.
#pragma once

#include "models/sources/waveform.h"

struct T_Sine {
    static constexpr int32_t kKind = SOURCE_V_SIN;
    static constexpr const char *kSyntax = "SIN [(] VO VA [FREQ [TD [THETA [PHASE]]]] [)]";
    static constexpr const char *kAcSyntax = kSourceAcSyntax;
    using T_Form = T_SourceDataSin;

    double mVo;
    double mVa;
    double mFreq;
    double mTd;
    double mTheta;
    double mPhase; // degrees
    int16_t mFreqGiven;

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
    // The value before the delay.
    double initial() const;
};
