// The expression writer: one analysed VHDL expression becomes one C++ expression. Values the
// analyser folded are written as values; names go to the object-name writer, aggregates to the
// aggregate writers; operators of the language become the run time's operators and built-in
// functions, user operators and functions calls of their generated functions.
#include <cstdio>
#include <cstring>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The evaluation time at which WriteExpression looks for a folded value instead of writing the
// operation.
enum : int32_t { kLocallyStatic = 1 };
// The class that makes a port declaration a quantity, as opposed to the other ports.
enum : int32_t { kQuantityClass = 5 };

// Operator codes of the analysed implicit operators.
enum : int32_t {
    // These numbers are compared with what vifGet_has_operator returns, so they have to stay the
    // analyser's and cannot be renumbered.
    kOpAbs = 0,
    kOpAnd = 1,
    kOpMod = 2,
    kOpNand = 3,
    kOpNor = 4,
    kOpNot = 5,
    kOpOr = 6,
    kOpRem = 7,
    kOpXor = 8,
    kOpConcatenate = 9,
    kOpDivide = 10,
    kOpEqual = 11,
    kOpExponent = 12,
    kOpGreater = 13,
    kOpGreaterEqual = 14,
    kOpLess = 15,
    kOpLessEqual = 16,
    kOpMinus = 17,
    kOpMultiply = 18,
    kOpNotEqual = 19,
    kOpPlus = 20,
    kOpXnor = 21,
    // Codes 23 to 26 have no names of their own: expressions_BuiltinFunction reaches srl, sla, sra
    // and rol as kOpSll + 1 to kOpSll + 4, which relies on the shift codes being consecutive.
    kOpSll = 22,
    kOpRor = 27,
};

// The run time's functions of the logical, remainder and shift operators.
const char *expressions_BuiltinFunction(int32_t inCode) {
    // A null result is not an error. WriteBuiltinOperation takes it as the sign to try the
    // exponent, the infix operators and then the concatenation.
    switch (inCode) {
    case kOpAnd:
        return "builtin_and";
    case kOpNand:
        return "builtin_nand";
    case kOpNor:
        return "builtin_nor";
    case kOpOr:
        return "builtin_or";
    case kOpRem:
        return "builtin_rem";
    case kOpXor:
        return "builtin_xor";
    case kOpXnor:
        return "builtin_xnor";
    case kOpMod:
        return "builtin_mod";
    case kOpSll:
        return "builtin_sll";
    case kOpSll + 1:
        return "builtin_srl";
    case kOpSll + 2:
        return "builtin_sla";
    case kOpSll + 3:
        return "builtin_sra";
    case kOpSll + 4:
        return "builtin_rol";
    case kOpRor:
        return "builtin_ror";
    default:
        return nullptr;
    }
}

// The C++ operator of a comparison or an arithmetic operator of the language.
const char *expressions_InfixOperator(int32_t inCode) {
    // Null again means "not mine" and leaves the code to the concatenation branch of
    // WriteBuiltinOperation.
    switch (inCode) {
    case kOpEqual:
        return "==";
    case kOpNotEqual:
        return "!=";
    case kOpLess:
        return "<";
    case kOpLessEqual:
        return "<=";
    case kOpGreater:
        return ">";
    case kOpGreaterEqual:
        return ">=";
    case kOpMultiply:
        return "*";
    case kOpDivide:
        return "/";
    case kOpPlus:
        return "+";
    case kOpMinus:
        return "-";
    default:
        return nullptr;
    }
}

// The type of an expression: the base type of its subtype.
vifNode expressions_Type(vifNode inExpression) {
    // Use this to choose by the nature of a type, as abs does between labs and fabs. Where a name
    // has to be written or compared, expressions_TypeMark is the one to use.
    vifNode constraint = vifGet_has_constraint(inExpression);
    if (constraint == kVifNullNode)
        vhdl_FailBadNode(inExpression, VHDL_HERE);
    return vifGet_is_type(constraint);
}

