// Reading the DC and small-signal part of a source line. Items are T_ParamValues as the kernel
// evaluated them; names and keywords compare without regard to case.
#include <strings.h>

#include "korva/messages.h"
#include "korva/params.h"
#include "models/sources/source_core.h"

namespace {

const T_ParamValue *current(const T_SourceLine &inLine) {
    if (inLine.mParams == nullptr || inLine.mNext >= inLine.mParams->mCount)
        return nullptr;
    return inLine.mParams->mItems[inLine.mNext];
}

bool named(const T_ParamValue *inValue, const char *inName) {
    return inValue->mName != nullptr && strcasecmp(inValue->mName, inName) == 0;
}

// Takes the current item when it is a bare constant.
bool takeBareConstant(T_SourceLine &ioLine, double *outValue) {
    const T_ParamValue *value = current(ioLine);
    if (value == nullptr || !KORVA_ParamIsStaticRealValue(ioLine.mScope, value))
        return false;
    *outValue = value->mValue;
    ioLine.mNext++;
    return true;
}

void warnUnexpected(const T_SourceLine &inLine, const T_ParamValue *inValue) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored\n",
                       inLine.mInstance->mName, KORVA_ParamGetDisplayString(inValue));
}

void setAcMagnitude(T_SourceLine &ioLine, double inMagnitude) {
    ioLine.mValues->mAcMagnitudeGiven = inMagnitude;
    ioLine.mInstance->mFlags |= INSTANCE_HAS_AC;
}

// Named items are constants, and DC, AC or (current sources) M.
void readNamed(T_SourceLine &ioLine, const T_ParamValue *inValue) {
    bool constant = KORVA_ParamIsStaticRealNamed(ioLine.mScope, inValue);
    if (constant && named(inValue, "DC")) {
        ioLine.mValues->mDcGiven = inValue->mValue;
        ioLine.mDcGiven = true;
    } else if (constant && named(inValue, "AC")) {
        setAcMagnitude(ioLine, inValue->mValue);
        takeBareConstant(ioLine, &ioLine.mValues->mAcPhaseGiven);
    } else if (constant && named(inValue, "M") && ioLine.mMultiplicity != nullptr) {
        *ioLine.mMultiplicity = inValue->mValue;
    } else {
        warnUnexpected(ioLine, inValue);
    }
}

// The AC keyword: magnitude and phase follow as bare values, each optional.
void readAcKeyword(T_SourceLine &ioLine) {
    double magnitude = 0.0;
    if (!takeBareConstant(ioLine, &magnitude))
        return;
    setAcMagnitude(ioLine, magnitude);
    takeBareConstant(ioLine, &ioLine.mValues->mAcPhaseGiven);
}

} // namespace

void source_ReadLeadingDc(T_SourceLine &ioLine) {
    const T_ParamValue *first = current(ioLine);
    if (first != nullptr && KORVA_ParamIsStaticReal(ioLine.mScope, first) &&
        (first->mName == nullptr || named(first, "DC"))) {
        ioLine.mValues->mDcGiven = first->mValue;
        ioLine.mDcGiven = true;
        ioLine.mNext++;
    }
    const T_ParamValue *model = current(ioLine);
    if (model != nullptr && model->mKind == PARAM_CONSUMED)
        ioLine.mNext++;
}

void source_ReadPositionalDc(T_SourceLine &ioLine) {
    const T_ParamValue *value = current(ioLine);
    double dc = 0.0;
    if (!takeBareConstant(ioLine, &dc))
        return;
    if (ioLine.mDcGiven && dc != ioLine.mValues->mDcGiven)
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s: DC value '%s' overrides nominal DC value %g\n",
                           ioLine.mInstance->mName, KORVA_ParamGetDisplayString(value),
                           ioLine.mValues->mDcGiven);
    ioLine.mValues->mDcGiven = dc;
    ioLine.mDcGiven = true;
}

void source_ReadOptions(T_SourceLine &ioLine) {
    while (const T_ParamValue *value = current(ioLine)) {
        ioLine.mNext++;
        if (value->mKind == PARAM_EMPTY)
            continue;
        if (value->mName != nullptr)
            readNamed(ioLine, value);
        else if (value->mText != nullptr && strcasecmp(value->mText, "AC") == 0)
            readAcKeyword(ioLine);
        else
            warnUnexpected(ioLine, value);
    }
}

void source_RejectRest(T_SourceLine &ioLine) {
    while (const T_ParamValue *value = current(ioLine)) {
        ioLine.mNext++;
        if (value->mKind != PARAM_EMPTY)
            warnUnexpected(ioLine, value);
    }
}
