#include "vhdl_analyser/semantics_sm/entspec.h"

#include "vhdl_analyser/scanner/tokens.h"
#include "vhdl_analyser/semantics_sm/compspe.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The bit a specification for ALL or OTHERS of the class sets in its scope.
uint32_t entspec_ClassBit(int16_t inClass) {
    switch (inClass) {
    case TOKEN_PROCEDURE:
        return ALL_SPEC_PROCEDURE;
    case TOKEN_FUNCTION:
        return ALL_SPEC_FUNCTION;
    case TOKEN_TYPE:
        return ALL_SPEC_TYPE;
    case TOKEN_SUBTYPE:
        return ALL_SPEC_SUBTYPE;
    case TOKEN_CONSTANT:
        return ALL_SPEC_CONSTANT;
    case TOKEN_SIGNAL:
        return ALL_SPEC_SIGNAL;
    case TOKEN_VARIABLE:
        return ALL_SPEC_VARIABLE;
    case TOKEN_COMPONENT:
        return ALL_SPEC_COMPONENT;
    case TOKEN_LITERAL:
        return ALL_SPEC_LITERAL;
    case TOKEN_UNITS:
        return ALL_SPEC_UNITS;
    case TOKEN_GROUP:
        return ALL_SPEC_GROUP;
    case TOKEN_FILE:
        return ALL_SPEC_FILE;
    case TOKEN_TERMINAL:
        return ALL_SPEC_TERMINAL;
    case TOKEN_QUANTITY:
        return ALL_SPEC_QUANTITY;
    default:
        return 0;
    }
}

} // namespace

// STANDIN: named entities are not decorated yet (no user attribute lists, no labels declared
// ahead of their statements); explicit designators are looked up so that a name denoting
// nothing is still refused.
void entspec_CheckSpecEffect() {
    const DesignatorList &list = gDesignators;
    if (vifGet_has_attribute_def(gAnalysis.lastDeclaration) == kVifNullNode) {
        compspe_FreeDesignators();
        return;
    }
    if (list.entityClass == TOKEN_LABEL)
        sem_RuleNotImplemented("semantics_sm/entspec", __LINE__);
    for (const SpecificationDesignator &designator : list.designators) {
        vifList found = kVifEmptyList;
        int result = sem_LookupVisible(designator.name.c_str(), found);
        vif_FreeVolatileList(found);
        if (result == LOOKUP_CONFLICT)
            msg_Report(SEVERITY_ERROR, designator.position,
                       "Name %s is unknown: possible declarations exist but are hidden...",
                       designator.name.c_str());
        else if (result == LOOKUP_UNKNOWN)
            msg_Report(SEVERITY_ERROR, designator.position, "Name %s is unknown",
                       designator.name.c_str());
    }
    if (list.all || list.others)
        gScopes.scopes[static_cast<size_t>(gScopes.depth)].allSpecFlags |=
            entspec_ClassBit(list.entityClass);
    compspe_FreeDesignators();
}
