/* The analysis settings of the loaded circuit as hosts and plug-ins read and change them. A
   value written here is used by the next analysis; the pattern file is not rewritten. */
#ifndef KORVA_ANALYSES_H
#define KORVA_ANALYSES_H

#include <stdint.h>

#include "korva_export.h"

/* Plain reads of the settings, whether or not a circuit is loaded; times in seconds. */
KORVA_EXPORT double KORVA_GetOPMaximumVoltageClamp(void);
KORVA_EXPORT double KORVA_GetOPMinimumVoltageClamp(void);
KORVA_EXPORT double KORVA_GetOPDeltaVoltagePerIteration(void);
KORVA_EXPORT double KORVA_GetPowerupDuration(void);
KORVA_EXPORT double KORVA_GetPowerupRiseTime(void);
KORVA_EXPORT double KORVA_GetTransientVoltageAccuracy(void);
KORVA_EXPORT double KORVA_GetTransientCurrentAccuracy(void);
KORVA_EXPORT double KORVA_GetTransientRelativeAccuracy(void);
KORVA_EXPORT double KORVA_GetTransientMinimumTimestep(void);
KORVA_EXPORT double KORVA_GetTransientMaximumTimestep(void);
KORVA_EXPORT double KORVA_GetTransientDuration(void);
KORVA_EXPORT double KORVA_GetTransientDisplayStep(void);
KORVA_EXPORT double KORVA_GetTransientDisplayStart(void);
KORVA_EXPORT double KORVA_GetTransientNoiseStep(void);
KORVA_EXPORT double KORVA_GetTransientBrakingFactor(void);
KORVA_EXPORT double KORVA_GetTransientAcceleratorFactor(void);
KORVA_EXPORT int16_t KORVA_GetTransientSuperposeFlag(void);
KORVA_EXPORT int16_t KORVA_GetTraceBreakFlag(void);
KORVA_EXPORT int16_t KORVA_GetAcSuperposeFlag(void);
KORVA_EXPORT int16_t KORVA_GetExclusiveFlag(void);
KORVA_EXPORT double KORVA_GetTimeScale(void);
KORVA_EXPORT double KORVA_GetLRisedual(void);
KORVA_EXPORT double KORVA_GetGminjunc(void);
KORVA_EXPORT double KORVA_GetGdsmos(void);
KORVA_EXPORT double KORVA_GetGbdsmos(void);
KORVA_EXPORT double KORVA_GetCapamin(void);
KORVA_EXPORT double KORVA_GetPivmin(void);
KORVA_EXPORT double KORVA_GetFilt(void);
/* Degrees Celsius (KORVA_GetFTemperature gives kelvin). */
KORVA_EXPORT double KORVA_GetTemperature(void);
KORVA_EXPORT double KORVA_GetLufreq(void);
/* 0 without a circuit. */
KORVA_EXPORT int16_t KORVA_GetAcLogFlag(void);

/* Reads into an out-parameter: 0 written, 1 without a circuit (nothing written). */
KORVA_EXPORT int16_t KORVA_GetOPMaximumIteration(int32_t *outResult);
KORVA_EXPORT int16_t KORVA_GetOPMonitoropFlag(int16_t *outResult);
/* 1 when the operating-point window is off. */
KORVA_EXPORT int16_t KORVA_GetOPSmallMonitoropFlag(int16_t *outResult);
/* 1 when the transient run asks for noise (.TRAN noise=yes). */
KORVA_EXPORT int16_t KORVA_GetTransientNoiseSpecified(int16_t *outResult);
/* 1 trapezoidal, 2 Gear, 3 BDF, 4 backward Euler. */
KORVA_EXPORT int16_t KORVA_GetIntegrationMethod(int16_t *outSolver);
KORVA_EXPORT int16_t KORVA_GetTransientItermax(int32_t *outResult);
KORVA_EXPORT int16_t KORVA_GetTransientIteracc(int32_t *outResult);
KORVA_EXPORT int16_t KORVA_GetTransientRelaxFlag(int16_t *outResult);
KORVA_EXPORT int16_t KORVA_GetTransientToggleTestFlag(int16_t *outResult);
KORVA_EXPORT int16_t KORVA_GetViewspikesFlag(int16_t *outResult);
/* 1 also when the toggle test is off. */
KORVA_EXPORT int16_t KORVA_GetTransientToggleTestTimeWindow(double *outResult);
KORVA_EXPORT int16_t KORVA_GetDelayShrinkFactor(double *outResult);
/* 0 MIN, 1 TYP, 2 MAX. */
KORVA_EXPORT int16_t KORVA_GetMinTypMaxDelaySelector(int32_t *outResult);
KORVA_EXPORT int16_t KORVA_GetAcFstart(double *outResult);
KORVA_EXPORT int16_t KORVA_GetAcFstop(double *outResult);
KORVA_EXPORT int16_t KORVA_GetAcNbpoints(double *outResult);
KORVA_EXPORT int16_t KORVA_GetDCValueStart(double *outValue);
KORVA_EXPORT int16_t KORVA_GetDCValueStop(double *outValue);
KORVA_EXPORT int16_t KORVA_GetDCValueIncrement(double *outValue);
/* The swept source or parameter of the DC transfer; "" without a circuit. */
KORVA_EXPORT const char *KORVA_GetDCValueName(void);

