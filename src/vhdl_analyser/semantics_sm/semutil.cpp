// Types under interpretations: by the kind of the expression, down its prefixes; and the type
// checks of associations whose formal or actual is a conversion.
#include "vhdl_analyser/semantics_sm/semutil.h"

#include <string>

#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The designated type of an access type, any other type itself.
vifNode semutil_ThroughAccess(vifNode inType) {
    return vif_KindOf(inType) == va_access_type_decl ? vifGet_has_value_type(inType) : inType;
}

// The constraint of an array type's element subtype, through an access type.
vifNode semutil_ElementConstraint(vifNode inArray) {
    vifNode array = semutil_ThroughAccess(inArray);
    if (!vif_HasAttribute(array, vifAttr_has_elem_subtype))
        return kVifNullNode;
    vifNode element = vifGet_has_elem_subtype(array);
    return element != kVifNullNode ? vifGet_has_constraint(element) : kVifNullNode;
}

// The element declaration a selected name names in the record type (through an access type).
vifNode semutil_RecordElement(vifNode inRecord, vifNode inSelected) {
    vifNode record = semutil_ThroughAccess(inRecord);
    vifNode suffix = vifGet_has_suffix(inSelected);
    if (record == kVifNullNode || suffix == kVifNullNode)
        return kVifNullNode;
    // The suffix of a name whose prefix is still open is a placeholder holding the text.
    SymbolEntry id = vifGet_has_id(suffix);
    const char *name = id != kVifNullNode ? vif_Text(vifGet_has_simple_name(id))
                                          : vif_Text(vifGet_has_tmp(suffix));
    SymbolEntry element = symtab_Find(vifGet_has_id(record), name);
    return element != kVifNullNode ? vifGet_has_def(element) : kVifNullNode;
}

// The source lines each query names for the kinds it does not handle.
struct T_SemutilLines {
    int notImplemented, allocator, aggregate, object, other;
};
const T_SemutilLines kObjectLines = {296, 298, 306, 309, 311};
const T_SemutilLines kTypeLines = {200, 202, 205, 208, 210};

// The kinds that no type query reaches while an expression is overloaded: all fatal.
void semutil_Unreachable(int inKind, const T_SemutilLines &inLines) {
    switch (inKind) {
    case va_indexed_attribute_ref:
    case va_null_literal:
    case va_numeric_value:
    case va_qualified:
    case va_simple_attribute_ref:
    case va_type_conversion:
        sem_RuleNotImplemented("semantics_sm/semutil", inLines.notImplemented);
        return;
    case va_allocator:
        sem_RuleNotInRelease("semantics_sm/semutil", inLines.allocator);
        return;
    default:
        if (vif_IsMember(va_AGGREGATE, inKind))
            sem_RuleNotInRelease("semantics_sm/semutil", inLines.aggregate);
        else
            sem_RuleNotImplemented("semantics_sm/semutil", vif_IsMember(va_OBJECT_ITEM, inKind)
                                                               ? inLines.object
                                                               : inLines.other);
    }
}

bool semutil_IsInterfaceObject(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_generic_param_decl || kind == va_port_decl || kind == va_subp_param_decl;
}

// The object a name in a formal or actual part names: a used object's declaration, a composite
// name's base object.
vifNode semutil_NamedObject(vifNode inName) {
    switch (vif_KindOf(inName)) {
    case va_general_used_object:
        return vifGet_has_obj_def(inName);
    case va_indexed:
    case va_selected_element:
    case va_slice:
        return vifGet_has_base_obj_def(inName);
    default:
        return inName;
    }
}

// The first association's actual of a call, the first index expression of an indexed call, the
// converted expression of a type conversion.
vifNode semutil_ConversionArgument(vifNode inPart) {
    switch (vif_KindOf(inPart)) {
    case va_func_call: {
        vifNode association = vif_FirstElement(vifGet_has_assoc_s(inPart));
        return association != kVifNullNode ? vifGet_has_actual(association) : kVifNullNode;
    }
    case va_indexed_func_call:
        return vif_FirstElement(vifGet_has_index_exp_s(inPart));
    case va_type_conversion:
        return vifGet_has_converted_exp(inPart);
    default:
        return kVifNullNode;
    }
}

// The type a side of an association has: its own, or under the interpretation being tried.
vifNode semutil_SideType(vifNode inSide, vifNode inInterpretation) {
    return inInterpretation != kVifNullNode ? semutil_DenotedObject(inSide, inInterpretation)
                                            : sem_TypeOfNode(inSide);
}