// The type mark of an expression's subtype.
vifNode expressions_TypeMark(vifNode inExpression) {
    // Keeps the declared subtype instead of going down to the base type, because type conversions
    // are named after and looked up by their type marks.
    vifNode constraint = vifGet_has_constraint(inExpression);
    if (constraint == kVifNullNode)
        vhdl_FailBadNode(inExpression, VHDL_HERE);
    return vifGet_is_subtype(constraint);
}

// The expression depth, restored however the writer leaves.
class DepthGuard {
public:
    // Holds a reference to the counter, not a copy, so the counter has to outlive the guard. The
    // destructor also runs when a nested writer throws.
    explicit DepthGuard(int32_t &ioDepth) : mDepth(ioDepth) { mDepth++; }
    ~DepthGuard() { mDepth--; }
    // A copied guard would lower the counter a second time when it is destroyed.
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int32_t &mDepth;
};

} // namespace

// Recursive centre of the writer: the operation, call and conversion branches come back here for
// their operands. Text goes straight to mStream as the tree is walked, so a failure halfway leaves
// the part already written in the output.
void VHDL_Compiler::WriteExpression(vifNode inExpression, vifNode inContext, vifNode inSubtype) {
    // Counts the nesting of calls: starting from 0, in a + b * c the sum is at depth 1, the
    // product at 2 and c at 3.
    DepthGuard depth(mExpressionDepth);
    if (inExpression == kVifNullNode)
        vhdl_FailBadNode(inExpression, VHDL_HERE);
    int32_t kind = vif_KindOf(inExpression);
    // The attribute's presence is tested before it is read, as not each kind of node has an
    // evaluation time.
    if (vif_HasAttribute(inExpression, vifAttr_has_evaluation_time) &&
        vifGet_has_evaluation_time(inExpression) == kLocallyStatic) {
        vifNode value = vif_HasAttribute(inExpression, vifAttr_has_value)
                            ? vifGet_has_value(inExpression)
                            : kVifNullNode;
        // The folded value stands for the whole expression: 2 + 3 is written as the one value 5
        // and its operands are never visited.
        if (value != kVifNullNode) {
            WriteLiteral(value, inContext, vifGet_has_constraint(inExpression));
            return;
        }
        // Without a folded value, a locally static expression can only be a name here; other kinds
        // are rejected as a bad node.
        if (kind != va_general_used_object)
            vhdl_FailBadNode(inExpression, VHDL_HERE);
        vifNode declaration = vifGet_has_obj_def(inExpression);
        // An alias of a reference terminal is written as the terminal itself, by its path and
        // generated name. Other aliases go on to WriteObjectName like ordinary names.
        if (vhdl_IsKind(declaration, {va_alias_decl, va_implicit_alias_decl})) {
            vifNode aliased = vifGet_has_aliased_object(declaration);
            // The aliased object has to be a plain used object before its definition can be read.
            // For other forms the null node makes the test below fail.
            vifNode terminal = vhdl_IsKind(aliased, {va_general_used_object})
                                   ? vifGet_has_obj_def(aliased)
                                   : kVifNullNode;
            if (vhdl_IsKind(terminal, {va_reference_terminal_decl})) {
                vhdl_WriteParentPath(mStream, inContext, terminal);
                fputs(vhdl_GeneratedName(terminal), mStream);
                return;
            }
        }
        WriteObjectName(inExpression, inContext, false, false, false, false);
        return;
    }
    switch (kind) {
    case va_allocated:
    case va_indexed:
    case va_selected_element:
    case va_slice:
        WriteObjectName(inExpression, inContext, false, false, false, false);
        return;
    case va_general_used_object: {
        vifNode declaration = vifGet_has_obj_def(inExpression);
        // Five kinds of declaration are quantities by themselves, but a port counts as one only by
        // its class.
        bool quantity = vhdl_IsKind(declaration,
                                    {va_across_quantity_decl, va_free_quantity_decl,
                                     va_noise_source_quantity_decl,
                                     va_spectrum_source_quantity_decl, va_through_quantity_decl}) ||
                        (vhdl_IsKind(declaration, {va_port_decl}) &&
                         vifGet_has_class(declaration) == kQuantityClass);
        // The prefix has to come out before the name, since the stream is written strictly left to
        // right. Constants, signals and variables get none, even in this mode.
        if (mPreviousValueMode && quantity)
            fputs("mM1_", mStream);
        WriteObjectName(inExpression, inContext, false, false, false, false);
        return;
    }
    case va_allocator:
        // The name written is that of the allocated subtype, not of the access type. An initial
        // value must be present, because the nested call refuses a null node.
        fprintf(mStream, "new %s(",
                vhdl_GeneratedName(vifGet_is_subtype(vifGet_has_value_constraint(inExpression))));
        WriteExpression(vifGet_has_init_val(inExpression), inContext, kVifNullNode);
        fputc(')', mStream);
        return;
    case va_binary_operation:
        WriteBinaryOperation(inExpression, inContext);
        return;
    case va_unary_operation:
        WriteUnaryOperation(inExpression, inContext);
        return;
    case va_func_call:
        WriteFunctionCall(inExpression, inContext);
        return;
    case va_indexed_attribute_ref:
    case va_assoc_attribute_ref:
        // No quantity test is needed in these two cases: in previous-value mode the prefix goes
        // before each such attribute. Simple attributes get none here.
        if (mPreviousValueMode)
            fputs("mM1_", mStream);
        WriteAttributeCall(inExpression, inContext);
        return;
    case va_simple_attribute_ref:
        WriteSimpleAttribute(inExpression, inContext);
        return;
    case va_named_array_agg:
        WriteNamedArrayAggregate(inExpression, inContext);
        return;
    case va_positional_array_agg:
        WritePositionalArrayAggregate(inExpression, inContext);
        return;
    case va_named_sub_agg:
        WriteNamedSubAggregate(inExpression, inContext);
        return;
    case va_positional_sub_agg:
        WritePositionalSubAggregate(inExpression, inContext);
        return;
    case va_non_static_array_agg:
        WriteNonStaticAggregate(inExpression, inContext);
        return;
    case va_record_agg:
        WriteRecordAggregate(inExpression, inContext);
        return;
    case va_null_literal:
        fputs("NULL", mStream);
        return;
    case va_numeric_value:
    case va_string_literal:
        WriteLiteral(vifGet_has_value(inExpression), inContext,
                     vifGet_has_constraint(inExpression));
        return;
    case va_qualified:
        // The qualification leaves no trace in the C++ text; just the inner expression is written.
        WriteExpression(vifGet_has_qualified_exp(inExpression), inContext, inSubtype);
        return;
    case va_type_conversion: {
        vifNode target = expressions_TypeMark(inExpression);
        vifNode converted = vifGet_has_converted_exp(inExpression);
        vifNode source = expressions_TypeMark(converted);
        bool listed = false;
        // A conversion counts as listed when both its target and its source type mark match.
        // Comparing the target alone would pick a function made for another source type.
        for (vifNode conversion : mTypeConversions)
            listed =
                listed || (expressions_TypeMark(conversion) == target &&
                           expressions_TypeMark(vifGet_has_converted_exp(conversion)) == source);
        // For target T and source S a listed pair is written as T_S(x), a call of a function named
        // after both types. An unlisted pair becomes the plain C++ conversion T(x).
        if (listed)
            fprintf(mStream, "%s_%s(", vhdl_GeneratedName(target), vhdl_GeneratedName(source));
        else
            fprintf(mStream, "%s(", vhdl_GeneratedName(target));
        WriteExpression(converted, inContext, kVifNullNode);
        fputc(')', mStream);
        return;
    }
    default: {
        // Kept in a named string so that its characters are still there when the message is
        // formatted.
        std::string file = vhdl_SourceName(__FILE__);
        // The finished text is passed through "%s", so a percent sign in it is not read as a
        // format.
        KORVA_Error("%s", vifFormatNodeMessage(
                              inExpression, "expression of type '%s' not yet supported (%s:%d)",
                              vhdl_KindName(inExpression).c_str(), file.c_str(), __LINE__));
        throw VHDL_Unsupported();
    }
    }
}

