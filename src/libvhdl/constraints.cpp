// Constraints and ranges in generated code: the bounds (L, R) and direction (A) of a range, the
// constructor arguments of constrained objects (one class per dimension), lengths, the loops of
// VHDL for loops and for-generate statements, and a generate parameter's offset from the low
// end of its range. An attribute range P'RANGE(D) or P'REVERSE_RANGE(D) takes a bound the
// analyser left open, and a direction it could not decide, from its prefix at run time.
#include <cstdio>
#include <string>
#include <vector>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// Direction() passes a direction stored on an attribute range through unconverted, so these
// numbers must match what vifGet_has_direction returns. The code that uses them tests for 1 and 2
// and treats any other value, not just 0, as undecided until run time.
enum : int32_t { kDirectionUnknown = 0, kAscending = 1, kDescending = 2 };

// These two kinds may leave a bound open, because RangeBounds can turn to their prefix. An open
// bound in a plain ascending or descending range is fatal.
bool constraints_IsAttributeRange(vifNode inRange) {
    return vhdl_IsKind(inRange,
                       {va_range_attribute_constraint, va_reverse_range_attribute_constraint});
}

// This test separates a single range from an index constraint or a non-constraint. RangeBounds
// refuses a node that fails it, so other kinds must be resolved to a range first.
bool constraints_IsRange(vifNode inRange) {
    return vhdl_IsKind(inRange, {va_ascending_range_constraint, va_descending_range_constraint}) ||
           constraints_IsAttributeRange(inRange);
}

// The ranges of an index constraint or of an unconstrained array type's index definitions.
std::vector<vifNode> constraints_IndexRanges(vifNode inNode) {
    std::vector<vifNode> ranges;
    vifList list = vifGet_has_index_range_s(inNode);
    // An index constraint without ranges gives an empty vector, which callers treat differently:
    // at(0) throws std::out_of_range, constraints_SingleRange refuses it, and the argument loops
    // write no range.
    if (list == kVifEmptyList)
        return ranges;
    for (vifItem item = vifListFirst(list); item != 0; item = vifItemNext(item)) {
        vifNode range = vifItemNode(item);
        // A subtype indicator is replaced by its constraint, which may be a non-constraint naming
        // an enumeration type, for example. Elements of the result are therefore not necessarily
        // ranges, and WriteRangeArguments accepts the other kinds too.
        ranges.push_back(vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range)
                                                                    : range);
    }
    return ranges;
}

// The one range of a constraint that loops and lengths take; more ranges are refused.
vifNode constraints_SingleRange(vifNode inNode, const char *inFile, int inLine) {
    std::vector<vifNode> ranges = constraints_IndexRanges(inNode);
    // The test is for exactly one range, so an empty list is refused as well. The caller passes
    // its own file and line through VHDL_HERE, which makes the message point at the construct that
    // needed a single range.
    if (ranges.size() != 1) {
        KORVA_Error("%s", vifFormatNodeMessage(inNode, "multiple ranges not yet supported (%s:%d)",
                                               inFile, inLine));
        throw VHDL_Unsupported();
    }
    return ranges[0];
}

// The declaration a non-constraint names, and whether it carries a constraint of its own.
bool constraints_HasOwnConstraint(vifNode inDeclaration) {
    // The bound, argument, length and loop writers follow vifGet_has_constraint of a named
    // declaration after this test. Enumeration types and unconstrained array types are absent on
    // purpose of those chains: they are handled from their literals and from their index
    // definitions.
    return vhdl_IsKind(inDeclaration, {va_integer_type_decl, va_floating_type_decl,
                                       va_physical_type_decl, va_constrained_array_type_decl,
                                       va_general_subtype_decl, va_resolvable_subtype_decl});
}

// The first and the last literal of an enumeration type.
vifNode constraints_Literal(vifNode inType, bool inLast) {
    // The first literal serves as the left bound and the last as the right, so an enumeration
    // range counts as ascending throughout. An empty literal list is fatal, since it would leave
    // no bound to write.
    vifList literals = vifGet_has_enumeral_s(inType);
    if (literals == kVifEmptyList)
        vhdl_FailBadNode(inType, VHDL_HERE);
    return vifItemNode(inLast ? vifListLast(literals) : vifListFirst(literals));
}

} // namespace

// ---- The bound forms of one range ----

