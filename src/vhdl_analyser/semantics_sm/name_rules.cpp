// The name rule and the name-list rule: a name read from its first designator through its
// suffixes, each suffix analysed while the name is still free of errors.
#include "vhdl_analyser/semantics_sm/name_rules.h"

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name3.h"
#include "vhdl_analyser/semantics_sm/name4.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

const int16_t kNameStarts[] = {TOKEN_IDENTIFIER, TOKEN_STRING, 0};
const int16_t kSelectedSuffixes[] = {TOKEN_ALL, TOKEN_IDENTIFIER, TOKEN_CHARACTER, TOKEN_STRING, 0};
const int16_t kAttributeDesignators[] = {
    TOKEN_LEFT_PAREN, TOKEN_RANGE,     TOKEN_ACROSS,     TOKEN_THROUGH,
    TOKEN_TOLERANCE,  TOKEN_REFERENCE, TOKEN_IDENTIFIER, 0};

// N'ACROSS and N'THROUGH: the across or through type of a nature or subnature.
void names_AnalyzeNatureType(NameState &ioName) {
    if (ioName.nameClass <= NAME_ERROR)
        return;
    bool across = lex_TokenCode == TOKEN_ACROSS;
    vifNode nature =
        ioName.nameClass == NAME_DECLARATION ? vif_FirstElement(ioName.candidates) : kVifNullNode;
    // A subnature leads to its nature through its constraint, as the across and through types are
    // recorded on the nature.
    if (vif_IsMember(va_VHDLAMS_SUBTYPE_DECL, vif_KindOf(nature)))
        nature = vifGet_is_type(vifGet_has_constraint(nature));
    if (!vif_IsMember(va_NATURE_DECL, vif_KindOf(nature))) {
        msg_Report(SEVERITY_ERROR, ioName.position,
                   "Illegal prefix for attribute %s: %s is not a nature or a subnature",
                   across ? "ACROSS" : "THROUGH", ioName.writtenName.c_str());
        ioName.nameClass = NAME_ILLEGAL;
        return;
    }
    // The type takes the nature's place as the one candidate while the class stays
    // NAME_DECLARATION, so what follows sees an ordinary type name.
    vif_FreeVolatileList(ioName.candidates);
    vif_AppendVolatile(ioName.candidates, va_ITEM,
                       across ? vifGet_has_across_type(nature) : vifGet_has_through_type(nature));
}

void names_ParseTickSuffix(NameState &ioName) {
    lex_NextToken();
    if (!sem_TokenIn(kAttributeDesignators))
        sem_SyntaxError(kAttributeDesignators);
    // This analysis runs for both forms, T'(X) and an attribute, and before the branch, while the
    // token after the tick is still current.
    name3b_AnalyzeQualifiedOrAttribute(ioName);
    if (lex_TokenCode == TOKEN_LEFT_PAREN) {
        // The operand has its own list, node and mode, so its interpretations do not mix with
        // those of the name before the tick.
        vifList operand = sem_NewScratchList();
        vifNode node = kVifNullNode;
        int modeClass = MODE_EXPRESSION;
        sem_ParseAggregateOrParenthesized(operand, node, modeClass);
        name4_NewQualifiedExpression(operand, node, modeClass, ioName);
        sem_FreeScratchList(operand);
        return;
    }
    if (lex_TokenCode == TOKEN_ACROSS || lex_TokenCode == TOKEN_THROUGH) {
        names_AnalyzeNatureType(ioName);
        lex_NextToken();
        return;
    }
    // 'RANGE, 'TOLERANCE and 'REFERENCE are reserved words; the other designators identifiers.
    name3_AnalyzeAttributeName(ioName);
    lex_NextToken();
    name3b_AnalyzeAttributeArgs(ioName);
    // An attribute's parenthesis goes straight to the list reader: the attribute rules have set
    // the suffix kind, and name4_AnalyzeCallOrIndex would clear it and decide again from the name.
    if (lex_TokenCode == TOKEN_LEFT_PAREN)
        name4_ReadParenthesizedList(ioName);
}