namespace {

// An operator application: the run time's forms for the language's operators, otherwise a call
// of the operator's function, without path or instance argument.
void expressions_WriteOperation(VHDL_Compiler &inCompiler, vifNode inOperation, vifNode inContext) {
    vifNode function = vifGet_has_func_name(inOperation);
    // Operators that come with the language go back to the compiler, which picks a run-time form
    // by operator code. What remains has a function of its own and is written as a call.
    if (vhdl_IsKind(function, {va_implicit_operator_decl})) {
        inCompiler.WriteBuiltinOperation(inOperation, inContext);
        return;
    }
    if (!vhdl_IsKind(function, {va_func_decl, va_implicit_func_decl, va_operator_decl}))
        vhdl_FailBadNode(function, VHDL_HERE);
    // The answer is not used here, unlike in WriteFunctionCall, because no parent path is written
    // in either case.
    inCompiler.WriteForeignSubprogram(function);
    fprintf(inCompiler.mStream, "%s(", vhdl_GeneratedName(function));
    // A unary operation keeps its single operand on the right. A function f is therefore written
    // as f(a, b) for a binary operation and f(b) for a unary one.
    if (vhdl_IsKind(inOperation, {va_binary_operation})) {
        inCompiler.WriteExpression(vifGet_has_left_exp(inOperation), inContext, kVifNullNode);
        fputs(",\n", inCompiler.mStream);
    }
    inCompiler.WriteExpression(vifGet_has_right_exp(inOperation), inContext, kVifNullNode);
    fputc(')', inCompiler.mStream);
}

} // namespace

