// The reverse analyser's expressions: names, operations, calls, attributes, literals and
// aggregates, and the association lists of maps and calls.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/reverse.h"

namespace {

// The operator symbol of a function or operator declaration, without its quotes.
std::string reverse_OperatorSymbol(vifNode inFunction) {
    // The name still carries the quotes of an operator such as "and". They are dropped here
    // because reverse_PrintOperation compares the result with plain symbols such as - and +, and
    // prints it between the operands.
    std::string name = reverse_SimpleName(inFunction);
    std::string symbol;
    for (char c : name)
        if (c != '"')
            symbol += c;
    return symbol;
}

// Gives the operator code stored on the declaration, or -1 when the declaration has no such
// attribute. The attribute is tested first, so its absence is never confused with a stored code.
int32_t reverse_OperatorCode(vifNode inFunction) {
    if (vif_HasAttribute(inFunction, vifAttr_has_operator))
        return static_cast<int32_t>(reverse_Attr(inFunction, vifAttr_has_operator));
    return -1;
}

// Tells the declarations of implicit functions, operators and procedures from the others.
// reverse_ExpressionImage uses it to choose between a plain list of actuals and an association
// list with formal names.
bool reverse_IsImplicitSubprogram(vifNode inDeclaration) {
    int kind = vif_KindOf(inDeclaration);
    return kind == va_implicit_func_decl || kind == va_implicit_operator_decl ||
           kind == va_implicit_proc_decl;
}

// A negative literal as an operand needs parentheses as much as an operation does.
bool reverse_NeedsParentheses(vifNode inOperand) {
    if (reverse_IsOperation(inOperand))
        return true;
    // A numeric value node only wraps the real value node, so it is opened first. An operand that
    // is already a bare value node is examined as it stands.
    vifNode value =
        vif_KindOf(inOperand) == va_numeric_value ? vifGet_has_value(inOperand) : inOperand;
    switch (vif_KindOf(value)) {
    case va_int_32_value:
        return vifGet_has_int_32(value) < 0;
    // A 64-bit value gets parentheses whatever its sign, unlike the 32-bit case above, which only
    // asks for them below zero.
    case va_int_64_value:
        return true;
    case va_real_value:
        // The sign bit is tested rather than a comparison with zero. Negative zero is not below
        // zero, yet its image, -0.0e+00, also starts with a minus.
        return std::signbit(vif_ReadDouble(vifGet_has_double(value)));
    case va_physical_value:
        return reverse_StaticInteger(vifGet_has_value(value)) < 0;
    default:
        return false;
    }
}

// Each operand decides about its own parentheses, so nested operations are always written fully
// grouped and no operator precedence has to be known. For a product whose left operand is the sum
// of a and b, the text becomes (a + b) * c.
void reverse_PrintOperand(vifNode inOperand, int inContext) {
    bool parenthesised = reverse_NeedsParentheses(inOperand);
    if (parenthesised)
        reverse_Print("(");
    reverse_ExpressionImage(inOperand, inContext);
    if (parenthesised)
        reverse_Print(")");
}

void reverse_PrintOperation(vifNode inOperation, int inContext) {
    ReverseState &state = gReverse;
    // The indentation is taken before the left operand is printed, so a line broken after the
    // operator continues at the place where the operation began. Every way out of this method has
    // to put the saved value back.
    int32_t saved = reverse_HangIndentation();
    vifNode function = vifGet_has_func_name(inOperation);
    std::string symbol = reverse_OperatorSymbol(function);
    bool binary = vif_KindOf(inOperation) == va_binary_operation;
    if (binary)
        reverse_PrintOperand(vifGet_has_left_exp(inOperation), inContext);
    // For VHDL'87 output, operators with a code above Plus are replaced by a comment that names
    // them. By then a binary operation has already printed its left operand; the right one is not
    // printed. The indentation is restored here because the normal end of the method is not
    // reached.
    if (state.kind == REVERSE_VHDL87 && reverse_OperatorCode(function) > vifEnum::Plus) {
        reverse_PrintComment(" operator %s not allowed in VHDL'87", symbol.c_str());
        state.indentation = saved;
        return;
    }
    vifNode right = vifGet_has_right_exp(inOperation);
    if (binary) {
        reverse_Print(" %s ", reverse_LowerCase(symbol).c_str());
        if (state.comments)
            reverse_PrintCommentsBetween(state.currentList,
                                         reverse_LineOf(vifGet_has_left_exp(inOperation), 0),
                                         reverse_LineOf(right, 0) + 1);
        // The break comes after the operator and before the right operand, once the line has
        // reached column 64. A long chain of operations is therefore split at its operators and
        // not inside a name.
        if (state.column >= 64)
            reverse_NewLine();
    } else if (symbol == "-" || symbol == "+") {
        reverse_Print("%s", symbol.c_str());
    } else {
        // Operators written as words, such as not and abs, need the space, since otherwise they
        // would run into the operand's name. The two signs above are printed without one.
        reverse_Print("%s ", reverse_LowerCase(symbol).c_str());
    }
    reverse_PrintOperand(right, inContext);
    state.indentation = saved;
}

// Prints the name through reverse_UnitQualifiedName and not as the simple name. Objects, functions
// and enumeration literals all go through here. The name is passed as an argument and not as the
// format, so a percent sign in it does no harm.
void reverse_PrintNameOf(vifNode inDeclaration) {
    reverse_Print("%s", reverse_UnitQualifiedName(inDeclaration).c_str());
}

// A string value as a literal: its quotes around the characters, a quote inside doubled.
std::string reverse_QuotedString(vifNode inValue) {
    // A node that is not a string value gives an empty literal, two quotes and nothing between, so
    // callers can always count on an opening and a closing quote.
    if (vif_KindOf(inValue) != va_string_value)
        return "\"\"";
    std::string stored = vif_Text(vifGet_has_str_rep(inValue));
    std::string quoted = "\"";
    // The stored text has its own delimiters as first and last character, and the loop skips both.
    // Writing the bound as i + 1 < size avoids the wrap-around that size - 1 would have on empty
    // text. Stored "a"b" becomes "a""b".
    for (size_t i = 1; i + 1 < stored.size(); i++) {
        quoted += stored[i];
        if (stored[i] == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// A static value node of a literal or a folded expression, of the type of the expression.
void reverse_PrintValue(vifNode inValue, vifNode inType) {
    switch (vif_KindOf(inValue)) {
    case va_int_32_value: {
        // An enumeration value is held as its position, counted from 0, so the base type decides
        // whether a literal's name or a number is printed. Position 1 of a type with the literals
        // red and green prints green. If no literal has that position, control falls through and
        // the number is printed.
        vifNode base = reverse_BaseTypeOf(inType);
        if (vif_KindOf(base) == va_enum_type_decl) {
            vifNode literal = reverse_ListElement(base, vifGet_has_int_32(inValue));
            if (literal != kVifNullNode) {
                reverse_PrintNameOf(literal);
                return;
            }
        }
        reverse_Print("%ld", static_cast<long>(vifGet_has_int_32(inValue)));
        return;
    }
    case va_int_64_value: {
        int64_t value = vif_ReadInt64(vifGet_has_int_64(inValue));
        // INT64_MIN has no positive counterpart in int64_t, so the negation below would overflow.
        // It is therefore handled before the magnitude is computed.
        if (value == INT64_MIN) {
            reverse_Print("-16#4000000000000000# -16#4000000000000000#");
            return;
        }
        uint64_t magnitude =
            value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
        reverse_Print("%s16#%lX%.8lX#", value < 0 ? "- " : "",
                      static_cast<unsigned long>(magnitude >> 32),
                      static_cast<unsigned long>(magnitude & 0xffffffffu));
        return;
    }
    case va_real_value:
        reverse_Print("%s", reverse_RealImage(vif_ReadDouble(vifGet_has_double(inValue))).c_str());
        return;
    case va_physical_value:
        reverse_Print("%s", reverse_LowerCase(sem_PhysicalValueImage(vifGet_has_value(inValue),
                                                                     vifGet_has_base(inValue)))
                                .c_str());
        return;
    case va_string_value:
        reverse_Print("%s", reverse_QuotedString(inValue).c_str());
        return;
    default:
        reverse_Print("Not Yet Implemented");
        return;
    }
}

// An empty text passes, as no character fails the test. The caller sees this for an empty string
// literal, which counts as consisting of bits.
bool reverse_OnlyDigits(const std::string &inText, const char *inDigits) {
    for (char c : inText)
        if (strchr(inDigits, c) == nullptr)
            return false;
    return true;
}

// A string or bit string literal: the base form it was written in, or for long strings of bits
// the shortest one.
void reverse_PrintStringLiteral(vifNode inLiteral) {
    vifNode value = vifGet_has_value(inLiteral);
    std::string quoted = reverse_QuotedString(value);
    // The content is what lies between the quotes, with inner quotes still doubled. That does not
    // disturb the digit grouping below, which only runs when the content is nothing but 0 and 1.
    std::string content = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : "";
    int kind = vif_KindOf(inLiteral);
    bool bitString = kind == va_bit_string_literal || kind == va_bit_string_literal_sub_agg;
    const char *text = nullptr;
    // The source text is only asked for when the literal has a source position. Without it the
    // pointer stays null, and the choice of base depends on the content and its length alone.
    const char *source = reverse_Attr(inLiteral, vifAttr_has_srcpos) != 0
                             ? vif_SourceTextOfNode(inLiteral, false, false, text)
                             : nullptr;
    int digitBits = 0;
    bool bits = reverse_OnlyDigits(content, "01");
    // Checking the first character for the terminator before reading the second keeps the read
    // inside the text. A literal written x"A5" or X"A5" gives 4 bits per digit, one written with O
    // gives 3, and any other letter leaves 0, which means no regrouping.
    if (source != nullptr && source[0] != '\0' && source[1] == '"' && bits) {
        char letter = static_cast<char>(toupper(static_cast<unsigned char>(source[0])));
        digitBits = letter == 'X' ? 4 : letter == 'O' ? 3 : 0;
    }
    // The bits must divide evenly into digits, or the printed literal would have another length.
    // Ten bits cannot be written in hexadecimal, for example, so the literal falls back to its
    // bits.
    if (digitBits != 0 && content.size() % static_cast<size_t>(digitBits) != 0)
        digitBits = 0;
    // More than 80 bits are shortened even when the source did not use a base, and this includes
    // plain string literals made of 0 and 1 only. 84 bits become 21 hexadecimal digits and 81 bits
    // become 27 octal ones. 82 bits divide by neither 4 nor 3 and are written out.
    if (digitBits == 0 && content.size() > 80 && (bitString || bits) && bits)
        digitBits = content.size() % 4 == 0 ? 4 : content.size() % 3 == 0 ? 3 : 0;
    if (digitBits != 0) {
        std::string digits;
        for (size_t i = 0; i < content.size(); i += static_cast<size_t>(digitBits)) {
            int digit = 0;
            // Each group is read with its leftmost bit as the most significant. With 4 bits per
            // digit, 10100101 splits into 1010, which is 10 and prints A, and 0101, which prints
            // 5, giving X"A5".
            for (int b = 0; b < digitBits; b++)
                digit = digit * 2 + (content[i + static_cast<size_t>(b)] - '0');
            digits += "0123456789ABCDEF"[digit];
        }
        reverse_Print("%c\"%s\"", digitBits == 4 ? 'X' : 'O', digits.c_str());
        return;
    }
    if (bitString)
        reverse_Print("B%s", quoted.c_str());
    else
        reverse_Print("%s", quoted.c_str());
}

void reverse_PrintAttributeName(vifNode inAttribute, int inContext) {
    const ReverseState &state = gReverse;
    vifNode prefix = vifGet_has_attribute_prefix(inAttribute);
    int prefixKind = vif_KindOf(prefix);
    // A prefix that denotes an item, directly or through a named entity, is printed by name and
    // remembered for the signature test below. For any other prefix this stays null and the prefix
    // is printed as an expression.
    vifNode named = kVifNullNode;
    if (prefixKind == va_general_named_entity)
        named = vifGet_has_named_entity_def(prefix);
    else if (vif_IsMember(va_ITEM, prefixKind))
        named = prefix;
    if (named != kVifNullNode)
        reverse_PrintNameOf(named);
    else
        reverse_ExpressionImage(prefix, inContext);
    int namedKind = vif_KindOf(named);
    // An attribute of an overloaded name needs a signature to say which subprogram or literal is
    // meant, and an alias may stand for one of these. VHDL'87 has no signatures, so none is
    // printed for it.
    if (state.kind != REVERSE_VHDL87 &&
        (namedKind == va_alias_decl || vif_IsMember(va_ENUMERATION_LITERAL, namedKind) ||
         vif_IsMember(va_SUBP_DEF, namedKind) || vif_IsMember(va_SUBP_BODY, namedKind)))
        reverse_PrintSignature(reverse_Attr(named, vifAttr_has_id));
    reverse_Print("'%s", reverse_SimpleName(vifGet_has_attribute(inAttribute)).c_str());
    int kind = vif_KindOf(inAttribute);
    if (kind == va_indexed_attribute_ref) {
        vifNode parameter = vifGet_has_index(inAttribute);
        // A parameter without a source position was not written by the user. It is dropped when
        // implicit parts are to be omitted and printed otherwise.
        if (parameter != kVifNullNode &&
            !(state.omitImplicit && reverse_Attr(parameter, vifAttr_has_srcpos) == 0)) {
            reverse_Print("(");
            reverse_ExpressionImage(parameter, inContext);
            reverse_Print(")");
        }
    } else if (kind == va_assoc_attribute_ref &&
               !reverse_IsEmpty(vifGet_has_index_exp_s(inAttribute))) {
        reverse_Print("(");
        bool first = true;
        vif_ForEachElement(vifGet_has_index_exp_s(inAttribute), [&](vifNode inIndex) {
            if (!first)
                reverse_Print(", ");
            first = false;
            reverse_ExpressionImage(inIndex, inContext);
        });
        reverse_Print(")");
    }
}

void reverse_PrintIndexed(vifNode inName, int inContext) {
    reverse_ExpressionImage(vifGet_has_prefix(inName), inContext);
    reverse_Print("(");
    // The indentation is taken after the opening parenthesis, so broken index lists continue from
    // there. It is restored at the end for the text that follows the name.
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    vif_ForEachElement(vifGet_has_index_exp_s(inName), [&](vifNode inIndex) {
        if (!first)
            reverse_Print(",");
        first = false;
        // The test runs before each index, the first included, so a long prefix can push even the
        // first index onto a new line. The comma is already printed by then and stays at the end
        // of the old line.
        if (gReverse.column >= 64)
            reverse_NewLine();
        reverse_ExpressionImage(inIndex, inContext);
    });
    reverse_Print(")");
    gReverse.indentation = saved;
}

void reverse_PrintAllocator(vifNode inAllocator, int inContext) {
    reverse_Print("new ");
    vifNode initial = vifGet_has_init_val(inAllocator);
    vifNode subtype = vifGet_has_value_constraint(inAllocator);
    // A qualified expression prints its own type mark and parentheses, so only the word new goes
    // before it. Writing the subtype here as well would name the type twice.
    if (vif_KindOf(initial) == va_qualified) {
        reverse_ExpressionImage(initial, inContext);
    } else if (initial == kVifNullNode ||
               reverse_Attr(subtype, vifAttr_in_enclosing_decl) == kVifNullNode) {
        reverse_PrintConstraint(subtype);
    } else {
        reverse_PrintTypeMark(subtype);
        reverse_Print("'(");
        reverse_ExpressionImage(initial, inContext);
        reverse_Print(")");
    }
}

// The first element name of a record aggregate's type.
std::string reverse_FirstElementName(vifNode inAggregate) {
    // Used for record aggregates with a single element, which must be written with the element's
    // name. A type that is not a record gives an empty name.
    vifNode record = reverse_BaseTypeOf(reverse_Attr(inAggregate, vifAttr_has_constraint));
    if (vif_KindOf(record) != va_record_type_decl)
        return std::string();
    return reverse_SimpleName(vif_FirstElement(vifGet_has_element_s(record)));
}

bool reverse_IsAggregate(vifNode inNode) {
    return vif_IsMember(va_AGGREGATE, vif_KindOf(inNode));
}

void reverse_PrintPositionalAggregate(vifNode inAggregate, int inContext) {
    ReverseState &state = gReverse;
    reverse_Print("(");
    if (vif_KindOf(inAggregate) == va_named_sub_agg)
        reverse_Print("%ld => ", static_cast<long>(vifGet_has_dimension(inAggregate)));
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    vif_ForEachElement(vifGet_has_assoc_s(inAggregate), [&](vifNode inAssociation) {
        if (!first)
            reverse_Print(", ");
        vifNode value = vifGet_has_associated_exp(inAssociation);
        // The others choice goes on a line of its own unless it is the only association. Nested
        // aggregates also start a new line unless they come first, so the rows of a matrix stand
        // below each other.
        if (vif_KindOf(inAssociation) == va_others_agg_assoc) {
            if (!first)
                reverse_NewLine();
            reverse_Print("others => ");
        } else if (!first && (reverse_IsAggregate(value) || state.column > 79)) {
            reverse_NewLine();
        }
        first = false;
        reverse_ExpressionImage(value, inContext);
    });
    reverse_Print(")");
    state.indentation = saved;
}

// The index range of an array aggregate's type for the dimension (from 1), past type marks.
vifNode reverse_IndexRangeOf(vifNode inAggregate, int32_t inDimension) {
    vifNode constraint = reverse_Attr(inAggregate, vifAttr_has_constraint);
    // Each step goes one type mark or subtype further until an index constraint turns up. The
    // limit of 64 steps ends the search even if the chain of declarations loops.
    for (int step = 0; step < 64 && constraint != kVifNullNode; step++) {
        if (vif_KindOf(constraint) == va_index_constraint) {
            int32_t index = 0;
            vifNode found = kVifNullNode;
            vif_ForEachElement(vifGet_has_index_range_s(constraint), [&](vifNode inRange) {
                // Dimensions count from 1, so the counter is raised before the comparison. For a
                // dimension the constraint does not have, the result is the null node, which the
                // caller's bound lookup treats as unknown.
                if (++index == inDimension)
                    found = inRange;
            });
            return found;
        }
        constraint = reverse_ConstraintBehind(constraint);
    }
    return kVifNullNode;
}

// Prints one choice of an aggregate from its position: the literal's name when the index type is
// an enumeration that has this position, the number itself otherwise.
void reverse_PrintRebuiltPosition(int64_t inPosition, vifNode inEnumeration) {
    vifNode literal =
        inEnumeration != kVifNullNode ? reverse_ListElement(inEnumeration, inPosition) : 0;
    if (literal != kVifNullNode)
        reverse_PrintNameOf(literal);
    else
        reverse_Print("%lld", static_cast<long long>(inPosition));
}

void reverse_PrintNamedAggregateAt(vifNode inAggregate, vifNode inIndexRange, int32_t inDimension,
                                   int inContext);

void reverse_PrintNonStaticAggregate(vifNode inAggregate, int32_t inDimension, int inContext) {
    reverse_NewLine();
    reverse_Print("(");
    reverse_PrintChoice(vifGet_is_associated_to(inAggregate), inContext);
    reverse_Print(" => ");
    vifNode value = vifGet_has_associated_exp(inAggregate);
    // A named sub-aggregate is printed directly and not through reverse_ExpressionImage, because
    // it needs the index range of the next dimension to rebuild its choices.
    if (vif_KindOf(value) == va_named_sub_agg)
        reverse_PrintNamedAggregateAt(value, reverse_IndexRangeOf(inAggregate, inDimension + 1),
                                      inDimension + 1, inContext);
    else
        reverse_ExpressionImage(value, inContext);
    reverse_Print(")");
}

// Prints an array aggregate with rebuilt choices. The associations store only the upper end of
// their range, so each lower end follows from the one before, starting at the low bound of the
// index range. They must therefore be visited in ascending order. Sub-aggregates recurse with the
// range of the next dimension.
void reverse_PrintNamedAggregateAt(vifNode inAggregate, vifNode inIndexRange, int32_t inDimension,
                                   int inContext) {
    ReverseState &state = gReverse;
    int32_t saved = state.indentation;
    if (state.column > 64) {
        // The indentation is set to 0 before the break so that an aggregate starting far to the
        // right begins again at the margin. Deep nesting would otherwise move every level further
        // right.
        state.indentation = 0;
        reverse_NewLine();
    }
    // The parenthesis is not printed yet, and the added 1 accounts for it. Later associations thus
    // line up just after it.
    state.indentation = state.column + 1;
    reverse_Print("(");
    int64_t low = 0;
    vifNode enumeration = kVifNullNode;
    bool known = reverse_StaticLowBound(inIndexRange, low, enumeration);
    bool first = true;
    vif_ForEachElement(vifGet_has_assoc_s(inAggregate), [&](vifNode inAssociation) {
        vifNode value = vifGet_has_associated_exp(inAssociation);
        if (!first) {
            reverse_Print(", ");
            if (reverse_IsAggregate(value))
                reverse_NewLine();
        }
        first = false;
        if (vif_KindOf(inAssociation) == va_others_agg_assoc) {
            reverse_Print("others => ");
        } else {
            int64_t up = reverse_StaticInteger(vifGet_is_associated_up_to(inAssociation));
            // Without a static low bound the start of a range cannot be derived, so both ends are
            // made equal and a single position is printed.
            if (!known)
                low = up;
            reverse_PrintRebuiltPosition(low, enumeration);
            // With low bound 0 and associations ending at 3 and 4, the first prints 0 to 3 and
            // moves low to 4. The second then has equal ends and prints just 4.
            if (up != low) {
                reverse_Print(" to ");
                reverse_PrintRebuiltPosition(up, enumeration);
            }
            reverse_Print(" => ");
            low = up + 1;
        }
        // Named sub-aggregates must not go through reverse_ExpressionImage here. It would send
        // them to the positional printer, which does not rebuild the choices from the index range.
        int valueKind = vif_KindOf(value);
        if (valueKind == va_string_literal_sub_agg || valueKind == va_bit_string_literal_sub_agg)
            reverse_PrintStringLiteral(value);
        else if (valueKind == va_named_sub_agg)
            reverse_PrintNamedAggregateAt(value, reverse_IndexRangeOf(inAggregate, inDimension + 1),
                                          inDimension + 1, inContext);
        else
            reverse_ExpressionImage(value, inContext);
    });
    reverse_Print(")");
    state.indentation = saved;
}

// Looks through up to 8 nested conversions around the formal, then through the name to its
// declaration. reverse_PrintAssociation uses the answer only for VHDL'87, where port maps are
// restricted and generic maps are not.
bool reverse_IsPortFormal(vifNode inFormal) {
    vifNode formal = inFormal;
    for (int step = 0; step < 8; step++) {
        int kind = vif_KindOf(formal);
        if (kind == va_conversion_function_on_assoc || kind == va_type_conversion_on_assoc)
            formal = vifGet_has_converted_exp(formal);
        else
            break;
    }
    if (vif_KindOf(formal) == va_general_used_object)
        formal = vifGet_has_obj_def(formal);
    return vif_KindOf(formal) == va_port_decl;
}

// Actuals of a port that '87 can say: signals, names of them and the forms listed.
bool reverse_IsSignalActual(vifNode inActual) {
    vifNode actual = inActual;
    for (int step = 0; step < 64 && actual != kVifNullNode; step++) {
        int kind = vif_KindOf(actual);
        switch (kind) {
        case va_unconnected:
        case va_gathered_partial_associations:
        case va_conversion_function_on_assoc:
        case va_type_conversion_on_assoc:
            return true;
        case va_indexed:
        case va_slice:
        case va_selected_element:
            // A part of a signal is itself a signal, so the test moves on to the prefix. For
            // s(3).f it looks at s(3), then at s, and the declaration of s decides.
            actual = vifGet_has_prefix(actual);
            continue;
        case va_simple_attribute_ref:
        case va_indexed_attribute_ref: {
            std::string name = reverse_SimpleName(vifGet_has_attribute(actual));
            // These four predefined attributes denote signals, while others such as EVENT yield
            // plain values and are refused. The names are compared in upper case.
            return name == "DELAYED" || name == "STABLE" || name == "QUIET" ||
                   name == "TRANSACTION";
        }
        case va_general_used_object: {
            vifNode object = vifGet_has_obj_def(actual);
            int objectKind = vif_KindOf(object);
            // An alias is as good as the object it stands for, so the walk continues with that
            // object. The step limit also ends a walk through aliases that lead back to each
            // other.
            if (objectKind == va_alias_decl) {
                actual = vifGet_has_aliased_object(object);
                continue;
            }
            return objectKind == va_signal_decl || objectKind == va_port_decl ||
                   (objectKind == va_subp_param_decl &&
                    vifGet_has_class(object) == vifEnum::Signal_Object);
        }
        default:
            return false;
        }
    }
    return false;
}

// The formal's text: its name, or a conversion's name around it.
std::string reverse_FormalText(vifNode inFormal) {
    int kind = vif_KindOf(inFormal);
    // Conversions can be nested, and the recursion writes them from the outside in. For a function
    // to_bit around the formal q the text is to_bit(q) followed by a space.
    if (kind == va_conversion_function_on_assoc)
        return reverse_UnitQualifiedName(vifGet_has_convert_func_name(inFormal)) + "(" +
               reverse_FormalText(vifGet_has_converted_exp(inFormal)) + ") ";
    if (kind == va_type_conversion_on_assoc)
        return reverse_UnitQualifiedName(
                   reverse_Attr(vifGet_has_constraint(inFormal), vifAttr_is_subtype)) +
               "(" + reverse_FormalText(vifGet_has_converted_exp(inFormal)) + ") ";
    if (kind == va_general_used_object)
        return reverse_SimpleName(vifGet_has_obj_def(inFormal));
    return reverse_SimpleName(inFormal);
}

// The actual after the formal text; false when the list must end here.
bool reverse_PrintActual(const std::string &inFormal, vifNode inActual, vifNode inFormalNode,
                         int inContext);

// Writes the associations of a formal that is connected piece by piece. Each piece starts again
// from the formal's full text, adds its own index, range or element name, and hands the result to
// reverse_PrintActual as if it were a whole formal.
void reverse_PrintPartialAssociations(vifNode inFormalType, vifNode inGathered,
                                      const std::string &inFormal, int inContext) {
    bool first = true;
    vif_ForEachElement(vifGet_has_gathered_assoc_s(inGathered), [&](vifNode inPartial) {
        if (!first) {
            reverse_Print(", ");
            reverse_NewLine();
        }
        first = false;
        vifNode subelement = vifGet_has_formal_subelement(inPartial);
        std::string text = inFormal;
        char buffer[96];
        switch (vif_KindOf(subelement)) {
        case va_int_32_range: {
            // The node keeps its bounds as low and high, with the direction apart, so descending
            // ranges are swapped for printing. Bounds 0 and 7 give (7 downto 0) when descending
            // and (0 to 7) when ascending.
            bool down = vifGet_has_direction(subelement) == vifEnum::VIF_Direction_Descending;
            int32_t low = vifGet_has_low_bound(subelement),
                    high = vifGet_has_high_bound(subelement);
            snprintf(buffer, sizeof buffer, "(%ld %s %ld)", static_cast<long>(down ? high : low),
                     down ? "downto" : "to", static_cast<long>(down ? low : high));
            text += buffer;
            break;
        }
        case va_int_32_value: {
            // The same node kind serves for array indexes and record elements, and only the
            // formal's type tells them apart. In a record, position 1 picks the second element,
            // since positions start at 0. In an array it is printed as the index (1).
            vifNode base = reverse_BaseTypeOf(inFormalType);
            if (vif_KindOf(base) == va_record_type_decl) {
                int32_t position = vifGet_has_int_32(subelement), index = 0;
                vif_ForEachElement(vifGet_has_element_s(base), [&](vifNode inElement) {
                    if (index++ == position)
                        text += "." + reverse_SimpleName(inElement);
                });
            } else {
                snprintf(buffer, sizeof buffer, "(%ld)",
                         static_cast<long>(vifGet_has_int_32(subelement)));
                text += buffer;
            }
            break;
        }
        case va_conversion_function_on_partial_formal:
            // A conversion goes around the formal's name, so the text is replaced here, while the
            // index and element cases append to it.
            text = reverse_UnitQualifiedName(vifGet_has_convert_func_name(subelement)) + "(" +
                   inFormal + ")";
            break;
        case va_type_conversion_on_partial_formal:
            text = reverse_UnitQualifiedName(
                       reverse_Attr(vifGet_has_constraint(subelement), vifAttr_is_subtype)) +
                   "(" + inFormal + ")";
            break;
        default:
            break;
        }
        reverse_PrintActual(text, vifGet_has_actual(inPartial), kVifNullNode, inContext);
    });
}

// Prints one association as formal => actual. The formal's node serves only for gathered partial
// associations, where its type is needed to name record elements. The result is false only for a
// type conversion in VHDL'87, where a comment takes the place of the association and
// reverse_PrintAssociation ends its list.
bool reverse_PrintActual(const std::string &inFormal, vifNode inActual, vifNode inFormalNode,
                         int inContext) {
    const ReverseState &state = gReverse;
    switch (vif_KindOf(inActual)) {
    case va_conversion_function_on_assoc:
        reverse_Print("%s => %s(", inFormal.c_str(),
                      reverse_UnitQualifiedName(vifGet_has_convert_func_name(inActual)).c_str());
        reverse_ExpressionImage(vifGet_has_converted_exp(inActual), inContext);
        reverse_Print(")");
        return true;
    case va_type_conversion_on_assoc:
        if (state.kind == REVERSE_VHDL87) {
            reverse_PrintComment("type conversion on assoc not allowed in VHDL'87");
            return false;
        }
        reverse_Print("%s => %s(", inFormal.c_str(),
                      reverse_UnitQualifiedName(
                          reverse_Attr(vifGet_has_constraint(inActual), vifAttr_is_subtype))
                          .c_str());
        reverse_ExpressionImage(vifGet_has_converted_exp(inActual), inContext);
        reverse_Print(")");
        return true;
    case va_gathered_partial_associations:
        reverse_PrintPartialAssociations(reverse_Attr(inFormalNode, vifAttr_has_constraint),
                                         inActual, inFormal, inContext);
        return true;
    case va_unconnected:
        reverse_Print("%s => open", inFormal.c_str());
        return true;
    default:
        reverse_Print("%s => ", inFormal.c_str());
        reverse_ExpressionImage(inActual, inContext);
        return true;
    }
}

} // namespace

// Reads an integer from a value node, opening numeric and physical wrappers by recursion. Every
// other kind, including real values, gives 0, so a caller cannot tell a real zero from a node
// without an integer and has to check the kind itself where that matters.
int64_t reverse_StaticInteger(vifNode inValue) {
    switch (vif_KindOf(inValue)) {
    case va_int_32_value:
        return vifGet_has_int_32(inValue);
    case va_int_64_value:
        return vif_ReadInt64(vifGet_has_int_64(inValue));
    case va_numeric_value:
    case va_physical_value:
        return reverse_StaticInteger(vifGet_has_value(inValue));
    default:
        return 0;
    }
}

// Takes a single step from a subtype indication, a bare type mark or a type declaration to the
// constraint behind it. The null node means there is nothing further, and callers that repeat the
// step limit their loops themselves.
vifNode reverse_ConstraintBehind(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    if (kind == va_subtype_indicator)
        return vifGet_has_constraint(inNode);
    if (kind == va_non_constraint)
        return reverse_Attr(reverse_Attr(inNode, vifAttr_is_subtype), vifAttr_has_constraint);
    if (vif_IsMember(va_TYPE_MARK_DECL, kind))
        return reverse_Attr(inNode, vifAttr_has_constraint);
    return kVifNullNode;
}

// Follows the subtype chain to the first range constraint and reads its bounds. The outputs are
// written only when the result is true, so callers give them starting values. The enumeration is
// null for ranges over numeric types.
bool reverse_StaticLowBound(vifNode inRange, int64_t &outLow, vifNode &outEnumeration) {
    vifNode range = inRange;
    for (int step = 0; step < 64 && range != kVifNullNode; step++) {
        int kind = vif_KindOf(range);
        if (kind != va_ascending_range_constraint && kind != va_descending_range_constraint) {
            range = reverse_ConstraintBehind(range);
            continue;
        }
        vifNode left = reverse_Attr(vifGet_has_left_bound(range), vifAttr_has_value);
        vifNode right = reverse_Attr(vifGet_has_right_bound(range), vifAttr_has_value);
        // Both bounds must have a static value. With one of them unknown it could not be said
        // which is the lower.
        if (left == kVifNullNode || right == kVifNullNode)
            return false;
        int64_t a = reverse_StaticInteger(left), b = reverse_StaticInteger(right);
        // The smaller bound is taken whatever the direction, so 7 downto 0 and 0 to 7 both give 0.
        // The aggregate printer counts upwards from this value.
        outLow = a < b ? a : b;
        outEnumeration = reverse_BaseTypeOf(range);
        if (vif_KindOf(outEnumeration) != va_enum_type_decl)
            outEnumeration = kVifNullNode;
        return true;
    }
    return false;
}

// Finds the enumeration literal at a position counted from 0. A type that is not an enumeration, a
// negative position or one past the last literal gives the null node, and callers then print the
// number.
vifNode reverse_ListElement(vifNode inType, int64_t inPosition) {
    vifNode type = reverse_BaseTypeOf(inType);
    if (vif_KindOf(type) != va_enum_type_decl)
        return kVifNullNode;
    vifNode found = kVifNullNode;
    int64_t at = 0;
    vif_ForEachElement(vifGet_has_enumeral_s(type), [&](vifNode inLiteral) {
        if (at++ == inPosition)
            found = inLiteral;
    });
    return found;
}

std::string reverse_RealImage(double inValue) {
    // VHDL has no literal for infinity or for a value that is not a number, so a fixed finite
    // literal is printed for them and the text does not read back as the same value.
    if (!std::isfinite(inValue))
        return std::isnan(inValue) ? "0.0e+00" : inValue > 0 ? "1.0e+308" : "-1.0e+308";
    char text[64];
    // Looks for the shortest image that reads back as exactly the same double. For 0.125 one digit
    // after the point gives 1.2e-01, which differs, and two give 1.25e-01, which matches. It
    // starts at one digit because a real literal needs a digit after its point, and 17 are enough
    // for any double.
    for (int digits = 1; digits <= 17; digits++) {
        snprintf(text, sizeof text, "%.*e", digits, inValue);
        if (strtod(text, nullptr) == inValue)
            break;
    }
    // Trailing zeros of the mantissa go, but one digit stays after the point.
    std::string image = text;
    size_t exponent = image.find('e');
    size_t point = image.find('.');
    size_t last = exponent - 1;
    while (last > point + 1 && image[last] == '0')
        last--;
    return image.substr(0, last + 1) + image.substr(exponent);
}

// Prints any expression by the kind of its node and calls itself, through the helpers above, for
// the parts. Text goes to the shared output state, so the order of the calls is the order of the
// text. A null node prints nothing.
void reverse_ExpressionImage(vifNode inExpression, int inContext) {
    ReverseState &state = gReverse;
    if (inExpression == kVifNullNode)
        return;
    int32_t line = reverse_LineOf(inExpression, 0);
    // Nodes without a source line leave the current line as it was, so generated parts count as
    // belonging to the last expression that had one.
    if (line != 0)
        state.currentLine = line;
    int kind = vif_KindOf(inExpression);
    switch (kind) {
    case va_general_used_object:
        reverse_PrintNameOf(vifGet_has_obj_def(inExpression));
        return;
    case va_general_named_entity:
        reverse_PrintNameOf(vifGet_has_named_entity_def(inExpression));
        return;
    case va_enum_literal_decl:
    case va_char_literal_decl:
        reverse_PrintNameOf(inExpression);
        return;
    case va_indexed:
        reverse_PrintIndexed(inExpression, inContext);
        return;
    case va_indexed_func_call: {
        // The function's result indexed: the call is the prefix kept in the candidates.
        reverse_Print("(");
        bool first = true;
        vif_ForEachElement(vifGet_has_index_exp_s(inExpression), [&](vifNode inIndex) {
            if (!first)
                reverse_Print(",");
            first = false;
            reverse_ExpressionImage(inIndex, inContext);
        });
        reverse_Print(")");
        return;
    }
    case va_slice: {
        reverse_ExpressionImage(vifGet_has_prefix(inExpression), inContext);
        reverse_Print("(");
        int32_t saved = reverse_HangIndentation();
        if (state.column > 79)
            reverse_NewLine();
        reverse_PrintConstraint(vifGet_has_index_range(inExpression));
        reverse_Print(")");
        state.indentation = saved;
        return;
    }
    case va_selected_element:
        reverse_ExpressionImage(vifGet_has_prefix(inExpression), inContext);
        reverse_Print(".%s", reverse_SimpleName(vifGet_has_suffix(inExpression)).c_str());
        return;
    case va_allocated:
        reverse_ExpressionImage(vifGet_has_prefix(inExpression), inContext);
        reverse_Print(".all");
        return;
    case va_allocator:
        reverse_PrintAllocator(inExpression, inContext);
        return;
    case va_binary_operation:
    case va_unary_operation:
        reverse_PrintOperation(inExpression, inContext);
        return;
    case va_func_call: {
        vifNode function = vifGet_has_func_name(inExpression);
        reverse_PrintNameOf(function);
        vifList associations = vifGet_has_assoc_s(inExpression);
        // A call without arguments is only the function's name, as VHDL does not allow empty
        // parentheses. The check must come before the list printers, because
        // reverse_PrintActualList writes its parentheses even for an empty list.
        if (reverse_IsEmpty(associations))
            return;
        // Implicit subprograms get their actuals by position, without formal names. Declared ones
        // are written with named association.
        if (reverse_IsImplicitSubprogram(function))
            reverse_PrintActualList(associations, inContext);
        else
            reverse_PrintAssociation(associations, inContext);
        return;
    }
    case va_simple_attribute_ref:
    case va_indexed_attribute_ref:
    case va_assoc_attribute_ref:
        reverse_PrintAttributeName(inExpression, inContext);
        return;
    case va_qualified:
        reverse_PrintTypeMark(vifGet_has_constraint(inExpression));
        reverse_Print("'(");
        reverse_ExpressionImage(vifGet_has_qualified_exp(inExpression), inContext);
        reverse_Print(")");
        return;
    case va_type_conversion:
        reverse_PrintTypeMark(vifGet_has_constraint(inExpression));
        reverse_Print("(");
        reverse_ExpressionImage(vifGet_has_converted_exp(inExpression), inContext);
        reverse_Print(")");
        return;
    case va_null_literal:
        reverse_Print("null");
        return;
    case va_numeric_value:
        // The constraint goes along as the type so that a folded enumeration value prints as its
        // literal. The bare value nodes below have no such type to pass.
        reverse_PrintValue(vifGet_has_value(inExpression), vifGet_has_constraint(inExpression));
        return;
    case va_int_32_value:
    case va_int_64_value:
    case va_real_value:
    case va_physical_value:
    case va_string_value:
        reverse_PrintValue(inExpression, kVifNullNode);
        return;
    case va_string_literal:
    case va_bit_string_literal:
    case va_string_literal_sub_agg:
    case va_bit_string_literal_sub_agg:
        reverse_PrintStringLiteral(inExpression);
        return;
    case va_record_agg:
        // An aggregate with one element must use named association, because (x) alone would read
        // as x in parentheses. Longer records are written by position.
        if (reverse_ListLength(vifGet_has_assoc_s(inExpression)) == 1) {
            reverse_Print("(%s => ", reverse_FirstElementName(inExpression).c_str());
            reverse_ExpressionImage(
                vifGet_has_associated_exp(vif_FirstElement(vifGet_has_assoc_s(inExpression))),
                inContext);
            reverse_Print(")");
            return;
        }
        reverse_PrintPositionalAggregate(inExpression, inContext);
        return;
    case va_positional_array_agg:
    case va_positional_sub_agg:
    case va_named_sub_agg:
        reverse_PrintPositionalAggregate(inExpression, inContext);
        return;
    case va_named_array_agg:
        // The outermost aggregate always starts with the first index range. The recursion behind
        // this call raises the dimension itself.
        reverse_PrintNamedAggregate(inExpression, reverse_IndexRangeOf(inExpression, 1), inContext);
        return;
    case va_non_static_array_agg:
    case va_non_static_sub_agg:
    case va_null_array_agg:
    case va_null_sub_agg:
        reverse_PrintNonStaticAggregate(
            inExpression, static_cast<int32_t>(vifGet_has_dimension(inExpression)), inContext);
        return;
    default:
        // Declarations of items can stand where an expression is expected and are printed by name,
        // provided they have an identifier.
        if (vif_IsMember(va_ITEM, kind) && vif_HasAttribute(inExpression, vifAttr_has_id)) {
            reverse_PrintNameOf(inExpression);
            return;
        }
        reverse_Print("Not Yet Implemented");
        return;
    }
}

void reverse_PrintNamedAggregate(vifNode inAggregate, vifNode inIndexRange, int inContext) {
    reverse_PrintNamedAggregateAt(inAggregate, inIndexRange, 1, inContext);
}

// A choice is either an expression, such as a single index value, or a range. The two have
// different printers, so the kind is tested first.
void reverse_PrintChoice(vifNode inChoice, int inContext) {
    if (vif_IsMember(va_NAME_EXP, vif_KindOf(inChoice)))
        reverse_ExpressionImage(inChoice, inContext);
    else
        reverse_PrintRange(inChoice);
}

void reverse_PrintAssociation(vifList inAssociations, int inContext) {
    ReverseState &state = gReverse;
    // The indentation is taken before the opening parenthesis is printed, with 1 passed for it.
    // Elsewhere the call follows the parenthesis and passes nothing.
    int32_t saved = reverse_HangIndentation(1);
    bool first = true;
    for (vifRef cell = reverse_FirstCell(inAssociations); cell != 0;
         cell = reverse_NextCell(cell)) {
        vifNode association = reverse_CellNode(cell);
        if (vif_KindOf(association) != va_complete_association_of_formal) {
            if (!first)
                reverse_Print(", ");
            continue;
        }
        vifNode formal = vifGet_has_formal(association);
        vifNode actual = vifGet_has_actual(association);
        // VHDL'87 does not accept expressions as actuals of ports, so such associations are left
        // out. This happens before any punctuation is printed, so an omitted entry leaves no stray
        // comma.
        if (state.kind == REVERSE_VHDL87 && reverse_IsPortFormal(formal) &&
            !reverse_IsSignalActual(actual))
            continue;
        // The opening parenthesis waits for the first association that is really printed. If all
        // are left out, nothing is written, and the test at the end leaves out the closing one
        // too.
        if (first) {
            reverse_Print("(");
        } else {
            reverse_Print(", ");
            reverse_NewLine();
        }
        first = false;
        // The text of the formal keeps its conversions, but its type has to come from the
        // declaration. A second variable is therefore taken down through the conversions and the
        // name to the declared object.
        vifNode formalObject = formal;
        while (vif_KindOf(formalObject) == va_conversion_function_on_assoc ||
               vif_KindOf(formalObject) == va_type_conversion_on_assoc)
            formalObject = vifGet_has_converted_exp(formalObject);
        if (vif_KindOf(formalObject) == va_general_used_object)
            formalObject = vifGet_has_obj_def(formalObject);
        if (!reverse_PrintActual(reverse_FormalText(formal), actual, formalObject, inContext))
            break;
    }
    if (!first)
        reverse_Print(")");
    state.indentation = saved;
}

// Prints the actuals by position, separated by commas, and breaks the line before an actual once
// column 64 is reached. The parentheses are always written, so a caller that may have an empty
// list has to test for it first.
void reverse_PrintActualList(vifList inAssociations, int inContext) {
    ReverseState &state = gReverse;
    int32_t saved = reverse_HangIndentation(1);
    reverse_Print("(");
    bool first = true;
    vif_ForEachElement(inAssociations, [&](vifNode inAssociation) {
        if (!first)
            reverse_Print(",");
        first = false;
        if (state.column >= 64)
            reverse_NewLine();
        // The list may hold associations with a formal or elements that only carry an expression.
        // The actual is read from whichever place the kind of node uses.
        vifNode actual = vif_KindOf(inAssociation) == va_complete_association_of_formal
                             ? vifGet_has_actual(inAssociation)
                             : reverse_Attr(inAssociation, vifAttr_has_associated_exp);
        reverse_ExpressionImage(actual, inContext);
    });
    reverse_Print(")");
    state.indentation = saved;
}