// The suffixes of a name read so far, while one follows.
void names_ParseSuffixes(NameState &ioName) {
    // Each case consumes its whole suffix, so the loop meets the next one or, at any other token,
    // returns with that token current.
    for (;;) {
        switch (lex_TokenCode) {
        case TOKEN_DOT: {
            lex_NextToken();
            if (!sem_TokenIn(kSelectedSuffixes))
                sem_SyntaxError(kSelectedSuffixes);
            if (ioName.nameClass > NAME_ERROR) {
                // The prefix moves to a local list because the analysis fills the name's own list
                // with the selected declarations; it is needed until then and freed after. A
                // failed name skips this, but its tokens are still read.
                vifList prefix = ioName.candidates;
                ioName.candidates = kVifEmptyList;
                if (lex_TokenCode == TOKEN_ALL)
                    name2_AnalyzeSelectedPrefix(prefix, ioName);
                else
                    name1_AnalyzeSelectedName(prefix, ioName);
                vif_FreeVolatileList(prefix);
            }
            lex_NextToken();
            break;
        }
        case TOKEN_LEFT_PAREN:
            // NAME_ERROR is set before the list is read, so the parenthesis after a misplaced
            // signature is consumed without a decision on its meaning. While inside is set, the
            // pending signature belongs to the surrounding name and does not affect this one.
            if (gSignature.pending && !gSignature.inside) {
                msg_Report(SEVERITY_ERROR, gSignature.position,
                           "Signature is not allowed at this place");
                name0_FreeSignature();
                ioName.nameClass = NAME_ERROR;
            }
            name4_ParseParenthesizedSuffix(ioName);
            break;
        case TOKEN_TICK:
            names_ParseTickSuffix(ioName);
            break;
        case TOKEN_LEFT_BRACKET:
            sem_ParseSignature();
            break;
        default:
            return;
        }
    }
}

// The designator of a fresh name and its first analysis; the designator is consumed.
void names_Begin(NameState &ioName, int &ioMode) {
    // The designator is consumed before the analysis because that looks at the token behind it: a
    // colon makes a label, an arrow can make a formal.
    name0_ScanDesignator(ioName.upperName, ioName.token, ioName.position, ioName.writtenName);
    lex_NextToken();
    name0_AnalyzeSimpleName(ioName, ioMode);
    gAnalysis.currentPosition = ioName.position;
}

} // namespace

NestingGuard::NestingGuard() {
    // The count goes up before the test: with the limit of 400, level 400 passes and level 401 is
    // reported.
    if (++gAnalysis.nestingDepth > kMaxNameNesting)
        msg_Report(SEVERITY_FAILURE, lex_TokenPosition(),
                   "Expression too deeply nested: more than %d levels of names and parentheses",
                   static_cast<int>(kMaxNameNesting));
}

NestingGuard::~NestingGuard() {
    gAnalysis.nestingDepth--;
}

vifList sem_NewScratchList() {
    return kVifEmptyList;
}

void sem_FreeScratchList(vifList &ioList) {
    vif_FreeVolatileList(ioList);
}

void sem_ParseName(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    if (!sem_TokenIn(kNameStarts))
        sem_SyntaxError(kNameStarts);
    NameState name;
    // The mode is copied because name0_AnalyzeSimpleName may change it; the caller's word gets its
    // new value, the class, only from name0_SelectSubprogram.
    int mode = ioModeClass;
    names_Begin(name, mode);
    names_ParseSuffixes(name);
    name0_SelectSubprogram(name, ioCandidates, ioNode, ioModeClass);
    vif_FreeVolatileList(name.candidates);
}

// After a dot only identifiers are taken, as in A.B.C; a parenthesis, tick or bracket ends the
// name and is left to the caller. Signatures read their type marks through this rule.
void sem_ParseNameList(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass) {
    NameState name;
    int mode = ioModeClass;
    names_Begin(name, mode);
    while (lex_TokenCode == TOKEN_DOT) {
        lex_NextToken();
        sem_Expect(TOKEN_IDENTIFIER);
        if (name.nameClass > NAME_ERROR) {
            vifList prefix = name.candidates;
            name.candidates = kVifEmptyList;
            name1_AnalyzeSelectedName(prefix, name);
            vif_FreeVolatileList(prefix);
        }
        lex_NextToken();
    }
    name0_SelectSubprogram(name, ioCandidates, ioNode, ioModeClass);
    vif_FreeVolatileList(name.candidates);
}