namespace {

// L, R and A of a range; the attribute forms fall back on their prefix.
class RangeBounds {
public:
    // Checking the kind here lets the methods read range attributes without testing again. The
    // object keeps a reference to the compiler and writes straight to its stream, so the order of
    // calls is the order of the generated text.
    RangeBounds(VHDL_Compiler &inCompiler, vifNode inRange, vifNode inContext)
        : mCompiler(inCompiler), mRange(inRange), mContext(inContext) {
        if (!constraints_IsRange(inRange))
            vhdl_FailBadNode(inRange, VHDL_HERE);
        mReverse = vhdl_IsKind(inRange, {va_reverse_range_attribute_constraint});
    }

    // A reverse range swaps the prefix's ends. For a prefix of 7 downto 0, P'REVERSE_RANGE runs 0
    // to 7: Left() takes the prefix's right bound 0 and Right() its left bound 7. A bound the
    // analyser supplied is written as it stands, without a swap.
    void Left() { Bound(vifGet_has_left_bound(mRange), !mReverse); }
    void Right() { Bound(vifGet_has_right_bound(mRange), mReverse); }
    // The direction as text ("true", "false" or the run-time test).
    void Ascending() {
        int32_t direction = Direction();
        if (direction == kAscending || direction == kDescending) {
            fputs(direction == kAscending ? "true" : "false", mCompiler.mStream);
            return;
        }
        // The run-time test answers for the prefix, so a reverse range negates it. With the prefix
        // 7 downto 0 the test yields false, and the negation gives true for the reversed range 0
        // to 7.
        if (mReverse)
            fputc('!', mCompiler.mStream);
        PrefixAscending();
    }
    // The prefix's own ascending test, not negated for a reverse range.
    void PrefixAscending() {
        // This reads the attribute prefix, so it must be called for attribute ranges alone.
        // Callers get here when Direction() is undecided, which cannot happen for a plain range.
        mCompiler.WriteRangeAscending(vifGet_has_attribute_prefix(mRange), vifGet_has_index(mRange),
                                      mContext);
    }
    // Plain ranges carry their direction in the node kind. The stored direction of an attribute
    // range is taken as that of the range itself, already reversed for P'REVERSE_RANGE, so users
    // of the result do not negate it.
    int32_t Direction() const {
        if (vhdl_IsKind(mRange, {va_ascending_range_constraint}))
            return kAscending;
        if (vhdl_IsKind(mRange, {va_descending_range_constraint}))
            return kDescending;
        return vifGet_has_direction(mRange);
    }
    bool IsAttribute() const { return constraints_IsAttributeRange(mRange); }
    bool IsReverse() const { return mReverse; }

private:
    // A bound expression, or the prefix's left (right) bound when the analyser left it open.
    void Bound(vifNode inExpression, bool inPrefixLeft) {
        // An explicit expression has priority over the prefix. The two bounds are decided
        // separately, so one may come from the analyser and the other from the prefix at run time.
        if (inExpression != kVifNullNode) {
            mCompiler.WriteExpression(inExpression, mContext, kVifNullNode);
            return;
        }
        // A plain range has no prefix to fall back on, so a missing bound stops the translation
        // here.
        if (!IsAttribute())
            vhdl_FailBadNode(inExpression, VHDL_HERE);
        vifNode prefix = vifGet_has_attribute_prefix(mRange);
        vifNode dimension = vifGet_has_index(mRange);
        if (inPrefixLeft)
            mCompiler.WriteRangeLeft(prefix, dimension, mContext);
        else
            mCompiler.WriteRangeRight(prefix, dimension, mContext);
    }

    VHDL_Compiler &mCompiler;
    vifNode mRange;
    vifNode mContext;
    // Set once by the constructor. It picks the prefix end in Left() and Right(), and the negation
    // in Ascending().
    bool mReverse = false;
};

} // namespace

