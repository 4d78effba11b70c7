// What the resistor and capacitor wrappers share: the dynamic value they take over from the
// device line and the dispersion of width, length and value.
#pragma once

#include "models/wrapper/wrapper.h"

// Deviation slots of the two wrappers.
enum { PASSIVE_MCHW, PASSIVE_MCHL, PASSIVE_MCHV };
// Nominal slots: width and length before dispersion, the nominal value (G0 or C0).
enum { PASSIVE_W0, PASSIVE_L0, PASSIVE_VALUE0 };

// The first dynamic value of the line named by one of the names (or unnamed) becomes the
// wrapper's formula; false after a parse error.
bool passiveWrap_ScanLine(T_NoiseWrapperInstance *ioWrapper, const char *inScope,
                          const T_ParamValueArray *inParams, const char *const inNames[2]);

// Draws the width, length and value deviations (value sigma inSigmaValue for unit W·L·M) and
// writes the dispersed geometry; a width or length not above 0 counts as 1.
void passiveWrap_Disperse(T_NoiseWrapperInstance *ioWrapper, double *ioW, double *ioL, double inM,
                          double inSigmaValue);

// W·L / (W0·L0), the geometric change of the value.
double passiveWrap_AreaRatio(const T_NoiseWrapperInstance *inWrapper, double inW, double inL);

// The wrapper's formula at the present analog time into ioValue, which keeps its value (after a
// warning) when the evaluation fails.
void passiveWrap_Evaluate(const T_NoiseWrapperInstance *inWrapper, double *ioValue);

// The operating-point lines of both wrappers: the sigma line at level 3, the deviations at
// levels 1 and 3.
void passiveWrap_PrintLines(const T_NoiseWrapperInstance *inWrapper, int16_t inLevel, double inW,
                            double inL, double inM, double inSigmaValue, const char *inValueName);

// The variables both wrappers share: MCHL, MCHW, the value deviation, SIGL, SIGW, the value
// sigma (positions 0 to 5).
double passiveWrap_Variable(const T_NoiseWrapperInstance *inWrapper, int inPosition, double inW,
                            double inL, double inM, double inSigmaValue);

// The dump of both wrappers' parameters.
void passiveWrap_Dump(const T_NoiseWrapperModel *inModel, const char *inValueName,
                      double inSigmaValue);

void passiveWrap_FreeInstance(T_NoiseWrapperInstance *ioWrapper);
