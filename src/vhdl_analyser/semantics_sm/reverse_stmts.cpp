// The reverse analyser's statements: concurrent and sequential statement lists, waveforms, and
// case and selected alternatives with their choices rebuilt from positions.
#include "vhdl_analyser/semantics_sm/reverse.h"

namespace {

// Turns statement nodes back into VHDL text. reverse_PrintStatement walks a list, places its
// comments, starts a line per statement and hands it to reverse_PrintOne, which picks the printer
// by node kind; compound statements return to reverse_PrintStatement through reverse_PrintNested.
// The language level in gReverse.kind decides which labels, keywords and whole constructs may
// appear. The printers share gReverse, so one that changes indentation or grouping, or pushes a
// scope, has to undo that before it returns. Case and selected alternatives store just their last
// position, so their choices must be rebuilt in list order.
bool reverse_IsConcurrent(int inKind) {
    return vif_IsMember(va_CONCURRENT_STM, inKind) || vif_IsMember(va_SIMULTANEOUS_STM, inKind);
}

void reverse_PrintLabel(vifNode inStatement) {
    std::string label = reverse_LabelOf(inStatement);
    if (label.empty())
        return;
    // VHDL'87 allows no label on a sequential statement other than a loop, so the others lose
    // theirs at that level.
    int kind = vif_KindOf(inStatement);
    if (gReverse.kind == REVERSE_VHDL87 && !reverse_IsConcurrent(kind) && kind != va_loop_stm)
        return;
    reverse_Print("%s : ", label.c_str());
}

// A reject time comes first, as it needs the word inertial behind it: "reject 2 ns inertial".
// Without reject or transport the delay is inertial by default, so the word is spelled out just
// for REVERSE_VHDL93_MAX and the meaning is the same either way.
void reverse_PrintDelayMechanism(vifNode inStatement) {
    const ReverseState &state = gReverse;
    vifNode reject = vifGet_has_reject_time(inStatement);
    if (reject != kVifNullNode) {
        reverse_Print("reject ");
        reverse_ExpressionImage(reject, 0);
        reverse_Print(" inertial ");
    } else if (vifGet_has_transport(inStatement) != 0) {
        reverse_Print("transport ");
    } else if (state.kind == REVERSE_VHDL93_MAX) {
        reverse_Print("inertial ");
    }
}

// The lowest position of the selector's type and the enumeration type its positions name.
int64_t reverse_LowestPosition(vifNode inSelector, vifNode &outEnumeration) {
    // Preset values for a type whose low bound cannot be found: counting starts at 0 and positions
    // print as numbers.
    int64_t low = 0;
    outEnumeration = kVifNullNode;
    reverse_StaticLowBound(reverse_Attr(inSelector, vifAttr_has_constraint), low, outEnumeration);
    return low;
}

// Prints the enumeration literal at this position, or the plain number when there is no
// enumeration or it has no such element.
void reverse_PrintPosition(int64_t inPosition, vifNode inEnumeration) {
    vifNode literal = inEnumeration != kVifNullNode ? reverse_ListElement(inEnumeration, inPosition)
                                                    : kVifNullNode;
    if (literal != kVifNullNode)
        reverse_Print("%s", reverse_UnitQualifiedName(literal).c_str());
    else
        reverse_Print("%lld", static_cast<long long>(inPosition));
}

// The choice of a discrete alternative from the current low position up to its last position.
void reverse_PrintRebuiltChoice(vifNode inAlternative, int64_t &ioLow, vifNode inEnumeration) {
    // The alternative knows just its last position; the first is one past the previous
    // alternative's last. With low 0, a last position of 3 prints "0 to 3" and sets low to 4; a
    // next last position of 4 then prints a lone "4". Skipping an alternative without moving ioLow
    // would widen the next choice.
    int64_t up = reverse_StaticInteger(vifGet_is_associated_up_to(inAlternative));
    if (ioLow < up) {
        reverse_PrintPosition(ioLow, inEnumeration);
        reverse_Print(" to ");
    }
    reverse_PrintPosition(up, inEnumeration);
    ioLow = up + 1;
}

// The choice of a case or selected alternative: others, a string, or rebuilt from positions.
void reverse_PrintChoiceOf(vifNode inAlternative, int64_t &ioLow, vifNode inEnumeration) {
    int kind = vif_KindOf(inAlternative);
    // Neither others nor a string choice moves ioLow, since they carry no positions.
    if (kind == va_others_case_alternative || kind == va_others_selected_waveform_alt) {
        reverse_Print("others");
    } else if (kind == va_case_alternative_for_string ||
               kind == va_selected_waveform_alt_for_string) {
        vifNode value = vifGet_is_associated_to_str(inAlternative);
        // The stored text is printed as it is, with no quotes added; an alternative without a
        // value prints nothing.
        reverse_Print("%s", value != kVifNullNode ? vif_Text(vifGet_has_str_rep(value)) : "");
    } else {
        reverse_PrintRebuiltChoice(inAlternative, ioLow, inEnumeration);
    }
}

void reverse_PrintEndWithLabel(const char *inWord, vifNode inStatement) {
    std::string label = reverse_LabelOf(inStatement);
    // VHDL'87 has no label after "end if" or "end case", so it is repeated just at the highest
    // level, and only when the source gave one.
    bool named = gReverse.kind == REVERSE_VHDL93_MAX && !label.empty();
    reverse_NewLine();
    reverse_Print("end %s%s%s;", inWord, named ? " " : "", named ? label.c_str() : "");
}

// Prints the inner statements two columns deeper than the statement that owns them.
void reverse_PrintNested(vifList inStatements, int inContext) {
    gReverse.indentation += 2;
    reverse_PrintStatement(inStatements, inContext);
    gReverse.indentation -= 2;
}

void reverse_PrintIf(vifNode inStatement, vifList inList, int inContext) {
    bool first = true;
    vif_ForEachElement(vifGet_has_alternative_s(inStatement), [&](vifNode inAlternative) {
        // A null condition marks the else part, which gets no "then". The first alternative is
        // written as "if" without looking at its condition.
        vifNode condition = vifGet_has_condition(inAlternative);
        if (first) {
            reverse_Print("if ");
        } else {
            reverse_Print(" ");
            reverse_NewLine();
            reverse_Print(condition != kVifNullNode ? "elsif " : "else ");
        }
        first = false;
        if (condition != kVifNullNode) {
            reverse_ExpressionImage(condition, inContext);
            reverse_Print(" then ");
        }
        reverse_PrintNested(vifGet_has_stm_s(inAlternative), inContext);
    });
    reverse_PrintEndWithLabel("if", inStatement);
    // By now the inner statements have moved the covered line on, so the comment looked for is the
    // one on the line of "end if".
    reverse_PrintTrailingComment(inList, inStatement, true);
}

void reverse_PrintCase(vifNode inStatement, vifList inList, int inContext) {
    vifNode selector = vifGet_has_case_exp(inStatement);
    reverse_Print("case ");
    reverse_ExpressionImage(selector, inContext);
    reverse_Print(" is ");
    vifNode enumeration = kVifNullNode;
    // low lives outside the lambda because it carries the end of one alternative over to the start
    // of the next.
    int64_t low = reverse_LowestPosition(selector, enumeration);
    vif_ForEachElement(vifGet_has_alternative_s(inStatement), [&](vifNode inAlternative) {
        reverse_NewLine();
        reverse_Print("when ");
        reverse_PrintChoiceOf(inAlternative, low, enumeration);
        reverse_Print(vif_KindOf(inAlternative) == va_case_alternative_for_string ? " =>" : " => ");
        reverse_PrintNested(vifGet_has_stm_s(inAlternative), inContext);
    });
    reverse_PrintEndWithLabel("case", inStatement);
    reverse_PrintTrailingComment(inList, inStatement, true);
}

// Writes the loop or generate head up to and including its keyword. A statement without a scheme
// falls to the default and prints the bare keyword, as in a plain "loop".
void reverse_PrintSchemeAndKeyword(vifNode inStatement, const char *inKeyword, int inContext) {
    vifNode scheme = reverse_Attr(inStatement, vifAttr_has_scheme);
    switch (vif_KindOf(scheme)) {
    case va_for_iteration:
    case va_for_generation:
        // The scheme node itself carries the loop or generate parameter's name.
        reverse_Print("for %s in ", reverse_SimpleName(scheme).c_str());
        reverse_PrintIndexSubtype(vifGet_has_constraint(scheme));
        reverse_Print(" ");
        break;
    case va_while_iteration:
        reverse_Print("while ");
        reverse_ExpressionImage(vifGet_has_condition(scheme), inContext);
        reverse_Print(" ");
        break;
    case va_if_generation:
        reverse_Print("if ");
        reverse_ExpressionImage(vifGet_has_condition(scheme), inContext);
        reverse_Print(" ");
        break;
    default:
        break;
    }
    reverse_Print("%s", inKeyword);
}

void reverse_PrintLoopOrGenerate(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    bool loop = vif_KindOf(inStatement) == va_loop_stm;
    // The scope covers the head, the declarations and the body, and is popped at the function's
    // single exit.
    reverse_PushScope(inStatement);
    reverse_PrintSchemeAndKeyword(inStatement, loop ? "loop " : "generate ", inContext);
    reverse_PrintTrailingComment(inList, inStatement);
    if (!loop) {
        vifList declarations = vifGet_has_decl_s(inStatement);
        // A list of nothing but comments counts as declarations only while comments are printed;
        // otherwise there would be nothing to show between the head and "begin".
        bool hasDeclarations = !reverse_IsEmpty(declarations) &&
                               (!reverse_IsCommentOnlyList(declarations) || state.comments);
        // Declarations need a "begin" to separate them from the statements. Without declarations
        // it is optional in VHDL'93 and not allowed in VHDL'87, so just the highest level writes
        // it.
        if (hasDeclarations || state.kind == REVERSE_VHDL93_MAX) {
            if (hasDeclarations) {
                // Grouping belongs to the outer level. It is switched off for the inner
                // declarations and put back for the statements that follow.
                bool grouping = state.grouping;
                state.grouping = false;
                state.indentation += 2;
                reverse_PrintDeclaration(inStatement, declarations, inContext);
                state.indentation -= 2;
                state.grouping = grouping;
            }
            reverse_NewLine();
            reverse_Print("begin ");
        }
    }
    reverse_PrintNested(vifGet_has_stm_s(inStatement), inContext);
    reverse_NewLine();
    // An unlabelled loop has an empty name here, which leaves just a space before the semicolon.
    reverse_Print("end %s %s;", loop ? "loop" : "generate", reverse_LabelOf(inStatement).c_str());
    reverse_PrintTrailingComment(inList, inStatement, true);
    reverse_PopScope();
}

void reverse_PrintMapAspects(vifNode inStatement, int inContext) {
    ReverseState &state = gReverse;
    // Generic map first, then port map, the order VHDL asks for. An empty map is left out, and the
    // closing semicolon is the caller's, since it ends both maps together.
    for (int map = 0; map < 2; map++) {
        vifList associations = map == 0 ? reverse_Attr(inStatement, vifAttr_has_generic_assoc_s)
                                        : reverse_Attr(inStatement, vifAttr_has_port_assoc_s);
        if (reverse_IsEmpty(associations))
            continue;
        state.indentation += 2;
        reverse_NewLine();
        reverse_Print(map == 0 ? "generic map" : "port map");
        reverse_PrintAssociation(associations, inContext);
        state.indentation -= 2;
    }
}

void reverse_PrintInstantiation(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    // Stays null for a bound configuration, so no scope is pushed then; the pop at the end makes
    // the same test to keep push and pop paired.
    vifNode scope = kVifNullNode;
    if (vif_KindOf(inStatement) == va_comp_instantiate_stm) {
        scope = vifGet_has_component(inStatement);
        // The keyword "component" in an instantiation came with VHDL'93, so lower levels print the
        // bare name.
        reverse_Print("%s%s ", state.kind == REVERSE_VHDL93_MAX ? "component " : "",
                      reverse_UnitQualifiedName(scope).c_str());
    } else {
        vifNode configuration = vifGet_has_bound_config(inStatement);
        if (configuration != kVifNullNode) {
            reverse_Print("configuration %s ", reverse_UnitQualifiedName(configuration).c_str());
        } else {
            scope = vifGet_has_bound_entity(inStatement);
            reverse_Print("entity %s", reverse_UnitQualifiedName(scope).c_str());
            // The architecture is optional: with one the text is "entity name(body)", without one
            // just the entity name.
            SymbolEntry body = vifGet_has_bound_body_name(inStatement);
            if (body != kVifNullNode)
                reverse_Print("(%s) ", reverse_SimpleName(body).c_str());
            else
                reverse_Print(" ");
        }
    }
    // The component's or entity's scope is open while the maps are printed, as the names on their
    // left side belong to it.
    if (scope != kVifNullNode)
        reverse_PushScope(scope);
    reverse_PrintCommentsBetween(inList, state.currentLine,
                                 reverse_LineOf(inStatement, state.currentLine) + 1);
    reverse_PrintMapAspects(inStatement, inContext);
    reverse_Print(";");
    reverse_PrintCurrentLineComment(inList);
    if (scope != kVifNullNode)
        reverse_PopScope();
}

// Report and severity each go on a line of their own, and a missing one is left out. The closing
// semicolon is written here, so the assertion case in reverse_PrintOne adds none.
void reverse_PrintReportAndSeverity(vifNode inStatement, int inContext) {
    gReverse.indentation += 2;
    vifNode report = vifGet_has_report_exp(inStatement);
    if (report != kVifNullNode) {
        reverse_Print(" ");
        reverse_NewLine();
        reverse_Print("report ");
        reverse_ExpressionImage(report, inContext);
    }
    vifNode severity = vifGet_has_severity_exp(inStatement);
    if (severity != kVifNullNode) {
        reverse_Print(" ");
        reverse_NewLine();
        reverse_Print("severity ");
        reverse_ExpressionImage(severity, inContext);
    }
    reverse_Print(";");
    gReverse.indentation -= 2;
}

// Writes no semicolon; both callers add it. Without associations there are no parentheses either,
// since VHDL has no empty argument list.
void reverse_PrintProcedureCall(vifNode inCall, int inContext) {
    vifNode procedure = vifGet_has_proc_name(inCall);
    reverse_Print("%s", reverse_UnitQualifiedName(procedure).c_str());
    vifList associations = vifGet_has_assoc_s(inCall);
    if (reverse_IsEmpty(associations))
        return;
    // An implicitly declared procedure has its arguments printed as an actual list, other
    // procedures as associations.
    if (vif_KindOf(procedure) == va_implicit_proc_decl)
        reverse_PrintActualList(associations, inContext);
    else
        reverse_PrintAssociation(associations, inContext);
}

// The one place through which signal, concurrent and variable assignments write their left side.
void reverse_PrintTarget(vifNode inTarget, int inContext) {
    reverse_ExpressionImage(inTarget, inContext);
}

void reverse_PrintSignalAssignment(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    reverse_PrintTarget(vifGet_has_signal_name(inStatement), inContext);
    // True from column 27 on (3 * 27 = 81, 3 * 26 = 78): behind a target that long the arrow moves
    // to the next line, two columns deeper. The indentation can be taken back at once because
    // reverse_NewLine has already written it.
    if (3 * state.column > 79) {
        state.indentation += 2;
        reverse_NewLine();
        state.indentation -= 2;
    }
    reverse_Print(" <= ");
    reverse_PrintDelayMechanism(inStatement);
    // Further waveform elements line up behind the arrow. At column 10 the hang is 12, and
    // reverse_PrintWaveform adds one more, so they begin at 13.
    int32_t saved = reverse_HangIndentation(2);
    reverse_PrintWaveform(vifGet_has_waveform_s(inStatement), va_signal_assign_stm, inContext);
    state.indentation = saved;
    reverse_Print(";");
    // Looks at the line set by reverse_PrintStatement, so the comment lands behind the semicolon
    // and not inside the statement.
    reverse_PrintCurrentLineComment(inList);
}

void reverse_PrintConcurrentAssignment(vifNode inStatement, int inContext) {
    ReverseState &state = gReverse;
    int kind = vif_KindOf(inStatement);
    bool selected = kind == va_selected_signal_assign_stm;
    vifNode selector = kVifNullNode;
    // The selected form begins with its selector line; the target then starts a new line, two
    // columns deeper.
    if (selected) {
        selector = vifGet_has_select_exp(inStatement);
        reverse_Print("with ");
        reverse_ExpressionImage(selector, inContext);
        reverse_Print(" select ");
        state.indentation += 2;
        reverse_NewLine();
        state.indentation -= 2;
    }
    reverse_PrintTarget(vifGet_has_signal_name(inStatement), inContext);
    if (3 * state.column > 79) {
        state.indentation += 2;
        reverse_NewLine();
        state.indentation -= 2;
    }
    reverse_Print(" <= ");
    // VHDL puts "guarded" before the delay mechanism, so this order must stay.
    if (vifGet_has_guard(inStatement) != kVifNullNode)
        reverse_Print("guarded ");
    reverse_PrintDelayMechanism(inStatement);
    int32_t saved = reverse_HangIndentation();
    bool first = true;
    if (!selected) {
        // Gives "a when c else b": the "else" is written before an alternative, not after one, so
        // none is left over at the end. An alternative without a condition prints just its
        // waveform.
        vif_ForEachElement(vifGet_has_conditional_waveform_s(inStatement), [&](vifNode inAlt) {
            if (!first) {
                reverse_Print(" ");
                reverse_NewLine();
                reverse_Print("else ");
            }
            first = false;
            reverse_PrintWaveform(vifGet_has_waveform_s(inAlt), kind, inContext);
            vifNode condition = vifGet_has_condition(inAlt);
            if (condition != kVifNullNode) {
                reverse_Print(" when ");
                reverse_ExpressionImage(condition, inContext);
            }
        });
    } else {
        vifNode enumeration = kVifNullNode;
        int64_t low = reverse_LowestPosition(selector, enumeration);
        vif_ForEachElement(vifGet_has_selected_waveform_s(inStatement), [&](vifNode inAlt) {
            int altKind = vif_KindOf(inAlt);
            // A discrete alternative filled in from others is covered by the others text.
            if (altKind == va_selected_waveform_alt_for_discrete &&
                vifGet_has_same_waveform(inAlt) != kVifNullNode &&
                vif_KindOf(vifGet_has_same_waveform(inAlt)) == va_others_selected_waveform_alt) {
                // The skipped alternative still uses up its positions. With low at 2 and a skipped
                // last position of 4, low becomes 5, so a next last position of 5 prints "5" and
                // not "2 to 5".
                low = reverse_StaticInteger(vifGet_is_associated_up_to(inAlt)) + 1;
                return;
            }
            // The comma is written before an alternative, once one has been printed, so those
            // skipped above leave no stray comma.
            if (!first) {
                reverse_Print(",");
                reverse_NewLine();
            }
            first = false;
            reverse_PrintWaveform(vifGet_has_waveform_s(inAlt), kind, inContext);
            reverse_Print(" when ");
            reverse_PrintChoiceOf(inAlt, low, enumeration);
        });
    }
    state.indentation = saved;
    reverse_Print(";");
}

void reverse_PrintWait(vifNode inStatement, int inContext) {
    ReverseState &state = gReverse;
    reverse_Print("wait ");
    // Long signal lists and conditions continue two columns behind "wait ". The old indentation is
    // put back before the semicolon.
    int32_t saved = reverse_HangIndentation(2);
    // Remembers whether a clause already stands on the line, so that the next one gets a space
    // before its word.
    bool any = false;
    vifList signals = vifGet_has_sensitive_s(inStatement);
    if (!reverse_IsEmpty(signals)) {
        reverse_Print("on ");
        bool first = true;
        vif_ForEachElement(signals, [&](vifNode inSignal) {
            if (!first)
                reverse_Print(", ");
            first = false;
            // Checked after the comma, so a wrapped line begins with a signal name.
            if (state.column > 79)
                reverse_NewLine();
            reverse_ExpressionImage(inSignal, inContext);
        });
        any = true;
    }
    // A clause whose value is null is left out; with no clause at all the result is a wait without
    // conditions.
    auto clause = [&](const char *inWord, vifNode inValue) {
        if (inValue == kVifNullNode)
            return;
        if (state.column > 79)
            reverse_NewLine();
        reverse_Print("%s%s ", any ? " " : "", inWord);
        reverse_ExpressionImage(inValue, inContext);
        any = true;
    };
    // VHDL fixes the order as on, until, for, so these two calls cannot change places.
    clause("until", vifGet_has_condition(inStatement));
    clause("for", vifGet_has_time_limit(inStatement));
    state.indentation = saved;
    reverse_Print(";");
}

void reverse_PrintBlock(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    // Statements inside the block are not at unit level, so grouping is off for them and restored
    // at the end.
    bool grouping = state.grouping;
    state.grouping = false;
    reverse_Print("block ");
    reverse_PushScope(inStatement);
    vifNode guard = vifGet_has_guard_exp(inStatement);
    if (guard != kVifNullNode) {
        reverse_Print("(");
        reverse_ExpressionImage(guard, inContext);
        reverse_Print(")");
    }
    if (state.kind == REVERSE_VHDL93_MAX)
        reverse_Print(" is ");
    reverse_PrintTrailingComment(inList, inStatement);
    state.indentation += 2;
    // The four parts of a block header in the order VHDL requires. The two arrays run in step: an
    // even index is an interface list, an odd one the map belonging to it.
    const char *openings[] = {"generic(", "generic map", "port(", "port map"};
    vifList parts[] = {vifGet_has_generic_s(inStatement), vifGet_has_generic_assoc_s(inStatement),
                       vifGet_has_port_s(inStatement), vifGet_has_port_assoc_s(inStatement)};
    for (int part = 0; part < 4; part++) {
        if (reverse_IsEmpty(parts[part]))
            continue;
        reverse_NewLine();
        reverse_Print("%s", openings[part]);
        // The interface openings already hold a parenthesis, so it is closed here together with
        // the semicolon; a map needs just the semicolon.
        if (part % 2 == 0) {
            state.indentation += 2;
            reverse_PrintInterfaceList(parts[part], true, inContext);
            reverse_Print(");");
            state.indentation -= 2;
        } else {
            reverse_PrintAssociation(parts[part], inContext);
            reverse_Print(";");
        }
    }
    reverse_PrintDeclaration(inStatement, vifGet_has_decl_s(inStatement), inContext);
    state.indentation -= 2;
    reverse_NewLine();
    reverse_Print("begin ");
    reverse_PrintNested(vifGet_has_stm_s(inStatement), inContext);
    reverse_NewLine();
    // Without a label there is just a space before the semicolon, as for loops.
    reverse_Print("end block %s;", reverse_LabelOf(inStatement).c_str());
    reverse_PopScope();
    state.grouping = grouping;
    reverse_PrintTrailingComment(inList, inStatement, true);
}

void reverse_PrintProcess(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    bool grouping = state.grouping;
    state.grouping = false;
    // Kept in a variable because the word is written twice, at the start and again in the end
    // line.
    bool postponed = vifGet_has_postponed(inStatement) != 0;
    if (postponed)
        reverse_Print("postponed ");
    reverse_PushScope(inStatement);
    reverse_Print("process ");
    vifList signals = vifGet_has_sensitivity_s(inStatement);
    // A process without a sensitivity list gets no parentheses at all.
    if (!reverse_IsEmpty(signals)) {
        reverse_Print("(");
        // The hang is set after the opening parenthesis, so wrapped signals line up inside it, and
        // it is taken back before the declarations are printed.
        int32_t saved = reverse_HangIndentation(2);
        bool first = true;
        vif_ForEachElement(signals, [&](vifNode inSignal) {
            if (!first) {
                reverse_Print(",");
                if (state.column > 79)
                    reverse_NewLine();
            }
            first = false;
            reverse_ExpressionImage(inSignal, inContext);
        });
        reverse_Print(")");
        state.indentation = saved;
    }
    vifList declarations = vifGet_has_decl_s(inStatement);
    state.indentation += 2;
    reverse_PrintTrailingComment(inList, inStatement);
    reverse_PrintDeclaration(inStatement, declarations, inContext);
    state.indentation -= 2;
    reverse_NewLine();
    reverse_Print("begin ");
    reverse_PrintNested(vifGet_has_stm_s(inStatement), inContext);
    reverse_NewLine();
    reverse_Print("end %sprocess %s;", postponed ? "postponed " : "",
                  reverse_LabelOf(inStatement).c_str());
    reverse_PrintTrailingComment(inList, inStatement, true);
    reverse_PopScope();
    state.grouping = grouping;
}

// Concurrent forms '87 cannot say: their text is left out for one line that names them.
bool reverse_RefusedIn87(vifNode inStatement) {
    // A true result means the statement is already dealt with: its replacement line has been
    // written and the caller must not print it. At other levels nothing is refused.
    if (gReverse.kind != REVERSE_VHDL87)
        return false;
    int kind = vif_KindOf(inStatement);
    // Declarations, postponed and reject time are read through reverse_Attr because not all
    // statement kinds have them; a missing one reads as 0 and refuses nothing.
    vifList declarations = reverse_Attr(inStatement, vifAttr_has_decl_s);
    // The first match names the construct, so a postponed assignment that also has a reject time
    // is reported as postponed.
    const char *construct = nullptr;
    if (kind == va_entity_instantiate_stm)
        construct = "entity instantiation";
    else if (reverse_Attr(inStatement, vifAttr_has_postponed) != 0)
        construct = "postponed statement";
    else if (reverse_Attr(inStatement, vifAttr_has_reject_time) != 0)
        construct = "signal assignment with reject time";
    else if (kind == va_generate_stm && !reverse_IsCommentOnlyList(declarations))
        construct = "generate statement with declarations";
    if (construct == nullptr)
        return false;
    reverse_PrintNotExpressible(construct, reverse_LabelOf(inStatement));
    return true;
}

// Gets a statement whose line is started and whose label is written, and adds its text up to the
// semicolon. Printers that need comments also receive the list, since comments are looked up there
// by line.
void reverse_PrintOne(vifNode inStatement, vifList inList, int inContext) {
    ReverseState &state = gReverse;
    int kind = vif_KindOf(inStatement);
    switch (kind) {
    case va_block_stm:
        reverse_PrintBlock(inStatement, inList, inContext);
        break;
    case va_process_stm:
        reverse_PrintProcess(inStatement, inList, inContext);
        break;
    case va_generate_stm:
    case va_loop_stm:
        reverse_PrintLoopOrGenerate(inStatement, inList, inContext);
        break;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        reverse_PrintInstantiation(inStatement, inList, inContext);
        break;
    case va_concurrent_assertion_stm:
        if (vifGet_has_postponed(inStatement) != 0)
            reverse_Print("postponed ");
        // The concurrent form wraps a sequential assertion, which prints itself, semicolon
        // included, in the second round.
        reverse_PrintOne(vifGet_has_assertion_stm(inStatement), inList, inContext);
        return;
    case va_assertion_stm:
        reverse_Print("assert ");
        reverse_ExpressionImage(vifGet_has_assert_exp(inStatement), inContext);
        reverse_PrintReportAndSeverity(inStatement, inContext);
        reverse_PrintTrailingComment(inList, inStatement);
        break;
    case va_report_stm:
        reverse_Print("report ");
        reverse_ExpressionImage(vifGet_has_report_exp(inStatement), inContext);
        state.indentation += 2;
        if (vifGet_has_severity_exp(inStatement) != kVifNullNode) {
            reverse_Print(" ");
            reverse_NewLine();
            reverse_Print("severity ");
            reverse_ExpressionImage(vifGet_has_severity_exp(inStatement), inContext);
        }
        state.indentation -= 2;
        reverse_Print(";");
        break;
    case va_concurrent_proc_call_stm:
        if (vifGet_has_postponed(inStatement) != 0)
            reverse_Print("postponed ");
        // The concurrent call wraps a plain procedure call node, so both kinds share one printer
        // and add their own semicolon.
        reverse_PrintProcedureCall(vifGet_has_proc_call_stm(inStatement), inContext);
        reverse_Print(";");
        break;
    case va_proc_call_stm:
        reverse_PrintProcedureCall(inStatement, inContext);
        reverse_Print(";");
        break;
    case va_signal_assign_stm:
        reverse_PrintSignalAssignment(inStatement, inList, inContext);
        break;
    case va_conditional_signal_assign_stm:
    case va_selected_signal_assign_stm:
        if (vifGet_has_postponed(inStatement) != 0)
            reverse_Print("postponed ");
        reverse_PrintConcurrentAssignment(inStatement, inContext);
        break;
    case va_if_stm:
        reverse_PrintIf(inStatement, inList, inContext);
        break;
    case va_case_stm:
        reverse_PrintCase(inStatement, inList, inContext);
        break;
    case va_exit_stm:
    case va_next_stm: {
        reverse_Print("%s ", kind == va_exit_stm ? "exit" : "next");
        // A loop without a label, or with a generated one, gives an empty target, so no name
        // appears that the source did not have.
        std::string target = reverse_LabelOf(vifGet_has_loop_stm(inStatement));
        reverse_Print("%s", target.c_str());
        vifNode condition = vifGet_has_condition(inStatement);
        if (condition != kVifNullNode) {
            reverse_Print(" when ");
            reverse_ExpressionImage(condition, inContext);
        }
        reverse_Print(";");
        break;
    }
    case va_return_stm:
        reverse_Print("return ");
        // A return without an expression is the form used in procedures.
        if (vifGet_has_return_exp(inStatement) != kVifNullNode)
            reverse_ExpressionImage(vifGet_has_return_exp(inStatement), inContext);
        reverse_Print(";");
        break;
    case va_null_stm:
        reverse_Print("null;");
        break;
    case va_variable_assign_stm: {
        reverse_PrintTarget(vifGet_has_variable_name(inStatement), inContext);
        reverse_Print(" := ");
        // A long expression continues two columns behind the ":= ".
        int32_t saved = reverse_HangIndentation(2);
        reverse_ExpressionImage(vifGet_has_assigned_exp(inStatement), inContext);
        state.indentation = saved;
        reverse_Print(";");
        reverse_PrintCurrentLineComment(inList);
        break;
    }
    case va_wait_stm:
        reverse_PrintWait(inStatement, inContext);
        break;
    default:
        // The line end belongs to the piece: without it the text that follows would become part of
        // the comment. reverse_PrintText sees it and sets the column back to 0.
        reverse_Print("-- VIF Error: Unexpected Statement\n");
        break;
    }
}

// After a statement with grouping on: a blank line unless a comment or a statement of the same
// kind follows (sequential ones, or plain concurrent signal assignments).
void reverse_BlankLineAfterStatement(vifRef inCell) {
    // Blank lines between statements are for lists printed with grouping on; nested ones follow
    // each other directly.
    if (!gReverse.grouping)
        return;
    vifRef next = reverse_NextCell(inCell);
    vifNode statement = reverse_CellNode(inCell);
    vifNode nextStatement = next != 0 ? reverse_CellNode(next) : kVifNullNode;
    // A following comment settles its own spacing in reverse_PrintStatement, so a blank line here
    // could come out double.
    if (reverse_IsComment(nextStatement))
        return;
    int kind = vif_KindOf(statement);
    // Two plain "a <= b;" assignments stay together, while a plain one followed by one with "when"
    // gets a blank line, although both are the same node kind. The last statement has no successor
    // and gets a blank line too.
    if (nextStatement != kVifNullNode && vif_KindOf(nextStatement) == kind &&
        (!reverse_IsConcurrent(kind) || (reverse_SimpleConditionalKind(statement) == 1 &&
                                         reverse_SimpleConditionalKind(nextStatement) == 1)))
        return;
    reverse_NewLine();
}

} // namespace

