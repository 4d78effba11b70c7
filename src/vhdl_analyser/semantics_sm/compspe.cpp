// Designator lists of specifications.
#include "vhdl_analyser/semantics_sm/compspe.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

DesignatorList gDesignators;

void sem_BeginDesignatorList() {
    compspe_FreeDesignators();
    DesignatorList &list = gDesignators;
    list = DesignatorList();
    list.position = lex_TokenPosition();
    list.all = lex_TokenCode == TOKEN_ALL;
    list.others = lex_TokenCode == TOKEN_OTHERS;
}

void sem_AddDesignator() {
    SpecificationDesignator designator;
    designator.name = vif_Text(lex_CopyTokenUpper());
    designator.position = lex_TokenPosition();
    if (lex_TokenCode == TOKEN_STRING) {
        std::string text = designator.name;
        int valid = 0;
        sem_CheckOperatorSymbol(text, valid);
        if (valid == 0)
            msg_Report(SEVERITY_ERROR, designator.position, "Name %s is unknown",
                       designator.name.c_str());
        else
            designator.name = text;
    }
    gDesignators.designators.push_back(designator);
}

void sem_SetDesignatorSignature() {
    PendingSignature &signature = gSignature;
    std::vector<SpecificationDesignator> &designators = gDesignators.designators;
    if (designators.empty() || !signature.pending)
        return;
    vif_FreeVolatileList(designators.back().signature);
    designators.back().signature = signature.types;
    signature.types = kVifEmptyList;
    signature.pending = false;
}

void sem_SetEntityClass() {
    gDesignators.entityClass = lex_TokenCode;
    gDesignators.entityClassText = vif_Text(lex_CopyTokenUpper());
}

void compspe_FreeDesignators() {
    for (SpecificationDesignator &designator : gDesignators.designators)
        vif_FreeVolatileList(designator.signature);
    gDesignators.designators.clear();
}
