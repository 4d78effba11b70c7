// Predefined attributes in expressions: the members and functions of the run time's value and
// signal classes (S.EVENT(), A.LENGTH(), T_IMAGE(X)), the implicit signals and quantities of
// 'DELAYED, 'DOT and their kin, and the bounds and direction of a range attribute's prefix.
#include <cstdio>
#include <vector>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Predefined attribute numbers.
enum : int32_t {
    // The values must equal what vifGet_has_attribute_number returns, since both switches below
    // compare against it. A number with no name here, such as 17, reaches a default branch:
    // WriteAttributeCall reports it as unsupported, while WriteSimpleAttribute writes it as a
    // plain member call.
    kAttributeLeft = 1,
    kAttributeRight = 2,
    kAttributeHigh = 3,
    kAttributeLow = 4,
    kAttributePos = 5,
    kAttributeVal = 6,
    kAttributeSucc = 7,
    kAttributePred = 8,
    kAttributeLeftof = 9,
    kAttributeRightof = 10,
    kAttributeRange = 11,
    kAttributeReverseRange = 12,
    kAttributeLength = 13,
    kAttributeDelayed = 14,
    kAttributeStable = 15,
    kAttributeQuiet = 16,
    kAttributeEvent = 18,
    kAttributeActive = 19,
    kAttributeLastEvent = 20,
    kAttributeLastActive = 21,
    kAttributeLastValue = 22,
    kAttributeAscending = 25,
    kAttributeImage = 26,
    kAttributeValue = 27,
    kAttributeReference = 33,
    kAttributeContribution = 34,
    kAttributeZoh = 35,
    kAttributeLtf = 36,
    kAttributeZtf = 37,
    kAttributeDot = 38,
    kAttributeInteg = 39,
    kAttributeAbove = 42,
    kAttributeRamp = 44,
    kAttributeSlew = 45,
};

// Tested first by WriteAttributePrefix and attributes_WriteRangePart: a prefix of one of these
// kinds is written by WriteObjectName and followed by a dot and a member.
bool attributes_IsObjectName(vifNode inNode) {
    return vhdl_IsKind(
        inNode, {va_allocated, va_general_used_object, va_indexed, va_selected_element, va_slice});
}

// The type a subtype leads to through its subtype indications.
vifNode attributes_BaseType(vifNode inDeclaration) {
    vifNode type = inDeclaration;
    // Each pass goes from a subtype to its constraint and on to the type named there, so a subtype
    // of a subtype of an integer type takes two passes. A node that is not a subtype comes back
    // unchanged.
    while (vhdl_IsKind(type, {va_general_subtype_decl, va_resolvable_subtype_decl}))
        type = vifGet_is_type(vifGet_has_constraint(type));
    return type;
}

bool attributes_IsScalarType(vifNode inType) {
    return vhdl_IsKind(inType, {va_enum_type_decl, va_integer_type_decl, va_floating_type_decl,
                                va_physical_type_decl});
}

// The range of dimension D of an array subtype's index constraint (the first when D is not a
// value the analyser folded).
vifNode attributes_SubtypeRange(vifNode inSubtype, vifNode inDimension) {
    // The index constraint must be the subtype's own; the search does not go on to the subtype it
    // is based on.
    vifNode constraint = vifGet_has_constraint(inSubtype);
    if (!vhdl_IsKind(constraint, {va_index_constraint}))
        vhdl_FailBadNode(constraint, VHDL_HERE);
    int32_t dimension = 1;
    // The attribute is tested before it is read, because not every expression node carries a
    // value. A value that is not a 32-bit integer is passed over too, and the dimension stays 1.
    vifNode value = inDimension != kVifNullNode && vif_HasAttribute(inDimension, vifAttr_has_value)
                        ? vifGet_has_value(inDimension)
                        : kVifNullNode;
    if (vhdl_IsKind(value, {va_int_32_value}))
        dimension = vifGet_has_int_32(value);
    vifList ranges = vifGet_has_index_range_s(constraint);
    vifItem item = ranges != kVifEmptyList ? vifListFirst(ranges) : 0;
    // Dimension 2 takes one step and ends on the second range. Dimension 3 of a two-dimensional
    // subtype runs off the list, leaves item at 0 and fails below, as an empty list does.
    for (; item != 0 && dimension > 1; dimension--)
        item = vifItemNext(item);
    if (item == 0)
        vhdl_FailBadNode(constraint, VHDL_HERE);
    vifNode range = vifItemNode(item);
    // A range given through a subtype is replaced by that indication's constraint, because the
    // caller tells ascending from descending by the kind of the node it gets back.
    return vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range;
}

} // namespace

