// Linking and loading the outputs of the controlled sources: the branch of E and H, the current
// of G and F, and the taps through which the law's slopes enter the matrix.
#include "models/controlled/outputs.h"

#include <cstdlib>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "models/common/devices.h"
#include "models/controlled/lookup.h"

namespace {

// Decides which of the two output structures an instance is, so the casts and accessors below
// depend on it. Any kind other than E and H is handled as a current output.
bool hasBranch(const T_DeviceInstance *inInstance) {
    return inInstance->mKind == DEVICE_E || inInstance->mKind == DEVICE_H;
}

// The cast is unchecked: use it only where hasBranch is true, otherwise the law and taps are read
// from the wrong layout.
T_VoltageOutput *voltage(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_VoltageOutput *>(inInstance);
}

// The counterpart for instances where hasBranch is false, equally unchecked.
T_CurrentOutput *current(T_DeviceInstance *inInstance) {
    return reinterpret_cast<T_CurrentOutput *>(inInstance);
}

// Lets the shared code reach the law without knowing which output structure holds it.
T_ControlLaw *lawOf(T_DeviceInstance *inInstance) {
    return hasBranch(inInstance) ? &voltage(inInstance)->mLaw : &current(inInstance)->mLaw;
}

T_TapCells *tapsOf(T_DeviceInstance *inInstance) {
    return hasBranch(inInstance) ? &voltage(inInstance)->mTaps : &current(inInstance)->mTaps;
}

// Clearing the structure after the frees makes a second call harmless, which matters because both
// ctsource_Link and ctsource_Free come through here. A voltage output leaves mCells[1] null, and
// free accepts that.
void freeTaps(T_TapCells *ioTaps) {
    free(ioTaps->mTaps);
    free(ioTaps->mCells[0]);
    free(ioTaps->mCells[1]);
    *ioTaps = {};
}

// The controlling node pairs of E and G as unknown indexes; G notes where a table's minus
// node meets its output.
bool resolvePairs(T_DeviceInstance *ioInstance, T_ControlLaw *ioLaw, bool inIsE) {
    const char *name = ioInstance->mName;
    if (ioLaw->mPairs == nullptr) {
        KORVA_Error(inIsE ? "%s: no controlling node pairs\n" : "%s: no controlling nodes\n", name);
        return false;
    }
    // Names become indexes again at each link, so the indexes follow the current numbering. The
    // first failure ends the loop, leaving later pairs unresolved.
    for (int16_t k = 0; k < ioLaw->mDimension; k++) {
        T_NodePair &pair = ioLaw->mPairs[k];
        // Messages count pairs from 1 while the array counts from 0.
        long number = k + 1;
        if (pair.mPlusName == nullptr) {
            KORVA_Error("%s: plus controlling node name not found for pair %ld\n", name, number);
            return false;
        }
        pair.mPlus = KORVA_GetAnalogNodeIndex(pair.mPlusName);
        if (pair.mPlus == -1) {
            KORVA_Error("%s: plus controlling node '%s' does not exist\n", name, pair.mPlusName);
            return false;
        }
        if (pair.mMinusName == nullptr) {
            KORVA_Error("%s: minus controlling node name not found for pair %ld\n", name, number);
            return false;
        }
        pair.mMinus = KORVA_GetAnalogNodeIndex(pair.mMinusName);
        if (pair.mMinus == -1) {
            KORVA_Error(inIsE ? "%s: minus controlling node '%s' does not exist\n"
                              : "%s: controlling node '%s' does not exist\n",
                        name, pair.mMinusName);
            return false;
        }
    }
    // Only a current output with one of the two piecewise-linear flags needs the comparison with
    // its own output nodes, so the others leave early.
    if (inIsE || (ioLaw->mFlags & (CL_NPWL | CL_PPWL)) == 0)
        return true;
    const T_CurrentSourceHead &head = current(ioInstance)->mHead;
    // The flags belong to the law as a whole: one matching pair among several is enough to set
    // them, and both can be set.
    for (int16_t k = 0; k < ioLaw->mDimension; k++) {
        if (ioLaw->mPairs[k].mMinus == head.mNodeMinus)
            ioLaw->mFlags |= CL_CTRL_MINUS_IS_OUT_MINUS;
        if (ioLaw->mPairs[k].mMinus == head.mNodePlus)
            ioLaw->mFlags |= CL_CTRL_MINUS_IS_OUT_PLUS;
    }
    return true;
}

// The controlling sources of H and F: instances of the voltage-type family.
bool resolveSources(T_DeviceInstance *ioInstance, T_ControlLaw *ioLaw, bool inIsH) {
    const char *name = ioInstance->mName;
    for (int16_t k = 0; k < ioLaw->mDimension; k++) {
        // A missing name array is handled like a missing name, so a law without controlling
        // sources ends in the message rather than in a null access.
        const char *source = ioLaw->mSourceNames != nullptr ? ioLaw->mSourceNames[k] : nullptr;
        if (source == nullptr) {
            KORVA_Error(inIsH ? "%s: source controlling name not found \n"
                              : "%s: source controlling name not found\n",
                        name);
            return false;
        }
        T_DeviceInstance *found = KORVA_GetVInstanceByName(source);
        if (found == nullptr) {
            KORVA_Error("%s: controlling source '%s' does not exist\n", name, source);
            return false;
        }
        // The law only points at the found instance and does not own it. buildTaps later reads the
        // branch index through this pointer.
        ioLaw->mSources[k] = reinterpret_cast<T_VoltageSourceHead *>(found);
    }
    return true;
}

// One tap per formula unknown, per pair node or per controlling source.
bool buildTaps(const char *inName, const T_ControlLaw *inLaw, T_TapCells *ioTaps, int inRows) {
    // Two taps per pair, since each pair has a plus and a minus node: a dimension of 3 gives 6
    // taps by voltage but 3 by source current. A formula takes precedence over both.
    int32_t count = inLaw->mFormula != nullptr ? inLaw->mFormulaIndexCount
                    : inLaw->mPairs != nullptr ? 2 * inLaw->mDimension
                                               : inLaw->mDimension;
    // The extra element keeps the request above zero bytes. For a count of 0, calloc could
    // otherwise return null and be taken for a lack of memory.
    size_t size = static_cast<size_t>(count) + 1;
    ioTaps->mTaps = static_cast<T_Tap *>(calloc(size, sizeof(T_Tap)));
    for (int row = 0; row < inRows; row++)
        ioTaps->mCells[row] = static_cast<double **>(calloc(size, sizeof(double *)));
    if (ioTaps->mTaps == nullptr || ioTaps->mCells[0] == nullptr ||
        (inRows == 2 && ioTaps->mCells[1] == nullptr)) {
        KORVA_Error("%s: unable to allocate matrix column indexes (out of memory)\n", inName);
        return false;
    }
    // Set only once all arrays exist, so after a failed allocation the count is still 0 and
    // freeTaps can release whatever was obtained.
    ioTaps->mCount = count;
    for (int32_t t = 0; t < count; t++) {
        T_Tap &tap = ioTaps->mTaps[t];
        if (inLaw->mFormula != nullptr) {
            tap = {inLaw->mFormulaIndexes[t], static_cast<int16_t>(t), 1.0};
        } else if (inLaw->mPairs != nullptr) {
            const T_NodePair &pair = inLaw->mPairs[t / 2];
            // Both nodes of a pair share one slope, that of v(plus) - v(minus), hence the opposite
            // signs. Tap 2 is the plus node of pair 1 with sign 1, and tap 3 is its minus node
            // with sign -1.
            tap = {t % 2 == 0 ? pair.mPlus : pair.mMinus, static_cast<int16_t>(t / 2),
                   t % 2 == 0 ? 1.0 : -1.0};
        } else {
            // The column is copied now, so the controlling source must already have its branch
            // index when this instance is linked.
            tap = {inLaw->mSources[t]->mBranch, static_cast<int16_t>(t), 1.0};
        }
    }
    return true;
}

// Requests one matrix cell for each output row and tap column. It passes the address of the
// pointer through which the stamping functions write, so the cell arrays must exist first and stay
// where they are.
bool registerTaps(T_TapCells *ioTaps, const int32_t inRows[2], int inRowCount) {
    for (int row = 0; row < inRowCount; row++)
        for (int32_t t = 0; t < ioTaps->mCount; t++)
            if (!KORVA_MakeLinkEntry(&ioTaps->mCells[row][t], inRows[row],
                                     ioTaps->mTaps[t].mColumn))
                return false;
    return true;
}

// The taps of a voltage output: the branch row's slopes, scaled.
void stampBranchTaps(const T_TapCells &inTaps, const double *inSlopes, double inScale) {
    // The branch row reads v(+) - v(-) - law = 0, so the law's derivatives enter with a minus.
    // Adding to the cell instead of assigning keeps the contributions of taps that share a column.
    for (int32_t t = 0; t < inTaps.mCount; t++) {
        const T_Tap &tap = inTaps.mTaps[t];
        *inTaps.mCells[0][t] -= tap.mSign * inSlopes[tap.mInput] * inScale;
    }
}

// Index 0 and below stand for no unknown and count as zero volts, so the vector is not read there.
double solution(const double *inVector, int32_t inIndex) {
    return inIndex > 0 ? inVector[inIndex] : 0.0;
}

} // namespace