namespace {

// The left (right) bound of a constraint: of a range, of an index constraint's first range, of
// the declaration a non-constraint names.
void constraints_WriteBound(VHDL_Compiler &inCompiler, vifNode inConstraint, vifNode inContext,
                            bool inRight) {
    // The recursion keeps the side and the context while it walks from a named subtype through its
    // constraint to a range or an enumeration type.
    auto recurse = [&](vifNode inNext) {
        constraints_WriteBound(inCompiler, inNext, inContext, inRight);
    };
    if (constraints_IsRange(inConstraint)) {
        RangeBounds bounds(inCompiler, inConstraint, inContext);
        if (inRight)
            bounds.Right();
        else
            bounds.Left();
    } else if (vhdl_IsKind(inConstraint, {va_index_constraint})) {
        // Only the first dimension counts: for index ranges 3 downto 0 and 1 to 2 the left bound
        // written is 3 and the right bound 0. An empty list makes at(0) throw.
        recurse(constraints_IndexRanges(inConstraint).at(0));
    } else if (vhdl_IsKind(inConstraint, {va_non_constraint})) {
        // A subtype leads on to its own constraint, an unconstrained array to its first index
        // definition, and an enumeration to a literal. For literals A, B, C the left side writes
        // the value of A and the right side that of C.
        vifNode named = vifGet_is_subtype(inConstraint);
        if (constraints_HasOwnConstraint(named))
            recurse(vifGet_has_constraint(named));
        else if (vhdl_IsKind(named, {va_unconstrained_array_type_decl}))
            recurse(constraints_IndexRanges(named).at(0));
        else if (vhdl_IsKind(named, {va_enum_type_decl}))
            inCompiler.WriteEnumerationLiteralValue(inCompiler.mStream,
                                                    constraints_Literal(named, inRight));
        else
            vhdl_FailUnsupportedNode(named, VHDL_HERE);
    } else {
        vhdl_FailBadNode(inConstraint, VHDL_HERE);
    }
}

} // namespace

void VHDL_Compiler::WriteConstraintLeft(vifNode inConstraint, vifNode inContext) {
    constraints_WriteBound(*this, inConstraint, inContext, false);
}

void VHDL_Compiler::WriteConstraintRight(vifNode inConstraint, vifNode inContext) {
    constraints_WriteBound(*this, inConstraint, inContext, true);
}

namespace {

// The arguments of a list of index ranges: flat in aggregate-bounds mode, else the further
// dimensions as constructor calls of the dimension classes of the array type.
void constraints_WriteIndexArguments(VHDL_Compiler &inCompiler, vifNode inArrayType,
                                     const std::vector<vifNode> &inRanges, vifNode inContext) {
    // The call for the first dimension is left to the caller, so this opens and closes parentheses
    // for the later ones alone. Three ranges of T give L, R, A, then T_d2(L, R, A, then T_d1(L, R,
    // A)). The class suffix counts the dimensions that remain, including its own.
    FILE *stream = inCompiler.mStream;
    size_t count = inRanges.size();
    for (size_t position = 0; position < count; position++) {
        if (position > 0) {
            fputs(",\n", stream);
            if (!inCompiler.mAggregateBoundsMode)
                fprintf(stream, "%s_d%ld(", vhdl_GeneratedName(inArrayType),
                        static_cast<long>(count - position));
        }
        inCompiler.WriteRangeArguments(inRanges[position], inContext);
    }
    // The calls are nested, not side by side, so their closing parentheses come together at the
    // end. Starting at 1 matches the calls opened above; aggregate-bounds mode opened none.
    if (!inCompiler.mAggregateBoundsMode)
        for (size_t position = 1; position < count; position++)
            fputc(')', stream);
}

// Whether the constructor of an object of the type takes no element prototype.
bool constraints_TakesNoPrototype(vifNode inType) {
    // For these kinds WriteConstraintArguments stops after the ranges and does not ask for an
    // element subtype. The constructor call writer, in contrast, reads the element of a nature
    // through vifGet_has_elem_subnature.
    return vhdl_IsKind(
        inType, {va_general_subtype_decl, va_resolvable_subtype_decl, va_general_subnature_decl,
                 va_implicit_subnature_decl, va_constrained_array_nature_decl,
                 va_unconstrained_array_nature_decl, va_record_nature_decl, va_scalar_nature_decl});
}

} // namespace

void VHDL_Compiler::WriteRangeArguments(vifNode inRange, vifNode inContext) {
    // A range becomes three arguments without a class name around them. For 7 downto 0 these are
    // the left bound 7, the right bound 0 and the text false.
    if (constraints_IsRange(inRange)) {
        RangeBounds bounds(*this, inRange, inContext);
        bounds.Left();
        fputs(", ", mStream);
        bounds.Right();
        fputs(", ", mStream);
        bounds.Ascending();
    } else if (vhdl_IsKind(inRange, {va_index_constraint})) {
        // The constraint's subtype supplies the class name that the further dimensions are built
        // from, so it has to be the array type and not an element type.
        constraints_WriteIndexArguments(*this, vifGet_is_subtype(inRange),
                                        constraints_IndexRanges(inRange), inContext);
    } else if (vhdl_IsKind(inRange, {va_non_constraint})) {
        vifNode named = vifGet_is_subtype(inRange);
        if (constraints_HasOwnConstraint(named)) {
            WriteRangeArguments(vifGet_has_constraint(named), inContext);
        } else if (vhdl_IsKind(named, {va_enum_type_decl})) {
            // A whole enumeration type has no range node, so its arguments are made from its first
            // and last literal with the direction fixed to true.
            WriteEnumerationLiteralValue(mStream, constraints_Literal(named, false));
            fputs(", ", mStream);
            WriteEnumerationLiteralValue(mStream, constraints_Literal(named, true));
            fputs(", true", mStream);
        } else if (vhdl_IsKind(named, {va_unconstrained_array_type_decl})) {
            // An unconstrained array type holds its index definitions itself, so the same node
            // serves as the source of the ranges and of the class name.
            constraints_WriteIndexArguments(*this, named, constraints_IndexRanges(named),
                                            inContext);
        } else {
            vhdl_FailUnsupportedNode(named, VHDL_HERE);
        }
    } else {
        vhdl_FailBadNode(inRange, VHDL_HERE);
    }
}