// Gives 0 for another kind of statement, 1 for a single waveform without a condition, and -1 for a
// truly conditional one. Callers must compare with 1, as -1 also counts as true.
int reverse_SimpleConditionalKind(vifNode inStatement) {
    if (vif_KindOf(inStatement) != va_conditional_signal_assign_stm)
        return 0;
    vifList alternatives = vifGet_has_conditional_waveform_s(inStatement);
    // The length is tested first, so the first element is fetched only from a list that has one.
    if (reverse_ListLength(alternatives) == 1 &&
        vifGet_has_condition(vif_FirstElement(alternatives)) == kVifNullNode)
        return 1;
    return -1;
}

void reverse_PrintWaveform(vifList inWaveform, int inStatementKind, int inContext) {
    ReverseState &state = gReverse;
    int32_t saved = state.indentation;
    // Up to indentation 26 (3 * 26 = 78) the elements go one column deeper. From 27 on the
    // waveform starts on a fresh line at column 0, to have the full width.
    if (3 * state.indentation < 80) {
        state.indentation += 1;
    } else {
        state.indentation = 0;
        reverse_NewLine();
    }
    bool first = true;
    vif_ForEachElement(inWaveform, [&](vifNode inElement) {
        if (!first) {
            reverse_Print(",");
            reverse_NewLine();
        }
        first = false;
        // Breaks early, from column 64 on, to leave room for a value on the line; the same test
        // comes again before "after".
        if (state.column >= 64)
            reverse_NewLine();
        vifNode time = reverse_Attr(inElement, vifAttr_has_time_exp);
        if (vif_KindOf(inElement) == va_null_waveform_element) {
            // VHDL writes "null" for a disconnected driver in a sequential assignment, and
            // "unaffected" in the concurrent forms.
            reverse_Print(inStatementKind == va_signal_assign_stm ? "null" : "unaffected");
        } else {
            reverse_ExpressionImage(vifGet_has_waveform_value_exp(inElement), inContext);
        }
        if (time != kVifNullNode) {
            if (state.column >= 64)
                reverse_NewLine();
            reverse_Print(" after ");
            reverse_ExpressionImage(time, inContext);
        }
    });
    // Puts back the indentation found on entry, also when the waveform went to column 0.
    state.indentation = saved;
}

