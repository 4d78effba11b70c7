/* Kernel services that device-model and heuristics plug-ins call while they link, load and
   report: matrix cells, the right-hand-side solve, companion devices, the noise gain and
   .SETVALUE values. */
#ifndef KORVA_DEVICES_H
#define KORVA_DEVICES_H

#include <stdint.h>

#include "korva/plugin.h"
#include "korva_export.h"

/* Stores in *outCell the address of matrix cell (row, column), two doubles (real, imaginary),
   creating it; row or column 0 (ground) gives a scratch cell. 0 and null for an index out of
   range or a cell that cannot be created. */
KORVA_EXPORT int16_t KORVA_MakeLinkEntry(double **outCell, int32_t inRow, int32_t inColumn);
/* Loads the right-hand side alone at the present solution and solves it with the existing
   factors: the Newton correction at that solution is left in the load record's ires. */
KORVA_EXPORT void KORVA_BuildIresAndSolve(void);
/* Abandons the present plug-in call or analysis after a fatal numeric error: control returns to
   the kernel's innermost math-error recovery point. */
KORVA_EXPORT void KORVA_MathErrorJump(void) __attribute__((noreturn));
/* Set by a device or a compiled unit to make the next convergence test fail once, so that the
   step is reduced. */
KORVA_EXPORT int16_t KORVA_NeedReduction;
/* Set by a device whose load limited the step of a junction: the iterate it was loaded at is
   no solution yet, whatever its residuals say. Each load of the circuit clears it. */
KORVA_EXPORT int16_t KORVA_IterateLimited;
/* Replaces a device that is to be shorted by a zero-volt source between two nodes, named
   "V$CONNECT(<node>,<node>)" and the device's instance path. 1 when created. */
KORVA_EXPORT int16_t KORVA_CreateConnect(const char *inDeviceName, int32_t inNode1,
                                         int32_t inNode2);
/* Companion devices of a plug-in's instance (not listed): named by the two texts run together,
   between two nodes, of the family's default model with the value C = inValue or R = inValue,
   already created; the instance, or null after an error. */
KORVA_EXPORT T_DeviceInstance *KORVA_CreateCapacitor(const char *inPrefix, const char *inSuffix,
                                                     int32_t inNode1, int32_t inNode2,
                                                     double inValue);
KORVA_EXPORT T_DeviceInstance *KORVA_CreateResistor(const char *inPrefix, const char *inSuffix,
                                                    int32_t inNode1, int32_t inNode2,
                                                    double inValue);
/* A voltage source "V$<name>" of the level key's model between two nodes, already created;
   null after a message. */
KORVA_EXPORT T_DeviceInstance *KORVA_CreateVoltageSource(const char *inLevelKey, const char *inName,
                                                         int32_t inNode1, int32_t inNode2);
/* The input-to-output gain at the present noise frequency; 0 outside a noise analysis. */
KORVA_EXPORT double KORVA_NoiseGetInOutGain(void);
/* .SETVALUE entries: the index of a name (any case), -1 when absent; the value, 0 when the
   index names none. */
KORVA_EXPORT int32_t KORVA_GetDotSetValueIndex(const char *inName);
KORVA_EXPORT double KORVA_GetDotSetValue(int32_t inIndex);

#endif
