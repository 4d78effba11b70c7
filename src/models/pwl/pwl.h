// The piece-wise linear waveform: time/value pairs interpolated linearly, after a delay TD,
// optionally repeated from a repeat time R of the list or with a fixed period. A segment index
// caches where the last evaluation stood in the list, so that a forward-running transient
// finds its segment at once; the waveform does not depend on it.
#pragma once

#include "models/sources/waveform.h"

struct T_PwlPair {
    double mTime; // after the delay
    double mValue;
};

// The pairs were written value first on the line (the PL keyword).
constexpr int32_t kPwlValueFirst = 0x1;

struct T_PieceWise {
    static constexpr int32_t kKind = SOURCE_V_PWL;
    static constexpr const char *kSyntax = nullptr; // a refused line shows no usage
    static constexpr const char *kAcSyntax = nullptr;
    using T_Form = T_SourceDataPwl;

    double mPeriod; // 0: no repetition
    double mRepeat; // R
    double mDelay;  // TD
    T_PwlPair *mPairs;
    int32_t mCount;
    int32_t mSegment; // the first pair whose time is not before the last local time
    int32_t mFlags;

    void setDefaults() {}
    bool readValues(T_SourceLine &ioLine);
    static bool keyword(T_SourceLine &ioLine, const T_ParamValue *inItem, void *ioWaveform);
    void finishLine(T_SourceLine &ioLine);
    void init(const T_DeviceInstance &) { mSegment = 0; }
    void rest() { mSegment = 0; }
    void assign() { mSegment = 0; }
    void shift();
    void destroy();
    double value(const T_SourceValues &inValues, double inTime);
    int16_t breakTime(double inTime, double *ioBreak, int16_t *outFlag) const;
    bool get(T_Form &outForm) const;
    bool check(const T_Form &inForm, bool inCurrent, char *outMessage, int32_t inSize) const;
    bool apply(const T_Form &inForm, bool inCurrent, T_SourceValues &ioValues, char *outMessage,
               int32_t inSize);
    // The time within the list: after the delay, less whole periods once past the list's end.
    double localTime(double inTime) const;
    double lastTime() const { return mPairs[mCount - 1].mTime; }
};