// The law's value and the factor of its slopes: the temperature factor, none for a formula.
double ctsource_Evaluate(T_ControlLaw *ioLaw, TRANS_PARAM_BIM *ioBim, int32_t inOutputPlus,
                         double *outScale) {
    // The scale handed back must match the factor already inside the returned value, or the matrix
    // would not be the derivative of the residual. Callers therefore evaluate first and stamp with
    // the scale they got.
    if (ioLaw->mFormula != nullptr) {
        *outScale = 1.0;
        return ctlaw_EvaluateFormula(ioLaw, ioBim);
    }
    *outScale = ioLaw->mScaleT;
    return ctlaw_Evaluate(ioLaw, ioBim, inOutputPlus) * ioLaw->mScaleT;
}

// Must follow the same rule as the scale in ctsource_Evaluate, for the places that need the factor
// without evaluating the law.
double ctsource_SmallSignalScale(const T_ControlLaw *inLaw) {
    return inLaw->mFormula != nullptr ? 1.0 : inLaw->mScaleT;
}

// The taps of a current output: the current's slopes into the plus row, out of the minus row.
void ctsource_StampCurrentTaps(const T_TapCells &inTaps, const double *inSlopes, double inScale) {
    for (int32_t t = 0; t < inTaps.mCount; t++) {
        const T_Tap &tap = inTaps.mTaps[t];
        // For a pair with slope 0.002 and scale 1, the plus node's column gets 0.002 in the plus
        // row and -0.002 in the minus row; the minus node's column gets the reverse.
        double g = tap.mSign * inSlopes[tap.mInput] * inScale;
        *inTaps.mCells[0][t] += g;
        *inTaps.mCells[1][t] -= g;
    }
}

