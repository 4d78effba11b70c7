#include "models/common/devline.h"

#include <strings.h>

#include "korva/messages.h"

namespace {

bool isOff(const T_ParamValue *inValue) {
    return inValue->mText != nullptr && strcasecmp(inValue->mText, "OFF") == 0;
}

struct T_LineState {
    const char *mDevice;
    double *mArea;
    int16_t *mOff;
    bool mAreaGiven;
};

constexpr const char *kAreaGiven = " (area already specified)";
constexpr const char *kDynamic = " (unexpected dynamic formula value)";

// "%s: unexpected instance parameter 'NAME=TEXT' ignored" or, for a positional value,
// "... 'TEXT' ignored", followed by the reason.
void warn(const T_LineState &inState, const T_ParamValue *inValue, const char *inReason) {
    if (inValue->mName != nullptr)
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=%s' ignored%s\n", inState.mDevice,
                           inValue->mName, inValue->mText, inReason);
    else
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored%s\n",
                           inState.mDevice, inValue->mText, inReason);
}

void setArea(T_LineState &ioState, const T_ParamValue *inValue) {
    if (ioState.mAreaGiven) {
        warn(ioState, inValue, kAreaGiven);
        return;
    }
    *ioState.mArea = inValue->mValue;
    ioState.mAreaGiven = true;
}

void readPositional(T_LineState &ioState, const T_ParamValue *inValue) {
    switch (inValue->mKind) {
    case PARAM_REAL:
    case PARAM_STATIC_FORMULA:
        setArea(ioState, inValue);
        break;
    case PARAM_PARAMETER:
        if (isOff(inValue))
            *ioState.mOff = 1;
        else
            setArea(ioState, inValue);
        break;
    case PARAM_NAME:
        if (isOff(inValue))
            *ioState.mOff = 1;
        else
            warn(ioState, inValue, "");
        break;
    case PARAM_FORMULA:
        warn(ioState, inValue, kDynamic);
        break;
    default:
        warn(ioState, inValue, "");
        break;
    }
}

void readNamed(T_LineState &ioState, const T_ParamValue *inValue, const T_LineKeyword *inKeywords) {
    switch (inValue->mKind) {
    case PARAM_NAME:
        warn(ioState, inValue, " (unexpected identifier value)");
        return;
    case PARAM_TEXT:
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=\"%s\"' ignored (unexpected "
                           "string value)\n",
                           ioState.mDevice, inValue->mName, inValue->mText);
        return;
    case PARAM_FORMULA:
        warn(ioState, inValue, kDynamic);
        return;
    default:
        break;
    }
    if (strcasecmp(inValue->mName, "AREA") == 0) {
        setArea(ioState, inValue);
        return;
    }
    for (const T_LineKeyword *keyword = inKeywords; keyword->mName != nullptr; keyword++) {
        if (strcasecmp(inValue->mName, keyword->mName) == 0) {
            *keyword->mValue = inValue->mValue;
            return;
        }
    }
    warn(ioState, inValue, "");
}

} // namespace

void devline_Read(const char *inDevice, const T_ParamValueArray *inParams,
                  const T_LineKeyword *inKeywords, double *ioArea, int16_t *ioOff) {
    T_LineState state{inDevice, ioArea, ioOff, false};
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (value->mKind == PARAM_EMPTY || value->mKind == PARAM_CONSUMED)
            continue;
        if (value->mName == nullptr)
            readPositional(state, value);
        else
            readNamed(state, value, inKeywords);
    }
}
