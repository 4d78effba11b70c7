// What every independent source shares: reading the DC and small-signal part of its line, the
// value of a load, the stamps of a voltage source's branch and of a current source's current,
// the AC load and current, and the waveform exchange of the DC form.
#pragma once

#include <cstdint>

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

// A leading DC value (bare or named DC), then the model reference the kernel left in place.
void source_ReadLeadingDc(T_SourceLine &ioLine);
// The DC plug-ins' positional DC value.
void source_ReadPositionalDc(T_SourceLine &ioLine);
// The named DC, AC and M items and the AC keyword, up to the end of the line.
void source_ReadOptions(T_SourceLine &ioLine);
// Everything left on the line is unexpected.
void source_RejectRest(T_SourceLine &ioLine);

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

// The waveform exchange of the DC form (kinds 1 and 9): the DC value as given.
int16_t source_GetDc(int32_t inKind, const T_SourceValues &inValues, T_SourceData *outData);
int16_t source_SetDc(int32_t inKind, T_SourceValues &ioValues, const T_SourceData *inData,
                     int16_t inCheckOnly);
