// The handlers of the option, parameter, analysis and setting directives. Each takes the
// enclosing sub-circuit definition (null at the top level) and the directive's values, and
// returns 1 when the directive was taken or ignored with a warning, 0 when it was refused.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// A forward declaration is enough, since the handlers take the definition by pointer. The handlers
// for .OPTIONS, .PARAM and .SETVALUE leave their results in gCircuit or pass them to the tolerance
// and setvalue functions, so the returned number speaks for the line and not for its items: a line
// whose items were skipped with warnings still gives 1. The values are not const because reading
// changes them; .PARAM, for example, turns a PARAM_NAME item that names a known parameter into
// PARAM_PARAMETER.
struct T_SubcktDefinition;

// .OPTIONS names itself in its messages as written (".OPTION" or ".OPTIONS").
int16_t directive_Options(T_SubcktDefinition *inDefinition, const char *inDirective,
                          T_ParamValueArray *ioValues);
// .PARAM in a scope (an instance path; null at the top level).
int16_t directive_Param(const char *inScope, T_ParamValueArray *ioValues);
// Taken at the top level only: a definition that is not null gives the error and 0 before an item
// is read. Otherwise the answer is 1 whatever becomes of the items, and a null array counts as an
// empty one. An item needs a name and a value that is neither text, formula nor empty.
int16_t directive_SetValue(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);

// Monte Carlo runs and imbalance location.
int16_t directive_MonteCarlo(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_RunMonteCarlo(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);
int16_t directive_ImbalanceLocate(T_SubcktDefinition *ioDefinition, T_ParamValueArray *ioValues);

// Analysis directives.
int16_t directive_Tran(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Ac(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Noise(T_SubcktDefinition *inDefinition, const char *inOutput,
                        T_ParamValueArray *ioValues);
int16_t directive_Op(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_OpHelp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Powerup(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_UseOp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_SmallOpWindow(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_ToggleTest(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Snr(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Calibrate(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);

// Simulator setting directives.
int16_t directive_Gmin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// The GMINDC key of .OPTIONS stores a value and then warns that it has no effect on the analyses,
// naming .GMINDC as the directive to use; the GMIN key names .GMIN in the same way. If either
// directive is renamed, those messages must follow.
int16_t directive_Gmindc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Gminjunc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Gdsmos(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Gbdsmos(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Imaxjunc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Capamin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Temp(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Filt(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Dv(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Pivmin(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_DelayShrink(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_InitialTime(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Vstart(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// Also .PATTIMESCALE and .LTIMESCALE.
int16_t directive_TimeScale(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Lufreq(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Iteracc(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Itermax(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Digits(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Rand(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Bypass(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_VinRange(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// Defaults of the interface models.
int16_t directive_HighCapa(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_HighLevel(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_LowCapa(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_LowLevel(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_LRiseDual(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_UnkZone(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// The EPS key of .OPTIONS does not point to this directive: it sets the tolerance DEFAULT_VOLTAGE
// itself, without the warning that it has no effect.
int16_t directive_Eps(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// The warning for the HMIN and HMAX keys of .OPTIONS names this directive as the one that reaches
// the analyses.
int16_t directive_H(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// Named in the warnings of .OPTIONS for its METHOD key and for the keys that are themselves method
// words, such as TRAP or BDF.
int16_t directive_Method(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Relax(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_SelectDelay(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Flavor(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_HierChar(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Exclusive(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_ViewSpikes(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
int16_t directive_Info(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
// Not to be mixed up with directive_SetTolerance, which writes one named tolerance directly and
// reads no directive values.
int16_t directive_Tolerance(T_SubcktDefinition *inDefinition, T_ParamValueArray *ioValues);
