/*
 * Sorts the items of a parsed card or instance line by kind and name, and words the warnings for
 * those turned down. The three predicates only look at an item; card_ReadKeywords passes a model
 * card through them to a plug-in's callback, while the two warning functions serve code that reads
 * instance lines. A refused item never ends the reading: it is reported and the loop goes on.
 */
#include "models/common/cards.h"

#include <strings.h>

#include "korva/messages.h"
#include "korva/params.h"

bool skeleton_Skipped(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_EMPTY || inValue->mKind == PARAM_CONSUMED;
}

// Positional items carry a null name, so the null test has to come before strcasecmp.
bool skeleton_Named(const T_ParamValue *inValue, const char *inName) {
    return inValue->mName != nullptr && strcasecmp(inValue->mName, inName) == 0;
}

// The null-name test keeps named items out: a bare off matches "OFF", but x=off does not.
bool skeleton_IsKeyword(const T_ParamValue *inValue, const char *inKeyword) {
    return inValue->mName == nullptr && inValue->mText != nullptr &&
           strcasecmp(inValue->mText, inKeyword) == 0;
}

void card_ReadKeywords(T_DeviceModel *ioModel, const T_ParamValueArray *inParams,
                       T_KeywordReader inReader) {
    // A null list reads as an empty one.
    for (int32_t i = 0; inParams != nullptr && i < inParams->mCount; i++) {
        const T_ParamValue *value = inParams->mItems[i];
        if (skeleton_Skipped(value))
            continue;
        // The reader is called only for items that pass this test, so it gets a name and a
        // constant number. Exactly one of three things happens to an item that is not skipped: one
        // of the two warnings, or acceptance by the reader.
        if (!KORVA_ParamIsStaticRealNamed(nullptr, value))
            KORVA_TypedWarning(WARNING_MODPARAM, ".MODEL %s unexpected parameter '%s' ignored\n",
                               ioModel->mName, KORVA_ParamGetDisplayString(value));
        else if (!inReader(ioModel, value->mName, value->mValue))
            KORVA_TypedWarning(WARNING_MODPARAM, ".MODEL %s unsupported parameter '%s' ignored\n",
                               ioModel->mName, value->mName);
    }
}

void card_WarnInstanceValue(const char *inInstance, const T_ParamValue *inValue,
                            const char *inWhy) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored%s\n",
                       inInstance, KORVA_ParamGetDisplayString(inValue), inWhy);
}

// The name goes straight into the messages, so call this for named items only. On false the caller
// still owns the item and has to store it or warn about it.
bool card_RefuseNamedText(const char *inInstance, const T_ParamValue *inValue) {
    const char *name = inValue->mName;
    const char *text = inValue->mText;
    switch (inValue->mKind) {
    case PARAM_NAME:
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=%s' ignored (unexpected "
                           "identifier value)\n",
                           inInstance, name, text);
        return true;
    case PARAM_TEXT:
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=\"%s\"' ignored (unexpected "
                           "string value)\n",
                           inInstance, name, text);
        return true;
    case PARAM_FORMULA:
        KORVA_TypedWarning(WARNING_DEVPARAM,
                           "%s: unexpected instance parameter '%s=%s' ignored (unexpected "
                           "dynamic formula value)\n",
                           inInstance, name, text);
        return true;
    default:
        return false;
    }
}
