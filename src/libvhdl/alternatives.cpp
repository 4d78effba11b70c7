// Choices become flat chains of C++ if blocks: every block ends with a jump to its statement's
// end label, so at most one runs, and alternatives that share a statement list jump to the label
// of the one that holds it. Case choices are tested by their upper bounds alone: the analyser
// keeps the discrete alternatives sorted and fills the gaps an others choice covers. The heads
// and tails of loop schemes are written here too.
#include <cstdio>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The waveform of an alternative, element by element; only the first non-null element has a
// reject time.
void alternatives_WriteWaveform(VHDL_Compiler &inCompiler, vifNode inAssignment,
                                vifList inElements) {
    bool first = true;
    for (vifItem item = inElements != kVifEmptyList ? vifListFirst(inElements) : 0; item != 0;
         item = vifItemNext(item)) {
        vifNode element = vifItemNode(item);
        if (vhdl_IsKind(element, {va_null_waveform_element})) {
            fputs(";\n", inCompiler.mStream);
            continue;
        }
        inCompiler.WriteWaveformElement(inAssignment, element, first);
        first = false;
    }
}

} // namespace

void VHDL_Compiler::WriteIfAlternative(vifNode inRegion, vifNode inIf, vifNode inAlternative,
                                       bool inJump) {
    vhdl_CheckNodeKind(inAlternative, va_cond_alternative, VHDL_HERE);
    vifNode condition = vifGet_has_condition(inAlternative);
    if (condition != kVifNullNode) {
        fputs("if (", mStream);
        WriteExpression(condition, inIf, kVifNullNode);
        fputs(") ", mStream);
    }
    fputs("{\n", mStream);
    vifList statements = vifGet_has_stm_s(inAlternative);
    for (vifItem item = statements != kVifEmptyList ? vifListFirst(statements) : 0; item != 0;
         item = vifItemNext(item))
        WriteSequentialStatement(inRegion, vifItemNode(item));
    if (inJump)
        fprintf(mStream, "goto end%ld;\n", static_cast<long>(vhdl_GeneratedIndex(inIf)));
    fputs("}\n", mStream);
}

namespace {

// The test of a discrete or string choice and the jump to the holder of a shared list; false
// for an others alternative, which has neither. The choice's value is written as a value of the
// tested expression's subtype.
bool alternatives_WriteChoiceTest(VHDL_Compiler &inCompiler, vifNode inAlternative,
                                  vifNode inStatement, vifNode inExpression) {
    FILE *out = inCompiler.mStream;
    bool discrete = vhdl_IsKind(
        inAlternative, {va_case_alternative_for_discrete, va_selected_waveform_alt_for_discrete});
    bool string = vhdl_IsKind(
        inAlternative, {va_case_alternative_for_string, va_selected_waveform_alt_for_string});
    if (!discrete && !string)
        return false;
    fputs("if (", out);
    inCompiler.WriteExpression(inExpression, inStatement, kVifNullNode);
    fputs(discrete ? " <= " : " == ", out);
    vifNode subtype = vifGet_has_constraint(inExpression);
    if (discrete)
        inCompiler.WriteLiteral(vifGet_is_associated_up_to(inAlternative), inStatement, subtype);
    else
        inCompiler.WriteLiteral(vifGet_is_associated_to_str(inAlternative), inStatement, subtype);
    fputs(") {\n", out);
    return true;
}

// The alternative whose list this one shares, null when it holds its own.
vifNode alternatives_SharedWith(vifNode inAlternative) {
    if (vhdl_IsKind(inAlternative,
                    {va_case_alternative_for_discrete, va_case_alternative_for_string}))
        return vifGet_has_same_stm(inAlternative);
    if (vhdl_IsKind(inAlternative,
                    {va_selected_waveform_alt_for_discrete, va_selected_waveform_alt_for_string}))
        return vifGet_has_same_waveform(inAlternative);
    return kVifNullNode;
}

} // namespace

