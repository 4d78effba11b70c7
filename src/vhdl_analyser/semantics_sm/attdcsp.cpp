// Attribute declarations and specifications: the attribute's name and type, with the note for a
// name that is also a predefined attribute's; a specification's attribute, entity
// specification and value; the predefined attributes of the language kind.
#include "vhdl_analyser/semantics_sm/attdcsp.h"

#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/compspe.h"
#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/declare.h"
#include "vhdl_analyser/semantics_sm/entspec.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/names.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/subtind.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

// Parses and records attribute declarations and specifications, and enters the predefined
// attributes into the symbol table. sem_ParseAttributeDeclOrSpec scans the identifier into
// gAttribute and branches on the next token: a colon leads to the declaration steps, 'of' to the
// specification steps. Those steps hand the symbol entry, the nodes and the positions to one
// another through gAttribute, so they work only in the order the parser calls them, with
// attdcsp_ScanIdentifier first. The table below is indexed by attribute number: its order must
// agree with the vifEnum attribute constants, and the attributes of a smaller language must stay a
// prefix of it.
const char *const kPredefinedAttributeNames[kPredefinedAttributeCount] = {
    "BASE",          "LEFT",          "RIGHT",      "HIGH",        "LOW",          "POS",
    "VAL",           "SUCC",          "PRED",       "LEFTOF",      "RIGHTOF",      "RANGE",
    "REVERSE_RANGE", "LENGTH",        "DELAYED",    "STABLE",      "QUIET",        "TRANSACTION",
    "EVENT",         "ACTIVE",        "LAST_EVENT", "LAST_ACTIVE", "LAST_VALUE",   "BEHAVIOR",
    "STRUCTURE",     "ASCENDING",     "IMAGE",      "VALUE",       "DRIVING",      "DRIVING_VALUE",
    "SIMPLE_NAME",   "INSTANCE_NAME", "PATH_NAME",  "REFERENCE",   "CONTRIBUTION", "ZOH",
    "LTF",           "ZTF",           "DOT",        "INTEG",       "ACROSS",       "THROUGH",
    "ABOVE",         "TOLERANCE",     "RAMP",       "SLEW"};