// Binary and unary operations share one writer, which tells them apart by node kind, so the check
// here guards its choice of operands.
void VHDL_Compiler::WriteBinaryOperation(vifNode inOperation, vifNode inContext) {
    vhdl_CheckNodeKind(inOperation, va_binary_operation, VHDL_HERE);
    expressions_WriteOperation(*this, inOperation, inContext);
}

void VHDL_Compiler::WriteUnaryOperation(vifNode inOperation, vifNode inContext) {
    vhdl_CheckNodeKind(inOperation, va_unary_operation, VHDL_HERE);
    expressions_WriteOperation(*this, inOperation, inContext);
}

// The order of the tests matters: abs and not are taken out first, then the signs, and only after
// that is a left operand read, which unary operations do not have. Binary codes are tried as
// run-time function, exponent, infix operator and concatenation.
void VHDL_Compiler::WriteBuiltinOperation(vifNode inOperation, vifNode inContext) {
    vhdl_CheckNodeKindIn(inOperation, {va_binary_operation, va_unary_operation}, VHDL_HERE);
    bool binary = vhdl_IsKind(inOperation, {va_binary_operation});
    // The code is stored with the operator's declaration, not with the operation that uses it.
    int32_t code = vifGet_has_operator(vifGet_has_func_name(inOperation));
    vifNode right = vifGet_has_right_exp(inOperation);
    auto operand = [&](vifNode inOperand) { WriteExpression(inOperand, inContext, kVifNullNode); };
    if (code == kOpAbs) {
        vifNode type = expressions_Type(right);
        // Chosen by the operand's base type: labs keeps integers and enumeration values integral,
        // where fabs would turn them into floating point. Physical types go with the floating
        // ones.
        if (vhdl_IsKind(type, {va_enum_type_decl, va_integer_type_decl, va_univ_integer_type_decl}))
            fputs("labs(", mStream);
        else if (vhdl_IsKind(
                     type, {va_floating_type_decl, va_physical_type_decl, va_univ_real_type_decl}))
            fputs("fabs(", mStream);
        else
            vhdl_FailUnsupportedNode(type, VHDL_HERE);
        operand(right);
        fputc(')', mStream);
        return;
    }
    // Has to stand before the branch for unary operations, which writes signs only.
    if (code == kOpNot) {
        fputs("builtin_not(", mStream);
        operand(right);
        fputc(')', mStream);
        return;
    }
    if (!binary) {
        if (code == kOpPlus || code == kOpMinus) {
            // The blank after the sign matters: a negative literal as operand gives (- -5),
            // whereas without the blank the two signs would join into the decrement operator.
            fputs(code == kOpPlus ? "(+ " : "(- ", mStream);
            operand(right);
            fputc(')', mStream);
        }
        return;
    }
    vifNode left = vifGet_has_left_exp(inOperation);
    if (const char *function = expressions_BuiltinFunction(code)) {
        fprintf(mStream, "%s(", function);
        operand(left);
        fputs(", ", mStream);
        operand(right);
        fputc(')', mStream);
    } else if (code == kOpExponent) {
        // C++ has no power operator, and its ^ is an exclusive or, so the run time's function is
        // called.
        fputs("exponent(", mStream);
        operand(left);
        fputs(", ", mStream);
        operand(right);
        fputc(')', mStream);
    } else if (const char *infix = expressions_InfixOperator(code)) {
        // Each operation brings its own parentheses, so the grouping of the analysed tree does not
        // depend on C++ precedence: (a + b) * c becomes ((a + b) * c).
        fputc('(', mStream);
        operand(left);
        fprintf(mStream, " %s ", infix);
        operand(right);
        fputc(')', mStream);
    } else if (code == kOpConcatenate) {
        // A cast to the result type around the run time's concatenation of the element kind.
        vifNode result =
            vifGet_is_subtype(vifGet_has_constraint(vifGet_has_func_name(inOperation)));
        // The index range sits under the constraint of a constrained array type but directly on an
        // unconstrained one. The first range is enough, as concatenation applies to
        // one-dimensional arrays.
        vifNode firstRange = kVifNullNode;
        if (vhdl_IsKind(result, {va_constrained_array_type_decl}))
            firstRange =
                vifItemNode(vifListFirst(vifGet_has_index_range_s(vifGet_has_constraint(result))));
        else if (vhdl_IsKind(result, {va_unconstrained_array_type_decl}))
            firstRange = vifItemNode(vifListFirst(vifGet_has_index_range_s(result)));
        else
            vhdl_FailBadNode(result, VHDL_HERE);
        // An index given as a subtype indicator wraps its constraint one level deeper; other forms
        // are the constraint themselves.
        vifNode rangeConstraint = vhdl_IsKind(firstRange, {va_subtype_indicator})
                                      ? vifGet_has_constraint(firstRange)
                                      : firstRange;
        vifNode element = vifGet_is_type(vifGet_has_constraint(vifGet_has_elem_subtype(result)));
        // Default for elements that are neither scalar nor record, such as arrays of arrays.
        const char *concatenation = "VHDL_ArrayArrayConcat<";
        if (vhdl_IsKind(element, {va_enum_type_decl}))
            concatenation = vifGet_is_char_type(element) != 0 ? "VHDL_CharArrayConcat<"
                                                              : "VHDL_ScalarArrayConcat<";
        else if (vhdl_IsKind(element,
                             {va_integer_type_decl, va_floating_type_decl, va_physical_type_decl,
                              va_univ_integer_type_decl, va_univ_real_type_decl}))
            concatenation = "VHDL_ScalarArrayConcat<";
        else if (vhdl_IsKind(element, {va_record_type_decl}))
            concatenation = "VHDL_RecordArrayConcat<";
        // With result type S, character element type E and index type I, the text becomes
        // (S)VHDL_CharArrayConcat<E, I_RANGE>( followed by the two operands and the closing
        // parenthesis.
        fprintf(mStream, "(%s)%s%s, %s_RANGE>(", vhdl_GeneratedName(result), concatenation,
                vhdl_GeneratedName(element),
                vhdl_GeneratedName(vifGet_is_subtype(rangeConstraint)));
        operand(left);
        fputs(",\n", mStream);
        operand(right);
        fputc(')', mStream);
    }
}

