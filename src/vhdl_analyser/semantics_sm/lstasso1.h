// The rules on what may be associated with a generic, a port or a subprogram parameter: the texts
// that name formals and list owners in messages, mode compatibility, and formals left
// unassociated or associated with OPEN.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// "generic ", "port " or "parameter " followed by the formal's name; the formal may be given by a
// general_used_object of it.
std::string lstasso1_InterfaceText(vifNode inFormal);
// "function ", "procedure ", "component ", "entity " or "block " followed by the name (a block's
// label).
std::string lstasso1_RegionText(vifNode inRegion);
// The object an actual names: an object declaration, an indexed, selected or slice name itself,
// or what the single actual of a conversion function or the operand of a type conversion names;
// null for any other expression.
vifNode lstasso1_ActualObject(vifNode inActual);
// All class and mode checks of one association of the actual with the formal: the actual, or
// the conversion node that replaces a conversion on it.
vifNode lstasso1_CheckActual(vifNode inFormal, vifNode inActual);
// A conversion on an actual that must name an object of the class (2 signal or port, 3
// variable): a conversion_function_on_assoc or type_conversion_on_assoc in its place, or the
// actual itself after an error.
vifNode lstasso1_CheckActualClass(int inClass, vifNode inFormal, vifNode inActual);
// While a formal part is being resolved against its actual the mode checks wait; the resolution
// sets and clears this.
void lstasso1_SuspendModeChecks(bool inSuspended);
// Whether the actual's interface object inActualObject may be associated with the formal, by
// their modes; reported at the position otherwise.
void lstasso1_CheckModes(vifNode inFormal, vifNode inActualObject, uint32_t inPosition);
// 1 when the formal may stay unassociated; reported (with a follow-up line at the formal) when
// asked.
int lstasso1_CheckUnassociated(vifNode inFormal, uint32_t inPosition, bool inReport);
// 1 when the formal may be associated with OPEN; reported when asked.
int lstasso1_CheckOpenElement(vifNode inFormal, uint32_t inPosition, bool inReport);
// Every formal of the interface list that no association's formal part names may stay
// unassociated: 1 when so; each that may not is reported at the position when asked.
int sem_CheckAllFormalsAssociated(vifList inFormals, vifList inAssociations, uint32_t inPosition,
                                  bool inReport);