// Takes only references that carry an argument; the form without one belongs to
// WriteSimpleAttribute. The result is either a member call on the prefix or the bare name of an
// implicit object. Calls nest through WriteAttributePrefix, which comes back here when the prefix
// is itself such a reference.
void VHDL_Compiler::WriteAttributeCall(vifNode inAttribute, vifNode inContext) {
    vhdl_CheckNodeKindIn(inAttribute, {va_indexed_attribute_ref, va_assoc_attribute_ref},
                         VHDL_HERE);
    vifNode declaration = vifGet_has_attribute(inAttribute);
    if (!vhdl_IsKind(declaration, {va_pre_defined_att_decl})) {
        // The message has to go out before the throw, as the exception carries no text of its own.
        KORVA_Error("unsupported user-defined attribute (internal error at %s:%d)\n", VHDL_HERE);
        throw VHDL_InternalError();
    }
    int32_t number = vifGet_has_attribute_number(declaration);
    std::string name = vhdl_SimpleName(declaration);
    vifNode prefix = vifGet_has_attribute_prefix(inAttribute);
    switch (number) {
    case kAttributeLeft:
    case kAttributeRight:
    case kAttributeHigh:
    case kAttributeLow:
    case kAttributePos:
    case kAttributeVal:
    case kAttributeSucc:
    case kAttributePred:
    case kAttributeLeftof:
    case kAttributeRightof:
    case kAttributeRange:
    case kAttributeReverseRange:
    case kAttributeLength:
    case kAttributeStable:
    case kAttributeQuiet:
    case kAttributeEvent:
    case kAttributeActive:
    case kAttributeLastEvent:
    case kAttributeLastActive:
    case kAttributeLastValue:
    case kAttributeAscending:
    case kAttributeImage:
    case kAttributeValue: {
        // The prefix writer also puts the separator, a dot or an underscore, so the member's name
        // can follow at once.
        WriteAttributePrefix(prefix, inContext);
        fprintf(mStream, "%s(", name.c_str());
        // An indexed reference holds one argument and an associated one a list. An empty list
        // still gives a valid call with "()".
        if (vhdl_IsKind(inAttribute, {va_indexed_attribute_ref})) {
            WriteExpression(vifGet_has_index(inAttribute), inContext, kVifNullNode);
        } else {
            vifList parameters = vifGet_has_index_exp_s(inAttribute);
            bool first = true;
            for (vifItem item = parameters != kVifEmptyList ? vifListFirst(parameters) : 0;
                 item != 0; item = vifItemNext(item), first = false) {
                if (!first)
                    fputs(", ", mStream);
                WriteExpression(vifItemNode(item), inContext, kVifNullNode);
            }
        }
        fputc(')', mStream);
        return;
    }
    case kAttributeDelayed:
    case kAttributeZoh:
    case kAttributeLtf:
    case kAttributeZtf:
    case kAttributeRamp:
    case kAttributeSlew: {
        // The implicit signal or quantity of this reference.
        long reference = vhdl_GeneratedIndex(inAttribute);
        // For a signal S whose reference has index 7, 'DELAYED gives S_DELAYED_7. The attribute's
        // argument is not written, since the name refers to an object that exists already.
        if (vhdl_IsKind(prefix, {va_general_used_object})) {
            WriteObjectName(prefix, inContext, false, false, false, false);
            fprintf(mStream, "_%s_%ld", name.c_str(), reference);
        } else if (vhdl_IsKind(prefix, {va_indexed, va_selected_element})) {
            // The base object's implicit object, indexed or selected as the prefix is.
            fprintf(mStream, "%s_%s_%ld", vhdl_GeneratedName(vifGet_has_base_obj_def(prefix)),
                    name.c_str(), reference);
            // Asks for the suffix alone, because the base name is already part of the text just
            // written; the full name would repeat it.
            WriteObjectName(prefix, inContext, false, false, true, false);
        } else {
            vhdl_FailBadNode(prefix, VHDL_HERE);
        }
        return;
    }
    case kAttributeAbove:
        // The name is built from the object behind the prefix, so the reference's index is what
        // keeps two uses on one object apart, as in X_ABOVE_3 and X_ABOVE_4.
        fprintf(mStream, "%s_ABOVE_%ld", vhdl_SimpleName(vhdl_PrefixObject(prefix)).c_str(),
                static_cast<long>(vhdl_GeneratedIndex(inAttribute)));
        return;
    default:
        vhdl_FailUnsupported(inAttribute, "unsupported pre-defined attribute");
    }
}

