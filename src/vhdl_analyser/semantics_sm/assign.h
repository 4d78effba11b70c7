// Assignment targets and sources shared by the variable and signal assignment rules.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The name read as a target, when it is an expression; otherwise null (after a message naming
// the kind of assignment, for a class that was not already an error).
vifNode chcktarg_CheckTargetName(vifNode inName, int inClass, const char *inAssignment);
// Whether the target may be driven here: 1, or 0 after a message.
int chksign_CheckSignalTarget(vifNode inTarget, uint32_t inPosition);
// The source resolved and checked against the target (an open target is resolved against the
// source and becomes the current target), or null after a message.
vifNode sem_CheckAssignmentTypes(vifNode inTarget, vifNode inSource);
// The value a waveform element stores for the source.
vifNode chksign_KeepLiteralConcatenation(vifNode inValue);
// A waveform element of the current signal assignment (the null node: a null element) and the
// 'after' time of the last one.
void chksign_AddWaveformElement(vifNode inValue);
void chksign_SetAfterTime(vifNode inTime);
// After 'guarded': the GUARD signal in force becomes the statement's guard; without one the
// target is dropped after a message.
void chksign_ResolveGuard();
// After each waveform: the target check, with the rules on guarded targets and null waveforms.
void chksign_CheckGuardedTargets();
