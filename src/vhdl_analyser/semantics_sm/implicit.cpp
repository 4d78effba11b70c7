// Implicit declarations: predefined operators, the universal types, and the implicit
// subprograms of file and access types. Every subprogram made here takes the next number of the
// unit's subprogram regions, like the subprograms written in the unit.
#include "vhdl_analyser/semantics_sm/implicit.h"

#include <string>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/semantics_sm/visibility.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The entry of the designator in the region; in the top region of a secondary unit the primary
// unit's is taken first. Null when neither declares it.
SymbolEntry implicit_FindName(SymbolEntry inRegion, const char *inDesignator) {
    // The primary unit is consulted only when the region is the unit's own top region, so a nested
    // region goes straight to its own lookup. A name found in the primary unit hides the one in
    // the secondary unit's region.
    const AnalysisState &state = gAnalysis;
    SymbolEntry found = kVifNullNode;
    if (state.isSecondaryUnit && inRegion == state.unitEntry &&
        state.primaryUnitEntry != kVifNullNode)
        found = symtab_Find(state.primaryUnitEntry, inDesignator);
    return found != kVifNullNode ? found : symtab_Find(inRegion, inDesignator);
}

// Appends the declaration to the overloads listed under the name. The list is written back because
// an append to an empty list yields a new handle that the entry would otherwise not hold.
void implicit_AddOverload(SymbolEntry inName, vifNode inDeclaration) {
    vifList overloads = vifGet_has_def_s(inName);
    vif_Append(overloads, va_ITEM, inDeclaration);
    vifSet_has_def_s(inName, overloads);
}

// A mark without a constraint gives Unresolved instead of failing, and callers copy that value
// into the constraint they build.
int implicit_EvaluationTimeOf(vifNode inTypeMark) {
    vifNode constraint = vifGet_has_constraint(inTypeMark);
    return constraint != kVifNullNode ? static_cast<int>(vifGet_has_evaluation_time(constraint))
                                      : vifEnum::Unresolved;
}

// Builds a constraint that restricts nothing but keeps both views of the mark: its base type in
// is_type and the mark itself in is_subtype. For NATURAL, is_subtype stays NATURAL while is_type
// is what sem_BaseTypeOf returns for it.
vifNode implicit_NonConstraint(vifNode inTypeMark, int inEvaluationTime) {
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_is_type(constraint, sem_BaseTypeOf(inTypeMark));
    vifSet_is_subtype(constraint, inTypeMark);
    vifSet_has_evaluation_time(constraint, inEvaluationTime);
    return constraint;
}

// A subprogram being made: its node, its region, and the entries of its profile collected so far
// (volatile: the parameters' base types, a null separator, the result type).
struct ImplicitSubprogram {
    vifNode node = kVifNullNode;
    SymbolEntry region = kVifNullNode;
    // Grows through implicit_AddParameter and implicit_CollectResult, and is freed by
    // implicit_EnterOverloaded, after which it must not be read again.
    vifList collected = kVifEmptyList;
};

// The subprogram's region "_S%d$%s" in the current region, numbered per unit.
ImplicitSubprogram implicit_Begin(int inKind, const char *inDesignator) {
    // Must run while the enclosing region is still current, since the new region is entered there.
    // With the counter at 12, READ gets "_S12$READ" and the counter moves to 13. The number keeps
    // overloads apart: the two FILE_OPEN procedures get different regions although they share a
    // designator.
    ImplicitSubprogram subprogram;
    subprogram.node = vif_AllocPermanentNode(inKind);
    std::string name = "_S" + std::to_string(gAnalysis.nextSubprogramRegion++) + "$" + inDesignator;
    subprogram.region = symtab_Enter(gAnalysis.currentRegion, name.c_str());
    vifSet_has_def(subprogram.region, subprogram.node);
    return subprogram;
}