void VHDL_Compiler::WriteSimpleAttribute(vifNode inAttribute, vifNode inContext) {
    vhdl_CheckNodeKind(inAttribute, va_simple_attribute_ref, VHDL_HERE);
    vifNode declaration = vifGet_has_attribute(inAttribute);
    if (!vhdl_IsKind(declaration, {va_pre_defined_att_decl}))
        vhdl_FailBadNode(declaration, VHDL_HERE);
    int32_t number = vifGet_has_attribute_number(declaration);
    std::string name = vhdl_SimpleName(declaration);
    vifNode prefix = vifGet_has_attribute_prefix(inAttribute);
    // An empty string outside the previous-value mode lets the same write statements serve both
    // modes.
    const char *previous = mPreviousValueMode ? "mM1_" : "";
    switch (number) {
    case kAttributeLastEvent:
        // The subtype of the reference becomes part of the member's name: with a subtype TIME,
        // S'LAST_EVENT is written as S.LAST_EVENT_TIME().
        fputs(previous, mStream);
        WriteAttributePrefix(prefix, inContext);
        fprintf(mStream, "%s_%s()", name.c_str(),
                vhdl_SimpleName(vifGet_is_subtype(vifGet_has_constraint(inAttribute))).c_str());
        return;
    case kAttributeReference:
    case kAttributeContribution:
    case kAttributeDot:
    case kAttributeInteg: {
        if (vhdl_IsKind(prefix, {va_general_used_object})) {
            vifNode object = vifGet_has_obj_def(prefix);
            // The parent path comes first and mM1_ after it, because the marker belongs to the
            // member's own name and not to the path that leads to it.
            vhdl_WriteParentPath(mStream, inContext, object);
            fprintf(mStream, "%s%s_%s", previous, vhdl_GeneratedName(object), name.c_str());
            return;
        }
        if (!vhdl_IsKind(prefix, {va_indexed, va_selected_element}))
            vhdl_FailBadNode(prefix, VHDL_HERE);
        // The implicit quantity exists for the whole base object, so its name is written first and
        // the prefix's indexes and selections are applied to it afterwards.
        vifNode object = vifGet_has_base_obj_def(prefix);
        vhdl_WriteParentPath(mStream, inContext, object);
        fprintf(mStream, "%s%s_%s", previous, vhdl_GeneratedName(object), name.c_str());
        // The suffixes of the prefix chain, the innermost first.
        std::vector<vifNode> chain;
        // The walk starts at the outermost suffix, so for Q(1).R the chain holds .R and then (1).
        // Writing it in reverse gives the suffix for (1) before the one for .R, behind the
        // implicit quantity's name.
        for (vifNode link = prefix; vhdl_IsKind(link, {va_indexed, va_selected_element});
             link = vifGet_has_prefix(link))
            chain.push_back(link);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            WriteObjectName(*link, inContext, false, false, true, false);
        return;
    }
    default:
        // The remaining attributes become member calls without arguments, S'EVENT being written as
        // S.EVENT().
        fputs(previous, mStream);
        WriteAttributePrefix(prefix, inContext);
        fprintf(mStream, "%s()", name.c_str());
        return;
    }
}

// Every branch that succeeds ends with the separator, so callers must write the member's name next
// and add no dot themselves.
void VHDL_Compiler::WriteAttributePrefix(vifNode inPrefix, vifNode inContext) {
    if (attributes_IsObjectName(inPrefix)) {
        WriteObjectName(inPrefix, inContext, false, false, false, false);
        fputc('.', mStream);
    } else if (vhdl_IsKind(inPrefix, {va_func_call})) {
        WriteFunctionCall(inPrefix, inContext);
        fputc('.', mStream);
    } else if (vhdl_IsKind(inPrefix, {va_indexed_attribute_ref, va_assoc_attribute_ref})) {
        // Handles an attribute of an attribute: S'DELAYED(T)'EVENT first writes the implicit
        // signal's name and then a dot for EVENT.
        WriteAttributeCall(inPrefix, inContext);
        fputc('.', mStream);
    } else if (vhdl_IsKind(inPrefix, {va_general_named_entity})) {
        vifNode named = vifGet_has_named_entity_def(inPrefix);
        // A constrained array type is addressed like an object, with a dot. Other named entities
        // use functions whose names begin with the type's name, as in T_IMAGE(X).
        fprintf(mStream, vhdl_IsKind(named, {va_constrained_array_type_decl}) ? "%s." : "%s_",
                vhdl_GeneratedName(named));
    } else {
        vhdl_FailBadNode(inPrefix, VHDL_HERE);
    }
}