// An array gives a full constructor call with its class name, whereas a range gives bare
// arguments. A caller that already wrote the opening of a call must therefore use
// WriteRangeArguments for an array instead.
void VHDL_Compiler::WriteConstraintArguments(vifNode inConstraint, vifNode inContext) {
    if (constraints_IsRange(inConstraint)) {
        WriteRangeArguments(inConstraint, inContext);
    } else if (vhdl_IsKind(inConstraint, {va_index_constraint})) {
        vifNode type = vifGet_is_subtype(inConstraint);
        const char *name = vhdl_GeneratedName(type);
        std::vector<vifNode> ranges = constraints_IndexRanges(inConstraint);
        // Each dimension's call stays open while the next is written. Two ranges of T open T( and
        // then T_d1(, so what follows the ranges lands in the innermost call.
        for (size_t position = 0; position < ranges.size(); position++) {
            if (position == 0)
                fprintf(mStream, "%s(\n", name);
            else
                fprintf(mStream, ",\n%s_d%ld(\n", name,
                        static_cast<long>(ranges.size() - position));
            WriteRangeArguments(ranges[position], inContext);
        }
        // The element's own constraint follows as the last argument of the innermost dimension.
        // The recursion handles arrays of arrays, whose element is again written as a full call.
        if (!constraints_TakesNoPrototype(type)) {
            fputs(", ", mStream);
            WriteConstraintArguments(vifGet_has_constraint(vifGet_has_elem_subtype(type)),
                                     inContext);
        }
        // One parenthesis per range, the outermost included, since this method opened that one
        // too. This differs from constraints_WriteIndexArguments, which closes one less.
        for (size_t position = 0; position < ranges.size(); position++)
            fputc(')', mStream);
    } else if (vhdl_IsKind(inConstraint, {va_non_constraint})) {
        WriteTypeConstructorArguments(vifGet_is_subtype(inConstraint), inContext);
    } else {
        vhdl_FailBadNode(inConstraint, VHDL_HERE);
    }
}

