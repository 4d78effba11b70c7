/*
 * Supplies the language-neutral steps that turn a .MODEL card into an interface model and a device
 * into small-signal matrix entries. A model is created in a fixed order: its key is interned and
 * refused if taken, the defaults are written, and the card is then read over them through a setter
 * callback that knows the language's own tables. The key index in gCircuit.mModels is the shared
 * state, where data of -1 marks a free name and other data is a table position. The coherence
 * checks warn and change nothing.
 */
#include "kernel/logic/itf_models.h"

#include <initializer_list>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/paramvalue.h"
#include "kernel/netlist/library.h"
#include "korva/messages.h"

namespace {

constexpr int kItfReasonSize = 1024;

// Real then imaginary part of a cell.
void itfModelStampComplex(double *ioCell, double inReal, double inImaginary) {
    if (ioCell == nullptr)
        return;
    ioCell[0] += inReal;
    ioCell[1] += inImaginary;
}

} // namespace

const char *itf_InternModelKey(const char *inScope, const char *inName) {
    T_HashTable *index = gCircuit.mModels.mKeyIndex;
    // itf_FindModelScoped builds the same form again, so both must change together: scope X1 and
    // name BUF with '.' as mHierChar give X1.BUF, a null scope plain BUF.
    const char *key = inScope != nullptr ? KORVA_HashString(index, nullptr, "%s%c%s", inScope,
                                                            gCircuit.mOptions.mHierChar, inName)
                                         : KORVA_HashString(index, nullptr, "%s", inName);
    if (key == nullptr) {
        if (inScope != nullptr)
            KORVA_Error("unable to create model name '%s%c%s' (hash table error)\n", inScope,
                        gCircuit.mOptions.mHierChar, inName);
        else
            KORVA_Error("unable to create model name '%s' (hash table error)\n", inName);
        return nullptr;
    }
    // A key that is interned but carries no model gives -1 and is accepted, so a name can be used
    // again after a failed creation has put -1 back.
    if (KORVA_HashGetData(index, "%s", key) != -1) {
        KORVA_Error("duplicate model name '%s' already used by an other model\n", key);
        return nullptr;
    }
    return key;
}

bool itf_SetModelKeyData(const char *inKey, int32_t inIndex, const char *inLetter) {
    if (KORVA_HashSetData(gCircuit.mModels.mKeyIndex, inIndex, "%s", inKey))
        return true;
    KORVA_Error("unable to create %s model '%s' (hash data error)\n", inLetter, inKey);
    return false;
}

int32_t itf_FindModelScoped(const char *inScope, const char *inName,
                            int32_t (*inFind)(const char *inKey)) {
    if (inName == nullptr)
        return -1;
    if (inScope != nullptr) {
        const char *scoped = KORVA_HashString(gCircuit.mModels.mKeyIndex, nullptr, "%s%c%s",
                                              inScope, gCircuit.mOptions.mHierChar, inName);
        int32_t found = inFind(scoped);
        if (found >= 0)
            return found;
    }
    int32_t found = inFind(inName);
    if (found >= 0)
        return found;
    // The libraries are asked after both lookups have failed, so a model already present takes
    // precedence. The repeated lookup uses the plain name and gives -1 when the load brought
    // nothing.
    library_LoadModel(inName);
    return inFind(inName);
}

bool itf_ReadModelParams(const char *inScope, const char *inKey, T_ParamValueArray *ioParams,
                         T_ItfSetter inSetter, void *ioModel, bool inWarnUnsupported) {
    // A null array counts as an empty card and leaves the defaults in place. Items are applied in
    // order, so a setter that assigns lets the later of two equal names win.
    for (int32_t i = 0; ioParams != nullptr && i < ioParams->mCount; i++) {
        T_ParamValue *value = ioParams->mItems[i];
        const char *name = value->mName != nullptr ? value->mName : "";
        switch (value->mKind) {
        case PARAM_EMPTY:
        case PARAM_CONSUMED:
            continue;
        case PARAM_NAME:
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (unexpected "
                               "identifier value '%s')\n",
                               name, inKey, value->mText);
            continue;
        case PARAM_TEXT:
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (unexpected "
                               "string value \"%s\")\n",
                               name, inKey, value->mText);
            continue;
        default:
            break;
        }
        char reason[kItfReasonSize] = "";
        if (value->mKind != PARAM_REAL &&
            !paramvalue_EvaluateReal(inScope, value, reason, kItfReasonSize)) {
            KORVA_TypedWarning(WARNING_MODPARAM, "%s\n", reason);
            continue;
        }
        // The kind is tested after the evaluation, because a formula can evaluate successfully and
        // still be one. The parameters set so far stay in the model, so on false the caller has to
        // discard it.
        if (value->mKind == PARAM_FORMULA) {
            KORVA_Error("parameter '%s' in .MODEL %s statement ignored (unexpected dynamic "
                        "formula value \"%s\")\n",
                        name, inKey, value->mText);
            return false;
        }
        // The setter stands first in the condition because it does the storing; with the operands
        // swapped, a false inWarnUnsupported would skip the assignment.
        if (!inSetter(ioModel, name, value->mValue) && inWarnUnsupported)
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "unsupported parameter '%s' in .MODEL %s statement ignored\n", name,
                               inKey);
    }
    return true;
}

