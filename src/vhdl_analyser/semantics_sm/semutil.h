// The type an expression has under one of its candidate interpretations, while its meaning is
// still open.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The type declaration of the expression under the interpretation (a declaration of its
// candidate list), or null.
vifNode semutil_DenotedObject(vifNode inExpression, vifNode inInterpretation);
// The constraint (subtype) of the expression under the interpretation, or null.
vifNode semutil_DenotedType(vifNode inExpression, vifNode inInterpretation);
// The expression inside a conversion (a call's first actual, an indexed call's first index, a
// type conversion's operand) when it is not overloaded; else null.
vifNode sem_SingleConversionArgument(vifNode inPart);
// Whether the formal part converts its formal (a conversion function or type conversion), and the
// name it converts: the whole formal or a subelement; for any other part, the part itself.
bool sem_IsFormalConversion(vifNode inPart);
vifNode sem_ConvertedFormal(vifNode inPart);
// The generic, port or parameter a formal part names, through a conversion; else null.
vifNode sem_InterfaceObjectOfFormal(vifNode inFormal);
// For a formal of mode inout or linkage with a conversion on either side: whether what each side
// delivers fits what the other side's conversion (or the other side) takes, trying the
// candidate interpretations of overloaded sides; reported when asked.
int sem_CheckConversionTypes(vifNode inFormal, vifNode inFormalArgument, vifNode inActual,
                             vifNode inActualArgument, bool inReport);
// "Mismatch between type %s of formal %s and type %s of actual", with its follow-up line at the
// interface object.
void sem_ReportAssociationTypeMismatch(vifNode inFormalSide, vifNode inActualSide);
