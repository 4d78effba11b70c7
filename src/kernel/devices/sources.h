// The source families: the voltage-type table (V, E and H instances) and the current-type
// table (I, F and G). The instance's kind tells the kinds of one table apart; an index into a
// table is the same whatever the kind.
#pragma once

#include <cstdint>

#include "kernel/devices/family.h"
#include "korva/plugin.h"

DEVICE_FAMILY_DECLARE_BASE(vsource);
DEVICE_FAMILY_DECLARE_INIT(vsource);
DEVICE_FAMILY_DECLARE_MATCH(vsource);
void vsource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
// Per kind, in the solver's order V, I, E, F, G, H: the instance at table index i gets the
// branch unknown N + 1 + i before its SMLink.
int16_t vsource_LinkKind(int32_t inKind);
void vsource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void vsource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
// The DC value of a V instance; 0 for an absent instance or another kind.
int16_t vsource_GetValue(int32_t inIndex, double *outValue);
int16_t vsource_SetValue(int32_t inIndex, double inValue);
// The instance of a key, null when the key is unknown or names no instance of the table.
T_DeviceInstance *vsource_FindByName(const char *inKey);
// 1 when an instance carries a small-signal (AC) value.
int16_t vsource_HasAcSource();
// The earliest break time after the time among the sources and the incoming one; the flag of
// the source that set it.
void vsource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag);
// The lowest and highest voltage of the grounded sources; -100 and 100 when all are zero.
void vsource_GetVoltageRange(double *outLowest, double *outHighest);

DEVICE_FAMILY_DECLARE_BASE(isource);
DEVICE_FAMILY_DECLARE_INIT(isource);
DEVICE_FAMILY_DECLARE_MATCH(isource);
void isource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim);
int16_t isource_LinkKind(int32_t inKind);
void isource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
void isource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim);
int16_t isource_GetValue(int32_t inIndex, double *outValue);
int16_t isource_SetValue(int32_t inIndex, double inValue);
T_DeviceInstance *isource_FindByName(const char *inKey);
int16_t isource_HasAcSource();
void isource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag);

// A source the kernel creates itself (a .CONNECT short, a plug-in's companion) of the level
// key's model between two nets: registered, created and CreateInstance'd at once, flagged
// internal; null after a message.
T_DeviceInstance *vsource_CreateInternal(const char *inLevelKey, const char *inName,
                                         const char *inNetA, const char *inNetB);