// Prints a list of statements, concurrent or sequential, and is entered again for the bodies of
// compound ones. It keeps state.currentLine in step with the source, which the comment printing
// depends on.
void reverse_PrintStatement(vifList inList, int inContext) {
    ReverseState &state = gReverse;
    bool leadingComments = reverse_IsComment(vif_FirstElement(inList));
    bool first = true;
    for (vifRef cell = reverse_FirstCell(inList); cell != 0; cell = reverse_NextCell(cell)) {
        vifNode statement = reverse_CellNode(cell);
        if (statement == kVifNullNode)
            continue;
        if (reverse_IsComment(statement)) {
            // At unit level a comment apart from the statement before it keeps its blank line,
            // and one that ends the part gets one after it.
            bool grouped = state.grouping && state.comments;
            if (grouped && reverse_LineOf(statement, 0) > state.currentLine + 1)
                reverse_NewLine();
            reverse_PrintCommentItem(inList, statement);
            if (grouped && reverse_NextCell(cell) == 0)
                reverse_NewLine();
            continue;
        }
        // Must come before the statement is printed, because its trailing comments are looked up
        // by this line. A statement without a position keeps the line reached so far.
        state.currentLine = reverse_LineOf(statement, state.currentLine);
        // A comment printed before the statement leaves the line open after its text.
        bool skipNewLine = first && leadingComments && !state.grouping && !state.comments;
        first = false;
        // A refused statement's line begins its own line.
        if (reverse_RefusedIn87(statement)) {
            // The refusal line counts as a statement for the spacing. It has started its own line,
            // so the new line below is passed over.
            reverse_BlankLineAfterStatement(cell);
            continue;
        }
        if (!skipNewLine)
            reverse_NewLine();
        reverse_PrintLabel(statement);
        reverse_PrintOne(statement, inList, inContext);
        reverse_BlankLineAfterStatement(cell);
    }
}
