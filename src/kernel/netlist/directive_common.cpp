/*
 * Helpers that the directive handlers call while they read a line's values. Some print through the
 * KORVA message functions, some compare a value's kind and text, and some write shared state: the
 * mRefused flags of gCircuit and the named tolerances. directive_BooleanWord rests on
 * directive_WordIs, which rests on directive_IsWord, so a value of another kind matches no word
 * whatever its text. directive_StaticValue builds on directive_Evaluate, and the number it hands
 * out is read from the value's own mValue.
 */
#include "kernel/netlist/directive_common.h"

#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "korva/tolerances.h"

bool directive_RefusedInSubckt(const T_SubcktDefinition *inDefinition, const char *inDirective) {
    if (inDefinition == nullptr)
        return false;
    KORVA_Error("unexpected %s directive found in sub-circuit %s\n", inDirective,
                inDefinition->mName);
    return true;
}

void directive_SyntaxWarning(const char *inDirective, std::initializer_list<const char *> inHelp,
                             const char *inIntroduction) {
    // The help follows only a warning that was written, so a suppressed one leaves no stray help
    // lines behind.
    if (!KORVA_TypedWarning(WARNING_DIRECTIVE, "unexpected %s directive syntax\n", inDirective))
        return;
    KORVA_Message("%s", inIntroduction != nullptr ? inIntroduction : "Valid syntaxes are:\n");
    // Each help line goes through "%s", so a percent sign in it is printed and not read as a
    // format.
    for (const char *line : inHelp)
        KORVA_Message("%s", line);
}

void directive_RefuseAnalysis(int16_t inKind) {
    // The kind is used as an index without a range check, so the caller must pass a valid analysis
    // kind.
    gCircuit.mRefused[inKind] = 1;
}

bool directive_IsWord(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_NAME || inValue->mKind == PARAM_PARAMETER;
}

bool directive_IsFormula(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_FORMULA || inValue->mKind == PARAM_STATIC_FORMULA;
}

bool directive_WordIs(const T_ParamValue *inValue, const char *inWord) {
    return directive_IsWord(inValue) && inValue->mText != nullptr &&
           strcasecmp(inValue->mText, inWord) == 0;
}

int16_t directive_BooleanWord(const T_ParamValue *inValue) {
    if (directive_WordIs(inValue, "YES") || directive_WordIs(inValue, "ON"))
        return 1;
    if (directive_WordIs(inValue, "NO") || directive_WordIs(inValue, "OFF"))
        return 0;
    return -1;
}

bool directive_KeyIs(const T_ParamValue *inValue, const char *inKey) {
    return inValue->mName != nullptr && strcasecmp(inValue->mName, inKey) == 0;
}

int16_t directive_Evaluate(T_ParamValue *ioValue, char *outReason) {
    // Emptied first, so that an empty reason afterwards means none was given;
    // directive_StaticValue tests for that. The buffer must hold kReasonSize characters, the size
    // passed on below.
    outReason[0] = '\0';
    return paramvalue_EvaluateReal(nullptr, ioValue, outReason, kReasonSize);
}

bool directive_StaticValue(T_ParamValue *ioValue, double *outValue) {
    char reason[kReasonSize];
    if (!directive_Evaluate(ioValue, reason)) {
        if (reason[0] != '\0')
            KORVA_Warning("%s\n", reason);
        return false;
    }
    // A value that evaluates but is not static gives false without a message, and outValue is left
    // untouched.
    if (!KORVA_ParamIsStaticRealValue(nullptr, ioValue))
        return false;
    *outValue = ioValue->mValue;
    return true;
}

void directive_SetTolerance(const char *inName, double inValue) {
    // A name that yields no tolerance is passed over silently.
    if (double *value = KORVA_InstantiateTolerance(inName))
        *value = inValue;
}
