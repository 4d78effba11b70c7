// What every independent source shares: reading the DC and small-signal part of its line, the
// value of a load, the stamps of a voltage source's branch and of a current source's current,
// the AC load and current, and the waveform exchange of the DC form.
#pragma once

#include <cstdint>

#include "korva/numbers.h"
#include "korva/plugin.h"

// A source line being read: items are taken in order from mNext on.
struct T_SourceLine {
    T_DeviceInstance *mInstance;
    T_SourceValues *mValues;
    double *mMultiplicity; // current sources; null for voltage sources, which have no M
    const char *mScope;
    const T_ParamValueArray *mParams;
    int32_t mNext;
    bool mDcGiven;
};

// Items of the line that a waveform reads beside DC, AC and M: true when it took the item
// (and any value after it), false when the item is unexpected.
using T_SourceKeyword = bool (*)(T_SourceLine &ioLine, const T_ParamValue *inItem,
                                 void *ioWaveform);

// The DC and AC values before the model reference the kernel left in place (bare, named or
// after their keyword), then the reference; without a reference, a leading DC value.
void source_ReadLeadingDc(T_SourceLine &ioLine);
// The DC plug-ins' positional DC value.
void source_ReadPositionalDc(T_SourceLine &ioLine);
// The named DC, AC and M items and the AC keyword, up to the end of the line; a waveform's
// own items go to inKeyword first.
void source_ReadOptions(T_SourceLine &ioLine, T_SourceKeyword inKeyword = nullptr,
                        void *ioWaveform = nullptr);
// Everything left on the line is unexpected.
void source_RejectRest(T_SourceLine &ioLine);

// The next item of the line, or null at its end.
const T_ParamValue *source_Current(const T_SourceLine &inLine);
// Takes the next item when it is a bare constant.
bool source_TakeValue(T_SourceLine &ioLine, double *outValue);
// Takes bare constants into the given fields in order while they last; returns how many.
int source_TakeValues(T_SourceLine &ioLine, double *const outValues[], int inCount);
// The number of bare constants that follow.
int32_t source_CountValues(const T_SourceLine &inLine);
// A waveform value the line must give, named inName in the messages; false after the error.
bool source_ReadRequired(T_SourceLine &ioLine, const char *inName, double *outValue);
// The usage lines of a refused waveform line: inSyntax follows the DC part; a voltage source
// shows its AC part as inVoltageAc, a current source adds M.
void source_PrintUsage(const T_DeviceInstance *inInstance, const char *inSyntax,
                       const char *inVoltageAc);
constexpr const char *kSourceAcSyntax = "[AC[=]ACMAG [,] [ACPHASE]]";

// The in-use values from the given ones.
void source_Init(T_SourceValues &ioValues);
// The value a DC source delivers in a time-domain load: ramped up during power-up.
double source_DcValue(const T_SourceValues &inValues, const TRANS_PARAM_BIM *inBim);

int16_t vsource_Link(T_VSourceInstance *ioSource, double *outCells[4]);
void vsource_Load(T_VSourceInstance *ioSource, double *const inCells[4], TRANS_PARAM_BIM *ioBim,
                  double inValue);
void vsource_LoadForAC(const T_VSourceInstance *inSource, double *const inCells[4],
                       TRANS_PARAM_BIM *ioBim);
void vsource_CurrentAC(T_VSourceInstance *ioSource, const TRANS_PARAM_BIM *inBim);

void isource_Load(T_ISourceInstance *ioSource, TRANS_PARAM_BIM *ioBim, double inValue);
void isource_LoadForAC(const T_ISourceInstance *inSource, TRANS_PARAM_BIM *ioBim);
void isource_CurrentAC(T_ISourceInstance *ioSource);

// A time or value of a message in engineering notation at the preference precision.
struct T_Engineering {
    explicit T_Engineering(double inValue) { KORVA_ConvertE3toK(inValue, mText, -1); }
    char mText[64];
};

// The times of break proposals are compared with this absolute margin.
constexpr double kBreakMargin = 2.220446049250313e-16;
// Quarter periods of a carrier of the frequency, counted from the delay, as step hints: the
// first that lies beyond the time; false when none does or the frequency is not positive.
bool source_QuarterPeriodBreak(double inFrequency, double inDelay, double inTime, double *ioBreak);

// The size and kind of a waveform exchange record are those of the instance's form.
bool source_HeaderMatches(int32_t inKind, const T_SourceData *inData, int32_t inSize);
// Writes a refusal of the waveform exchange into the caller's buffer (cut to fit); false.
bool source_Refuse(char *outMessage, int32_t inSize, const char *inFormat, ...)
    __attribute__((format(printf, 3, 4)));

// The waveform exchange of the DC form (kinds 1 and 9): the DC value as given.
int16_t source_GetDc(int32_t inKind, const T_SourceValues &inValues, T_SourceData *outData);
int16_t source_SetDc(int32_t inKind, T_SourceValues &ioValues, const T_SourceData *inData,
                     int16_t inCheckOnly);
