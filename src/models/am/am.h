// The amplitude-modulated sine: SA (OC + sin(2 pi FM (t - TD))) sin(2 pi FC (t - TD)) at every
// time, before the delay too. Quarter periods of the carrier are step hints.
#pragma once

#include "models/sources/waveform.h"

struct T_Am : T_HeaderOnlyExchange<T_SourceDataAm> {
    static constexpr int32_t kKind = SOURCE_V_AM;
    static constexpr const char *kSyntax = nullptr;
    static constexpr const char *kAcSyntax = nullptr;

    double mSa;
    double mOc;
    double mFc;
    double mFm;
    double mTd;
    int16_t mFmGiven;

    void setDefaults() {}
    bool readValues(T_SourceLine &ioLine);
    void finishLine(T_SourceLine &ioLine);
    void init(const T_DeviceInstance &inHead);
    double value(const T_SourceValues &inValues, double inTime) const;
    int16_t breakTime(double inTime, double *ioBreak, int16_t *outFlag) const;
};
