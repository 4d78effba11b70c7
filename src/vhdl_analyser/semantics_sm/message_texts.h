// The texts that name declarations in messages: expanded names, profiles, the declaration at
// which a candidate is shown, and the list of candidate meanings of an ambiguous name. Each text
// is a string of its own, so that one message can hold several and long names are never cut.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The dotted name of a declaration (or of a symbol entry) from its library down, with
// "entity(architecture)", "package(BODY)", the designator of a subprogram's region "_S%d$%s"
// and "PROCESS" for an unlabelled process.
std::string msg_ExpandedName(vifNode inEntryOrDeclaration);
// The expanded name and a blank, then for a subprogram or literal its signature in brackets:
// "[INTEGER, BIT return BOOLEAN]" with the types' expanded names.
std::string messages_ProfileText(vifNode inDeclaration);
// The declaration at which a candidate is shown: the declaration of an entry, the function of an
// indexed call; for an implicit operation the type declaration that brought it (the second
// operand's when the first is a type of package STANDARD), and package STANDARD for the
// operations of the universal types.
vifNode messages_DeclarationOfEntry(vifNode inEntryOrName);
// Contexts of an ambiguity report.
enum CandidateContext {
    CANDIDATES_EXPRESSION = 0, // "Expression using", or "Procedure call"
    CANDIDATES_ALIAS = 1,
    CANDIDATES_TARGET_PREFIX = 2,
    CANDIDATES_GROUP_CONSTITUENT = 3,
    CANDIDATES_PREFIX = 4,
    CANDIDATES_RESOLUTION_FUNCTION = 5,
};
// One message group: the error "%s %s is ambiguous; all possible meanings are:" at the position,
// then one numbered line per candidate of the list at the candidate's declaration.
void messages_ListCandidates(int inContext, vifList inCandidates, uint32_t inPosition);
// A signature where no name of several meanings may take one.
inline const char *const kNoSignature = "Signature is not allowed at this place";
