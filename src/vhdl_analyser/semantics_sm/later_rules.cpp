// Rules not built yet: each reports the fatal not-implemented message at its own line, which
// ends the analysis of the design file; the unit is not stored.
#include "vhdl_analyser/semantics_sm/later_rules.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/cstaflb.h"
#include "vhdl_analyser/semantics_sm/generate.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"

// STANDIN: configuration and disconnection specifications.
void sem_ParseConfigurationSpec() {
    sem_RuleNotImplemented();
}

void sem_ParseDisconnectionSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: step limit specifications.
void sem_ParseStepLimitSpec() {
    sem_RuleNotImplemented();
}

// STANDIN: group templates and declarations.
void sem_ParseGroupDeclOrTemplate() {
    sem_RuleNotImplemented();
}

// STANDIN: the concurrent and simultaneous statement rules; of a labelled statement only
// instances and generate statements are read here.
void sem_ParseLabeledStatement() {
    AnalysisState &state = gAnalysis;
    switch (lex_TokenCode) {
    case TOKEN_COMPONENT:
    case TOKEN_CONFIGURATION:
    case TOKEN_ENTITY:
        sem_ParseDirectInstantiation();
        return;
    case TOKEN_FOR:
        sem_ParseForGenerate();
        return;
    case TOKEN_IF: {
        uint32_t position = lex_TokenPosition();
        state.currentPosition = position;
        lex_NextToken();
        vifList candidates = sem_NewScratchList();
        vifNode condition = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseExpression(candidates, condition, modeClass);
        sem_Expect(TOKEN_GENERATE);
        sem_ParseIfGenerate(candidates, condition, modeClass, position);
        sem_FreeScratchList(candidates);
        return;
    }
    case TOKEN_IDENTIFIER: {
        int kind = lex_LookAheadStatementKind();
        state.signalTargetStatement = kind == 1;
        state.simultaneousStatement = kind > 1;
        vifList candidates = sem_NewScratchList();
        vifNode name = kVifNullNode;
        int modeClass = kind != 0 ? MODE_EXPRESSION : MODE_PROCEDURE_CALL;
        state.expressionPosition = lex_TokenPosition();
        sem_ParseSimpleExpression(candidates, name, modeClass);
        cstaflb_AnalyzeComponentInstanceOrCall(name, candidates, modeClass, false);
        sem_FreeScratchList(candidates);
        if (lex_TokenCode == TOKEN_LESS_EQUAL || lex_TokenCode == TOKEN_DOUBLE_EQUAL)
            sem_RuleNotImplemented();
        cstaflb_ParseInstanceMaps();
        return;
    }
    default:
        sem_RuleNotImplemented();
    }
}

void sem_ParseKeywordStatement() {
    sem_RuleNotImplemented();
}

void sem_ParseConditionalAssignment() {
    sem_RuleNotImplemented();
}

void sem_ParseSimpleSimultaneous() {
    sem_RuleNotImplemented();
}

void sem_NewSimultaneousNull() {
    sem_RuleNotImplemented();
}

// STANDIN: the check that an entity's statements are passive.
void sem_CheckEntityStatementsPassive() {
    sem_RuleNotImplemented();
}

// STANDIN: block configurations.
void sem_ParseBlockConfigurationStart() {
    sem_RuleNotImplemented();
}
