// Rules not built yet: each reports the fatal not-implemented message at its own line, which
// ends the analysis of the design file; the unit is not stored.
#include "vhdl_analyser/semantics_sm/later_rules.h"

// STANDIN: generic and port clauses with their interface lists.
void sem_ParseGenericClause() {
    sem_RuleNotImplemented();
}

void sem_ParsePortClause() {
    sem_RuleNotImplemented();
}

// STANDIN: the declarative item rules of entities, blocks, packages and package bodies, with
// the opening and closing actions of the package parts.
void sem_ParseEntityItem() {
    sem_RuleNotImplemented();
}

void sem_ParseBlockItem() {
    sem_RuleNotImplemented();
}

void sem_ParsePackageItems() {
    sem_RuleNotImplemented();
}

void sem_ParsePackageBodyItems() {
    sem_RuleNotImplemented();
}

// STANDIN: the reports of subprograms of the package without body and of deferred constants
// without full declaration; a package that has neither needs nothing.
void sem_EndEmptyPackageBody() {
    if (gScopes.depth >= 2 && gScopes.scopes[2].openSubprogramBodies != 0)
        sem_RuleNotImplemented();
    if (gAnalysis.deferredConstantCount != 0)
        sem_RuleNotImplemented();
}

// STANDIN: the report of incomplete types left without full declaration.
void sem_CheckIncompleteTypes() {
    sem_RuleNotImplemented();
}

// STANDIN: the reports of subprogram declarations without body.
void sem_ReportMissingBodies() {
    sem_RuleNotImplemented();
}

void sem_ReportMissingPrimaryBodies() {
    sem_RuleNotImplemented();
}

// STANDIN: attribute declarations and specifications, group templates and declarations.
void sem_ParseAttributeDeclOrSpec() {
    sem_RuleNotImplemented();
}

void sem_ParseGroupDeclOrTemplate() {
    sem_RuleNotImplemented();
}

// STANDIN: the concurrent and simultaneous statement rules.
void sem_ParseLabeledStatement() {
    sem_RuleNotImplemented();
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

// STANDIN: statement labels named before their statements, configuration specifications and
// the bindings of labelled instances.
void sem_CheckStatementLabels() {
    sem_RuleNotImplemented();
}

void sem_CheckConfigurationSpecs() {
    sem_RuleNotImplemented();
}

void sem_BindConfigurations(vifNode, int32_t) {
    sem_RuleNotImplemented();
}

// STANDIN: block configurations.
void sem_ParseBlockConfigurationStart() {
    sem_RuleNotImplemented();
}

// STANDIN: the name and expression rules, expression analysis in context, procedure calls,
// signal-assignment targets, purity of calls and designated subtypes of access values.
void sem_ParseSimpleExpression(vifList &, vifNode &, int &) {
    sem_RuleNotImplemented();
}

void sem_CheckOperatorSymbol(std::string &, int &) {
    sem_RuleNotImplemented();
}

vifNode exputil_AnalyzeExpression(vifList &, vifNode, int &) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

vifNode sem_AnalyzeExpressionOfType(vifList &, vifNode, int &, vifNode) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

vifNode sem_MakeProcedureCall(vifList &) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

vifNode chcktarg_CheckTargetName(vifNode, int, const char *) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

int sem_CheckImpureCall(vifNode, uint32_t) {
    sem_RuleNotImplemented();
    return 0;
}

vifNode sem_DesignatedConstraint(vifNode) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

// STANDIN: fixing an expression to its chosen interpretation (subtype, operator or function,
// operand types, staticness and static value).
vifNode sem_CheckExpressionType(vifNode, vifNode) {
    sem_RuleNotImplemented();
    return kVifNullNode;
}

// STANDIN: the read-access walk through names, aggregates and interface objects (modes and the
// references of signals, variables and files); only what needs none of it is read here.
int sem_CheckReadAccess(vifNode inExpression, uint32_t) {
    vifNode named = vif_KindOf(inExpression) == va_general_used_object
                        ? vifGet_has_obj_def(inExpression)
                        : inExpression;
    switch (vif_KindOf(named)) {
    case va_numeric_value:
    case va_binary_operation:
    case va_unary_operation:
    case va_func_call:
    case va_char_literal_decl:
    case va_enum_literal_decl:
    case va_constant_decl:
    case va_generic_param_decl:
    case va_phy_unit_decl:
        return 1;
    default:
        sem_RuleNotImplemented();
        return 0;
    }
}

// STANDIN: the filter of a slice prefix's candidate functions by the slice's range.
int sem_FilterSlicePrefixCandidates(vifNode, vifNode, int, int &) {
    sem_RuleNotImplemented();
    return 0;
}