// A constant parameter of mode in, entered in the subprogram's region; the caller adjusts mode
// and class.
vifNode implicit_AddParameter(ImplicitSubprogram &ioSubprogram, const char *inName,
                              vifNode inType) {
    // Order matters to the caller: parameters join both has_param_s and the collected profile in
    // the order of the calls. The entry goes into ioSubprogram.region, so this works whether or
    // not that region is the current one.
    vifNode parameter = vif_AllocPermanentNode(va_subp_param_decl);
    vifSet_has_mode(parameter, vifEnum::In_Mode);
    vifSet_has_class(parameter, vifEnum::Constant_Object);
    vifSet_has_evaluation_time(parameter, vifEnum::Dynamic_Evaluation);
    vifSet_has_guarded_kind(parameter, 0);
    vifSet_has_enclosing_scope(parameter, ioSubprogram.node);
    SymbolEntry entry = symtab_Enter(ioSubprogram.region, inName);
    vifSet_has_def(entry, parameter);
    vifSet_has_id(parameter, entry);
    vifSet_has_constraint(parameter,
                          implicit_NonConstraint(inType, implicit_EvaluationTimeOf(inType)));
    // The list is fetched, extended and stored again, so it also works for a subprogram that has
    // no parameter list yet.
    vifList parameters = vifGet_has_param_s(ioSubprogram.node);
    vif_Append(parameters, va_subp_param_decl, parameter);
    vifSet_has_param_s(ioSubprogram.node, parameters);
    // The profile records the base type, not the mark, so parameters of two subtypes of one base
    // type give the same profile. The constraint set above still keeps the subtype.
    vif_AppendVolatile(ioSubprogram.collected, va_symbol_entry_in_table,
                       vifGet_has_id(sem_BaseTypeOf(inType)));
    return parameter;
}

// Closes the parameter part of the profile and adds the result type, if any.
void implicit_CollectResult(ImplicitSubprogram &ioSubprogram, vifNode inResultType) {
    // The separator is added even for a procedure, so a profile without a result ends in null. The
    // result's id is taken as passed, without the reduction to the base type that parameters get,
    // so the caller has to pass a type rather than a subtype.
    vif_AppendVolatile(ioSubprogram.collected, va_symbol_entry_in_table, kVifNullNode);
    if (inResultType != kVifNullNode)
        vif_AppendVolatile(ioSubprogram.collected, va_symbol_entry_in_table,
                           vifGet_has_id(inResultType));
}

// Enters the designator under the collected profile in the region; the entry and the
// subprogram refer to each other.
void implicit_EnterOverloaded(ImplicitSubprogram &ioSubprogram, SymbolEntry inRegion,
                              const char *inDesignator) {
    // Call this once all parameters and the result are collected. sem_BuildProfile puts the
    // current region first, which is the enclosing region for operators and the subprogram's own
    // region for those made by implicit_MakeSubprogram. The profile is a separate list, so the
    // volatile one can be freed before the entry is made.
    vifList profile = sem_BuildProfile(ioSubprogram.collected);
    vif_FreeVolatileList(ioSubprogram.collected);
    SymbolEntry entry = symtab_EnterOverloaded(inRegion, inDesignator, profile);
    vifSet_has_def(entry, ioSubprogram.node);
    vifSet_has_id(ioSubprogram.node, entry);
}

// The end of an implicit subprogram of a file or access type, its region current: listed under
// its designator in the parent region, then entered under its profile there.
void implicit_FinishSubprogram(ImplicitSubprogram &ioSubprogram, const char *inDesignator,
                               vifNode inResultType) {
    // Needs the parameters in place, because the profile is closed and entered at the end.
    // Whatever happens to the plain designator below, the subprogram joins the implicit
    // declarations and is entered under its profile.
    vifNode subprogram = ioSubprogram.node;
    implicit_AppendDeclaration(subprogram);
    // The parent comes from the region's name prefix because the current region is the
    // subprogram's own at this point.
    SymbolEntry parent = vifGet_has_name_prefix(ioSubprogram.region);
    SymbolEntry name = implicit_FindName(parent, inDesignator);
    if (name == kVifNullNode) {
        // First use of the designator: a plain entry is created to carry the overload list.
        implicit_AddOverload(symtab_Enter(parent, inDesignator), subprogram);
    } else if (vifGet_has_def(name) == kVifNullNode) {
        // An entry without has_def is one that holds only overloads, as those made by
        // implicit_AddOverload do, so the subprogram simply joins them.
        implicit_AddOverload(name, subprogram);
    } else {
        // The name already has a single definition of its own. The subprogram is listed beside it
        // only if sem_FindHomograph returns nonzero; the conflict it hands back is not used.
        vifNode conflict = kVifNullNode;
        if (sem_FindHomograph(name, conflict) != 0)
            implicit_AddOverload(name, subprogram);
    }
    vifSet_has_enclosing_scope(subprogram, gAnalysis.currentConstruct);
    // These subprograms are dynamic, unlike the implicit operators, which are marked locally or
    // globally static.
    vifSet_has_evaluation_time(subprogram, vifEnum::Dynamic_Evaluation);
    // Procedures pass a null result type and so get no constraint; ENDFILE gets one for BOOLEAN.
    if (inResultType != kVifNullNode)
        vifSet_has_constraint(
            subprogram,
            implicit_NonConstraint(inResultType, implicit_EvaluationTimeOf(inResultType)));
    implicit_CollectResult(ioSubprogram, inResultType);
    implicit_EnterOverloaded(ioSubprogram, parent, inDesignator);
}

