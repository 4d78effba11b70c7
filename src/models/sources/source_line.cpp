// Reading the DC and small-signal part of a source line. Items are T_ParamValues as the kernel
// evaluated them; names and keywords compare without regard to case.
#include "korva/messages.h"
#include "korva/params.h"
#include "models/common/skeleton.h"
#include "models/sources/source_core.h"

namespace {

// A missing parameter array counts as an empty line, so the loops below end at once and
// source_Current returns null.
int32_t itemCount(const T_SourceLine &inLine) {
    return inLine.mParams != nullptr ? inLine.mParams->mCount : 0;
}

void warnUnexpected(const T_SourceLine &inLine, const T_ParamValue *inValue) {
    KORVA_TypedWarning(WARNING_DEVPARAM, "%s: unexpected instance parameter '%s' ignored\n",
                       inLine.mInstance->mName, KORVA_ParamGetDisplayString(inValue));
}

// The flag goes up with any magnitude read, a 0 included.
void setAcMagnitude(T_SourceLine &ioLine, double inMagnitude) {
    ioLine.mValues->mAcMagnitudeGiven = inMagnitude;
    ioLine.mInstance->mFlags |= INSTANCE_HAS_AC;
}

// Two fields share the name: the one in mValues holds the number, the one in the line records that
// a DC value was read. The waveforms' finishLine tests the latter before supplying its own
// default.
void setDc(T_SourceLine &ioLine, double inValue) {
    ioLine.mValues->mDcGiven = inValue;
    ioLine.mDcGiven = true;
}

// Named items are constants, and DC, AC, (current sources) M or the waveform's own.
void readNamed(T_SourceLine &ioLine, const T_ParamValue *inValue, T_SourceKeyword inKeyword,
               void *ioWaveform) {
    if (!KORVA_ParamIsStaticRealNamed(ioLine.mScope, inValue)) {
        warnUnexpected(ioLine, inValue);
    } else if (skeleton_Named(inValue, "DC")) {
        setDc(ioLine, inValue->mValue);
    } else if (skeleton_Named(inValue, "AC")) {
        setAcMagnitude(ioLine, inValue->mValue);
        // The phase is optional: when no bare constant follows, the field keeps its value and the
        // next item is left for readItems.
        source_TakeValue(ioLine, &ioLine.mValues->mAcPhaseGiven);
    } else if (skeleton_Named(inValue, "M") && ioLine.mMultiplicity != nullptr) {
        *ioLine.mMultiplicity = inValue->mValue;
    } else if (inKeyword == nullptr || !inKeyword(ioLine, inValue, ioWaveform)) {
        // M on a voltage source also ends here unless the waveform takes it, since its
        // mMultiplicity is null.
        warnUnexpected(ioLine, inValue);
    }
}

// The AC keyword: magnitude and phase follow as bare values, each optional.
void readAcKeyword(T_SourceLine &ioLine) {
    double magnitude = 0.0;
    // AC without a number changes nothing, not even the instance flag.
    if (!source_TakeValue(ioLine, &magnitude))
        return;
    setAcMagnitude(ioLine, magnitude);
    source_TakeValue(ioLine, &ioLine.mValues->mAcPhaseGiven);
}

// The items up to inEnd: named ones and the AC keyword, before a waveform word (inLeading)
// also DC values, bare or after their keyword; the others go to inKeyword.
void readItems(T_SourceLine &ioLine, int32_t inEnd, bool inLeading, T_SourceKeyword inKeyword,
               void *ioWaveform) {
    while (ioLine.mNext < inEnd) {
        const T_ParamValue *value = source_Current(ioLine);
        // Stepping on before the item is handled lets the readers below find the value after a
        // keyword at mNext, and guarantees that the loop advances.
        ioLine.mNext++;
        double dc = 0.0;
        if (value->mKind == PARAM_EMPTY)
            continue;
        if (value->mName != nullptr)
            readNamed(ioLine, value, inKeyword, ioWaveform);
        else if (skeleton_IsKeyword(value, "AC"))
            readAcKeyword(ioLine);
        else if (inLeading && skeleton_IsKeyword(value, "DC") && source_TakeValue(ioLine, &dc))
            setDc(ioLine, dc);
        else if (inLeading && KORVA_ParamIsStaticRealValue(ioLine.mScope, value))
            setDc(ioLine, value->mValue);
        else if (inKeyword == nullptr || !inKeyword(ioLine, value, ioWaveform))
            warnUnexpected(ioLine, value);
    }
}

} // namespace