// An argument (null passes) matches the type of the other side.
bool semutil_ArgumentFits(vifNode inArgument, vifNode inOtherType) {
    return inArgument == kVifNullNode ||
           (inOtherType != kVifNullNode &&
            sem_TypesMatch(inArgument, vifGet_has_constraint(inOtherType)));
}

} // namespace

namespace {

// The walk shared by both queries: the constraint of the expression under the interpretation,
// the fatal messages naming the query's lines.
// The expressions that have the interpretation's own subtype: operations, calls, names, literals.
bool semutil_TakesInterpretation(int inKind) {
    switch (inKind) {
    case va_binary_operation:
    case va_unary_operation:
    case va_func_call:
    case va_general_used_object:
    case va_char_literal_decl:
    case va_enum_literal_decl:
        return true;
    default:
        return false;
    }
}

vifNode semutil_Denoted(vifNode inExpression, vifNode inInterpretation,
                        const T_SemutilLines &inLines) {
    int kind = vif_KindOf(inExpression);
    if (semutil_TakesInterpretation(kind))
        return sem_ConstraintOf(inInterpretation);
    switch (kind) {
    case va_allocated: {
        vifNode prefix = semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation);
        return vif_KindOf(prefix) == va_access_type_decl ? vifGet_has_value_constraint(prefix)
                                                         : kVifNullNode;
    }
    case va_indexed:
        return semutil_ElementConstraint(
            semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation));
    case va_indexed_func_call:
        if (vif_KindOf(inInterpretation) != va_indexed_func_decl)
            return sem_ConstraintOf(inInterpretation);
        return semutil_ElementConstraint(sem_TypeOfNode(vifGet_has_func_name(inInterpretation)));
    case va_selected_element:
        return sem_ConstraintOf(semutil_RecordElement(
            semutil_DenotedObject(vifGet_has_prefix(inExpression), inInterpretation),
            inExpression));
    case va_slice: {
        vifNode prefix = vifGet_has_prefix(inExpression);
        vifNode type = semutil_DenotedObject(prefix, inInterpretation);
        if (vif_KindOf(type) == va_access_type_decl)
            return vifGet_has_value_constraint(type);
        return semutil_Denoted(prefix, inInterpretation, inLines);
    }
    default:
        semutil_Unreachable(kind, inLines);
        return kVifNullNode;
    }
}

} // namespace

vifNode semutil_DenotedObject(vifNode inExpression, vifNode inInterpretation) {
    // The interpretation's own type (for an indexed function call, the type of the element).
    if (semutil_TakesInterpretation(vif_KindOf(inExpression)))
        return sem_TypeOfNode(inInterpretation);
    vifNode constraint = semutil_Denoted(inExpression, inInterpretation, kObjectLines);
    return constraint != kVifNullNode ? sem_TypeOfNode(constraint) : kVifNullNode;
}

vifNode semutil_DenotedType(vifNode inExpression, vifNode inInterpretation) {
    return semutil_Denoted(inExpression, inInterpretation, kTypeLines);
}

vifNode sem_SingleConversionArgument(vifNode inPart) {
    vifNode argument = semutil_ConversionArgument(inPart);
    return argument != kVifNullNode && !sem_IsOverloaded(argument) ? argument : kVifNullNode;
}

bool sem_IsFormalConversion(vifNode inPart) {
    int kind = vif_KindOf(inPart);
    return kind == va_func_call || kind == va_type_conversion;
}

vifNode sem_ConvertedFormal(vifNode inPart) {
    return sem_IsFormalConversion(inPart) ? sem_SingleConversionArgument(inPart) : inPart;
}

vifNode sem_InterfaceObjectOfFormal(vifNode inFormal) {
    vifNode object = semutil_IsInterfaceObject(inFormal) ? inFormal : kVifNullNode;
    switch (vif_KindOf(inFormal)) {
    case va_general_used_object:
    case va_indexed:
    case va_selected_element:
    case va_slice:
        object = semutil_NamedObject(inFormal);
        break;
    case va_func_call:
    case va_indexed_func_call:
    case va_type_conversion:
        object = semutil_NamedObject(semutil_ConversionArgument(inFormal));
        break;
    default:
        break;
    }
    return semutil_IsInterfaceObject(object) ? object : kVifNullNode;
}

