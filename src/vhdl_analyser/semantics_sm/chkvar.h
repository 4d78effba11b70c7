// Variable assignment targets: which names a variable assignment may assign, aggregate targets
// whose element names must not overlap, and the end of a variable assignment.
#pragma once

#include <cstdint>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The assignment statement being read and its target (null once the target is invalid).
struct CurrentAssignment {
    vifNode statement = kVifNullNode;
    vifNode target = kVifNullNode;
    // The alternative of a conditional or selected assignment whose waveform is being read; null
    // for a plain signal assignment, whose statement holds the waveform.
    vifNode alternative = kVifNullNode;
    // The waveform read last holds a null element ('null', not 'unaffected').
    bool nullElement = false;
};

extern CurrentAssignment gAssignment;

int chkvar_CheckVariableTarget(vifNode inTarget, uint32_t inPosition);
// An aggregate target: each element a legal target by the check, a locally static name of one
// dimension, no two reaching the same element (the object word names them in the message).
int chkvar_CheckAggregateTarget(vifNode inAggregate, int (*inCheckElement)(vifNode, uint32_t),
                                const char *inObjectWord);
// The value of a static integer (or enumeration position) expression.
bool chkvar_StaticInteger(vifNode inExpression, int64_t &outValue);
// Checks the current target; when legal, the statement takes the source and the target.
// Returns the source, or null.
vifNode chkvar_EndVariableAssignment(vifNode inSource);

// The tokens that start a waveform element (a list ending in 0).
extern const int16_t kSemWaveformStarts[];
// waveform_element ::= value_expression [ after time_expression ] | unaffected, checked against
// the current target while it is valid.
void sem_ParseWaveformElement(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);

int chkvar_OverlapsAny(vifNode inName, vifList inNames);
int chkvar_Overlap(vifNode inFirst, vifNode inSecond);
int chkvar_SameElement(vifNode inFirst, vifNode inSecond);
int chkvar_Contains(vifNode inName, vifNode inOther);
int chkvar_SamePrefix(vifNode inFirst, vifNode inSecond);
// The element range (low, high) of an indexed name or slice; false when it is not static.
bool chkvar_ElementRange(vifNode inName, int64_t &outLow, int64_t &outHigh);

// The object declaration a target name assigns: through aliases, used objects and the names of
// elements, slices and designated objects; a node that reaches no object is given back.
vifNode chcktarg_TargetObject(vifNode inName);