void source_ReadLeadingDc(T_SourceLine &ioLine) {
    // Looks for the item the kernel marked as consumed, which splits the line. For 5 AC 1 90
    // <consumed> 0 2, model is 4: the DC value becomes 5, the AC magnitude 1 and the phase 90, and
    // mNext ends at 5, on the waveform's first value.
    int32_t model = ioLine.mNext;
    while (model < itemCount(ioLine) && ioLine.mParams->mItems[model]->mKind != PARAM_CONSUMED)
        model++;
    const T_ParamValue *first = source_Current(ioLine);
    if (model == itemCount(ioLine)) {
        // No model reference: only a leading DC value belongs here.
        if (first != nullptr && KORVA_ParamIsStaticReal(ioLine.mScope, first) &&
            (first->mName == nullptr || skeleton_Named(first, "DC"))) {
            // One item at most is taken here; AC and M items stay for source_ReadOptions.
            setDc(ioLine, first->mValue);
            ioLine.mNext++;
        }
        return;
    }
    // The kernel took the waveform word where it stood: after the DC and AC values.
    readItems(ioLine, model, true, nullptr, nullptr);
    ioLine.mNext++;
}

void source_ReadPositionalDc(T_SourceLine &ioLine) {
    // Kept before source_TakeValue moves mNext, because the warning prints this item.
    const T_ParamValue *value = source_Current(ioLine);
    double dc = 0.0;
    if (!source_TakeValue(ioLine, &dc))
        return;
    // Repeating the same number is silent; a 3 after a 5 warns and the 3 wins. The warning comes
    // before the assignment since it prints the old value.
    if (ioLine.mDcGiven && dc != ioLine.mValues->mDcGiven)
        KORVA_TypedWarning(WARNING_DEVPARAM, "%s: DC value '%s' overrides nominal DC value %g\n",
                           ioLine.mInstance->mName, KORVA_ParamGetDisplayString(value),
                           ioLine.mValues->mDcGiven);
    ioLine.mValues->mDcGiven = dc;
    ioLine.mDcGiven = true;
}

void source_ReadOptions(T_SourceLine &ioLine, T_SourceKeyword inKeyword, void *ioWaveform) {
    readItems(ioLine, itemCount(ioLine), false, inKeyword, ioWaveform);
}

void source_RejectRest(T_SourceLine &ioLine) {
    while (const T_ParamValue *value = source_Current(ioLine)) {
        ioLine.mNext++;
        if (value->mKind != PARAM_EMPTY)
            warnUnexpected(ioLine, value);
    }
}

// On failure neither mNext nor the output changes, so callers can preset a default or try the same
// item another way.
bool source_TakeValue(T_SourceLine &ioLine, double *outValue) {
    const T_ParamValue *value = source_Current(ioLine);
    if (value == nullptr || !KORVA_ParamIsStaticRealValue(ioLine.mScope, value))
        return false;
    *outValue = value->mValue;
    ioLine.mNext++;
    return true;
}

// Stops at the first item that is not a bare constant and leaves it as the next one. With four
// fields and 1 2 AC 3 on the line, it returns 2, the last two fields keep their values and mNext
// stands on AC.
int source_TakeValues(T_SourceLine &ioLine, double *const outValues[], int inCount) {
    int taken = 0;
    while (taken < inCount && source_TakeValue(ioLine, outValues[taken]))
        taken++;
    return taken;
}

// Only looks ahead: mNext stays where it is.
int32_t source_CountValues(const T_SourceLine &inLine) {
    int32_t count = 0;
    for (int32_t i = inLine.mNext; i < itemCount(inLine); i++) {
        if (!KORVA_ParamIsStaticRealValue(inLine.mScope, inLine.mParams->mItems[i]))
            break;
        count++;
    }
    return count;
}

const T_ParamValue *source_Current(const T_SourceLine &inLine) {
    if (inLine.mNext >= itemCount(inLine))
        return nullptr;
    return inLine.mParams->mItems[inLine.mNext];
}

// The end of the line and an item of the wrong sort get different errors. Either way false travels
// through readValues to waveform_Create, which then refuses the instance.
bool source_ReadRequired(T_SourceLine &ioLine, const char *inName, double *outValue) {
    const T_ParamValue *value = source_Current(ioLine);
    if (value == nullptr) {
        KORVA_Error("%s: missing %s value\n", ioLine.mInstance->mName, inName);
        return false;
    }
    if (!source_TakeValue(ioLine, outValue)) {
        KORVA_Error("%s: expected %s value (found %s instead)\n", ioLine.mInstance->mName, inName,
                    KORVA_ParamGetDisplayString(value));
        return false;
    }
    return true;
}

// A voltage source prints inVoltageAc through %s, so it needs a text there; waveform_Create skips
// the call when kSyntax is null. A current source ignores that argument.
void source_PrintUsage(const T_DeviceInstance *inInstance, const char *inSyntax,
                       const char *inVoltageAc) {
    bool voltage = inInstance->mKind == DEVICE_V;
    KORVA_Message("\nValid syntax is:\n");
    KORVA_Message("    %cxxx n+ n- [[DC=] DCVAL] %s\n", voltage ? 'V' : 'I', inSyntax);
    if (voltage)
        KORVA_Message("    + %s\n", inVoltageAc);
    else
        KORVA_Message("    + %s [M=val]\n", kSourceAcSyntax);
}