void sem_ReportAssociationTypeMismatch(vifNode inFormalSide, vifNode inActualSide) {
    int kind = vif_KindOf(inFormalSide);
    std::string formal =
        kind == va_general_used_object || vif_IsMember(va_OBJECT_ITEM, kind)
            ? lstasso1_InterfaceText(semutil_NamedObject(inFormalSide))
        : kind == va_func_call || kind == va_indexed_func_call || kind == va_type_conversion
            ? std::string("after conversion")
            : std::string("subelement");
    auto typeText = [](vifNode inSide) {
        vifNode type = sem_IsOverloaded(inSide) ? kVifNullNode : sem_TypeOfNode(inSide);
        return type != kVifNullNode ? msg_ExpandedName(type) : std::string();
    };
    msg_BeginGroup();
    msg_Report(SEVERITY_ERROR, msg_NodePosition(inActualSide),
               "Mismatch between type %s of formal %s and type %s of actual",
               typeText(inFormalSide).c_str(), formal.c_str(), typeText(inActualSide).c_str());
    msg_SemanticError(sem_InterfaceObjectOfFormal(inFormalSide),
                      "Formal %s is associated with actual of different type...", formal.c_str());
    msg_EndGroup();
}

int sem_CheckConversionTypes(vifNode inFormal, vifNode inFormalArgument, vifNode inActual,
                             vifNode inActualArgument, bool inReport) {
    int result = 1;
    // The three tests under a pair of interpretations (null: the side's own type); each failure
    // is recorded in the mask, test 1 in bit 0.
    auto tests = [&](vifNode inFormalMeaning, vifNode inActualMeaning, bool inFirst,
                     bool inSecond) {
        vifNode formalType = semutil_SideType(inFormal, inFormalMeaning);
        vifNode actualType = semutil_SideType(inActual, inActualMeaning);
        int failed = 0;
        if (inFirst && !semutil_ArgumentFits(inFormalArgument, actualType))
            failed |= 1;
        if (inSecond && !semutil_ArgumentFits(inActualArgument, formalType))
            failed |= 2;
        bool bothConverted = inFormalArgument != kVifNullNode && inActualArgument != kVifNullNode;
        if (!bothConverted &&
            (formalType == kVifNullNode || actualType == kVifNullNode ||
             !sem_TypesMatch(vifGet_has_constraint(formalType), vifGet_has_constraint(actualType))))
            failed |= 4;
        return failed;
    };
    auto report = [&](int inFailed, std::initializer_list<int> inOrder) {
        if (!inReport)
            return;
        for (int test : inOrder) {
            if (!(inFailed & test))
                continue;
            if (test == 1)
                sem_ReportAssociationTypeMismatch(inFormalArgument, inActual);
            else if (test == 2)
                sem_ReportAssociationTypeMismatch(inFormal, inActualArgument);
            else
                sem_ReportAssociationTypeMismatch(inFormal, inActual);
        }
    };
    bool formalOverloaded = sem_IsOverloaded(inFormal);
    bool actualOverloaded = sem_IsOverloaded(inActual);
    if (!formalOverloaded && !actualOverloaded) {
        int failed = tests(kVifNullNode, kVifNullNode, true, true);
        report(failed, {2, 1, 4});
        return failed != 0 ? 0 : 1;
    }
    if (actualOverloaded != formalOverloaded) {
        // One side overloaded: the test of its argument once, then its candidates in order with
        // the two other tests (test 2 is the actual side's argument, test 1 the formal side's).
        int once = actualOverloaded ? 2 : 1;
        int first = tests(kVifNullNode, kVifNullNode, once == 1, once == 2) & once;
        report(first, {once});
        result = first != 0 ? 0 : 1;
        int failed = 0;
        bool passed = false;
        vif_ForEachElement(
            vifGet_has_tmp(actualOverloaded ? inActual : inFormal), [&](vifNode inMeaning) {
                if (passed)
                    return;
                failed = actualOverloaded ? tests(kVifNullNode, inMeaning, true, false) & 5
                                          : tests(inMeaning, kVifNullNode, false, true) & 6;
                passed = failed == 0;
            });
        if (passed)
            return result;
        report(failed, {3 - once, 4});
        return 0;
    }
    int failed = 0;
    bool passed = false;
    vif_ForEachElement(vifGet_has_tmp(inActual), [&](vifNode inActualMeaning) {
        vif_ForEachElement(vifGet_has_tmp(inFormal), [&](vifNode inFormalMeaning) {
            if (!passed) {
                failed = tests(inFormalMeaning, inActualMeaning, true, true);
                passed = failed == 0;
            }
        });
    });
    if (passed)
        return 1;
    report(failed, {1, 2, 4});
    return 0;
}