namespace {

// The constructor call of an object of a type or of a nature: the nature form follows the
// nature kinds where the type form follows the type kinds.
void constraints_WriteConstructorCall(VHDL_Compiler &inCompiler, vifNode inConstraint,
                                      vifNode inContext, bool inNature) {
    FILE *stream = inCompiler.mStream;
    auto recurse = [&](vifNode inNext) {
        constraints_WriteConstructorCall(inCompiler, inNext, inContext, inNature);
    };
    // A range ends the recursion with its bare arguments, without a class name, so a constrained
    // scalar contributes just L, R and A to the call around it.
    if (constraints_IsRange(inConstraint)) {
        inCompiler.WriteRangeArguments(inConstraint, inContext);
        return;
    }
    if (vhdl_IsKind(inConstraint, {va_index_constraint})) {
        vifNode type = vifGet_is_subtype(inConstraint);
        const char *name = vhdl_GeneratedName(type);
        std::vector<vifNode> ranges = constraints_IndexRanges(inConstraint);
        fprintf(stream, "%s(", name);
        for (size_t position = 0; position < ranges.size(); position++) {
            if (position > 0)
                fprintf(stream, ",\n%s_d%ld(", name, static_cast<long>(ranges.size() - position));
            inCompiler.WriteRangeArguments(ranges[position], inContext);
        }
        // The element's constructor goes inside the innermost dimension. A two-dimensional T with
        // the floating element type F gives T(L, R, A, T_d1(L, R, A, F())), where the last two
        // parentheses come from the closing loop.
        fputs(", ", stream);
        vifNode element =
            inNature ? vifGet_has_elem_subnature(type) : vifGet_has_elem_subtype(type);
        recurse(vifGet_has_constraint(element));
        for (size_t position = 0; position < ranges.size(); position++)
            fputc(')', stream);
        return;
    }
    if (!vhdl_IsKind(inConstraint, {va_non_constraint}))
        vhdl_FailBadNode(inConstraint, VHDL_HERE);
    // From here the choice depends on the named declaration alone. The kinds below are picked by
    // inNature, so one chain of tests serves both forms; a kind that matches none of them is
    // refused at the end.
    vifNode named = vifGet_is_subtype(inConstraint);
    int32_t array = inNature ? va_constrained_array_nature_decl : va_constrained_array_type_decl;
    int32_t unconstrained =
        inNature ? va_unconstrained_array_nature_decl : va_unconstrained_array_type_decl;
    int32_t record = inNature ? va_record_nature_decl : va_record_type_decl;
    int32_t scalar = inNature ? va_scalar_nature_decl : va_floating_type_decl;
    bool subtype = inNature
                       ? vhdl_IsKind(named, {va_general_subnature_decl, va_implicit_subnature_decl})
                       : vhdl_IsKind(named, {va_general_subtype_decl, va_implicit_subtype_decl});
    // These declarations write nothing themselves. The class name comes from the index constraint
    // reached through them, so a subtype of an array is built with the array type's class.
    if (vhdl_IsKind(named, {array}) || subtype) {
        recurse(vifGet_has_constraint(named));
    } else if (vhdl_IsKind(named, {scalar})) {
        fprintf(stream, "%s()", vhdl_GeneratedName(named));
    } else if (vhdl_IsKind(named, {record})) {
        fprintf(stream, "%s(", vhdl_GeneratedName(named));
        // Elements are written in list order, separated by commas, so that order must agree with
        // the parameters of the record's constructor. A record without elements gives an empty
        // argument list.
        vifList elements =
            inNature ? vifGet_has_nature_element_s(named) : vifGet_has_element_s(named);
        bool first = true;
        for (vifItem item = elements != kVifEmptyList ? vifListFirst(elements) : 0; item != 0;
             item = vifItemNext(item), first = false) {
            if (!first)
                fputs(", ", stream);
            recurse(vifGet_has_constraint(vifItemNode(item)));
        }
        fputc(')', stream);
    } else if (vhdl_IsKind(named, {unconstrained})) {
        // Unlike the index constraint case above, no element constructor follows the ranges here.
        // The parentheses still number one per range, because the outer call was opened here as
        // well.
        const char *name = vhdl_GeneratedName(named);
        std::vector<vifNode> ranges = constraints_IndexRanges(named);
        fprintf(stream, "%s(", name);
        for (size_t position = 0; position < ranges.size(); position++) {
            if (position > 0)
                fprintf(stream, ",\n%s_d%ld(", name, static_cast<long>(ranges.size() - position));
            inCompiler.WriteRangeArguments(ranges[position], inContext);
        }
        for (size_t position = 0; position < ranges.size(); position++)
            fputc(')', stream);
    } else {
        vhdl_FailUnsupportedNode(named, VHDL_HERE);
    }
}

} // namespace

void VHDL_Compiler::WriteTypeConstraintArguments(vifNode inConstraint, vifNode inContext) {
    constraints_WriteConstructorCall(*this, inConstraint, inContext, false);
}

void VHDL_Compiler::WriteNatureConstraintArguments(vifNode inConstraint, vifNode inContext) {
    constraints_WriteConstructorCall(*this, inConstraint, inContext, true);
}

