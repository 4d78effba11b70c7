// Formal parts of named associations that name a subelement of their formal: an element of an
// array formal (F(3) => A), a slice (F(1 to 4) => A) or a record element (F.X => A), nested to any
// depth. The subelement associations of one formal gather in an ordered tree that rejects
// overlaps; once the list is complete the subelements left out are reported, and an unconstrained
// formal takes the bounds its subelements imply.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Adds the subelement association of the formal part with the actual to the association of the
// formal (its formal becomes the whole formal, its actual the top gathered node at the first
// one); false after a message.
bool compform_AddSubelement(vifNode ioAssociation, vifNode inFormal, vifNode inFormalPart,
                            vifNode inActual);
// After the last subelement association of the formal: the subelements left out reported, or the
// bounds of an unconstrained formal set.
void compform_CheckSubelementCoverage(vifNode inAssociation, vifNode inFormal, uint32_t inPosition);