// Runs the parameter steps and the end of one implicit subprogram with its region current.
template <typename F>
void implicit_MakeSubprogram(int inKind, const char *inDesignator, vifNode inResultType,
                             F inParameters) {
    // The subprogram is begun before the switch of region, so that its region is nested in the
    // enclosing one. The purity is set for functions only, as procedures have none.
    ImplicitSubprogram subprogram = implicit_Begin(inKind, inDesignator);
    if (inKind == va_implicit_func_decl)
        vifSet_has_pureness(subprogram.node, vifEnum::Pure);
    // The enclosing region is saved here and restored at the end, so consecutive calls make
    // siblings instead of nesting each subprogram in the one before. In between, code that reads
    // gAnalysis.currentRegion, such as sem_BuildProfile, sees the subprogram's region.
    SymbolEntry parent = gAnalysis.currentRegion;
    gAnalysis.currentRegion = subprogram.region;
    inParameters(subprogram);
    implicit_FinishSubprogram(subprogram, inDesignator, inResultType);
    gAnalysis.currentRegion = parent;
}

// Overrides the mode in and the constant class that implicit_AddParameter sets; the remaining
// attributes stay as made there.
vifNode implicit_Parameter(ImplicitSubprogram &ioSubprogram, const char *inName, vifNode inType,
                           int inMode, int inClass) {
    vifNode parameter = implicit_AddParameter(ioSubprogram, inName, inType);
    vifSet_has_mode(parameter, inMode);
    vifSet_has_class(parameter, inClass);
    return parameter;
}

bool implicit_IsArray(vifNode inType) {
    int kind = vif_KindOf(inType);
    return kind == va_constrained_array_type_decl || kind == va_unconstrained_array_type_decl;
}

// The base type of an array type's elements.
vifNode implicit_ElementType(vifNode inArray) {
    // Goes through the constraint of the element subtype to reach the type. An array without an
    // element subtype gives null, and operators that need the element are then skipped by
    // sem_DeclareImplicitOperator.
    vifNode element = vifGet_has_elem_subtype(inArray);
    return element != kVifNullNode ? sem_TypeOfNode(vifGet_has_constraint(element)) : kVifNullNode;
}

// A null operand or result makes the call a no-op, so callers pass the types of STANDARD without
// checking them.
void implicit_Binary(int inOperator, vifNode inLeft, vifNode inRight, vifNode inResult,
                     bool inStatic = true) {
    sem_DeclareImplicitOperator(inOperator, 2, inLeft, inRight, inResult, inStatic);
}

// The result has the operand's type. The null right operand is accepted because the parameter
// count is 1.
void implicit_Unary(int inOperator, vifNode inType, bool inStatic = true) {
    sem_DeclareImplicitOperator(inOperator, 1, inType, kVifNullNode, inType, inStatic);
}

// "+" and "-" of two operands and of one.
void implicit_Adding(vifNode inType) {
    // Makes four operators, binary before unary for each sign. As each takes a region number,
    // changing the order changes the names of the regions.
    for (int op : {vifEnum::Plus, vifEnum::Minus}) {
        implicit_Binary(op, inType, inType, inType);
        implicit_Unary(op, inType);
    }
}

// The groups of a universal type or of a numeric type up to "ABS".
void implicit_Arithmetic(vifNode inType) {
    // Seven operators in all: four from implicit_Adding, then "*", "/" and "ABS". "MOD" and "REM"
    // are left to sem_DeclareIntegerOperators, since floating types come through here too.
    implicit_Adding(inType);
    implicit_Binary(vifEnum::Multiply, inType, inType, inType);
    implicit_Binary(vifEnum::Divide, inType, inType, inType);
    implicit_Unary(vifEnum::Built_In_Abs, inType);
}