// The length of a plain range is high minus low plus one: 0 to 3 gives 3 - 0 + 1, which is 4, and
// the null range 1 to 0 gives 0. This form has no parentheses around it, so surrounding text must
// not bind tighter than the sum.
void VHDL_Compiler::WriteConstraintLength(vifNode inConstraint, vifNode inContext) {
    if (vhdl_IsKind(inConstraint, {va_ascending_range_constraint})) {
        WriteConstraintRight(inConstraint, inContext);
        fputs(" - ", mStream);
        WriteConstraintLeft(inConstraint, inContext);
        fputs(" + 1", mStream);
    } else if (vhdl_IsKind(inConstraint, {va_descending_range_constraint})) {
        WriteConstraintLeft(inConstraint, inContext);
        fputs(" - ", mStream);
        WriteConstraintRight(inConstraint, inContext);
        fputs(" + 1", mStream);
    } else if (constraints_IsAttributeRange(inConstraint)) {
        // Taking the absolute difference avoids a direction test at run time: bounds 7 and 0 give
        // 8 in either order.
        fputs("(abs(", mStream);
        WriteConstraintLeft(inConstraint, inContext);
        fputs(" - ", mStream);
        WriteConstraintRight(inConstraint, inContext);
        fputs(") + 1)", mStream);
    } else if (vhdl_IsKind(inConstraint, {va_index_constraint})) {
        // The length is that of the first dimension, not the number of elements of the whole
        // array. Index ranges 0 to 3 and 0 to 1 give 4, not 8.
        WriteConstraintLength(constraints_IndexRanges(inConstraint).at(0), inContext);
    } else if (vhdl_IsKind(inConstraint, {va_non_constraint})) {
        vifNode named = vifGet_is_subtype(inConstraint);
        if (vhdl_IsKind(named, {va_enum_type_decl})) {
            // An enumeration whose first and last literals have the values 0 and 2 gives abs(0 -
            // 2) + 1, which is 3.
            fputs("(abs(", mStream);
            WriteEnumerationLiteralValue(mStream, constraints_Literal(named, false));
            fputs(" - ", mStream);
            WriteEnumerationLiteralValue(mStream, constraints_Literal(named, true));
            fputs(") + 1)", mStream);
        } else if (vhdl_IsKind(named, {va_unconstrained_array_type_decl})) {
            WriteConstraintLength(constraints_IndexRanges(named).at(0), inContext);
        } else if (constraints_HasOwnConstraint(named)) {
            WriteConstraintLength(vifGet_has_constraint(named), inContext);
        } else {
            // A named type without a range, such as a record, gives the length 0 here, where the
            // writers of bounds and range arguments would stop with an error.
            fputs("0", mStream);
        }
    } else {
        fputs("0", mStream);
    }
}

void VHDL_Compiler::WriteRangeLength(vifNode inRange, vifNode inContext) {
    // Further dimensions are refused here, whereas WriteConstraintLength takes the first of them
    // without complaint.
    if (vhdl_IsKind(inRange, {va_index_constraint})) {
        WriteRangeLength(constraints_SingleRange(inRange, VHDL_HERE), inContext);
        return;
    }
    RangeBounds bounds(*this, inRange, inContext);
    // The leading 1L makes the addition a long one even where the bounds have a narrower type, and
    // the outer parentheses let the text stand inside a larger expression.
    fputs("(1L + (", mStream);
    switch (bounds.Direction()) {
    case kAscending:
        bounds.Right();
        fputs(" - ", mStream);
        bounds.Left();
        break;
    case kDescending:
        bounds.Left();
        fputs(" - ", mStream);
        bounds.Right();
        break;
    default:
        fputs("(", mStream);
        bounds.PrefixAscending();
        fputs(" ? ", mStream);
        bounds.Right();
        fputs(" : ", mStream);
        bounds.Left();
        fputs(")\n - (", mStream);
        bounds.PrefixAscending();
        fputs(" ? ", mStream);
        bounds.Left();
        fputs(" : ", mStream);
        bounds.Right();
        fputs(")", mStream);
        break;
    }
    fputs("))", mStream);
}

namespace {

// The range a loop runs over: one range of an index constraint or of a named type; an
// enumeration type named without constraint is returned as its non-constraint.
vifNode constraints_LoopRange(vifNode inConstraint) {
    if (constraints_IsRange(inConstraint))
        return inConstraint;
    if (vhdl_IsKind(inConstraint, {va_index_constraint}))
        return constraints_SingleRange(inConstraint, VHDL_HERE);
    if (vhdl_IsKind(inConstraint, {va_non_constraint})) {
        vifNode named = vifGet_is_subtype(inConstraint);
        // An enumeration type has no range node to return. WriteForLoopHead recognises the
        // non-constraint and takes the bounds from the literals.
        if (vhdl_IsKind(named, {va_enum_type_decl}))
            return inConstraint;
        if (vhdl_IsKind(named, {va_unconstrained_array_type_decl}))
            return constraints_SingleRange(named, VHDL_HERE);
        // The recursion follows chains of subtypes. A subtype that adds no range to an enumeration
        // type ends at the enumeration's non-constraint; one that adds a range ends at that range.
        if (constraints_HasOwnConstraint(named))
            return constraints_LoopRange(vifGet_has_constraint(named));
        vhdl_FailUnsupportedNode(named, VHDL_HERE);
    }
    vhdl_FailUnsupportedNode(inConstraint, VHDL_HERE);
}

} // namespace

