/*
 * Reads a device's instance line in one pass, from left to right. devline_Read drops skipped items
 * and sends the others to readPositional or readNamed; both store through the caller's pointers
 * held in T_LineState. That state also remembers whether an area has been taken, which makes
 * positional and named areas compete for one slot. On a line with 2 OFF area=3, the area becomes
 * 2, the off flag becomes 1 and the last item gets a warning.
 */
#include "models/common/devline.h"

#include <strings.h>

#include "models/common/cards.h"

namespace {

struct T_LineState {
    const char *mDevice;
    double *mArea;
    int16_t *mOff;
    bool mAreaGiven;
};

constexpr const char *kAreaGiven = " (area already specified)";

// The first area wins, whichever way it was written. A separate flag is needed because the
// caller's variable already holds a value before the line is read.
void setArea(T_LineState &ioState, const T_ParamValue *inValue) {
    if (ioState.mAreaGiven) {
        card_WarnInstanceValue(ioState.mDevice, inValue, kAreaGiven);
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
    // The keyword test comes first, so a bare OFF is the switch even when the item is of the
    // parameter kind; other words of this kind supply the area.
    case PARAM_PARAMETER:
        if (skeleton_IsKeyword(inValue, "OFF"))
            *ioState.mOff = 1;
        else
            setArea(ioState, inValue);
        break;
    case PARAM_NAME:
        if (skeleton_IsKeyword(inValue, "OFF"))
            *ioState.mOff = 1;
        else
            card_WarnInstanceValue(ioState.mDevice, inValue, "");
        break;
    case PARAM_FORMULA:
        card_WarnInstanceValue(ioState.mDevice, inValue, " (unexpected dynamic formula value)");
        break;
    default:
        card_WarnInstanceValue(ioState.mDevice, inValue, "");
        break;
    }
}

void readNamed(T_LineState &ioState, const T_ParamValue *inValue, const T_LineKeyword *inKeywords) {
    // Names, strings and formulas are turned away before matching, so the stores below take mValue
    // only from the remaining kinds.
    if (card_RefuseNamedText(ioState.mDevice, inValue))
        return;
    // AREA is matched ahead of the plug-in's table, so an entry of that name in the table would
    // never be reached.
    if (skeleton_Named(inValue, "AREA")) {
        setArea(ioState, inValue);
        return;
    }
    // Unlike the area, a repeated keyword overwrites the earlier value without a warning.
    for (const T_LineKeyword *keyword = inKeywords; keyword->mName != nullptr; keyword++) {
        if (skeleton_Named(inValue, keyword->mName)) {
            *keyword->mValue = inValue->mValue;
            return;
        }
    }
    card_WarnInstanceValue(ioState.mDevice, inValue, "");
}

} // namespace

void devline_Read(const char *inDevice, const T_ParamValueArray *inParams,
                  const T_LineKeyword *inKeywords, double *ioArea, int16_t *ioOff) {
    T_LineState state{inDevice, ioArea, ioOff, false};
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        if (value->mName == nullptr)
            readPositional(state, value);
        else
            readNamed(state, value, inKeywords);
    }
}