// Matches the name without regard to case and returns the field's address for the caller to write.
// The lookup itself sets the flag, so asking for VINMIN puts that limit in force even if nothing
// is stored. mSwing has no name here; the model creators derive it from the output levels.
double *itf_TimingField(T_ItfTimings *ioTimings, const char *inName) {
    struct T_Field {
        const char *mName;
        double *mField;
        int16_t mFlag;
    };
    const T_Field fields[] = {{"TPHL", &ioTimings->mTphl, 0},
                              {"TPLH", &ioTimings->mTplh, 0},
                              {"TPZ", &ioTimings->mTpz, 0},
                              {"TPNZ", &ioTimings->mTpnz, 0},
                              {"VINLOW", &ioTimings->mVinLow, 0},
                              {"VINHIGH", &ioTimings->mVinHigh, 0},
                              {"VINMIN", &ioTimings->mVinMin, ITF_VINMIN_IN_FORCE},
                              {"VINMAX", &ioTimings->mVinMax, ITF_VINMAX_IN_FORCE},
                              {"VOUTLOW", &ioTimings->mVoutLow, 0},
                              {"VOUTHIGH", &ioTimings->mVoutHigh, 0}};
    for (const T_Field &field : fields)
        if (strcasecmp(field.mName, inName) == 0) {
            ioTimings->mFlags = static_cast<int16_t>(ioTimings->mFlags | field.mFlag);
            return field.mField;
        }
    return nullptr;
}

// Clears the whole struct, flags and mSwing included, so it has to run before the card is read or
// the card's values would be lost.
void itf_DefaultTimings(T_ItfTimings *outTimings) {
    const T_InterfaceSettings &itf = gCircuit.mInterface;
    const T_Options &o = gCircuit.mOptions;
    *outTimings = {};
    outTimings->mTphl = outTimings->mTplh = outTimings->mTpz = outTimings->mTpnz = itf.mRiseDual;
    outTimings->mVoutLow = itf.mLowLevel;
    outTimings->mVoutHigh = itf.mHighLevel;
    outTimings->mVinLow = itf.mUnknownLow;
    outTimings->mVinHigh = itf.mUnknownHigh;
    outTimings->mVinMin = o.mVinMin;
    outTimings->mVinMax = o.mVinMax;
    outTimings->mFlags = o.mVinRangeGiven ? ITF_VINMIN_IN_FORCE | ITF_VINMAX_IN_FORCE : 0;
}

void itf_CheckModelTimings(const char *inName, const T_ItfTimings &inTimings) {
    const T_ItfTimings &t = inTimings;
    // Limits count only when in force, and equal values pass. With VINLOW 1.5, a VINMIN of 2.0 in
    // force warns because 2.0 > 1.5. Each true entry warns separately, so one model can get
    // several warnings.
    const bool incoherent[] = {(t.mFlags & ITF_VINMIN_IN_FORCE) && t.mVinMin > t.mVinLow,
                               (t.mFlags & ITF_VINMAX_IN_FORCE) &&
                                   t.mVinMax<t.mVinHigh, t.mVinLow> t.mVinHigh,
                               t.mVoutLow > t.mVoutHigh};
    for (bool entry : incoherent)
        if (entry)
            KORVA_TypedWarning(WARNING_MODLIM,
                               "threshold input voltages are not coherent in interface "
                               "model...\n%s\n",
                               inName);
    for (double delay : {t.mTplh, t.mTphl, t.mTpz, t.mTpnz})
        if (delay < 0.0)
            KORVA_TypedWarning(WARNING_MODLIM,
                               "negative propagation delay in interface model...\n%s\n", inName);
}

void itf_PrintModelTimings(bool inDefault, const T_ItfTimings &inTimings) {
    const T_ItfTimings &t = inTimings;
    KORVA_Message("  TPLH    =%13.5e,  TPHL    =%13.5e,  TPZ     =%13.5e\n", t.mTplh, t.mTphl,
                  t.mTpz);
    KORVA_Message("  TPNZ    =%13.5e,  VINLOW  =%13.5e,  VINHIGH =%13.5e\n", t.mTpnz, t.mVinLow,
                  t.mVinHigh);
    if (inDefault)
        KORVA_Message("  VOUTLOW =%13.5e,  VOUTHIGH=%13.5e\n", t.mVoutLow, t.mVoutHigh);
    if (t.mFlags & ITF_VINMIN_IN_FORCE)
        KORVA_Message("  VINMIN  =%13.5e\n", t.mVinMin);
    if (t.mFlags & ITF_VINMAX_IN_FORCE)
        KORVA_Message("  VINMAX  =%13.5e\n", t.mVinMax);
}

void itf_StampSmallSignal(T_InterfaceDevice *ioDevice, double inHigh, double inLow,
                          double inHighSusceptance, double inLowSusceptance) {
    double **cells = ioDevice->mCells;
    // The full pattern needs both supply nodes; with one missing, the mixed node's diagonal alone
    // receives the sum.
    bool supplies = ioDevice->mSecondNode >= 0 && ioDevice->mThirdNode >= 0;
    itfModelStampComplex(cells[ITF_CELL_MIXED], inHigh + inLow,
                         inHighSusceptance + inLowSusceptance);
    if (!supplies)
        return;
    // Conductances of 0.02 up and 0.01 down give the mixed row 0.03, -0.02 and -0.01. The row sums
    // to zero, so equal voltages on the three nodes carry no current.
    itfModelStampComplex(cells[ITF_CELL_MIXED_SECOND], -inHigh, -inHighSusceptance);
    itfModelStampComplex(cells[ITF_CELL_SECOND_MIXED], -inHigh, -inHighSusceptance);
    itfModelStampComplex(cells[ITF_CELL_SECOND], inHigh, inHighSusceptance);
    itfModelStampComplex(cells[ITF_CELL_MIXED_THIRD], -inLow, -inLowSusceptance);
    itfModelStampComplex(cells[ITF_CELL_THIRD_MIXED], -inLow, -inLowSusceptance);
    itfModelStampComplex(cells[ITF_CELL_THIRD], inLow, inLowSusceptance);
}