int16_t ctsource_Create(T_DeviceInstance *ioInstance, const char *inScope,
                        const T_ParamValueArray *inParams, double inMultiplicity,
                        const T_LawForm &inForm) {
    T_ControlLaw *law = lawOf(ioInstance);
    ctlaw_Init(law);
    // A table has its own reader, which accepts M only for current outputs. Otherwise a null
    // parameter array is allowed and leaves the law as ctlaw_Init set it.
    bool read = inForm.mTable
                    ? lookup_Read(law, ioInstance->mName, inScope, inParams, !hasBranch(ioInstance))
                : inParams != nullptr ? ctlaw_ReadInstanceParameters(law, ioInstance->mName,
                                                                     inScope, inParams, inForm)
                                      : true;
    if (!read)
        return 0;
    if (!ctlaw_Prepare(law, ioInstance->mName, inForm))
        return 0;
    // Runs after reading so that M and the multiplicity combine: M = 2 with a multiplicity of 3
    // gives 6. The voltage outputs are left alone, as ctsource_Load applies no multiplier to them.
    if (!hasBranch(ioInstance))
        law->mMultiplier *= inMultiplicity;
    return 1;
}

int16_t ctsource_Link(T_DeviceInstance *ioInstance, const T_LawForm &inForm) {
    T_ControlLaw *law = lawOf(ioInstance);
    T_TapCells *taps = tapsOf(ioInstance);
    // Linking may run again on the same instance, so the taps of the previous link go first.
    freeTaps(taps);
    // A table's control is either kind whatever the letter.
    bool byVoltage = inForm.mTable ? law->mSourceNames == nullptr
                                   : inForm.mLetter == 'E' || inForm.mLetter == 'G';
    // Comes before the rows are chosen below, because the branch index is read there as the row of
    // the taps.
    if (hasBranch(ioInstance)) {
        T_VoltageOutput *source = voltage(ioInstance);
        if (!device_LinkBranch(&source->mHead.mHead, source->mBranchCells))
            return 0;
    }
    // The controls must be resolved before buildTaps, which copies their indexes into the tap
    // columns. The letter here only selects the message texts and, for pairs, whether the output
    // nodes are compared.
    bool resolved = byVoltage ? resolvePairs(ioInstance, law, inForm.mLetter == 'E')
                              : resolveSources(ioInstance, law, inForm.mLetter == 'H');
    // A formula's unknowns are read again: relaxation mode renumbers the nodes after creation.
    if (!resolved ||
        (law->mFormula != nullptr && !ctlaw_CollectFormulaIndexes(law, ioInstance->mName)))
        return 0;
    // A voltage output puts its slopes into one row, its branch equation; a current output needs
    // two, the balances of its plus and minus nodes. rows[1] stays unset for the former, and the
    // row count keeps it from being read.
    int32_t rows[2];
    int rowCount = 1;
    if (hasBranch(ioInstance)) {
        rows[0] = voltage(ioInstance)->mHead.mHead.mBranch;
    } else {
        rows[0] = current(ioInstance)->mHead.mNodePlus;
        rows[1] = current(ioInstance)->mHead.mNodeMinus;
        rowCount = 2;
    }
    return buildTaps(ioInstance->mName, law, taps, rowCount) && registerTaps(taps, rows, rowCount)
               ? 1
               : 0;
}