// Enters the type in the current region and appends it to the ordinary declaration list; the
// caller adds it to the implicit declarations as well. The names passed begin with an underscore,
// which a VHDL basic identifier cannot do, so they do not collide with one.
vifNode implicit_DeclareUniversalType(int inKind, const char *inName) {
    vifNode type = vif_AllocPermanentNode(inKind);
    vifSet_has_enclosing_scope(type, gAnalysis.currentConstruct);
    SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
    vifSet_has_def(entry, type);
    vifSet_has_id(type, entry);
    // The type is its own base type and subtype. The constraint is marked locally static so that
    // implicit_EvaluationTimeOf gives that value for parameters and results of the type.
    vifNode constraint = vif_AllocPermanentNode(va_non_constraint);
    vifSet_is_type(constraint, type);
    vifSet_is_subtype(constraint, type);
    vifSet_has_evaluation_time(constraint, vifEnum::Locally_Static_Evaluation);
    vifSet_has_constraint(type, constraint);
    vif_Append(gAnalysis.currentDeclarationList, va_ITEM, type);
    return type;
}

} // namespace

// Designators by operator code.
const char *const kOperatorDesignators[kOperatorCount] = {
    "\"ABS\"",  "\"AND\"", "\"MOD\"", "\"NAND\"", "\"NOR\"", "\"NOT\"", "\"OR\"",
    "\"REM\"",  "\"XOR\"", "\"&\"",   "\"/\"",    "\"=\"",   "\"**\"",  "\">\"",
    "\">=\"",   "\"<\"",   "\"<=\"",  "\"-\"",    "\"*\"",   "\"/=\"",  "\"+\"",
    "\"XNOR\"", "\"SLL\"", "\"SRL\"", "\"SLA\"",  "\"SRA\"", "\"ROL\"", "\"ROR\""};

// The code indexes the table directly, so it must lie between 0 and kOperatorCount - 1. The quotes
// are part of the designator returned.
const char *sem_OperatorDesignator(int inOperator) {
    return kOperatorDesignators[inOperator];
}

// Turns the collected entries into the list an overload is entered under: region, parameter types,
// null, result type. Collected A, A, null, B gives region, A, A, null, B. The collected list is
// only read; freeing it is up to the caller.
vifList sem_BuildProfile(vifList inCollected) {
    vifList profile = kVifEmptyList;
    vif_Append(profile, va_symbol_entry_in_table, gAnalysis.currentRegion);
    bool separated = false;
    vif_ForEachElement(inCollected, [&](vifNode inEntry) {
        // Only the first null is kept, as the separator; later ones are dropped, so a missing
        // result entry leaves no second null.
        if (!separated || inEntry != kVifNullNode)
            vif_Append(profile, va_symbol_entry_in_table, inEntry);
        separated = separated || inEntry == kVifNullNode;
    });
    // A list without a separator still gets one: A alone gives region, A, null. It thus equals the
    // profile of a procedure whose separator was collected.
    if (!separated)
        vif_Append(profile, va_symbol_entry_in_table, kVifNullNode);
    return profile;
}