namespace {

// The attribute identifier being declared or specified.
struct AttributeState {
    // The upper-cased text is the lookup key; the source spelling is kept beside it for the symbol
    // entry.
    std::string name;
    std::string written;
    uint32_t position = 0;
    SymbolEntry entry = kVifNullNode;
    vifNode declaration = kVifNullNode;
    vifNode specification = kVifNullNode;
    // Where the value expression starts, saved because parsing has moved the scanner past it by
    // the time a staticness error is reported.
    uint32_t valuePosition = 0;
};

// Holds one attribute at a time; attdcsp_ScanIdentifier resets it for the next.
AttributeState gAttribute;

// The comparison is exact, so the name must come upper-cased: "RANGE" gives 11, "range" gives -1.
int attdcsp_PredefinedIndex(const std::string &inName) {
    for (int a = 0; a < kPredefinedAttributeCount; a++)
        if (inName == kPredefinedAttributeNames[a])
            return a;
    return -1;
}

// From 'of' up to the value, which the caller's ';' ends.
void attdcsp_ParseSpecification() {
    static const int16_t specificationStarts[] = {TOKEN_ALL,       TOKEN_OTHERS, TOKEN_IDENTIFIER,
                                                  TOKEN_CHARACTER, TOKEN_STRING, 0};
    // The current token is still 'of' here. This creates the attribute_spec node that
    // attdcsp_AnalyzeValue completes once the expression has been read.
    attdcsp_AnalyzeAttributeName();
    lex_NextToken();
    if (!sem_TokenIn(specificationStarts))
        sem_SyntaxError(specificationStarts);
    sem_ParseEntitySpecification();
    sem_Require(TOKEN_IS);
    if (!sem_StartsExpression())
        sem_SyntaxError(kSemExpressionStarts);
    gAttribute.valuePosition = lex_TokenPosition();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_EXPRESSION;
    sem_ParseExpression(candidates, node, modeClass);
    attdcsp_AnalyzeValue(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
}

// Both staticness checks of this file are waived in a subprogram body, where a subtype or value
// may depend on parameters known only at the call.
bool attdcsp_InSubprogramBody() {
    int construct = vif_KindOf(gAnalysis.currentConstruct);
    return construct == va_func_body || construct == va_proc_body;
}

} // namespace

// The attribute is entered in the symbol table before its type mark is parsed, so
// attdcsp_AnalyzeAttributeType has to hide the name again if the type mark is refused. The
// specification branch returns early because it reads its own value expression.
void sem_ParseAttributeDeclOrSpec() {
    static const int16_t afterName[] = {TOKEN_COLON, TOKEN_OF, 0};
    attdcsp_ScanIdentifier();
    lex_NextToken();
    if (lex_TokenCode == TOKEN_OF) {
        attdcsp_ParseSpecification();
        return;
    }
    if (lex_TokenCode != TOKEN_COLON)
        sem_SyntaxError(afterName);
    lex_NextToken();
    if (!sem_TokenIn(kSemTypeMarkStarts))
        sem_SyntaxError(kSemTypeMarkStarts);
    attdcsp_DeclareAttribute();
    vifList candidates = sem_NewScratchList();
    vifNode node = kVifNullNode;
    int modeClass = MODE_SUBTYPE_INDICATION;
    sem_ParseName(candidates, node, modeClass);
    attdcsp_AnalyzeAttributeType(candidates, node, modeClass);
    sem_FreeScratchList(candidates);
}

void attdcsp_ScanIdentifier() {
    AttributeState &attribute = gAttribute;
    // Assigning a fresh state drops the entry and nodes of the previous attribute, so a later step
    // cannot pick them up by mistake.
    attribute = AttributeState();
    attribute.name = vif_Text(lex_CopyTokenUpper());
    attribute.written = vif_Text(lex_CopyTokenText());
    attribute.position = lex_TokenPosition();
    gAnalysis.currentPosition = attribute.position;
}

void attdcsp_DeclareAttribute() {
    AnalysisState &state = gAnalysis;
    AttributeState &attribute = gAttribute;
    bool ok = true;
    // The lookup has to precede declare_EnterName, so that it shows whether the name was there
    // before this declaration.
    SymbolEntry existing = declare_Find(attribute.name.c_str());
    attribute.entry = declare_EnterName(attribute.name, attribute.written, attribute.position, ok);
    // A new name stays hidden while its own type mark is read; attdcsp_AnalyzeAttributeType calls
    // sem_ResetHiddenEntries once the type is accepted.
    if (existing == kVifNullNode)
        declare_HideUntilEnd(attribute.entry);
    int predefined = attdcsp_PredefinedIndex(attribute.name);
    // The note covers the index range from BASE to LAST_VALUE in each language, and BEHAVIOR and
    // STRUCTURE outside '93 only. Names further down the table, such as IMAGE, give no note.
    if (predefined >= vifEnum::Base_Attr && predefined <= vifEnum::Last_Value_Attr)
        msg_Report(SEVERITY_NOTE, attribute.position,
                   "'%s is also %s predefined attribute: legal but confusing...",
                   attribute.name.c_str(), "a");
    else if (!state.languageIs93 &&
             (predefined == vifEnum::Behavior_Attr || predefined == vifEnum::Structure_Attr))
        msg_Report(SEVERITY_NOTE, attribute.position,
                   "'%s is also %s predefined attribute: legal but confusing...",
                   attribute.name.c_str(), "a VHDL'87");
    vifNode declaration = vif_AllocPermanentNode(va_attribute_decl);
    // Node and entry refer to each other: has_id leads from the declaration to its entry, has_def
    // back from the entry.
    vifSet_has_id(declaration, attribute.entry);
    vifSet_has_def(attribute.entry, declaration);
    vifSet_has_enclosing_scope(declaration, state.currentConstruct);
    vifSet_has_srcpos(declaration, attribute.position);
    // The node is still incomplete: it gets its constraint, and its place in the declaration list,
    // only after the type mark has been analysed.
    attribute.declaration = declaration;
    state.currentEntry = attribute.entry;
    state.lastDeclaration = declaration;
}

void attdcsp_AnalyzeAttributeType(vifList inCandidates, vifNode inNode, int inClass) {
    AnalysisState &state = gAnalysis;
    const AttributeState &attribute = gAttribute;
    // The outcome is delivered in gPendingTypeMark, not as a return value.
    filedef_AnalyzeTypeMark(inCandidates, inNode, inClass, true);
    const PendingTypeMark &mark = gPendingTypeMark;
    // Returning here keeps a declaration without a type out of the declaration list.
    if (!mark.accepted) {
        declare_HideName(attribute.entry);
        return;
    }
    // An access or file type is reported, but the declaration is still completed and appended, so
    // analysis goes on with a usable attribute.
    int kind = vif_KindOf(mark.baseType);
    if (kind == va_access_type_decl || kind == va_file_type_decl)
        msg_Report(SEVERITY_ERROR, mark.position,
                   kind == va_access_type_decl
                       ? "Attribute type cannot be an access type (such as %s)"
                       : "Attribute type cannot be a file type (such as %s)",
                   msg_ExpandedName(mark.typeMark).c_str());
    vifNode declaration = attribute.declaration;
    vifSet_has_constraint(declaration, mark.constraint);
    vifSet_has_evaluation_time(declaration, vifEnum::Globally_Static_Evaluation);
    sem_ResetHiddenEntries();
    vif_Append(state.currentDeclarationList, va_ITEM, declaration);
    // Evaluation times are compared as ordered numbers: a value above Globally_Static_Evaluation
    // is less static than that.
    if (!attdcsp_InSubprogramBody() &&
        vifGet_has_evaluation_time(mark.constraint) > vifEnum::Globally_Static_Evaluation)
        msg_Report(SEVERITY_ERROR, mark.position, "Subtype indication must be static");
    // In package STANDARD only FOREIGN under '93 is accepted, and it is remembered in the analysis
    // state; other names are refused.
    if (declare_InStandard()) {
        if (attribute.name == "FOREIGN" && state.languageIs93)
            state.foreignAttribute = declaration;
        else
            declare_RefuseInStandard(attribute.position);
    }
}

// Only a single visible attribute_decl gives a declaration; each other lookup outcome leaves it
// null. The specification is created and appended even then, so parsing can continue, and
// attdcsp_AnalyzeValue takes the null as its sign to leave the value alone.
void attdcsp_AnalyzeAttributeName() {
    AnalysisState &state = gAnalysis;
    AttributeState &attribute = gAttribute;
    const char *name = attribute.name.c_str();
    vifList found = sem_NewScratchList();
    vifNode declaration = kVifNullNode;
    switch (sem_LookupVisible(name, found)) {
    case LOOKUP_ILLEGAL:
        sem_RuleNotImplemented("semantics_sm/attdcsp", 123);
        break;
    case LOOKUP_CONFLICT:
        msg_Report(SEVERITY_ERROR, attribute.position,
                   "Name %s is unknown: possible declarations exist but are hidden...", name);
        break;
    case LOOKUP_UNKNOWN:
        msg_Report(SEVERITY_ERROR, attribute.position, "Name %s is unknown", name);
        break;
    case LOOKUP_SINGLE:
        // One visible declaration may still be of another kind, a signal for example, so its kind
        // is checked before it is used.
        declaration = vif_FirstElement(found);
        if (vif_KindOf(declaration) == va_attribute_decl)
            break;
        declaration = kVifNullNode;
        msg_Report(SEVERITY_ERROR, attribute.position,
                   "%s must be the name of some user-defined attribute", name);
        break;
    case LOOKUP_OVERLOADED:
        msg_Report(SEVERITY_ERROR, attribute.position,
                   "%s must be the name of some user-defined attribute", name);
        break;
    default:
        sem_RuleNotImplemented("semantics_sm/attdcsp", 141);
        break;
    }
    sem_FreeScratchList(found);
    vifNode specification = vif_AllocPermanentNode(va_attribute_spec);
    vifSet_has_srcpos(specification, attribute.position);
    vifSet_has_attribute_def(specification, declaration);
    vif_Append(state.currentDeclarationList, va_ITEM, specification);
    attribute.specification = specification;
    state.lastDeclaration = specification;
}

// Reads the designators, the colon and the entity class. entspec_CheckSpecEffect comes last
// because the list and the class must both be known by then.
void sem_ParseEntitySpecification() {
    sem_BeginDesignatorList();
    if (lex_TokenCode == TOKEN_ALL || lex_TokenCode == TOKEN_OTHERS) {
        lex_NextToken();
    } else {
        static const int16_t designatorStarts[] = {TOKEN_IDENTIFIER, TOKEN_CHARACTER, TOKEN_STRING,
                                                   0};
        for (;;) {
            if (!sem_TokenIn(designatorStarts))
                sem_SyntaxError(designatorStarts);
            // The designator is added while its token is still current, since it is not passed as
            // an argument. A signature is attached afterwards, so "f [integer], g" takes two
            // rounds of the loop and only the first sets a signature.
            sem_AddDesignator();
            if (lex_TokenCode == TOKEN_CHARACTER)
                sem_Require93();
            lex_NextToken();
            if (lex_TokenCode == TOKEN_LEFT_BRACKET) {
                sem_ParseSignature();
                sem_SetDesignatorSignature();
            }
            if (lex_TokenCode != TOKEN_COMMA)
                break;
            lex_NextToken();
        }
    }
    sem_Require(TOKEN_COLON);
    if (lex_TokenCode == TOKEN_UNITS)
        sem_Require93();
    // The class is recorded before sem_ParseEntityClass moves on; attdcsp_AnalyzeValue later reads
    // it from gDesignators.
    sem_SetEntityClass();
    sem_ParseEntityClass();
    entspec_CheckSpecEffect();
}

// Resolves the expression against the attribute's subtype, stores it, then checks how static it
// is. The value stays attached to the specification even when a staticness error is reported.
void attdcsp_AnalyzeValue(vifList inCandidates, vifNode inNode, int inClass) {
    const AttributeState &attribute = gAttribute;
    vifNode declaration = vifGet_has_attribute_def(attribute.specification);
    if (declaration == kVifNullNode)
        return;
    int modeClass = inClass;
    vifList candidates = inCandidates;
    vifNode value = sem_AnalyzeExpressionOfType(candidates, inNode, modeClass,
                                                vifGet_has_constraint(declaration));
    if (value == kVifNullNode)
        return;
    vifSet_has_value_exp(attribute.specification, value);
    int level = vifGet_has_evaluation_time(value);
    int16_t entityClass = gDesignators.entityClass;
    // Attributes of design units have the stricter '93 rule. The return after its message keeps
    // the general check below from reporting the same expression again.
    bool designUnit = entityClass == TOKEN_ARCHITECTURE || entityClass == TOKEN_CONFIGURATION ||
                      entityClass == TOKEN_ENTITY;
    if (gAnalysis.languageIs93 && designUnit && level != vifEnum::Locally_Static_Evaluation) {
        msg_Report(SEVERITY_ERROR, attribute.valuePosition, "Expression must be locally static");
        return;
    }
    if (!attdcsp_InSubprogramBody() && level > vifEnum::Globally_Static_Evaluation)
        msg_Report(SEVERITY_ERROR, attribute.valuePosition, "Expression must be static");
}

// The attributes go into a region of their own. No VHDL identifier is spelled "$", so the region's
// name cannot clash with a user's declaration.
void sem_DeclarePredefinedAttributes() {
    AnalysisState &state = gAnalysis;
    SymbolEntry region = symtab_Enter(state.currentRegion, "$");
    state.predefinedAttributeRegion = region;
    // The count selects a prefix of the table: '87 ends at STRUCTURE (index 24), '93 at PATH_NAME
    // (index 32). AMS is tested first, so it wins if both flags are set.
    int count = state.languageIsAms ? 46 : state.languageIs93 ? 33 : 25;
    for (int a = 0; a < count; a++) {
        vifNode attribute = vif_AllocPermanentNode(va_pre_defined_att_decl);
        vifSet_has_enclosing_scope(attribute, state.currentConstruct);
        bool instanceOrPath = a == vifEnum::Instance_Name_Attr || a == vifEnum::Path_Name_Attr;
        // These two names depend on the elaborated design hierarchy, which is not known when a
        // unit is analysed.
        vifSet_has_evaluation_time(attribute, instanceOrPath ? vifEnum::Globally_Static_Evaluation
                                                             : vifEnum::Locally_Static_Evaluation);
        vifSet_has_attribute_number(attribute, a);
        SymbolEntry entry = symtab_Enter(region, kPredefinedAttributeNames[a]);
        vifSet_has_def(entry, attribute);
        vifSet_has_real_name(entry, vif_NewString(kPredefinedAttributeNames[a]));
        vifSet_has_id(attribute, entry);
        implicit_AppendDeclaration(attribute);
    }
}