void ctsource_Load(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    double *vt = ioBim->vt;
    double *ires = ioBim->ires;
    double scale = 1.0;
    if (hasBranch(ioInstance)) {
        T_VoltageOutput *source = voltage(ioInstance);
        T_VoltageSourceHead &head = source->mHead.mHead;
        // The current of a voltage output is an unknown of the system, so it is taken from the
        // solution vector and not computed from the law.
        double branchCurrent = vt[head.mBranch];
        head.mCurrent = branchCurrent;
        ires[head.mNodePlus] += branchCurrent;
        ires[head.mNodeMinus] -= branchCurrent;
        // The residual of the branch equation: with 4.9 V across the output and a law value of 5
        // it is -0.1, and it reaches zero when the two agree.
        ires[head.mBranch] += vt[head.mNodePlus] - vt[head.mNodeMinus];
        ires[head.mBranch] -= ctsource_Evaluate(&source->mLaw, ioBim, head.mNodePlus, &scale);
        // Residuals are loaded on every call, the matrix only on request. The law has been
        // evaluated by now, which is what sets the scale used for its taps.
        if (ioBim->mLoadMatrix == 1) {
            device_StampBranch(source->mBranchCells);
            stampBranchTaps(source->mTaps, source->mLaw.mSlopes, scale);
        }
        return;
    }
    T_CurrentOutput *source = current(ioInstance);
    T_CurrentSourceHead &head = source->mHead;
    double multiplier = source->mLaw.mMultiplier;
    // The multiplier is applied to the current here and again to the slopes below; changing only
    // one of them would make the matrix disagree with the residual.
    double drive = ctsource_Evaluate(&source->mLaw, ioBim, head.mNodePlus, &scale) * multiplier;
    head.mCurrent = drive;
    ires[head.mNodePlus] += drive;
    ires[head.mNodeMinus] -= drive;
    if (ioBim->mLoadMatrix == 1)
        ctsource_StampCurrentTaps(source->mTaps, source->mLaw.mSlopes, scale * multiplier);
}