// Works in the enclosing region throughout: unlike implicit_MakeSubprogram, it does not make the
// operator's region current. The operator is listed under its designator first and entered under
// its profile last, when both operands and the result are known.
void sem_DeclareImplicitOperator(int inOperator, int inParameterCount, vifNode inLeft,
                                 vifNode inRight, vifNode inResult, bool inStatic) {
    AnalysisState &state = gAnalysis;
    // A type of STANDARD the operator needs is missing only when STANDARD itself is incomplete.
    if (inLeft == kVifNullNode || inResult == kVifNullNode ||
        (inParameterCount == 2 && inRight == kVifNullNode))
        return;
    const char *designator = kOperatorDesignators[inOperator];
    ImplicitSubprogram op = implicit_Begin(va_implicit_operator_decl, designator);
    vifNode declaration = op.node;
    vifSet_has_pureness(declaration, vifEnum::Pure);
    implicit_AppendDeclaration(declaration);
    // Cleared only once the operands have passed the null check, so a skipped operator leaves the
    // flag as it was.
    state.noImplicitOperatorDeclared = false;
    // The operator joins the overloads of its designator without the homograph test that
    // implicit_FinishSubprogram makes.
    SymbolEntry name = implicit_FindName(state.currentRegion, designator);
    implicit_AddOverload(
        name != kVifNullNode ? name : symtab_Enter(state.currentRegion, designator), declaration);
    vifSet_has_enclosing_scope(declaration, state.currentConstruct);
    // This is the time of the operator itself; the time of its result is worked out separately
    // below.
    vifSet_has_evaluation_time(declaration, inStatic ? vifEnum::Locally_Static_Evaluation
                                                     : vifEnum::Globally_Static_Evaluation);
    vifSet_has_operator(declaration, inOperator);
    // An empty list is set first, and the parameters are then appended to it.
    vifSet_has_param_s(declaration, vif_NewList(va_subp_param_decl));
    implicit_AddParameter(op, "$1", inLeft);
    if (inParameterCount == 2)
        implicit_AddParameter(op, "$2", inRight);
    // The result normally has the evaluation time of its type mark. For "&" a locally static time
    // is lowered to globally static, so a concatenation's result is not marked locally static even
    // when its array type is.
    int resultTime = implicit_EvaluationTimeOf(inResult);
    if (inOperator == vifEnum::Concatenate && resultTime == vifEnum::Locally_Static_Evaluation)
        resultTime = vifEnum::Globally_Static_Evaluation;
    vifSet_has_constraint(declaration, implicit_NonConstraint(inResult, resultTime));
    implicit_CollectResult(op, inResult);
    implicit_EnterOverloaded(op, state.currentRegion, designator);
}

// A scalar under '93 gets seven operators, six binary and "NOT"; under '87 it gets six, without
// "XNOR". A one-dimensional array under '93 gets thirteen, the shifts and rotates included. The
// array forms are globally static, the scalar ones locally static.
void sem_DeclareLogicalOperators(vifNode inType) {
    bool array = implicit_IsArray(inType);
    for (int op : {vifEnum::Built_In_And, vifEnum::Built_In_Nand, vifEnum::Built_In_Or,
                   vifEnum::Built_In_Nor, vifEnum::Built_In_Xor, vifEnum::Built_In_Xnor}) {
        if (op != vifEnum::Built_In_Xnor || gAnalysis.languageIs93)
            implicit_Binary(op, inType, inType, inType, !array);
    }
    implicit_Unary(vifEnum::Built_In_Not, inType, !array);
    if (!array || !gAnalysis.languageIs93)
        return;
    // The right operand is the shift count, so it is INTEGER while the left operand and the result
    // keep the array type.
    for (int op : {vifEnum::Built_In_Sll, vifEnum::Built_In_Srl, vifEnum::Built_In_Sla,
                   vifEnum::Built_In_Sra, vifEnum::Built_In_Rol, vifEnum::Built_In_Ror})
        implicit_Binary(op, inType, gAnalysis.integerType, inType, false);
}

// Comparisons of arrays and records are marked globally static, those of other types locally
// static. Without booleanType neither operator is declared.
void sem_DeclareEqualityOperators(vifNode inType) {
    int kind = vif_KindOf(inType);
    bool isStatic = !implicit_IsArray(inType) && kind != va_record_type_decl;
    implicit_Binary(vifEnum::Equal, inType, inType, gAnalysis.booleanType, isStatic);
    implicit_Binary(vifEnum::Not_Equal, inType, inType, gAnalysis.booleanType, isStatic);
}

// Only arrays are told apart here, because sem_DeclarePredefinedOperators does not ask for
// ordering on records.
void sem_DeclareOrderingOperators(vifNode inType) {
    bool isStatic = !implicit_IsArray(inType);
    for (int op : {vifEnum::Less_Than, vifEnum::Less_Than_Or_Equal, vifEnum::Greater_Than,
                   vifEnum::Greater_Than_Or_Equal})
        implicit_Binary(op, inType, inType, gAnalysis.booleanType, isStatic);
}

// Exponentiation is not included: sem_DeclareUniversalTypes also calls this and leaves "**" out,
// while integer types add it separately.
void sem_DeclareIntegerOperators(vifNode inType) {
    implicit_Arithmetic(inType);
    implicit_Binary(vifEnum::Built_In_Mod, inType, inType, inType);
    implicit_Binary(vifEnum::Built_In_Rem, inType, inType, inType);
}