// The arguments come in a fixed order: the instance, the associations of the call, then the driver
// handles. The generated definition has to declare its parameters in the same order, so a change
// here needs one there.
void VHDL_Compiler::WriteFunctionCall(vifNode inCall, vifNode inContext) {
    vhdl_CheckNodeKind(inCall, va_func_call, VHDL_HERE);
    vifNode function = vifGet_has_func_name(inCall);
    // Only functions of this kind get the instance argument and the driver handles; other
    // functions are called with their associations alone.
    bool plainFunction = vhdl_IsKind(function, {va_func_decl});
    // The parent path is written only when WriteForeignSubprogram answers false, and it must
    // precede the name.
    if (!WriteForeignSubprogram(function))
        vhdl_WriteParentPath(mStream, inContext, function);
    fprintf(mStream, "%s(", vhdl_GeneratedName(function));
    // Tells whether an argument is already out, so that a comma is written between arguments but
    // not before the first.
    bool written = false;
    if (plainFunction)
        vhdl_WriteInstanceArgument(mStream, inContext, vhdl_EnclosingRegion(function), written);
    vifList associations = vifGet_has_assoc_s(inCall);
    // The empty-list mark is tested before the first item is asked for, and item 0 ends the list.
    // A call without parameters thus skips the loop.
    for (vifItem item = associations != kVifEmptyList ? vifListFirst(associations) : 0; item != 0;
         item = vifItemNext(item)) {
        if (written)
            fputs(", ", mStream);
        WriteAssociation(vifItemNode(item), inContext, kVifNullNode);
        written = true;
    }
    // The driven signals can only be found in a body, so a function without one gets no driver
    // handles.
    vifNode body = plainFunction ? vifGet_has_body_decl(function) : kVifNullNode;
    if (body != kVifNullNode)
        WriteDriverArguments(body, inContext, written);
    fputc(')', mStream);
}

