// STANDIN: the parameter-value functions plug-ins call, until the parameter values and the
// circuit's name table are built: a formula text is never static here (there is no formula
// parser yet) and parameter names are interned in a table of their own.
#include "korva/hash.h"
#include "korva/params.h"

#include <string>

namespace {

T_HashTable *sParamNames = nullptr;

} // namespace

// STANDIN: formula texts (kind 6) are not parsed.
int16_t KORVA_ParamIsStaticReal(const char *, const T_ParamValue *inValue) {
    return inValue != nullptr &&
           (inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_PARAMETER ||
            inValue->mKind == PARAM_STATIC_FORMULA);
}

// STANDIN: see KORVA_ParamIsStaticReal.
int16_t KORVA_ParamIsStaticRealNamed(const char *inScope, const T_ParamValue *inValue) {
    return inValue != nullptr && inValue->mName != nullptr &&
           KORVA_ParamIsStaticReal(inScope, inValue);
}

// STANDIN: see KORVA_ParamIsStaticReal.
int16_t KORVA_ParamIsStaticRealValue(const char *inScope, const T_ParamValue *inValue) {
    return inValue != nullptr && inValue->mName == nullptr &&
           KORVA_ParamIsStaticReal(inScope, inValue);
}

// STANDIN: the display text of a parameter value.
const char *KORVA_ParamGetDisplayString(const T_ParamValue *inValue) {
    static std::string sDisplay;
    sDisplay = inValue->mText != nullptr ? inValue->mText : "";
    if (inValue->mName != nullptr)
        sDisplay = std::string(inValue->mName) + "=" + sDisplay;
    return sDisplay.c_str();
}

// STANDIN: interned in a table of its own instead of the circuit's netlist words.
const char *KORVA_HashModelParamName(const char *inName) {
    if (sParamNames == nullptr)
        sParamNames = KORVA_HashTableAlloc(0, 1024, 0, 0);
    if (sParamNames == nullptr)
        return nullptr;
    return KORVA_HashString(sParamNames, nullptr, "%s", inName);
}