void sem_DeclareFloatingOperators(vifNode inType) {
    implicit_Arithmetic(inType);
}

// The exponent is INTEGER whatever the left type; the result has the left operand's type.
void sem_DeclareExponentOperator(vifNode inType) {
    implicit_Binary(vifEnum::Exponent, inType, gAnalysis.integerType, inType);
}

// A physical value can be scaled by INTEGER or REAL from either side, but divided by them only on
// the right. Dividing two values of the type gives a plain number: 10 ns / 2 ns is the universal
// integer 5. There is no product of two physical values.
void sem_DeclarePhysicalOperators(vifNode inType) {
    const AnalysisState &state = gAnalysis;
    implicit_Adding(inType);
    implicit_Binary(vifEnum::Multiply, state.integerType, inType, inType);
    implicit_Binary(vifEnum::Multiply, state.realType, inType, inType);
    implicit_Binary(vifEnum::Multiply, inType, state.integerType, inType);
    implicit_Binary(vifEnum::Multiply, inType, state.realType, inType);
    implicit_Binary(vifEnum::Divide, inType, state.integerType, inType);
    implicit_Binary(vifEnum::Divide, inType, state.realType, inType);
    implicit_Binary(vifEnum::Divide, inType, inType, state.universalIntegerType);
    implicit_Unary(vifEnum::Built_In_Abs, inType);
}

// The result is the array in all four forms, so for BIT_VECTOR two BIT operands also make a
// BIT_VECTOR. With a null element only the first form is declared, as the others lack an operand.
void sem_DeclareConcatenationOperators(vifNode inArray, vifNode inElement) {
    implicit_Binary(vifEnum::Concatenate, inArray, inArray, inArray, false);
    implicit_Binary(vifEnum::Concatenate, inArray, inElement, inArray, false);
    implicit_Binary(vifEnum::Concatenate, inElement, inArray, inArray, false);
    implicit_Binary(vifEnum::Concatenate, inElement, inElement, inArray, false);
}

// Chooses the operator groups by the kind of the type node. File types are not handled here; their
// subprograms come from sem_DeclareFileOperations, which also needs the type mark of the elements.
void sem_DeclarePredefinedOperators(vifNode inType) {
    const AnalysisState &state = gAnalysis;
    switch (vif_KindOf(inType)) {
    case va_enum_type_decl:
        // Recognised by node identity, so booleanType and bitType must be set before their
        // operators are declared. Other enumeration types get comparisons only.
        if (inType == state.booleanType || inType == state.bitType)
            sem_DeclareLogicalOperators(inType);
        sem_DeclareEqualityOperators(inType);
        sem_DeclareOrderingOperators(inType);
        break;
    case va_integer_type_decl:
        sem_DeclareEqualityOperators(inType);
        sem_DeclareOrderingOperators(inType);
        sem_DeclareIntegerOperators(inType);
        sem_DeclareExponentOperator(inType);
        break;
    case va_floating_type_decl:
        sem_DeclareEqualityOperators(inType);
        sem_DeclareOrderingOperators(inType);
        sem_DeclareFloatingOperators(inType);
        sem_DeclareExponentOperator(inType);
        break;
    case va_physical_type_decl:
        sem_DeclareEqualityOperators(inType);
        sem_DeclareOrderingOperators(inType);
        sem_DeclarePhysicalOperators(inType);
        break;
    case va_constrained_array_type_decl:
    case va_unconstrained_array_type_decl: {
        sem_DeclareEqualityOperators(inType);
        // An array of two or more dimensions keeps just "=" and "/="; concatenation, ordering and
        // logical operators need a single dimension.
        if (vifGet_has_dimension(inType) != 1)
            break;
        vifNode element = implicit_ElementType(inType);
        sem_DeclareConcatenationOperators(inType, element);
        int elementKind = vif_KindOf(element);
        // Ordering is given to arrays of integer or enumeration elements only, so an array of REAL
        // gets "=" and "&" but not "<".
        if (elementKind == va_integer_type_decl || elementKind == va_enum_type_decl)
            sem_DeclareOrderingOperators(inType);
        // The null test matters because booleanType or bitType may itself still be null, and a
        // null element would then compare equal to it.
        if (element != kVifNullNode && (element == state.booleanType || element == state.bitType))
            sem_DeclareLogicalOperators(inType);
        break;
    }
    case va_record_type_decl:
        sem_DeclareEqualityOperators(inType);
        break;
    case va_access_type_decl:
        sem_DeclareEqualityOperators(inType);
        // An access type also gets its DEALLOCATE here, so no separate call is needed for it.
        sem_DeclareDeallocate(inType);
        break;
    default:
        break;
    }
}