namespace {

// The values index kMembers in attributes_WriteRangePart, so both must keep the same order.
enum RangePart { kRangeLeft, kRangeRight, kRangeAscending };

// One bound, or the direction, of a range attribute's prefix for dimension D.
void attributes_WriteRangePart(VHDL_Compiler &inCompiler, RangePart inPart, vifNode inPrefix,
                               vifNode inDimension, vifNode inContext) {
    FILE *stream = inCompiler.mStream;
    static const char *const kMembers[] = {"LEFT", "RIGHT", "ASCENDING"};
    // Writes straight to the stream, so it must be called between the opening and the closing
    // parenthesis. Without a dimension the first one is meant, hence 1L.
    auto dimension = [&] {
        if (inDimension != kVifNullNode)
            inCompiler.WriteExpression(inDimension, inContext, kVifNullNode);
        else
            fputs("1L", stream);
    };
    // For an object or a function result the bounds are left to the run time: the left bound of
    // A'RANGE(2) is asked as A.LEFT with the dimension as its argument.
    if (attributes_IsObjectName(inPrefix) || vhdl_IsKind(inPrefix, {va_func_call})) {
        if (vhdl_IsKind(inPrefix, {va_func_call}))
            inCompiler.WriteFunctionCall(inPrefix, inContext);
        else
            inCompiler.WriteObjectName(inPrefix, inContext, false, false, false, false);
        fprintf(stream, ".%s(", kMembers[inPart]);
        dimension();
        fputc(')', stream);
        return;
    }
    if (!vhdl_IsKind(inPrefix, {va_general_named_entity}))
        vhdl_FailBadNode(inPrefix, VHDL_HERE);
    vifNode named = vifGet_has_named_entity_def(inPrefix);
    const char *name = vhdl_GeneratedName(named);
    if (vhdl_IsKind(named, {va_constrained_array_type_decl})) {
        fprintf(stream, "%s.%s(", name, kMembers[inPart]);
        dimension();
        fputc(')', stream);
    } else if (vhdl_IsKind(named, {va_enum_type_decl})) {
        // The bounds are the first and last literals in declaration order, and an enumeration type
        // always ascends, so its direction is a constant.
        vifList literals = vifGet_has_enumeral_s(named);
        if (inPart == kRangeAscending)
            fputs("true", stream);
        else
            inCompiler.WriteEnumerationLiteralValue(
                stream,
                vifItemNode(inPart == kRangeLeft ? vifListFirst(literals) : vifListLast(literals)));
    } else if (vhdl_IsKind(named,
                           {va_integer_type_decl, va_floating_type_decl, va_physical_type_decl})) {
        // The bounds are written from the type's own constraint, but the direction is asked of the
        // generated function. The dimension plays no part for a scalar.
        if (inPart == kRangeLeft)
            inCompiler.WriteConstraintLeft(vifGet_has_constraint(named), inContext);
        else if (inPart == kRangeRight)
            inCompiler.WriteConstraintRight(vifGet_has_constraint(named), inContext);
        else
            fprintf(stream, "%s_ASCENDING()", name);
    } else if (attributes_IsScalarType(attributes_BaseType(named))) {
        // The scalar subtype classes answer without a dimension.
        fprintf(stream, "%s_%s()", name, kMembers[inPart]);
    } else if (vhdl_IsKind(named, {va_general_subtype_decl, va_resolvable_subtype_decl})) {
        // An array subtype: the bounds of its index constraint.
        vifNode range = attributes_SubtypeRange(named, inDimension);
        // For a range 7 downto 0 the three parts are 7, 0 and false. The direction is read off the
        // constraint's kind, so a range of neither kind fails here although its bounds might be
        // written.
        if (inPart == kRangeLeft)
            inCompiler.WriteConstraintLeft(range, inContext);
        else if (inPart == kRangeRight)
            inCompiler.WriteConstraintRight(range, inContext);
        else if (vhdl_IsKind(range, {va_ascending_range_constraint}))
            fputs("true", stream);
        else if (vhdl_IsKind(range, {va_descending_range_constraint}))
            fputs("false", stream);
        else
            vhdl_FailBadNode(range, VHDL_HERE);
    } else {
        vhdl_FailBadNode(named, VHDL_HERE);
    }
}

} // namespace

// This and the two members below give other writers access to the file-local function. A null
// dimension node stands for an attribute written without one.
void VHDL_Compiler::WriteRangeLeft(vifNode inPrefix, vifNode inDimension, vifNode inContext) {
    attributes_WriteRangePart(*this, kRangeLeft, inPrefix, inDimension, inContext);
}

void VHDL_Compiler::WriteRangeRight(vifNode inPrefix, vifNode inDimension, vifNode inContext) {
    attributes_WriteRangePart(*this, kRangeRight, inPrefix, inDimension, inContext);
}

void VHDL_Compiler::WriteRangeAscending(vifNode inPrefix, vifNode inDimension, vifNode inContext) {
    attributes_WriteRangePart(*this, kRangeAscending, inPrefix, inDimension, inContext);
}
