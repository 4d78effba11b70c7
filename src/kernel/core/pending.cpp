#include "kernel/core/pending.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"

// STANDIN: no parameter table until the circuit record has one.
T_ParamTable *gPendingParams = nullptr;

// STANDIN: no parameters are known until the parameter table exists.
int32_t param_GetIndex(T_ParamTable *, const char *, const char *, int16_t) {
    return -1;
}

// STANDIN: no parameters are known until the parameter table exists.
int16_t param_GetValue(T_ParamTable *, int32_t, double *outValue) {
    *outValue = 0.0;
    return 0;
}

// STANDIN: only ground is global until the node table exists.
int16_t globalnet_Contains(T_NameTable *, const char *inName) {
    return inName[0] == '0' && inName[1] == '\0';
}

// STANDIN: no formula engine yet: every formula is refused.
Formula *formula_Parse(int32_t, const char *, const char *inText, const void *, char *outMessage,
                       int32_t inSize) {
    if (outMessage != nullptr)
        snprintf(outMessage, inSize, "formula '%s' cannot be parsed yet", inText);
    return nullptr;
}

// STANDIN: no formula engine yet.
int16_t formula_Evaluate(Formula *, int32_t, double, double *outValue, char *, int32_t) {
    *outValue = 0.0;
    return 0;
}

// STANDIN: no formula engine yet.
void formula_Delete(Formula *ioFormula) {
    delete ioFormula;
}

// STANDIN: reads plain numbers only, until numbers with scale suffixes land.
int16_t paramvalue_ParseText(const char *, T_ParamValue *outValue, const char *inText,
                             char *outMessage, int32_t inSize) {
    char *end = nullptr;
    double value = strtod(inText, &end);
    if (end == inText || *end != '\0') {
        snprintf(outMessage, inSize, "unable to read '%s' yet", inText);
        return 0;
    }
    outValue->mKind = PARAM_REAL;
    outValue->mName = nullptr;
    outValue->mText = KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inText);
    outValue->mValue = value;
    return 1;
}

// STANDIN: the separator the preferences give by default.
char pending_HierarchySeparator() {
    return '.';
}

// STANDIN: no multi-runs yet.
bool pending_MultiRunActive() {
    return false;
}