// Stamps the matrix only, from the law's stored small-signal slopes; the law is not evaluated and
// no residual is written.
void ctsource_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *) {
    if (hasBranch(ioInstance)) {
        T_VoltageOutput *source = voltage(ioInstance);
        device_StampBranch(source->mBranchCells);
        stampBranchTaps(source->mTaps, source->mLaw.mAcSlopes,
                        ctsource_SmallSignalScale(&source->mLaw));
        return;
    }
    T_CurrentOutput *source = current(ioInstance);
    ctsource_StampCurrentTaps(source->mTaps, source->mLaw.mAcSlopes,
                              ctsource_SmallSignalScale(&source->mLaw) * source->mLaw.mMultiplier);
}

// E and H: the branch's AC solution. G and F: the law's small-signal current.
void ctsource_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    if (hasBranch(ioInstance)) {
        T_ControlledVSourceHead &head = voltage(ioInstance)->mHead;
        // In this analysis ires and jires are read as the real and imaginary parts of the
        // solution, not as residuals.
        head.mHead.mCurrent = ioBim->ires[head.mHead.mBranch];
        head.mCurrentImag = ioBim->jires[head.mHead.mBranch];
        return;
    }
    T_CurrentOutput *source = current(ioInstance);
    const T_ControlLaw &law = source->mLaw;
    // The same factor as in ctsource_LoadForAC, so the reported current agrees with what was
    // stamped.
    double factor = ctsource_SmallSignalScale(&law) * law.mMultiplier;
    double real = 0.0;
    double imaginary = 0.0;
    for (int32_t t = 0; t < source->mTaps.mCount; t++) {
        const T_Tap &tap = source->mTaps.mTaps[t];
        // Sums slope times solution over the taps. With a slope of 0.002, a factor of 1 and real
        // parts of 1 and 0.25 at the pair's nodes, the real current is 0.002 - 0.0005 = 0.0015.
        double g = tap.mSign * law.mAcSlopes[tap.mInput] * factor;
        real += g * solution(ioBim->ires, tap.mColumn);
        imaginary += g * solution(ioBim->jires, tap.mColumn);
    }
    source->mHead.mCurrent = real;
    source->mHead.mCurrentImag = imaginary;
}

void ctsource_InitInstance(T_DeviceInstance *ioInstance, double inKelvin) {
    ctlaw_UpdateTemperature(lawOf(ioInstance), inKelvin);
}

// The two unnamed arguments are not used; the law alone takes part in the assignment.
void ctsource_AssignParameters(T_DeviceInstance *ioInstance, int32_t, double *) {
    ctlaw_AssignParameters(lawOf(ioInstance));
}

void ctsource_ShiftParameters(T_DeviceInstance *ioInstance) {
    ctlaw_ShiftParameters(lawOf(ioInstance));
}

// Releases what the law and the taps hold, but not the instance itself.
void ctsource_Free(T_DeviceInstance *ioInstance) {
    ctlaw_Free(lawOf(ioInstance));
    freeTaps(tapsOf(ioInstance));
}