// Passes the callee a driver handle for each signal its statements drive, so that it can assign
// signals from outside itself. It comes last in the argument list, which is why the updated comma
// flag need not go back to the caller.
void VHDL_Compiler::WriteDriverArguments(vifNode inBody, vifNode inContext, bool inWritten) {
    vifNode bodyRegion = vhdl_EnclosingRegion(inBody);
    // A body declared inside another subprogram is refused, since its region is not among these
    // kinds.
    if (!vhdl_IsKind(bodyRegion, {va_architecture_body, va_block_stm, va_generate_stm,
                                  va_package_decl, va_package_body, va_process_stm}))
        vhdl_FailNotYetSupported(inBody, VHDL_HERE);
    // Collected statement by statement, so a signal assigned twice can appear twice. Removing
    // duplicates leaves one handle for each signal.
    std::vector<vifNode> signals;
    vifList statements = vifGet_has_stm_s(inBody);
    for (vifItem item = statements != kVifEmptyList ? vifListFirst(statements) : 0; item != 0;
         item = vifItemNext(item))
        CollectDrivenSignals(vifItemNode(item), signals);
    // The callee's definition declares the handles in this same order, in every run.
    vhdl_SortUnique(signals);
    // A context that is itself a region is the caller; otherwise the region around it is. Without
    // a context there is no caller region, and the member form of the handle is used below.
    vifNode callerRegion = vhdl_IsRegion(inContext)    ? inContext
                           : inContext != kVifNullNode ? vhdl_EnclosingRegion(inContext)
                                                       : kVifNullNode;
    for (vifNode signal : signals) {
        // Only signals declared in these design regions have a handle that can be named from here;
        // others are reported as not yet supported.
        if (!vhdl_IsKind(vhdl_EnclosingRegion(signal),
                         {va_architecture_body, va_block_stm, va_entity_decl, va_generate_stm,
                          va_package_decl, va_package_body}))
            vhdl_FailNotYetSupported(signal, VHDL_HERE);
        if (inWritten)
            fputs(", ", mStream);
        inWritten = true;
        // The name depends on where the call stands. For a signal with the generated name s it is
        // ms_driver without a region or in a va_proc_body, p_s_driver in a process named p, and
        // s_driver in other regions.
        if (callerRegion == kVifNullNode || vhdl_IsKind(callerRegion, {va_proc_body}))
            fputs("m", mStream);
        else if (vhdl_IsKind(callerRegion, {va_process_stm}))
            fprintf(mStream, "%s_", vhdl_GeneratedName(callerRegion));
        fprintf(mStream, "%s_driver", vhdl_GeneratedName(signal));
    }
}