// Finds or makes the list of implicit declarations on first use, then appends. A current list that
// is not empty is used without looking at the scope, so it has to belong to currentConstruct.
void implicit_AppendDeclaration(vifNode inDeclaration) {
    vifList &list = gAnalysis.currentImplicitDeclarationList;
    vifNode scope = gAnalysis.currentConstruct;
    bool scopeHasList = vif_HasAttribute(scope, vifAttr_has_implicit_decl_s);
    // Resumes the list the scope already holds, so that earlier entries are kept when the current
    // list has been reset.
    if (list == kVifEmptyList && scopeHasList)
        list = vifGet_has_implicit_decl_s(scope);
    if (list == kVifEmptyList) {
        // The new list is stored on the scope before the append, so the scope and the analysis
        // state refer to the same list. A scope without the attribute leaves it in the state only.
        list = vif_NewList(va_ITEM);
        if (scopeHasList)
            vifSet_has_implicit_decl_s(scope, list);
    }
    vif_Append(list, va_ITEM, inDeclaration);
}

// Both types are made and stored in the state before any operator, since the mixed operators at
// the end need the two of them. booleanType must already be set, or the comparisons are skipped.
void sem_DeclareUniversalTypes() {
    AnalysisState &state = gAnalysis;
    vifNode universalInteger =
        implicit_DeclareUniversalType(va_univ_integer_type_decl, "_UNIVERSAL_INTEGER");
    state.universalIntegerType = universalInteger;
    vifNode universalReal =
        implicit_DeclareUniversalType(va_univ_real_type_decl, "_UNIVERSAL_REAL");
    state.universalRealType = universalReal;
    // Each type precedes its own operators in the implicit list; the mixed ones follow at the end.
    implicit_AppendDeclaration(universalInteger);
    sem_DeclareEqualityOperators(universalInteger);
    sem_DeclareOrderingOperators(universalInteger);
    sem_DeclareIntegerOperators(universalInteger);
    implicit_AppendDeclaration(universalReal);
    sem_DeclareEqualityOperators(universalReal);
    sem_DeclareOrderingOperators(universalReal);
    sem_DeclareFloatingOperators(universalReal);
    // Real and integer mix in either order for "*", but only real by integer for "/", each giving
    // a universal real.
    implicit_Binary(vifEnum::Multiply, universalReal, universalInteger, universalReal);
    implicit_Binary(vifEnum::Multiply, universalInteger, universalReal, universalReal);
    implicit_Binary(vifEnum::Divide, universalReal, universalInteger, universalReal);
}

