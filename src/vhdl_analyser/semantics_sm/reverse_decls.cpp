// The reverse analyser's declarations: declarative parts and interface lists, subtype
// indications, ranges, attribute specifications, signatures and disconnection specifications.
#include <cstring>

#include "vhdl_analyser/semantics_sm/decl_rules.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/reverse.h"

namespace {

bool reverse_IsRangeConstraint(int inKind) {
    return inKind == va_ascending_range_constraint || inKind == va_descending_range_constraint ||
           inKind == va_range_attribute_constraint ||
           inKind == va_reverse_range_attribute_constraint;
}

// The type mark a constraint names: its subtype, else its type.
vifNode reverse_MarkOf(vifNode inConstraint) {
    vifNode mark = reverse_Attr(inConstraint, vifAttr_is_subtype);
    return mark != kVifNullNode ? mark : reverse_Attr(inConstraint, vifAttr_is_type);
}

// The base type is looked up through subtypes, so a subtype of a file type counts as well.
bool reverse_IsFileType(vifNode inConstraint) {
    return vif_KindOf(reverse_BaseTypeOf(inConstraint)) == va_file_type_decl;
}

// A value printed after " := ", broken onto the next line when it would start too far right.
void reverse_PrintInitialValue(vifNode inValue, int32_t inLimit, int inContext) {
    // The test multiplies the column by three. With a limit of 159, column 53 gives 159 and the
    // value stays on the line, while column 54 gives 162 and it moves down. Used objects and
    // numeric values stay in place wherever they start.
    reverse_Print(" := ");
    int kind = vif_KindOf(inValue);
    if (3 * gReverse.column > inLimit && kind != va_general_used_object &&
        kind != va_numeric_value) {
        // The deeper indentation is in force just for this line break; lines the expression itself
        // may start use the caller's indentation.
        gReverse.indentation += 2;
        reverse_NewLine();
        gReverse.indentation -= 2;
    }
    reverse_ExpressionImage(inValue, inContext);
}

// Prints the class word with its trailing blank, or nothing where omitImplicit is set and the
// class follows from the place: a constant, a port that is a signal, or a variable parameter. A
// signal parameter keeps its word, since VHDL would not take it for a signal otherwise.
void reverse_PrintObjectClass(vifNode inElement, bool inParameter) {
    const ReverseState &state = gReverse;
    bool omit = state.omitImplicit;
    switch (vifGet_has_class(inElement)) {
    case vifEnum::Constant_Object:
        if (!omit)
            reverse_Print("constant ");
        break;
    case vifEnum::Signal_Object:
        if (!(omit && vif_KindOf(inElement) == va_port_decl))
            reverse_Print("signal ");
        break;
    case vifEnum::Variable_Object: {
        vifNode constraint = vifGet_has_constraint(inElement);
        // Outside the '87 form, a variable whose type is a file type, or that has no constraint,
        // is written as a file. This is tested before the omission, so the word "file" is printed
        // even with omitImplicit set.
        if (state.kind != REVERSE_VHDL87 &&
            (constraint == kVifNullNode || reverse_IsFileType(constraint)))
            reverse_Print("file ");
        else if (!(omit && inParameter))
            reverse_Print("variable ");
        break;
    }
    case vifEnum::File_Object:
        // VHDL'87 has no file class for parameters and writes them as variables.
        reverse_Print(state.kind == REVERSE_VHDL87 ? "variable " : "file ");
        break;
    default:
        reverse_Print("-- VIF Error: Unexpected Object Kind\n");
        break;
    }
}

// "in" is dropped only when both omitImplicit and inOmitIn hold. The interface list asks for that
// with generics and function parameters, whose mode cannot be anything else; ports and procedure
// parameters keep the word. Each mode word brings its own trailing blank.
void reverse_PrintMode(int32_t inMode, bool inOmitIn) {
    switch (inMode) {
    case vifEnum::Default_Mode:
    case vifEnum::In_Mode:
        if (!(gReverse.omitImplicit && inOmitIn))
            reverse_Print("in ");
        break;
    case vifEnum::Inout_Mode:
        reverse_Print("inout ");
        break;
    case vifEnum::Buffer_Mode:
        reverse_Print("buffer ");
        break;
    case vifEnum::Out_Mode:
        reverse_Print("out ");
        break;
    case vifEnum::Linkage_Mode:
        reverse_Print("linkage ");
        break;
    default:
        reverse_Print("-- VIF Error: Unexpected Mode\n");
        break;
    }
}

// After a declaration with grouping on: a blank line before a group of another kind.
bool reverse_NeedsBlankBefore(vifNode inItem, vifNode inNext) {
    int kind = vif_KindOf(inItem), next = vif_KindOf(inNext);
    auto longEnumeration = [](vifNode inNode) {
        return vif_KindOf(inNode) == va_enum_type_decl &&
               reverse_ListLength(vifGet_has_enumeral_s(inNode)) > 16;
    };
    // Two signals in a row stay together and a constant after a signal is set apart. An
    // enumeration of more than 16 literals is printed over several lines, so it gets a blank line
    // even beside another enumeration.
    if (kind != next || longEnumeration(inItem) || longEnumeration(inNext))
        return true;
    // These kinds are set apart even from their own kind: two components in a row have a blank
    // line between them.
    return vif_IsMember(va_FUNC_DEF, kind) || vif_IsMember(va_PROC_DEF, kind) ||
           vif_IsMember(va_SUBP_BODY, kind) || kind == va_component_decl ||
           kind == va_configuration_spec;
}

// A subprogram declaration directly followed by its own body is printed once, as the body; so is
// the heading of a body that completes an earlier declaration.
bool reverse_PrintedAsItsBody(vifRef inCell) {
    // Looks at the very next cell and no further, so a comment item between declaration and body
    // makes both print. Either link is enough: the body naming this item as its specification, or
    // this item naming the body as its own.
    vifNode item = reverse_CellNode(inCell);
    vifRef next = reverse_NextCell(inCell);
    vifNode body = next != 0 ? reverse_CellNode(next) : kVifNullNode;
    return vif_IsMember(va_SUBP_DEF, vif_KindOf(item)) &&
           vif_IsMember(va_SUBP_BODY, vif_KindOf(body)) &&
           (vifGet_has_name(body) == item || reverse_Attr(item, vifAttr_has_body_decl) == body);
}

void reverse_BlankLineAfterDeclaration(vifRef inCell) {
    const ReverseState &state = gReverse;
    vifNode item = reverse_CellNode(inCell);
    // A declaration left to its body and a disconnection specification print nothing at their own
    // place, so a blank line after them would stand alone.
    if (!state.grouping || reverse_IsComment(item) || vif_KindOf(item) == va_disconnection_spec ||
        reverse_PrintedAsItsBody(inCell))
        return;
    vifRef next = reverse_NextCell(inCell);
    // The last item is followed by a blank line, which sets the list off from what comes next.
    if (next == 0) {
        reverse_NewLine();
        return;
    }
    vifNode nextItem = reverse_CellNode(next);
    if (!reverse_IsComment(nextItem)) {
        if (reverse_NeedsBlankBefore(item, nextItem))
            reverse_NewLine();
        return;
    }
    // The next cell is a comment. When comments are not printed, the spacing is judged against the
    // next real item, as if the comment were not there; when they are printed, no blank line is
    // added here.
    vifRef real = reverse_NextRealItem(inCell);
    if (!state.comments && real != 0 && reverse_NeedsBlankBefore(item, reverse_CellNode(real)))
        reverse_NewLine();
}

void reverse_PrintObjectDeclaration(vifNode inItem, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    int kind = vif_KindOf(inItem);
    std::string name = reverse_SimpleName(inItem);
    // Decided before the line break, so that nothing of the declaration has been written when the
    // notice replaces it.
    if (kind == va_shared_variable_decl && state.kind == REVERSE_VHDL87) {
        reverse_PrintNotExpressible("shared variable", name);
        return;
    }
    const char *word = kind == va_constant_decl          ? "constant"
                       : kind == va_variable_decl        ? "variable"
                       : kind == va_shared_variable_decl ? "shared variable"
                                                         : "signal";
    reverse_NewLine();
    reverse_Print("%s %s : ", word, name.c_str());
    // The resolution function stands before the type mark, as in "signal s : resolved std_ulogic".
    if (kind == va_signal_decl && vifGet_has_resolution(inItem) != kVifNullNode)
        reverse_Print("%s ", reverse_UnitQualifiedName(vifGet_has_resolution(inItem)).c_str());
    reverse_PrintConstraint(vifGet_has_constraint(inItem), inItem);
    // Zero means an unguarded signal; a nonzero kind other than Bus prints as register.
    if (kind == va_signal_decl && vifGet_has_guarded_kind(inItem) != 0)
        reverse_Print(" %s", vifGet_has_guarded_kind(inItem) == vifEnum::Bus ? "bus" : "register");
    vifNode value = vifGet_has_value_exp(inItem);
    // A value without a source position was not written by the user, so it is left out when
    // implicit parts are omitted.
    if (value != kVifNullNode &&
        !(state.omitImplicit && reverse_Attr(value, vifAttr_has_srcpos) == 0)) {
        // When the value stands on a later source line than the name, the comments in between are
        // printed first. Printed after the value, they would lose their place.
        int32_t valueLine = reverse_LineOf(value, state.currentLine);
        if (valueLine > state.currentLine) {
            reverse_PrintCurrentLineComment(inList);
            reverse_PrintCommentsBetween(inList, state.currentLine, valueLine);
        }
        reverse_PrintInitialValue(value, 159, inContext);
    }
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

// Two settings meet here: unitIs93 tells how the file was declared, state.kind how it is to be
// written. '93 to '93 keeps the open expression, '93 to '87 turns it into "in" or "out", '87 to
// '93 turns the mode into READ_MODE or WRITE_MODE, and '87 to '87 prints the mode as it is.
void reverse_PrintFileDeclaration(vifNode inItem, vifList inList, int inContext) {
    const ReverseState &state = gReverse;
    std::string name = reverse_SimpleName(inItem);
    vifNode openKind = vifGet_has_file_mode(inItem);
    vifNode logical = vifGet_has_logical_name(inItem);
    bool from93 = state.unitIs93;
    std::string openText;
    // A missing open kind counts as READ_MODE, which is the '93 default. One that is not a plain
    // name leaves the text empty and is reported as "expression".
    if (from93 && state.kind == REVERSE_VHDL87) {
        // '87 names a file's logical name always and says only "in" or "out" of it.
        openText = openKind != kVifNullNode
                       ? reverse_SimpleName(reverse_Attr(openKind, vifAttr_has_obj_def))
                       : "READ_MODE";
        // The refusals are collected before a line is started, so a file that cannot be expressed
        // leaves no half-written declaration. APPEND_MODE ends here, because '87 has just the two
        // directions.
        std::string refused;
        if (logical == kVifNullNode)
            refused = "file " + name + " without logical name";
        else if (openText != "READ_MODE" && openText != "WRITE_MODE")
            refused = "file " + name + " of mode " + (openText.empty() ? "expression" : openText);
        if (!refused.empty()) {
            reverse_PrintNotExpressible(refused.c_str(), "");
            return;
        }
    }
    reverse_NewLine();
    reverse_Print("file %s : ", name.c_str());
    reverse_PrintConstraint(vifGet_has_constraint(inItem), inItem);
    // Without a logical name the declaration ends after the type, which '93 allows; the '87 form
    // of such a file was refused above.
    if (logical != kVifNullNode) {
        if (state.kind == REVERSE_VHDL87) {
            if (from93)
                reverse_Print(" is %s ", openText == "WRITE_MODE" ? "out" : "in");
            else {
                reverse_Print(" is ");
                // The omission is switched off, so "in" is printed even when implicit parts are
                // left out.
                reverse_PrintMode(vifGet_has_mode(inItem), false);
            }
        } else if (from93) {
            // With no open expression, " is " follows directly and the '93 default applies.
            if (openKind != kVifNullNode) {
                reverse_Print(" open ");
                reverse_ExpressionImage(openKind, inContext);
            }
            reverse_Print(" is ");
        } else {
            reverse_Print(" open %s is ",
                          vifGet_has_mode(inItem) == vifEnum::In_Mode ? "READ_MODE" : "WRITE_MODE");
        }
        reverse_ExpressionImage(logical, inContext);
    }
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

// Up to 16 literals hang behind the opening parenthesis; more of them start on a new line,
// indented by two. Both forms break after each eighth literal unless a comment was printed there
// or the list has ended.
void reverse_PrintEnumerationType(vifNode inItem, vifList inList) {
    ReverseState &state = gReverse;
    vifList literals = vifGet_has_enumeral_s(inItem);
    int32_t count = reverse_ListLength(literals);
    bool longForm = count > 16;
    reverse_Print("(");
    int32_t saved = state.indentation;
    if (longForm) {
        state.indentation += 2;
        reverse_NewLine();
    } else {
        // Later lines align with the column just behind the parenthesis.
        state.indentation = state.column;
    }
    int32_t index = 0;
    vifNode last = kVifNullNode;
    for (vifRef cell = reverse_FirstCell(literals); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode literal = reverse_CellNode(cell);
        index++;
        last = literal;
        reverse_Print(index < count ? "%s, " : "%s", reverse_SimpleName(literal).c_str());
        // Leaving at the last literal keeps a break from being added after it, and means that a
        // next cell exists for the look-ahead below.
        if (index == count)
            break;
        // A literal followed by one on a later source line takes its line's comment along.
        int32_t line = reverse_LineOf(literal, state.currentLine);
        bool commented = false;
        // The comment is taken along only when the next literal is on a later source line;
        // otherwise it belongs behind a later literal of the same line.
        if (state.comments &&
            reverse_LineOf(reverse_CellNode(reverse_NextCell(cell)), line) > line) {
            state.currentLine = line;
            commented = reverse_PrintCommentAt(inList, line, 1, "");
        }
        // A printed comment stands in for the break. With 20 literals and no comments, lines end
        // after the 8th and the 16th, and the 20th has already left the loop.
        if (!commented && index % 8 == 0)
            reverse_NewLine();
    }
    // Restored before the closing parenthesis, so that in the long form it lines up with the
    // declaration and not with the literals.
    state.indentation = saved;
    if (longForm)
        reverse_NewLine();
    reverse_Print(");");
    reverse_PrintTrailingComment(inList, last);
}

// The range of a physical type is written in plain numbers, so a value with a unit is unwrapped to
// the number inside. A numeric value around a physical value needs two steps and a bare physical
// value one; other bounds print as they are.
void reverse_PrintPhysicalBound(vifNode inBound, int inContext) {
    vifNode bound = inBound;
    int kind = vif_KindOf(bound);
    if (kind == va_numeric_value && vif_KindOf(vifGet_has_value(bound)) == va_physical_value)
        bound = vifGet_has_value(vifGet_has_value(bound));
    else if (kind == va_physical_value)
        bound = vifGet_has_value(bound);
    bool operation = reverse_IsOperation(bound);
    if (operation)
        reverse_Print("(");
    reverse_ExpressionImage(bound, inContext);
    if (operation)
        reverse_Print(")");
}

// Writes three parts: the range, the base unit without a value, then the secondary units as
// multiples. The indentation rises by two before "units" and by two more for the unit lines, and
// both steps are taken back before the end.
void reverse_PrintPhysicalType(vifNode inItem, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    std::string name = reverse_SimpleName(inItem);
    reverse_Print("range ");
    vifNode range = vifGet_has_constraint(inItem);
    int kind = vif_KindOf(range);
    // Explicit bounds are printed here and not by reverse_PrintRange, because they need the
    // unwrapping of reverse_PrintPhysicalBound.
    if (kind == va_ascending_range_constraint || kind == va_descending_range_constraint) {
        reverse_PrintPhysicalBound(vifGet_has_left_bound(range), inContext);
        reverse_Print(kind == va_ascending_range_constraint ? " to " : " downto ");
        reverse_PrintPhysicalBound(vifGet_has_right_bound(range), inContext);
    } else {
        reverse_PrintRange(range);
    }
    reverse_PrintTrailingComment(inList, inItem);
    state.indentation += 2;
    reverse_Print(" ");
    reverse_NewLine();
    reverse_Print("units ");
    state.indentation += 2;
    reverse_NewLine();
    vifNode base = vifGet_has_base(inItem);
    reverse_Print("%s;", reverse_LowerCase(reverse_SimpleName(base)).c_str());
    reverse_PrintTrailingComment(inList, base);
    vif_ForEachElement(vifGet_has_secondary_s(inItem), [&](vifNode inUnit) {
        // Comments that stand before a unit in the source are printed before it, so they stay with
        // the unit they introduce.
        reverse_PrintCommentsBetween(inList, state.currentLine,
                                     reverse_LineOf(inUnit, state.currentLine));
        reverse_NewLine();
        reverse_Print("%s = ", reverse_LowerCase(reverse_SimpleName(inUnit)).c_str());
        reverse_ExpressionImage(vifGet_has_value(inUnit), inContext);
        reverse_Print(";");
        reverse_PrintTrailingComment(inList, inUnit);
    });
    state.indentation -= 2;
    reverse_NewLine();
    // The type name after "end units" is spelled out only in the fullest '93 form; otherwise the
    // name is an empty string and the phrase ends directly.
    reverse_Print("end units %s;", state.kind == REVERSE_VHDL93_MAX ? name.c_str() : "");
    state.indentation -= 2;
    reverse_PrintTrailingComment(inList, inItem, true);
}

void reverse_PrintRecordType(vifNode inItem, vifList inList) {
    ReverseState &state = gReverse;
    std::string name = reverse_SimpleName(inItem);
    reverse_Print("record ");
    reverse_PrintTrailingComment(inList, inItem);
    state.indentation += 2;
    vif_ForEachElement(vifGet_has_element_s(inItem), [&](vifNode inElement) {
        // Comments are printed up to the element's source line before the element itself, which
        // keeps source order.
        reverse_PrintCommentsBetween(inList, state.currentLine,
                                     reverse_LineOf(inElement, state.currentLine));
        reverse_NewLine();
        reverse_Print("%s : ", reverse_SimpleName(inElement).c_str());
        // An element may have its own resolution function, which goes before its type mark as it
        // does for a signal.
        vifNode resolution = vifGet_has_resolution(inElement);
        if (resolution != kVifNullNode)
            reverse_Print("%s ", reverse_UnitQualifiedName(resolution).c_str());
        reverse_PrintConstraint(vifGet_has_constraint(inElement), inElement);
        reverse_Print(";");
        reverse_PrintTrailingComment(inList, inElement);
    });
    // Picks up the comments between the last element and the end of the record, still at the
    // element indentation.
    reverse_PrintCommentsBetween(inList, state.currentLine,
                                 reverse_EndLineOf(inItem, state.currentLine));
    state.indentation -= 2;
    reverse_NewLine();
    reverse_Print("end record %s;", state.kind == REVERSE_VHDL93_MAX ? name.c_str() : "");
    reverse_PrintTrailingComment(inList, inItem, true);
}

void reverse_PrintArrayType(vifNode inItem, vifList inList) {
    ReverseState &state = gReverse;
    // An unconstrained array holds its index subtypes itself; a constrained one holds its index
    // ranges in its constraint.
    bool unconstrained = vif_KindOf(inItem) == va_unconstrained_array_type_decl;
    vifList indexes = unconstrained
                          ? vifGet_has_index_range_s(inItem)
                          : reverse_Attr(vifGet_has_constraint(inItem), vifAttr_has_index_range_s);
    reverse_Print("array(");
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    vif_ForEachElement(indexes, [&](vifNode inIndex) {
        if (!first)
            reverse_Print(",");
        first = false;
        if (state.column > 79)
            reverse_NewLine();
        // The short form may leave out the INTEGER mark of an index. The full form passes the
        // array type as the owner, so that an index range enclosed by this declaration is written
        // out and not replaced by the name of the type being declared.
        if (state.omitImplicit)
            reverse_PrintIndexSubtype(inIndex);
        else
            reverse_PrintConstraint(inIndex, inItem);
        if (unconstrained)
            reverse_Print(" range <>");
    });
    if (state.column > 79)
        reverse_NewLine();
    reverse_Print(") of ");
    // Back to the caller's indentation once the index list is closed; the element subtype no
    // longer hangs from the parenthesis.
    state.indentation = saved;
    reverse_PrintConstraint(vifGet_has_elem_subtype(inItem), inItem);
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

void reverse_PrintTypeDeclaration(vifNode inItem, vifList inList, int inContext) {
    int kind = vif_KindOf(inItem);
    std::string name = reverse_SimpleName(inItem);
    reverse_NewLine();
    // An incomplete type is a name and nothing more, so it ends before the "is".
    if (kind == va_incomplete_type_decl) {
        reverse_Print("type %s;", name.c_str());
        reverse_PrintCurrentLineComment(inList);
        return;
    }
    reverse_Print("type %s is ", name.c_str());
    // Enumeration, physical, record and array types end their own text, semicolon and comment
    // included, and return. The cases that break share the ending below the switch.
    switch (kind) {
    case va_access_type_decl:
        reverse_Print("access ");
        reverse_PrintConstraint(vifGet_has_value_constraint(inItem), inItem);
        break;
    case va_enum_type_decl:
        reverse_PrintEnumerationType(inItem, inList);
        return;
    case va_integer_type_decl:
    case va_floating_type_decl:
        reverse_Print("range ");
        // Calls the range printer directly. reverse_PrintConstraint could put a type mark before
        // the bounds, which has no place in the definition of a new type.
        reverse_PrintRange(vifGet_has_constraint(inItem));
        break;
    case va_physical_type_decl:
        reverse_PrintPhysicalType(inItem, inList, inContext);
        return;
    case va_record_type_decl:
        reverse_PrintRecordType(inItem, inList);
        return;
    case va_file_type_decl:
        reverse_Print("file of ");
        reverse_PrintTypeMark(vifGet_has_value_type(inItem));
        break;
    default:
        reverse_PrintArrayType(inItem, inList);
        return;
    }
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

void reverse_PrintSubtypeDeclaration(vifNode inItem, vifList inList) {
    reverse_NewLine();
    reverse_Print("subtype %s is ", reverse_SimpleName(inItem).c_str());
    vifNode resolution = reverse_Attr(inItem, vifAttr_has_resolve_func);
    if (resolution != kVifNullNode)
        reverse_Print("%s ", reverse_UnitQualifiedName(resolution).c_str());
    // The subtype is passed as the owner, so a constraint enclosed by it is written out. Without
    // the owner it would be printed by its declaration's name, and the text would read "subtype S
    // is S".
    reverse_PrintConstraint(vifGet_has_constraint(inItem), inItem);
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

void reverse_PrintAlias(vifNode inItem, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    std::string name = reverse_SimpleName(inItem);
    vifNode aliased = vifGet_has_aliased_object(inItem);
    // An alias of an object holds a name expression. Anything else, such as a type, subprogram or
    // literal, is a non-object alias, which VHDL'87 does not have.
    bool object = aliased != kVifNullNode && vif_IsMember(va_NAME_EXP, vif_KindOf(aliased));
    if (!object && state.kind == REVERSE_VHDL87) {
        reverse_PrintNotExpressible("alias of a non-object", name);
        return;
    }
    reverse_NewLine();
    reverse_Print("alias %s", name.c_str());
    auto breakIfFar = [&] {
        // Breaks before the aliased name from column 54 on: 3 * 54 is 162, above 160, while column
        // 53 gives 159. The deeper indentation covers just this break.
        if (3 * state.column > 160) {
            state.indentation += 2;
            reverse_NewLine();
            state.indentation -= 2;
        }
    };
    if (object) {
        reverse_Print(" : ");
        reverse_PrintConstraint(vifGet_has_constraint(inItem), inItem);
        reverse_Print(" is ");
        breakIfFar();
        reverse_ExpressionImage(aliased, inContext);
    } else {
        breakIfFar();
        // An alias of a subprogram or literal names its entity through its entry.
        vifNode entity = aliased;
        if (entity == kVifNullNode)
            entity = reverse_Attr(reverse_Attr(inItem, vifAttr_has_id), vifAttr_has_def);
        // The signature tells overloaded entities apart; it is taken from the alias's own entry
        // and prints nothing when that entry has no profile beyond its first element.
        reverse_Print(" is %s", msg_ExpandedName(entity).c_str());
        reverse_PrintSignature(vifGet_has_id(inItem));
    }
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
}

// Gives the entity class with a trailing blank, ready for the "is" that follows. Subtypes are
// tested before types, so a kind in both sets is called a subtype; likewise a literal is
// recognised before a function. Generics count as constants and ports as signals.
const char *reverse_EntityClassWord(vifNode inItem) {
    int kind = vif_KindOf(inItem);
    if (vif_IsMember(va_SUBTYPE_DECL, kind))
        return "subtype ";
    if (vif_IsMember(va_ENUMERATION_LITERAL, kind))
        return "literal ";
    if (vif_IsMember(va_FUNC_DEF, kind) || kind == va_func_body)
        return "function ";
    if (vif_IsMember(va_PROC_DEF, kind) || kind == va_proc_body)
        return "procedure ";
    if (vif_IsMember(va_TYPE_DECL, kind) || kind == va_incomplete_type_decl)
        return "type ";
    switch (kind) {
    case va_architecture_body:
        return "architecture ";
    case va_component_decl:
        return "component ";
    case va_configuration_decl:
        return "configuration ";
    case va_constant_decl:
    case va_generic_param_decl:
        return "constant ";
    case va_entity_decl:
        return "entity ";
    case va_file_decl:
        return "file ";
    case va_group_decl:
        return "group ";
    case va_label_decl:
        return "label ";
    case va_package_decl:
        return "package ";
    case va_phy_unit_decl:
        return "units ";
    case va_signal_decl:
    case va_port_decl:
        return "signal ";
    case va_variable_decl:
    case va_shared_variable_decl:
        return "variable ";
    case va_subp_param_decl:
        // A parameter has no class word of its own: the class of its object decides, and what is
        // not constant, signal or file is a variable.
        switch (vifGet_has_class(inItem)) {
        case vifEnum::Constant_Object:
            return "constant ";
        case vifEnum::Signal_Object:
            return "signal ";
        case vifEnum::File_Object:
            return "file ";
        default:
            return "variable ";
        }
    default:
        return "-- VIF Error: Unexpected entity class\n";
    }
}

// Looks for this very specification node among the attributes the item carries, so two
// specifications of the same attribute are kept apart.
bool reverse_CarriesSpecification(vifNode inItem, vifNode inSpecification) {
    bool found = false;
    vif_ForEachElement(reverse_Attr(inItem, vifAttr_has_user_att_s),
                       [&](vifNode inSpec) { found = found || inSpec == inSpecification; });
    return found;
}

// Finds the entities by asking possible carriers, in a fixed order, whether they hold this
// specification: external items, generics, ports, parameters, the declarations of the list, a
// block's GUARD, the region itself and, if none of these did, statement labels. The first one
// found also supplies the entity class, since a specification has one class for its whole name
// list.
void reverse_PrintAttributeSpecification(vifNode inRegion, vifNode inItem, vifList inList,
                                         int inContext) {
    ReverseState &state = gReverse;
    reverse_NewLine();
    reverse_Print("attribute %s of ", reverse_SimpleName(vifGet_has_attribute_def(inItem)).c_str());
    state.indentation += 2;
    vifNode firstItem = kVifNullNode;
    bool skipSameName = false;
    auto designate = [&](vifNode inCarrier) {
        if (inCarrier == kVifNullNode || !reverse_CarriesSpecification(inCarrier, inItem))
            return;
        std::string name = reverse_SimpleName(inCarrier);
        if (firstItem != kVifNullNode) {
            // In '87 a name without a signature covers all its overloads, so further literals or
            // functions of the first one's name are skipped: two functions f give one "f". In '93
            // both are printed, told apart by their signatures.
            if (skipSameName && name == reverse_SimpleName(firstItem))
                return;
            reverse_Print(",");
            if (state.column > 79)
                reverse_NewLine();
        } else {
            firstItem = inCarrier;
            int kind = vif_KindOf(inCarrier);
            skipSameName =
                state.kind == REVERSE_VHDL87 &&
                (vif_IsMember(va_ENUMERATION_LITERAL, kind) || vif_IsMember(va_FUNC_DEF, kind));
        }
        reverse_Print("%s", name.c_str());
        SymbolEntry entry = reverse_Attr(inCarrier, vifAttr_has_id);
        if (state.kind != REVERSE_VHDL87) {
            // '87 has no signatures, so for an entry with a profile a comment warns that the name
            // alone may not mean the same there.
            reverse_PrintSignature(entry);
        } else if (entry != kVifNullNode && vifGet_has_profile_s(entry) != kVifEmptyList &&
                   reverse_ListLength(vifGet_has_profile_s(entry)) > 1) {
            reverse_PrintComment("potentially non-portable VHDL'93 construct ");
        }
    };
    vif_ForEachElement(vifGet_has_extern_attr_item_s(inItem), designate);
    // The parameters belong to the specification of a subprogram body, not to the body node.
    vifNode specification =
        vif_IsMember(va_SUBP_BODY, vif_KindOf(inRegion)) ? vifGet_has_name(inRegion) : inRegion;
    vif_ForEachElement(reverse_Attr(inRegion, vifAttr_has_generic_s), designate);
    vif_ForEachElement(reverse_Attr(inRegion, vifAttr_has_port_s), designate);
    vif_ForEachElement(reverse_Attr(specification, vifAttr_has_param_s), designate);
    vif_ForEachElement(inList, designate);
    // The implicit GUARD signal of a block is reached through the block node, so it is tested by
    // itself and written under its fixed name.
    vifNode guard = reverse_Attr(inRegion, vifAttr_has_guard);
    if (vif_KindOf(inRegion) == va_block_stm && guard != kVifNullNode &&
        reverse_CarriesSpecification(guard, inItem)) {
        if (firstItem != kVifNullNode)
            reverse_Print(",");
        else
            firstItem = guard;
        reverse_Print("GUARD");
    }
    // A library unit can carry an attribute specified in its own declarative part.
    if (vif_IsMember(va_LIBRARY_UNIT_ITEM, vif_KindOf(inRegion)))
        designate(inRegion);
    // Labels are reached through the statements that bear them, and only when nothing else was
    // found, so a label is not mixed with entities of another class.
    if (firstItem == kVifNullNode)
        vif_ForEachElement(reverse_Attr(inRegion, vifAttr_has_stm_s), [&](vifNode inStatement) {
            designate(reverse_Attr(inStatement, vifAttr_has_label));
        });
    if (state.column > 79)
        reverse_NewLine();
    reverse_Print(": ");
    bool omit = state.omitImplicit;
    state.omitImplicit = false;
    reverse_Print("%s", firstItem != kVifNullNode ? reverse_EntityClassWord(firstItem)
                                                  : "-- VIF Error: Unexpected entity class\n");
    state.omitImplicit = omit;
    reverse_Print("is ");
    if (state.column > 79)
        reverse_NewLine();
    reverse_ExpressionImage(vifGet_has_value_exp(inItem), inContext);
    reverse_Print(";");
    state.indentation -= 2;
    reverse_PrintCurrentLineComment(inList);
}

// The generic and port lists are written between the heading and the end, each left out when
// empty. The component is pushed as a scope while its elements are printed and popped at the end,
// so the two calls must stay paired.
void reverse_PrintComponent(vifNode inItem, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    std::string name = reverse_SimpleName(inItem);
    reverse_NewLine();
    reverse_Print("component %s %s ", name.c_str(), state.kind == REVERSE_VHDL93_MAX ? "is" : "");
    reverse_PushScope(inItem);
    // Grouping is off inside the component and the former setting returns afterwards.
    bool grouping = state.grouping;
    state.grouping = false;
    // Part 0 is the generic list and part 1 the port list, the order VHDL demands.
    for (int part = 0; part < 2; part++) {
        vifList elements = part == 0 ? vifGet_has_generic_s(inItem) : vifGet_has_port_s(inItem);
        if (reverse_IsEmpty(elements))
            continue;
        state.indentation += 2;
        // The fallback line is 0, so a first element without a line asks for no comments before
        // it.
        reverse_PrintCommentsBetween(inList, state.currentLine,
                                     reverse_LineOf(vif_FirstElement(elements), 0));
        reverse_NewLine();
        reverse_Print(part == 0 ? "generic(" : "port(");
        // The list printer deepens the indentation itself and takes it back at its last element;
        // the closing parenthesis is left to this method.
        reverse_PrintInterfaceList(elements, true, inContext);
        reverse_NewLine();
        reverse_Print(");");
        state.indentation -= 2;
    }
    state.grouping = grouping;
    reverse_PrintCommentsBetween(inList, state.currentLine,
                                 reverse_EndLineOf(inItem, state.currentLine));
    reverse_NewLine();
    reverse_Print("end component %s;", state.kind == REVERSE_VHDL93_MAX ? name.c_str() : "");
    reverse_PrintTrailingComment(inList, inItem, true);
    reverse_PopScope();
}

// A subprogram's heading: pureness, keyword, designator, parameters and result.
void reverse_PrintSubprogramHeading(vifNode inSpecification, int inContext) {
    // Ends without a semicolon or "is": reverse_PrintItem adds the first for a declaration,
    // reverse_PrintSubprogramBody the second for a body.
    ReverseState &state = gReverse;
    bool function = vif_IsMember(va_FUNC_DEF, vif_KindOf(inSpecification));
    reverse_NewLine();
    if (function) {
        int32_t pureness = reverse_Attr(inSpecification, vifAttr_has_pureness);
        // A function is pure unless it says otherwise, so "pure" is spelled only in the fullest
        // form, while leaving out "impure" would change what the function may do.
        if (pureness == vifEnum::Impure)
            reverse_Print("impure ");
        else if (state.kind == REVERSE_VHDL93_MAX)
            reverse_Print("pure ");
    }
    reverse_Print("%s %s", function ? "function" : "procedure",
                  reverse_SimpleName(inSpecification).c_str());
    vifList parameters = reverse_Attr(inSpecification, vifAttr_has_param_s);
    if (!reverse_IsEmpty(parameters)) {
        reverse_Print("(");
        state.indentation += 2;
        bool grouping = state.grouping;
        // The parameter list is one unit, so grouping is off while it is printed and then put
        // back.
        state.grouping = false;
        reverse_PrintInterfaceList(parameters, false, inContext);
        state.grouping = grouping;
        state.indentation -= 2;
        reverse_NewLine();
        reverse_Print(")");
    }
    if (function) {
        reverse_Print(" return ");
        // A result is given by a type mark alone, without its constraint.
        reverse_PrintTypeMark(vifGet_has_constraint(inSpecification));
    }
}

// Prints the heading from the specification the body names, then the declarations and statements.
// It changes scopes, use clauses, grouping and indentation, and has put all four back when it
// returns.
void reverse_PrintSubprogramBody(vifNode inBody, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    vifNode specification = vifGet_has_name(inBody);
    bool function = vif_IsMember(va_FUNC_DEF, vif_KindOf(specification));
    reverse_PrintSubprogramHeading(specification, inContext);
    reverse_Print(" is ");
    reverse_PrintTrailingComment(inList, inBody);
    // Remembers how many use clauses are in force, so that those added inside the body are dropped
    // at its end.
    size_t uses = state.uses.size();
    // The specification is the outer scope, holding the parameters, and the body the inner one.
    // Both are popped at the end.
    reverse_PushScope(specification);
    reverse_PushScope(inBody);
    bool grouping = state.grouping;
    state.grouping = false;
    state.indentation += 2;
    vifList declarations = vifGet_has_decl_s(inBody);
    // Nested subprograms lead back here through the declaration printer.
    reverse_PrintDeclaration(inBody, declarations, inContext);
    state.indentation -= 2;
    reverse_NewLine();
    reverse_Print("begin ");
    state.indentation += 2;
    reverse_PrintStatement(vifGet_has_stm_s(inBody), inContext);
    state.indentation -= 2;
    reverse_NewLine();
    reverse_Print("end %s%s;",
                  state.kind == REVERSE_VHDL93_MAX ? (function ? "function " : "procedure ") : "",
                  reverse_SimpleName(specification).c_str());
    // The comment on the closing line is looked up in the body's own declarations, whereas the one
    // behind the heading came from the enclosing list.
    reverse_PrintTrailingComment(declarations, inBody, true);
    state.grouping = grouping;
    state.uses.resize(uses);
    reverse_PopScope();
    reverse_PopScope();
}

void reverse_PrintGroupTemplate(vifNode inItem, vifList inList) {
    ReverseState &state = gReverse;
    // Groups and their templates came with VHDL'93, so the '87 form gets a notice in their place.
    if (state.kind == REVERSE_VHDL87) {
        reverse_PrintNotExpressible("group template", reverse_SimpleName(inItem));
        return;
    }
    reverse_NewLine();
    reverse_Print("group %s is (", reverse_SimpleName(inItem).c_str());
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    vif_ForEachElement(vifGet_has_group_template_entry_s(inItem), [&](vifNode inEntry) {
        if (!first) {
            reverse_Print(", ");
            if (state.column > 79)
                reverse_NewLine();
        }
        first = false;
        int32_t code = vifGet_has_entity_class(inEntry);
        // The code is an index into a table of words and is used only from 0 to 20; another value
        // prints as "Bad_Value" and does not read past the table.
        reverse_Print("%s", code >= 0 && code < 21 ? kSemEntityClassWords[code] : "Bad_Value");
    });
    // The box follows the last entry and lets that class stand for more constituents.
    if (vifGet_has_repeat_last_entry(inItem) != 0)
        reverse_Print(" <>");
    reverse_Print(");");
    state.indentation = saved;
    reverse_PrintCurrentLineComment(inList);
}

void reverse_PrintGroup(vifNode inItem, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    if (state.kind == REVERSE_VHDL87) {
        reverse_PrintNotExpressible("group", reverse_SimpleName(inItem));
        return;
    }
    reverse_NewLine();
    reverse_Print("group %s : %s (", reverse_SimpleName(inItem).c_str(),
                  reverse_UnitQualifiedName(vifGet_has_group_template(inItem)).c_str());
    // Constituents that run past column 79 continue under the first one; the old indentation comes
    // back after the closing parenthesis.
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    vif_ForEachElement(vifGet_has_constituent_s(inItem), [&](vifNode inConstituent) {
        if (!first) {
            reverse_Print(", ");
            if (state.column > 79)
                reverse_NewLine();
        }
        first = false;
        reverse_ExpressionImage(inConstituent, inContext);
    });
    reverse_Print(");");
    state.indentation = saved;
    reverse_PrintCurrentLineComment(inList);
}

// Items that stand in a list but print nothing: implicit declarations and the parts printed
// with their owners.
bool reverse_PrintsNothing(int inKind) {
    // Keeps these kinds from reaching the error text in reverse_PrintItem. Disconnection
    // specifications are printed later, from the signals they belong to, and units with their
    // physical type.
    return inKind == va_disconnection_spec || inKind == va_implicit_func_decl ||
           inKind == va_implicit_operator_decl || inKind == va_implicit_proc_decl ||
           inKind == va_implicit_alias_decl || inKind == va_implicit_subtype_decl ||
           inKind == va_indexed_func_decl || inKind == va_phy_unit_decl ||
           inKind == va_univ_integer_type_decl || inKind == va_univ_real_type_decl ||
           inKind == va_pre_defined_att_decl;
}

// Prints one list element by kind. The cell is passed and not just the node, because a subprogram
// declaration must be able to look at its neighbour.
void reverse_PrintItem(vifNode inRegion, vifRef inCell, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    vifNode item = reverse_CellNode(inCell);
    int kind = vif_KindOf(item);
    if (kind == va_vhdl_comment) {
        reverse_PrintCommentItem(inList, item);
        return;
    }
    // Moves the current source line to this item, which the comment calls further on compare with.
    // An item without a line leaves it where it was.
    state.currentLine = reverse_LineOf(item, state.currentLine);
    if (vif_IsMember(va_OBJECT_ITEM, kind) &&
        (kind == va_constant_decl || kind == va_variable_decl || kind == va_signal_decl ||
         kind == va_shared_variable_decl)) {
        reverse_PrintObjectDeclaration(item, inList, inContext);
        return;
    }
    if (kind == va_file_decl) {
        reverse_PrintFileDeclaration(item, inList, inContext);
        return;
    }
    // An item that also belongs to the VHDL-AMS set is passed over here and in the type test
    // below.
    if (vif_IsMember(va_SUBTYPE_DECL, kind) && !vif_IsMember(va_VHDLAMS_ITEM, kind)) {
        reverse_PrintSubtypeDeclaration(item, inList);
        return;
    }
    if ((vif_IsMember(va_TYPE_DECL, kind) && !vif_IsMember(va_VHDLAMS_ITEM, kind)) ||
        kind == va_incomplete_type_decl) {
        reverse_PrintTypeDeclaration(item, inList, inContext);
        return;
    }
    if (vif_IsMember(va_SUBP_DEF, kind)) {
        // The body that follows prints the same heading, so the declaration is left out.
        if (reverse_PrintedAsItsBody(inCell))
            return;
        reverse_PrintSubprogramHeading(item, inContext);
        reverse_Print(";");
        reverse_PrintCurrentLineComment(inList);
        return;
    }
    switch (kind) {
    case va_func_body:
    case va_proc_body:
        reverse_PrintSubprogramBody(item, inList, inContext);
        break;
    case va_alias_decl:
        reverse_PrintAlias(item, inList, inContext);
        break;
    case va_attribute_decl:
        reverse_NewLine();
        reverse_Print("attribute %s : ", reverse_SimpleName(item).c_str());
        reverse_PrintConstraint(vifGet_has_constraint(item), item);
        reverse_Print(";");
        reverse_PrintCurrentLineComment(inList);
        break;
    case va_attribute_spec:
        reverse_PrintAttributeSpecification(inRegion, item, inList, inContext);
        break;
    case va_component_decl:
        reverse_PrintComponent(item, inList, inContext);
        break;
    case va_group_template_decl:
        reverse_PrintGroupTemplate(item, inList);
        break;
    case va_group_decl:
        reverse_PrintGroup(item, inList, inContext);
        break;
    case va_use_clause:
        reverse_PrintUseClause(item);
        break;
    case va_configuration_spec:
        reverse_PrintConfigurationItem(item, inList, inContext);
        break;
    default:
        // Reached for kinds without a printer: the silent ones end here, another one leaves an
        // error line in the text.
        if (reverse_PrintsNothing(kind))
            break;
        reverse_NewLine();
        reverse_Print("-- VIF Error: Unexpected Declaration\n");
        break;
    }
}

// A subelement a disconnection specification names: its name built from the signal's, its type,
// and for a slice the range that follows the type mark.
struct DisconnectElement {
    std::string name;
    vifNode type = kVifNullNode;
    std::string rangeSuffix;
};

// Turns one choice of an aggregate into the part it selects. For a signal s, a descending range
// with bounds 0 and 3 gives "s(3 downto 0)", the value 2 gives "s(2)" for an array and the third
// element, say "s.c", for a record. False for another kind of choice or a record position that
// does not exist.
bool reverse_ElementOf(const DisconnectElement &inWhole, vifNode inChoice,
                       DisconnectElement &outPart) {
    int kind = vif_KindOf(inChoice);
    vifNode base = reverse_BaseTypeOf(inWhole.type);
    char text[96];
    // Cleared first, since an empty name is what tells later that no record element was found.
    outPart = DisconnectElement();
    if (kind == va_int_32_range) {
        bool down = vifGet_has_direction(inChoice) == vifEnum::VIF_Direction_Descending;
        int32_t low = vifGet_has_low_bound(inChoice), high = vifGet_has_high_bound(inChoice);
        // The bounds are stored by size, not by direction, so a descending range prints the high
        // one first.
        snprintf(text, sizeof text, "(%ld %s %ld)", static_cast<long>(down ? high : low),
                 down ? "downto" : "to", static_cast<long>(down ? low : high));
        outPart.name = inWhole.name + text;
        // A slice keeps the type of the whole; the suffix repeats its range behind the type mark.
        outPart.type = inWhole.type;
        outPart.rangeSuffix = text;
        return true;
    }
    if (kind != va_int_32_value)
        return false;
    int32_t position = vifGet_has_int_32(inChoice);
    if (vif_KindOf(base) == va_record_type_decl) {
        int32_t index = 0;
        vif_ForEachElement(vifGet_has_element_s(base), [&](vifNode inElement) {
            // Positions count from 0. The counter moves on for each element, also after the match,
            // because the walk runs to the end.
            if (index++ != position)
                return;
            outPart.name = inWhole.name + "." + reverse_SimpleName(inElement);
            outPart.type = vifGet_has_constraint(inElement);
        });
        return !outPart.name.empty();
    }
    snprintf(text, sizeof text, "(%ld)", static_cast<long>(position));
    outPart.name = inWhole.name + text;
    outPart.type = reverse_Attr(base, vifAttr_has_elem_subtype);
    return true;
}

// Walks down an aggregate of specifications and extends the name on the way. A signal s with a
// specification for index 2 of its record element a goes from "s" to "s.a" to "s.a(2)", and each
// leaf prints one disconnect line.
void reverse_PrintDisconnectElements(const DisconnectElement &inElement, vifNode inSpecs,
                                     int inContext) {
    ReverseState &state = gReverse;
    int kind = vif_KindOf(inSpecs);
    if (kind == va_signal_disconnect_spec) {
        reverse_NewLine();
        reverse_Print("disconnect %s : ", inElement.name.c_str());
        reverse_PrintTypeMark(inElement.type);
        // For a slice the suffix completes the type, as in "s(3 downto 0) : T(3 downto 0)";
        // otherwise it is empty.
        reverse_Print("%s after ", inElement.rangeSuffix.c_str());
        reverse_ExpressionImage(vifGet_has_value_exp(vifGet_has_disconnection_spec(inSpecs)),
                                inContext);
        reverse_Print(";");
        if (state.grouping)
            reverse_NewLine();
        return;
    }
    // A node that is neither a leaf nor an aggregate prints nothing.
    if (kind != va_signal_spec_agg)
        return;
    vif_ForEachElement(vifGet_has_spec_s(inSpecs), [&](vifNode inAssoc) {
        DisconnectElement part;
        if (!reverse_ElementOf(inElement, vifGet_is_associated_to(inAssoc), part)) {
            reverse_Print("Formal subelement in disconnect not implemented\n");
            return;
        }
        reverse_PrintDisconnectElements(part, vifGet_has_associated_spec(inAssoc), inContext);
    });
}

} // namespace

// Such expressions are put in parentheses when they stand as range bounds.
bool reverse_IsOperation(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    return kind == va_binary_operation || kind == va_unary_operation;
}

// Follows the links from a subtype, constraint, indicator or object to the type declaration: an
// object leads to its constraint, and the constraint to its type. The limit of 64 steps ends the
// walk should the links form a circle. Null when the chain breaks off, so callers must expect it.
vifNode reverse_BaseTypeOf(vifNode inNode) {
    vifNode node = inNode;
    for (int step = 0; step < 64 && node != kVifNullNode; step++) {
        int kind = vif_KindOf(node);
        if (vif_IsMember(va_TYPE_DECL, kind))
            return node;
        if (kind == va_subtype_indicator) {
            node = vifGet_has_constraint(node);
        } else if (vif_IsMember(va_CONSTRAINT, kind) || kind == va_non_constraint) {
            node = reverse_Attr(node, vifAttr_is_type);
        } else if (vif_HasAttribute(node, vifAttr_has_constraint)) {
            node = vif_Word(node, vif_WordIndex(kind, vifAttr_has_constraint));
        } else {
            return kVifNullNode;
        }
    }
    return kVifNullNode;
}

// Prints a name without a constraint. A declaration names itself; otherwise the declaration
// enclosing the constraint is preferred to the mark inside it. For a subtype indicator the mark
// comes from its constraint, whatever encloses it.
void reverse_PrintTypeMark(vifNode inNode) {
    int kind = vif_KindOf(inNode);
    if (vif_IsMember(va_TYPE_MARK_DECL, kind)) {
        reverse_Print("%s", reverse_UnitQualifiedName(inNode).c_str());
        return;
    }
    vifNode owner = reverse_Attr(inNode, vifAttr_in_enclosing_decl);
    vifNode mark = owner != kVifNullNode ? owner : reverse_MarkOf(inNode);
    if (kind == va_subtype_indicator)
        mark = reverse_MarkOf(vifGet_has_constraint(inNode));
    reverse_Print("%s", reverse_UnitQualifiedName(mark).c_str());
}

// inOwner is the declaration being printed. A constraint that belongs to another declaration is
// printed as that declaration's name, and one that belongs to the owner is written out, so that a
// declaration is not defined by its own name. With a null owner, each range or index constraint
// that has a declaration is printed by name.
void reverse_PrintConstraint(vifNode inConstraint, vifNode inOwner) {
    const ReverseState &state = gReverse;
    int kind = vif_KindOf(inConstraint);
    vifNode declaration = reverse_Attr(inConstraint, vifAttr_in_enclosing_decl);
    if ((reverse_IsRangeConstraint(kind) || kind == va_index_constraint) &&
        declaration != kVifNullNode && declaration != inOwner) {
        // The constraint of a named type or subtype: its name says it all.
        reverse_Print("%s", reverse_UnitQualifiedName(declaration).c_str());
        return;
    }
    if (reverse_IsRangeConstraint(kind)) {
        // Gives text such as "INTEGER range 0 to 7". The mark is left out when there is none or
        // when it is the declaration being printed.
        vifNode mark = reverse_MarkOf(inConstraint);
        if (mark != kVifNullNode && mark != inOwner)
            reverse_Print("%s range ", reverse_UnitQualifiedName(mark).c_str());
        reverse_PrintRange(inConstraint);
        return;
    }
    if (kind == va_index_constraint) {
        reverse_Print("%s", reverse_UnitQualifiedName(reverse_MarkOf(inConstraint)).c_str());
        gReverse.indentation += 2;
        reverse_Print("(");
        bool first = true;
        // Each index range after the first starts a new line, two columns deeper.
        vif_ForEachElement(vifGet_has_index_range_s(inConstraint), [&](vifNode inRange) {
            if (!first) {
                reverse_Print(",");
                reverse_NewLine();
            }
            first = false;
            if (state.omitImplicit)
                reverse_PrintIndexSubtype(inRange);
            else
                reverse_PrintConstraint(inRange);
        });
        reverse_Print(")");
        gReverse.indentation -= 2;
        return;
    }
    if (kind == va_non_constraint) {
        // A subtype declared without a constraint names the mark it was declared with.
        vifNode mark = reverse_MarkOf(inConstraint);
        // reverse_PrintTypeMark would prefer the enclosing declaration, which here is the owner,
        // and a subtype would be declared as itself.
        if (inOwner != kVifNullNode && declaration == inOwner && mark != inOwner)
            reverse_Print("%s", reverse_UnitQualifiedName(mark).c_str());
        else
            reverse_PrintTypeMark(inConstraint);
        return;
    }
    if (kind == va_subtype_indicator) {
        vifNode resolution = vifGet_has_resolve_func(inConstraint);
        if (resolution != kVifNullNode)
            reverse_Print("%s ", reverse_UnitQualifiedName(resolution).c_str());
        // The owner is handed on, so the constraint inside the indicator is judged as if it stood
        // there directly.
        reverse_PrintConstraint(vifGet_has_constraint(inConstraint), inOwner);
        return;
    }
    if (vif_IsMember(va_TYPE_MARK_DECL, kind)) {
        reverse_PrintTypeMark(inConstraint);
        return;
    }
    reverse_Print("-- VIF Error: Unexpected Constraint\n");
}

void reverse_PrintRange(vifNode inRange) {
    int kind = vif_KindOf(inRange);
    // Prints one bound, in parentheses when it is an operation, as in "(N - 1) downto 0".
    auto bound = [](vifNode inBound) {
        bool operation = reverse_IsOperation(inBound);
        if (operation)
            reverse_Print("(");
        reverse_ExpressionImage(inBound, 0);
        if (operation)
            reverse_Print(")");
    };
    switch (kind) {
    case va_ascending_range_constraint:
    case va_descending_range_constraint:
        bound(vifGet_has_left_bound(inRange));
        reverse_Print(kind == va_ascending_range_constraint ? " to " : " downto ");
        bound(vifGet_has_right_bound(inRange));
        break;
    case va_range_attribute_constraint:
    case va_reverse_range_attribute_constraint: {
        vifNode prefix = vifGet_has_attribute_prefix(inRange);
        reverse_ExpressionImage(prefix, 0);
        reverse_Print("'%s", kind == va_range_attribute_constraint ? "range" : "reverse_range");
        vifNode array = reverse_BaseTypeOf(reverse_Attr(prefix, vifAttr_has_constraint));
        vifNode index = vifGet_has_index(inRange);
        // The index is written only when the array has more than one dimension, as in
        // "a'range(2)"; for a single dimension it adds nothing.
        if (index != kVifNullNode && reverse_Attr(array, vifAttr_has_dimension) > 1) {
            reverse_Print("(");
            reverse_ExpressionImage(index, 0);
            reverse_Print(")");
        }
        break;
    }
    case va_subtype_indicator: {
        // The indicator's own constraint says the direction.
        vifNode constraint = vifGet_has_constraint(inRange);
        if (reverse_IsRangeConstraint(vif_KindOf(constraint)))
            reverse_PrintRange(constraint);
        else
            reverse_PrintConstraint(inRange);
        break;
    }
    // The low and high bounds do not depend on the direction: low 0 and high 7 print as "7 downto
    // 0" when descending and as "0 to 7" otherwise.
    case va_int_32_range: {
        bool down = vifGet_has_direction(inRange) == vifEnum::VIF_Direction_Descending;
        int32_t low = vifGet_has_low_bound(inRange), high = vifGet_has_high_bound(inRange);
        reverse_Print("%ld %s %ld", static_cast<long>(down ? high : low), down ? "downto" : "to",
                      static_cast<long>(down ? low : high));
        break;
    }
    default:
        // What is left is a type or subtype used as a range, which its name denotes in full.
        reverse_PrintTypeMark(inRange);
        break;
    }
}

// The short form of an index. An indicator without a resolution function is looked through, so
// that the range inside it can be shortened as well.
void reverse_PrintIndexSubtype(vifNode inRange) {
    int kind = vif_KindOf(inRange);
    if (kind == va_subtype_indicator && vifGet_has_resolve_func(inRange) == kVifNullNode) {
        reverse_PrintIndexSubtype(vifGet_has_constraint(inRange));
        return;
    }
    if (!reverse_IsRangeConstraint(kind)) {
        reverse_PrintConstraint(inRange);
        return;
    }
    vifNode mark = reverse_MarkOf(inRange);
    // INTEGER range 0 to 7 becomes "0 to 7", the type VHDL assumes for such an index, while
    // NATURAL range 0 to 7 keeps its mark. A mark that is the range's own enclosing declaration is
    // dropped too.
    if (mark != kVifNullNode && mark != reverse_Attr(inRange, vifAttr_in_enclosing_decl) &&
        msg_ExpandedName(mark) != "STD.STANDARD.INTEGER")
        reverse_Print("%s range ", reverse_UnitQualifiedName(mark).c_str());
    reverse_PrintRange(inRange);
}

// The profile is one list: a leading element that is skipped, the parameter types, a null element,
// then the result type. A profile of leading element, INTEGER, BIT, null and BOOLEAN gives
// "[INTEGER,BIT return BOOLEAN]", with unit-qualified names. A profile of one element or none
// prints nothing, not even brackets.
void reverse_PrintSignature(SymbolEntry inEntry) {
    ReverseState &state = gReverse;
    if (inEntry == kVifNullNode)
        return;
    vifList profile = vifGet_has_profile_s(inEntry);
    if (reverse_ListLength(profile) <= 1)
        return;
    reverse_Print("[");
    int32_t saved = state.indentation;
    // Past column 100 there is too little room to hang behind the bracket, so the types move to a
    // new line.
    if (state.column > 100) {
        state.indentation += 2;
        reverse_NewLine();
    } else {
        state.indentation = state.column;
    }
    bool first = true, afterParameters = false, head = true;
    vif_ForEachElement(profile, [&](vifNode inElement) {
        if (head) {
            head = false;
            return;
        }
        // The null element marks the end of the parameters; a procedure has no type after it and
        // so gets no "return".
        if (inElement == kVifNullNode) {
            afterParameters = true;
            return;
        }
        if (afterParameters) {
            reverse_Print(" return %s", reverse_UnitQualifiedName(inElement).c_str());
            return;
        }
        if (!first)
            reverse_Print(",");
        first = false;
        if (state.column > 72)
            reverse_NewLine();
        reverse_Print("%s", reverse_UnitQualifiedName(inElement).c_str());
    });
    reverse_Print("]");
    state.indentation = saved;
}

// Prints the elements without the parentheses around them, one per line, separated by semicolons.
// Comments are looked up in state.currentList, the declarative list around the interface, not in
// the interface list itself.
void reverse_PrintInterfaceList(vifList inList, bool inPortOrGeneric, int inContext) {
    ReverseState &state = gReverse;
    vifNode first = vif_FirstElement(inList);
    vifNode last = vif_LastElement(inList);
    vif_ForEachElement(inList, [&](vifNode inElement) {
        int32_t line = reverse_LineOf(inElement, state.currentLine);
        reverse_PrintCommentsBetween(state.currentList, state.currentLine, line);
        // Deepened at the first element, after the comments before it, and taken back at the last.
        // The two tests match for a list of one element, and an empty list changes nothing.
        if (inElement == first && inPortOrGeneric)
            state.indentation += 2;
        state.currentLine = line;
        int kind = vif_KindOf(inElement);
        bool parameter = kind == va_subp_param_decl;
        reverse_NewLine();
        reverse_PrintObjectClass(inElement, parameter);
        reverse_Print("%s : ", reverse_SimpleName(inElement).c_str());
        vifNode constraint = vifGet_has_constraint(inElement);
        int32_t objectClass = vifGet_has_class(inElement);
        bool functionParameter =
            parameter &&
            vif_IsMember(va_FUNC_DEF,
                         vif_KindOf(reverse_Attr(inElement, vifAttr_has_enclosing_scope)));
        // '93 file parameters have no mode, so outside the '87 form a mode is printed only for
        // elements that are not files.
        if (state.kind == REVERSE_VHDL87 ||
            (constraint != kVifNullNode && !reverse_IsFileType(constraint) &&
             objectClass != vifEnum::File_Object))
            reverse_PrintMode(vifGet_has_mode(inElement),
                              kind == va_generic_param_decl || functionParameter);
        reverse_PrintConstraint(constraint, inElement);
        if (kind == va_port_decl && vifGet_has_guarded_kind(inElement) == vifEnum::Bus)
            reverse_Print(" bus");
        vifNode value = vifGet_has_default(inElement);
        if (value != kVifNullNode) {
            // A signal parameter cannot have a default in '93, so a comment takes its place.
            if (parameter && objectClass == vifEnum::Signal_Object)
                reverse_PrintComment(" default expression not allowed in VHDL'93");
            else
                reverse_PrintInitialValue(value, 159, inContext);
        }
        // The last element gets no semicolon, since the caller's closing parenthesis follows.
        if (inElement != last)
            reverse_Print(";");
        else if (inPortOrGeneric)
            state.indentation -= 2;
        reverse_PrintTrailingComment(state.currentList, inElement);
    });
}

// Prints the list in order, then goes through it again for disconnection specifications. That
// places them after all the signals, as one specification may cover parts gathered under a signal
// and not at its own place in the list.
void reverse_PrintDeclaration(vifNode inRegion, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    vifList savedList = state.currentList;
    // Interface lists read this to find their comments. It is saved and restored because a
    // subprogram body inside the list calls this method again for its own declarations.
    state.currentList = inList;
    bool disconnections = false;
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode item = reverse_CellNode(cell);
        if (item == kVifNullNode)
            continue;
        reverse_PrintItem(inRegion, cell, inList, inContext);
        // Noted in the first pass, so the second one is made only when a signal has such
        // specifications.
        if (reverse_Attr(item, vifAttr_has_disconnect_specs) != 0)
            disconnections = true;
        reverse_BlankLineAfterDeclaration(cell);
    }
    if (disconnections) {
        vif_ForEachElement(inList, [&](vifNode inItem) {
            vifNode specs = reverse_Attr(inItem, vifAttr_has_disconnect_specs);
            // The walk starts from the whole signal: its plain name, its constraint as the type
            // and no range suffix.
            if (specs != kVifNullNode)
                reverse_PrintDisconnectElements(
                    {reverse_SimpleName(inItem), vifGet_has_constraint(inItem), ""}, specs,
                    inContext);
        });
    }
    state.currentList = savedList;
}
