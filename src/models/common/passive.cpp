#include "models/common/passive.h"

#include <strings.h>

#include "korva/messages.h"
#include "korva/z3av.h"

namespace {

constexpr int kMessageSize = 1024;

bool hasNoName(const char *inName) {
    return inName == nullptr || inName[0] == '\0';
}

} // namespace

bool passive_IsConstant(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_PARAMETER ||
           inValue->mKind == PARAM_STATIC_FORMULA;
}

bool passive_IsText(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_NAME || inValue->mKind == PARAM_TEXT;
}

double passive_TemperaturePolynomial(double inTc1, double inTc2, double inTc3, double inDt) {
    return ((inTc3 * inDt + inTc2) * inDt + inTc1) * inDt + 1.0;
}

void passive_EvaluateDynamic(Formula *inFormula, double *ioValue) {
    double value = 0.0;
    char message[kMessageSize];
    if (KORVA_FormulaEvaluate(inFormula, ANALYSIS_TRAN, KORVA_SimulationAnalogTime, &value, message,
                              kMessageSize))
        *ioValue = value;
    else
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s\n", message);
}

int16_t passive_FindVariable(const char *const inNames[], int16_t inCount, const char *inName) {
    for (int16_t i = 0; i < inCount; i++)
        if (inNames[i] != nullptr && strcasecmp(inName, inNames[i]) == 0)
            return i;
    return -1;
}

void passive_PrintInstanceHeading(const T_DeviceInstance *inInstance, double inMultiplicity) {
    const char *model = inInstance->mModel->mName;
    KORVA_Message("%s (%s, multiplicity = %g):\n", inInstance->mName,
                  hasNoName(model) ? "default" : model, inMultiplicity);
}

void passive_PrintModelHeading(const T_DeviceModel *inModel, const char *inLetter) {
    if (hasNoName(inModel->mName))
        KORVA_Message("Default Model, Type: %s\n\n", inLetter);
    else
        KORVA_Message("Model: %s, Type: %s\n\n", inModel->mName, inLetter);
}
