// What plug-ins ask of parameter values, and the name services they call while they create
// instances.
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/paramvalue.h"
#include "korva/messages.h"

namespace {

constexpr int32_t kMessageSize = 1024;

bool isNamed(const T_ParamValue *inValue) {
    return inValue != nullptr && inValue->mName != nullptr;
}
bool isPositional(const T_ParamValue *inValue) {
    return inValue != nullptr && inValue->mName == nullptr;
}

// Indexed directly by device kind, so the order must follow the DEVICE_ constants up to DEVICE_Z,
// the bound that model_GetTypeName checks.
const char *const kTypeNames[] = {"UNKNOWN", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                                  "M",       "Q", "R", "V", "A", "N", "S", "X", "Y", "Z"};

} // namespace

// The range test relies on the numeric order of the PARAM_ constants: a kind inserted between
// PARAM_CONSUMED and PARAM_TEXT would count as an identifier too. A named value gives 0.
int16_t KORVA_ParamIsIdentifier(const char *, const T_ParamValue *inValue) {
    return isPositional(inValue) && inValue->mKind >= PARAM_CONSUMED &&
           inValue->mKind <= PARAM_TEXT;
}

// Judges by the kind alone and parses nothing, so a plain real counts as a formula as well.
int16_t KORVA_ParamIsFormula(const char *, const T_ParamValue *inValue) {
    if (inValue == nullptr)
        return 0;
    switch (inValue->mKind) {
    case PARAM_REAL:
    case PARAM_PARAMETER:
    case PARAM_FORMULA:
    case PARAM_STATIC_FORMULA:
        return 1;
    default:
        return 0;
    }
}

int16_t KORVA_ParamIsFormulaNamed(const char *inScope, const T_ParamValue *inValue) {
    return isNamed(inValue) && KORVA_ParamIsFormula(inScope, inValue);
}

// Most kinds answer at once; only PARAM_FORMULA has to be parsed to learn whether it depends on
// time. The value itself is not changed, so the same formula is parsed again on the next call.
int16_t KORVA_ParamIsStaticReal(const char *inScope, const T_ParamValue *inValue) {
    if (inValue == nullptr)
        return 0;
    switch (inValue->mKind) {
    case PARAM_REAL:
    case PARAM_PARAMETER:
    case PARAM_STATIC_FORMULA:
        return 1;
    case PARAM_FORMULA: {
        char message[kMessageSize];
        Formula *formula =
            formula_Parse(0, inScope, inValue->mText, nullptr, message, kMessageSize);
        // An unknown function is an error and adds to the load's fault count; any other parse
        // failure is only a warning. Both answer 0.
        if (formula == nullptr && formula_LastParseMetUnknownFunction()) {
            KORVA_Error("%s\n", message);
            paramvalue_NoteFault();
            return 0;
        }
        if (formula == nullptr) {
            KORVA_TypedWarning(WARNING_MISC, "%s\n", message);
            return 0;
        }
        int16_t isStatic = !formula->DependsOnTime();
        formula_Delete(formula);
        return isStatic;
    }
    default:
        return 0;
    }
}

int16_t KORVA_ParamIsStaticRealNamed(const char *inScope, const T_ParamValue *inValue) {
    return isNamed(inValue) && KORVA_ParamIsStaticReal(inScope, inValue);
}

int16_t KORVA_ParamIsStaticRealValue(const char *inScope, const T_ParamValue *inValue) {
    return isPositional(inValue) && KORVA_ParamIsStaticReal(inScope, inValue);
}

// The result points into one static string that the next call overwrites, so a caller that needs
// two texts must copy the first. Name W with text 1u gives W=1u; a value without a name gives its
// text alone.
const char *KORVA_ParamGetDisplayString(const T_ParamValue *inValue) {
    static std::string sDisplay;
    sDisplay = inValue->mText != nullptr ? inValue->mText : "";
    if (inValue->mName != nullptr)
        sDisplay = std::string(inValue->mName) + "=" + sDisplay;
    return sDisplay.c_str();
}

void KORVA_ParamValueArrayFree(T_ParamValueArray *ioArray) {
    paramarray_Free(ioArray);
}

// Each record is copied, but the copies share the name and text pointers of the originals. The
// result is either complete or null.
T_ParamValueArray *KORVA_ParamValueArrayClone(const T_ParamValueArray *inArray) {
    T_ParamValueArray *copy = paramarray_New();
    if (copy == nullptr)
        return nullptr;
    for (int32_t i = 0; i < inArray->mCount; i++) {
        T_ParamValue *value = paramvalue_Clone(inArray->mItems[i]);
        if (value == nullptr || !paramarray_Append(copy, value)) {
            // A value that was not appended does not belong to the copy yet and needs its own
            // free.
            paramvalue_Free(value);
            paramarray_Free(copy);
            return nullptr;
        }
    }
    return copy;
}

// The name is passed as an argument, not as the format, so a percent sign in it stays literal.
const char *KORVA_HashModelParamName(const char *inName) {
    return KORVA_HashString(gCircuit.mNetlistWords, nullptr, "%s", inName);
}

double *KORVA_AllocatePolynomArray(int16_t inCount) {
    auto *array =
        static_cast<double *>(KORVA_BlockAllocateElementArray(gCircuit.mPolynomPool, inCount));
    if (array == nullptr)
        KORVA_Error("unable to allocate polynom array of size %d (out of memory)\n", inCount);
    return array;
}

// Nothing to release: the array lies inside the circuit's polynom pool and is not a heap block of
// its own.
void KORVA_FreePolynomArray(double *) {}

const char *model_GetTypeName(int32_t inKind) {
    if (inKind < 0 || inKind > DEVICE_Z)
        return kTypeNames[DEVICE_UNKNOWN];
    return kTypeNames[inKind];
}

// Only polarity 1 selects the N type; every other value, 0 included, gives the P type. Kinds
// without a polarity fall back to the plain type name.
const char *model_GetPolarityTypeName(int32_t inKind, int16_t inPolarity) {
    switch (inKind) {
    case DEVICE_J:
        return inPolarity == 1 ? "NJF" : "PJF";
    case DEVICE_M:
        return inPolarity == 1 ? "NMOS" : "PMOS";
    case DEVICE_Q:
        return inPolarity == 1 ? "NPN" : "PNP";
    default:
        return model_GetTypeName(inKind);
    }
}