void VHDL_Compiler::WriteSequentialCaseAlternative(vifNode inRegion, vifNode inStatement,
                                                   vifNode inAlternative,
                                                   vifNode inCaseExpression) {
    vhdl_CheckNodeKindIn(inAlternative,
                         {va_case_alternative_for_discrete, va_case_alternative_for_string,
                          va_others_case_alternative},
                         VHDL_HERE);
    FILE *out = mStream;
    long number = vhdl_GeneratedIndex(inAlternative);
    auto statements = [&] {
        vifList list = vifGet_has_stm_s(inAlternative);
        for (vifItem item = list != kVifEmptyList ? vifListFirst(list) : 0; item != 0;
             item = vifItemNext(item))
            WriteSequentialStatement(inRegion, vifItemNode(item));
    };
    if (!alternatives_WriteChoiceTest(*this, inAlternative, inStatement, inCaseExpression)) {
        fprintf(out, "{\nalt%ld:;\n", number);
        statements();
        fputs("}\n", out);
        return;
    }
    vifNode shared = alternatives_SharedWith(inAlternative);
    if (shared != kVifNullNode) {
        fprintf(out, "goto alt%ld;\n", static_cast<long>(vhdl_GeneratedIndex(shared)));
    } else {
        fprintf(out, "alt%ld:\n", number);
        statements();
        fprintf(out, "goto end%ld;\n", static_cast<long>(vhdl_GeneratedIndex(inStatement)));
    }
    fputs("}\n", out);
}

void VHDL_Compiler::WriteConditionalWaveformAlternative(vifNode inAlternative,
                                                        vifNode inAssignment) {
    vhdl_CheckNodeKind(inAlternative, va_conditional_waveform_alt, VHDL_HERE);
    if (vifGet_has_signal_name(inAssignment) == kVifNullNode) {
        KORVA_Error("target is null node (internal error in %s:%d - got null)\n", VHDL_HERE);
        throw VHDL_InternalError();
    }
    vifNode condition = vifGet_has_condition(inAlternative);
    if (condition != kVifNullNode) {
        fputs("if (", mStream);
        WriteExpression(condition, inAssignment, kVifNullNode);
        fputs(") ", mStream);
    }
    fputs("{\n", mStream);
    alternatives_WriteWaveform(*this, inAssignment, vifGet_has_waveform_s(inAlternative));
    fprintf(mStream, "goto end%ld;\n}\n", static_cast<long>(vhdl_GeneratedIndex(inAssignment)));
}

void VHDL_Compiler::WriteSelectedWaveformAlternative(vifNode inAlternative, vifNode inAssignment) {
    vhdl_CheckNodeKindIn(inAlternative,
                         {va_selected_waveform_alt_for_discrete,
                          va_selected_waveform_alt_for_string, va_others_selected_waveform_alt},
                         VHDL_HERE);
    FILE *out = mStream;
    long number = vhdl_GeneratedIndex(inAlternative);
    vifNode expression = vifGet_has_select_exp(inAssignment);
    if (!alternatives_WriteChoiceTest(*this, inAlternative, inAssignment, expression)) {
        fprintf(out, "{\nalt%ld:;\n", number);
        alternatives_WriteWaveform(*this, inAssignment, vifGet_has_waveform_s(inAlternative));
        fputs("}\n", out);
        return;
    }
    vifNode shared = alternatives_SharedWith(inAlternative);
    if (shared != kVifNullNode) {
        fprintf(out, "goto alt%ld;\n", static_cast<long>(vhdl_GeneratedIndex(shared)));
    } else {
        fprintf(out, "alt%ld:\n", number);
        alternatives_WriteWaveform(*this, inAssignment, vifGet_has_waveform_s(inAlternative));
        fprintf(out, "goto end%ld;\n", static_cast<long>(vhdl_GeneratedIndex(inAssignment)));
    }
    fputs("}\n", out);
}

void VHDL_Compiler::WriteLoopScheme(vifNode inScheme, vifNode inLoop, bool inOpen) {
    switch (vif_KindOf(inScheme)) {
    case va_for_iteration:
        if (inOpen)
            WriteForLoopHead(vifGet_has_constraint(inScheme), inScheme, inLoop);
        else
            WriteForLoopTail(vifGet_has_constraint(inScheme), inScheme, inLoop);
        return;
    case va_while_iteration:
        if (inOpen) {
            fputs("while (", mStream);
            WriteExpression(vifGet_has_condition(inScheme), inLoop, kVifNullNode);
            fputs(") {\n", mStream);
        } else {
            fputs("}\n", mStream);
        }
        return;
    default:
        vhdl_FailBadNode(inScheme, VHDL_HERE);
    }
}