void VHDL_Compiler::WriteForLoopHead(vifNode inConstraint, vifNode inParameter,
                                     vifNode inStatement) {
    // The range is resolved before anything is written, so a constraint refused at this step
    // leaves no half-written loop head in the stream.
    vifNode range = constraints_LoopRange(inConstraint);
    // A loop that can suspend keeps its parameter in a member and tests its bounds each time;
    // otherwise it runs over a local with the bound it tests taken once.
    bool member = vhdl_StatementHasConcurrency(inStatement);
    const std::string p = vhdl_GeneratedName(inParameter);
    const char *name = p.c_str();
    FILE *out = mStream;
    // The extra block keeps the helper locals, such as the stored limit, out of the surrounding
    // scope, so two loops with the same parameter name can follow each other. WriteForLoopTail
    // closes it by the same test.
    if (!member)
        fputs("{\n", out);
    const char *declare = member ? "" : "long ";
    // Literal values are constants, so the limit is written straight into the test and needs no
    // local. The loop counts upwards because an enumeration's literals are taken in ascending
    // order.
    if (vhdl_IsKind(range, {va_non_constraint})) {
        vifNode type = vifGet_is_subtype(range);
        fprintf(out, "for (%s%s = ", declare, name);
        WriteEnumerationLiteralValue(out, constraints_Literal(type, false));
        fprintf(out, "; %s <= ", name);
        WriteEnumerationLiteralValue(out, constraints_Literal(type, true));
        fprintf(out, "; ++%s) {\n", name);
        return;
    }
    RangeBounds bounds(*this, range, inParameter);
    int32_t direction = bounds.Direction();
    if (direction == kAscending || direction == kDescending) {
        bool up = direction == kAscending;
        const char *compare = up ? "<=" : ">=";
        const char *step = up ? "++" : "--";
        // The limit is written into the loop's test here instead of a local, because a local would
        // not survive the suspension and the later return into the loop.
        if (member) {
            fprintf(out, "for (%s = ", name);
            bounds.Left();
            fprintf(out, "; %s %s ", name, compare);
            bounds.Right();
            fprintf(out, "; %s%s) {\n", step, name);
        } else {
            // A plain descending range names its limit after the left-hand side it stops at.
            const char *suffix = !up && !bounds.IsAttribute() ? "lb" : "rb";
            // For i over 7 downto 0 this gives i_lb = 0 and a loop from 7 while i >= i_lb,
            // stepping with --i. A null range such as 3 downto 5 fails the first test, so the body
            // does not run.
            fprintf(out, "long %s_%s = ", name, suffix);
            bounds.Right();
            fprintf(out, ";\nfor (long %s = ", name);
            bounds.Left();
            fprintf(out, "; %s %s %s_%s; %s%s) {\n", name, compare, name, suffix, step, name);
        }
        return;
    }
    // A direction known only at run time: the reverse form swaps the tests and the steps.
    bool reverse = bounds.IsReverse();
    const char *forward = reverse ? ">=" : "<=";
    const char *backward = reverse ? "<=" : ">=";
    const char *first = reverse ? "--" : "++";
    const char *second = reverse ? "++" : "--";
    if (member) {
        // The direction test appears twice, in the condition and in the step, and both must use
        // the same prefix test or the loop could step away from its limit.
        fprintf(out, "for (%s = ", name);
        bounds.Left();
        fputs("; (", out);
        bounds.PrefixAscending();
        fprintf(out, " ? (%s %s ", name, forward);
        bounds.Right();
        fprintf(out, ") : (%s %s ", name, backward);
        bounds.Right();
        fputs(")); (", out);
        bounds.PrefixAscending();
        fprintf(out, " ? %s%s : %s%s)) {\n", first, name, second, name);
    } else {
        // The direction and the limit are stored before the loop starts, so the prefix is not
        // asked again on each pass. Both locals live in the block opened above.
        fprintf(out, "bool %s_ascending = ", name);
        bounds.PrefixAscending();
        fprintf(out, ";\nlong %s_rb = ", name);
        bounds.Right();
        fprintf(out, ";\nfor (long %s = ", name);
        bounds.Left();
        fprintf(out,
                "; (%s_ascending ? (%s %s %s_rb) : (%s %s %s_rb)); (%s_ascending ? %s%s : "
                "%s%s)) {\n",
                name, name, forward, name, name, backward, name, name, first, name, second, name);
    }
}

void VHDL_Compiler::WriteForLoopTail(vifNode inConstraint, vifNode, vifNode inStatement) {
    // The result is dropped; the call repeats the head's checks, so a constraint the head refuses
    // is refused here too.
    constraints_LoopRange(inConstraint);
    fputs("}\n", mStream);
    // This must stay the same test as in WriteForLoopHead, or the braces of the generated code no
    // longer balance.
    if (!vhdl_StatementHasConcurrency(inStatement))
        fputs("}\n", mStream);
}

