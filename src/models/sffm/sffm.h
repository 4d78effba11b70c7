// The single-frequency FM sine: VO + VA sin(2 pi FC t + MDI sin(2 pi FS t)), without delay.
// FC and FS left off the line are one period over the transient duration, taken at every
// InitInstance.
#pragma once

#include "models/sources/waveform.h"

struct T_Sffm : T_HeaderOnlyExchange<T_SourceData> {
    static constexpr int32_t kKind = SOURCE_V_SFFM;
    static constexpr const char *kSyntax = nullptr;
    static constexpr const char *kAcSyntax = nullptr;

    double mVo;
    double mVa;
    double mFc;
    double mMdi;
    double mFs;
    int16_t mFcGiven;
    int16_t mFsGiven;

    void setDefaults() {}
    bool readValues(T_SourceLine &ioLine);
    void finishLine(T_SourceLine &ioLine);
    void init(const T_DeviceInstance &inHead);
    double value(const T_SourceValues &inValues, double inTime) const;
    // No break times: the carrier is not tied to any corner.
    int16_t breakTime(double, double *, int16_t *outFlag) const {
        *outFlag = 0;
        return 0;
    }
};