/* 0 stored; 1 without a circuit or refused (below 0, below 1 for the point count, or not a
   number), the value unchanged. */
KORVA_EXPORT int16_t KORVA_SetTransientVoltageAccuracy(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientCurrentAccuracy(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientRelativeAccuracy(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientMinimumTimestep(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientMaximumTimestep(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientDuration(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientDisplayStep(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetTransientDisplayStart(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetAcFstart(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetAcFstop(double inNewValue);
KORVA_EXPORT int16_t KORVA_SetAcNbpts(double inNewValue);

/* 0 stored; 1 without a circuit or outside 1..4; 5 when relaxation allows only Gear (2). */
KORVA_EXPORT int16_t KORVA_SetIntegrationMethod(int16_t inSolver);
/* The superpose and trace-break flags are kept with or without a circuit; the result is the
   stored value. The toggles return the new value. */
KORVA_EXPORT int16_t KORVA_SetTransientSuperposeFlag(int16_t inNewState);
KORVA_EXPORT int16_t KORVA_SetTraceBreakFlag(int16_t inNewState);
KORVA_EXPORT int16_t KORVA_SetAcSuperposeFlag(int16_t inNewState);
KORVA_EXPORT int16_t KORVA_ToggleTransientSuperposeFlag(void);
KORVA_EXPORT int16_t KORVA_ToggleTransientTraceBreakFlag(void);
KORVA_EXPORT int16_t KORVA_ToggleAcSuperposeFlag(void);
/* The logarithmic frequency axis; without a circuit nothing changes and the toggle gives 0. */
KORVA_EXPORT void KORVA_SetAcLogFlag(int16_t inNewState);
KORVA_EXPORT int16_t KORVA_ToggleAcLogFlag(void);
/* Exclusive mode at a rate; full exclusivity when the mode is on at rate 0. */
KORVA_EXPORT void KORVA_SetExclusiveFlag(int16_t inResult, int16_t inRate);
KORVA_EXPORT void KORVA_SetFullExclusiveFlag(int16_t inNewState);

/* 1 without a circuit; 2 display step not below the duration; 3 display start not below it. */
KORVA_EXPORT int16_t KORVA_CheckTransientParameters(void);
/* 1 without a circuit; 4 start frequency not below the stop frequency. */
KORVA_EXPORT int16_t KORVA_CheckAcParameters(void);
/* 1 without a circuit, else 0 with whether a parameter sweep is defined. */
KORVA_EXPORT int16_t KORVA_CheckSweepParameters(int16_t *outIsSweepDefined);

/* Parameter sweeps of a global .PARAM: 1 without a circuit or such a parameter. A linear sweep
   for inLinNLog 1, else logarithmic (inStep the ratio). A list sweep reads its blank-separated
   values; a value that cannot be read gives 1 and leaves the sweep undefined if it was. */
KORVA_EXPORT int16_t KORVA_DefineLinOrLogSweepParameters(const char *inParameterToSweep,
                                                         int32_t inLinNLog, double inStart,
                                                         double inStop, double inStep);
KORVA_EXPORT int16_t KORVA_DefineListSweepParameters(const char *inParameterToSweep,
                                                     const char *inValueList);
/* 1 without a circuit or sweep; the kind (0 linear, 1 logarithmic, 2 list) is always written,
   the others when not null; the name takes at most 1,023 characters and the NUL. */
KORVA_EXPORT int16_t KORVA_GetSweepParameters(char *outParameterToSweep, int32_t *outIndex,
                                              int32_t *outLin0Log1List2, double *outStart,
                                              double *outStop, double *outStep);
KORVA_EXPORT int16_t KORVA_GetSweepListCount(int32_t *outCount);
/* Value inIndex (0-based) of a list sweep, as engineering text and as a number. */
KORVA_EXPORT int16_t KORVA_GetValueListSweepAt(int32_t inIndex, char *outName, double *outValue);

/* Whether an operating-point voltage reaches a clamp, and the lowest and highest node
   voltages; 1 without a circuit, an operating point or any of the pointers. */
KORVA_EXPORT int16_t KORVA_GetOPSaturationVoltage(int16_t *outSaturation,
                                                  double *outMinExtremeValue,
                                                  double *outMaxExtremeValue);

#endif