void VHDL_Compiler::WriteGenerateLoopHead(vifNode inGenerate) {
    vifNode parameter = vifGet_has_scheme(inGenerate);
    vhdl_CheckNodeKind(parameter, va_for_generation, VHDL_HERE);
    vifNode range = vifGet_has_constraint(parameter);
    // The parameter's enclosing scope is the generate statement, and the bounds are written in the
    // context of the region around it. WriteRangeExtent uses the same context, so both see the
    // same bounds.
    vifNode context = vhdl_EnclosingRegion(vifGet_has_enclosing_scope(parameter));
    // A generate g with the parameter i gives g_i. The loop assigns this name without declaring
    // it, so a variable must already exist, and WriteRangeExtent must build the identical name.
    const std::string g = std::string(vhdl_GeneratedName(vifGet_has_enclosing_scope(parameter))) +
                          "_" + vhdl_GeneratedName(parameter);
    const char *name = g.c_str();
    FILE *out = mStream;
    // The caller closes this block as well as the loop body, and must use the same test to do so,
    // as WriteDispatchers does.
    if (!vhdl_StatementHasConcurrency(inGenerate))
        fputs("{\n", out);
    if (!constraints_IsRange(range))
        vhdl_FailBadNode(range, VHDL_HERE);
    RangeBounds bounds(*this, range, context);
    int32_t direction = bounds.Direction();
    if (direction == kAscending || direction == kDescending) {
        // Attribute ranges put each part of the head on a line of its own.
        const char *separator = bounds.IsAttribute() ? ";\n" : "; ";
        bool up = direction == kAscending;
        // Both bounds are written into the head, with no local for the limit, so the right bound
        // is evaluated again on every test of the loop.
        fprintf(out, "for (%s = ", name);
        bounds.Left();
        fprintf(out, "%s%s %s ", separator, name, up ? "<=" : ">=");
        bounds.Right();
        fprintf(out, "%s%s%s) {\n", separator, up ? "++" : "--", name);
        return;
    }
    bool reverse = bounds.IsReverse();
    // The direction is tested once before the loop and reused in the condition and in the step.
    // The right bound is written in both branches of the condition, with the comparison that fits
    // that branch.
    fprintf(out, "bool %s_ascending = ", name);
    bounds.PrefixAscending();
    fprintf(out, ";\nfor (%s = ", name);
    bounds.Left();
    fprintf(out, ";\n(%s_ascending ? (%s %s ", name, name, reverse ? ">=" : "<=");
    bounds.Right();
    fprintf(out, ") : (%s %s ", name, reverse ? "<=" : ">=");
    bounds.Right();
    fprintf(out, "));\n(%s_ascending ? %s%s : %s%s)) {\n", name, reverse ? "--" : "++", name,
            reverse ? "++" : "--", name);
}

void VHDL_Compiler::WriteRangeExtent(vifNode inGenerateParameter) {
    vhdl_CheckNodeKind(inGenerateParameter, va_for_generation, VHDL_HERE);
    vifNode generate = vifGet_has_enclosing_scope(inGenerateParameter);
    vifNode range = vifGet_has_constraint(inGenerateParameter);
    vifNode context = vhdl_EnclosingRegion(generate);
    RangeBounds bounds(*this, range, context);
    FILE *out = mStream;
    // Subtracting the low end gives an array index that starts at 0. For i in 3 to 5 the text is
    // g_i - 3, and 5 downto 3 also subtracts 3, so a value of i reaches the same element in either
    // direction.
    fprintf(out, "(%s_%s - ", vhdl_GeneratedName(generate),
            vhdl_GeneratedName(inGenerateParameter));
    switch (bounds.Direction()) {
    case kAscending:
        bounds.Left();
        break;
    case kDescending:
        bounds.Right();
        break;
    default:
        // The low end: for an ascending prefix the left bound of a 'RANGE, the right bound of
        // a 'REVERSE_RANGE.
        fputs("(", out);
        // For a prefix of 7 downto 0 the test is false: P'RANGE then takes its right bound 0, and
        // P'REVERSE_RANGE, which runs 0 to 7, takes its left bound 0.
        bounds.PrefixAscending();
        fputs(" ? ", out);
        if (bounds.IsReverse())
            bounds.Right();
        else
            bounds.Left();
        fputs(" : ", out);
        if (bounds.IsReverse())
            bounds.Left();
        else
            bounds.Right();
        fputs(")", out);
        break;
    }
    fputs(")", out);
}