// Under '87 this makes READ, WRITE and ENDFILE; under '93 it adds two FILE_OPEN overloads and
// FILE_CLOSE. inFileType is the type of F, inTypeMark that of the values read and written.
void sem_DeclareFileOperations(vifNode inFileType, vifNode inTypeMark) {
    const AnalysisState &state = gAnalysis;
    bool is93 = state.languageIs93;
    // F of READ, WRITE and ENDFILE: a variable under '87, a file object under '93.
    const int fileClass = is93 ? vifEnum::File_Object : vifEnum::Variable_Object;
    vifNode effective = sem_EffectiveConstraint(vifGet_has_constraint(inTypeMark));
    // READ gets LENGTH only when the elements are an unconstrained array, where the number of
    // elements read is not known from the type. With elements of type STRING it has F, VALUE and
    // LENGTH; with INTEGER just F and VALUE.
    bool withLength = state.naturalSubtype != kVifNullNode &&
                      vif_KindOf(effective) == va_non_constraint &&
                      vif_KindOf(vifGet_is_type(effective)) == va_unconstrained_array_type_decl;
    implicit_MakeSubprogram(
        va_implicit_proc_decl, "READ", kVifNullNode, [&](ImplicitSubprogram &ioRead) {
            // The mode of F follows the language: in for READ and out for WRITE under '87, inout
            // for both under '93.
            implicit_Parameter(ioRead, "F", inFileType,
                               is93 ? vifEnum::Inout_Mode : vifEnum::In_Mode, fileClass);
            implicit_Parameter(ioRead, "VALUE", inTypeMark, vifEnum::Out_Mode,
                               vifEnum::Variable_Object);
            if (withLength)
                implicit_Parameter(ioRead, "LENGTH", state.naturalSubtype, vifEnum::Out_Mode,
                                   vifEnum::Variable_Object);
        });
    implicit_MakeSubprogram(
        va_implicit_proc_decl, "WRITE", kVifNullNode, [&](ImplicitSubprogram &ioWrite) {
            implicit_Parameter(ioWrite, "F", inFileType,
                               is93 ? vifEnum::Inout_Mode : vifEnum::Out_Mode, fileClass);
            implicit_Parameter(ioWrite, "VALUE", inTypeMark, vifEnum::In_Mode,
                               vifEnum::Constant_Object);
        });
    implicit_MakeSubprogram(
        va_implicit_func_decl, "ENDFILE", state.booleanType, [&](ImplicitSubprogram &ioEndfile) {
            implicit_Parameter(ioEndfile, "F", inFileType, vifEnum::In_Mode, fileClass);
        });
    if (!is93)
        return;
    // READ, WRITE and ENDFILE already exist at this point, so the warning concerns only the open
    // and close procedures, whose parameters need these types.
    if (state.fileOpenKindType == kVifNullNode || state.fileOpenStatusType == kVifNullNode ||
        state.stringType == kVifNullNode) {
        msg_ReportAtNode(SEVERITY_WARNING, inFileType,
                         "Implicit subprograms have not been declared (STD.STANDARD is VHDL'87)");
        return;
    }
    // F, EXTERNAL_NAME and OPEN_KIND, whose default is the first literal of FILE_OPEN_KIND.
    auto openParameters = [&](ImplicitSubprogram &ioOpen) {
        implicit_Parameter(ioOpen, "F", inFileType, vifEnum::Out_Mode, vifEnum::File_Object);
        implicit_Parameter(ioOpen, "EXTERNAL_NAME", state.stringType, vifEnum::In_Mode,
                           vifEnum::Constant_Object);
        vifNode kind = implicit_Parameter(ioOpen, "OPEN_KIND", state.fileOpenKindType,
                                          vifEnum::In_Mode, vifEnum::Constant_Object);
        // The first literal is reached through the first cell of the list. If the list is empty,
        // OPEN_KIND simply has no default.
        vifList literals = vifGet_has_enumeral_s(state.fileOpenKindType);
        vifNode first = literals != kVifEmptyList && vif_Word(literals, 1) != 0
                            ? vif_Word(vif_Word(literals, 1), 3)
                            : kVifNullNode;
        if (first != kVifNullNode)
            vifSet_has_default(kind, sem_NewUsedObject(first, 0));
    };
    implicit_MakeSubprogram(va_implicit_proc_decl, "FILE_OPEN", kVifNullNode, openParameters);
    // The second overload puts STATUS before the shared parameters, which gives it a different
    // profile. The first call has already entered the designator, so this one finds it and joins
    // its overloads.
    implicit_MakeSubprogram(va_implicit_proc_decl, "FILE_OPEN", kVifNullNode,
                            [&](ImplicitSubprogram &ioOpen) {
                                implicit_Parameter(ioOpen, "STATUS", state.fileOpenStatusType,
                                                   vifEnum::Out_Mode, vifEnum::Variable_Object);
                                openParameters(ioOpen);
                            });
    implicit_MakeSubprogram(
        va_implicit_proc_decl, "FILE_CLOSE", kVifNullNode, [&](ImplicitSubprogram &ioClose) {
            implicit_Parameter(ioClose, "F", inFileType, vifEnum::Inout_Mode, vifEnum::File_Object);
        });
}

// Called for each access type by sem_DeclarePredefinedOperators. P is an inout variable, so the
// procedure can both read the access value and change it.
void sem_DeclareDeallocate(vifNode inAccessType) {
    implicit_MakeSubprogram(va_implicit_proc_decl, "DEALLOCATE", kVifNullNode,
                            [&](ImplicitSubprogram &ioDeallocate) {
                                implicit_Parameter(ioDeallocate, "P", inAccessType,
                                                   vifEnum::Inout_Mode, vifEnum::Variable_Object);
                            });
}
