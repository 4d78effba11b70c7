/*
 * Evaluates a wrapped device with an offset controlling terminal and noisy access resistances:
 * voltages are shifted in place, the call is forwarded, the shifts are taken back, and mismatch
 * and noise currents are added afterwards. Device details come through gJunction, so the same
 * steps serve each wrapper that defines it. junctionWrap_AssignTemporal starts the noise sources,
 * junctionWrap_Bim samples them into mAccessVoltage, and junctionWrap_Shift copies the samples to
 * mAccessLast for later loads. mForwarding marks a forwarded call in progress.
 */
#include "models/wrapper/junction_wrap.h"

#include <cmath>

#include "korva/circuit.h"
#include "korva/devices.h"
#include "korva/messages.h"
#include "korva/transient_noise.h"

namespace {

// The test handed to wrapper_Draw for a relative area deviation: area 2 with deviation -0.4 gives
// 1.2 and passes, with -1.2 it gives -0.4 and fails.
bool junctionWrap_AreaPositive(double inDeviation, double inArea) {
    return (1.0 + inDeviation) * inArea > 0.0;
}

// Offsets the controlling terminal of a vector around a forwarded call.
template <typename Call>
void junctionWrap_WithOffset(T_NoiseWrapperInstance *ioWrapper, double *ioVt, Call inCall) {
    // Only the outermost call shifts. If the wrapped code comes back into the wrapper, mForwarding
    // is already 1 and the vector passes as it stands; otherwise the offset would count twice. A
    // null vector is forwarded without a shift.
    bool outer = ioWrapper->mForwarding == 0;
    if (outer && ioVt != nullptr) {
        ioWrapper->mForwarding = 1;
        wrapper_Shift(ioWrapper, ioVt, gJunction.mNode(ioWrapper, gJunction.mControl),
                      ioWrapper->mDeviations[JUNCTION_MCHV]);
    }
    inCall();
    if (outer && ioVt != nullptr) {
        ioWrapper->mForwarding = 0;
        wrapper_Restore(ioWrapper);
    }
}

} // namespace

double junctionWrap_Gain(const T_NoiseWrapperInstance *inWrapper) {
    return wrapper_Parameter(inWrapper->mModel, gJunction.mGain);
}

void junctionWrap_FlickerSpectrum(const T_NoiseWrapperInstance *inWrapper, double *outSpectrum,
                                  double inStep, int32_t inCount) {
    double kf = wrapper_InstanceParameter(inWrapper, gJunction.mKf);
    bool on = wrapper_InstanceParameter(inWrapper, gJunction.mFlicker) == 1.0;
    // Element 0, where f is 0, is left to junctionWrap_AssignTemporal. With KF 1e-12 and a step of
    // 1e3, element 10 is sqrt(1e-12 / 1e4) = 1e-8.
    for (int32_t k = 1; k <= inCount; k++)
        outSpectrum[k] = on ? std::sqrt(kf / (k * inStep)) : 0.0;
}

// The current must not be negative: pow gives NaN for a negative base with a fractional exponent.
double junctionWrap_FlickerScale(double inCurrent, double inAf) {
    return std::sqrt(std::pow(inCurrent, inAf));
}

// Reads three slots, so a wrapper that gets here needs three real table positions in
// gJunction.mSigmas.
void junctionWrap_Sigmas(const T_NoiseWrapperModel *inModel, double outSigmas[3]) {
    for (int slot = 0; slot < 3; slot++)
        outSigmas[slot] = wrapper_Parameter(inModel, gJunction.mSigmas[slot]);
}

int16_t junctionWrap_PostCreate(T_NoiseWrapperInstance *ioWrapper) {
    double sigmas[3];
    junctionWrap_Sigmas(ioWrapper->mModel, sigmas);
    double *area = gJunction.mArea(ioWrapper);
    double m = gJunction.mMultiplicity(ioWrapper);
    double *deviation = ioWrapper->mDeviations;
    ioWrapper->mMismatchCurrent = 0.0;
    ioWrapper->mNominal[0] = *area;
    // Sized by the entered area, which *area still holds. junctionWrap_Sigma divides the deviation
    // out again to get back to it.
    deviation[JUNCTION_MCHA] =
        wrapper_Draw(ioWrapper, sigmas[JUNCTION_MCHA], m * *area, junctionWrap_AreaPositive, *area);
    *area *= 1.0 + deviation[JUNCTION_MCHA];
    // From here *area is the dispersed value: 2 with deviation 0.1 has become 2.2, so with M = 3
    // the voltage and current draws are both sized by 6.6.
    deviation[JUNCTION_MCHV] =
        wrapper_Draw(ioWrapper, sigmas[JUNCTION_MCHV], m * *area, nullptr, 0.0);
    deviation[JUNCTION_MCHI] =
        wrapper_Draw(ioWrapper, sigmas[JUNCTION_MCHI], m * *area, nullptr, 0.0);
    return 1;
}

void junctionWrap_InitInstance(T_NoiseWrapperInstance *ioWrapper, double inTemperature) {
    ioWrapper->mModel->mOps.mInitInstance(ioWrapper->mWrapped, inTemperature);
    // Samples of earlier evaluations are dropped, so the next load does not shift vt_react by an
    // old access voltage.
    ioWrapper->mNoise[0] = ioWrapper->mNoise[1] = 0.0;
    for (int k = 0; k < kWrapperAccess; k++)
        ioWrapper->mAccessCurrent[k] = ioWrapper->mAccessVoltage[k] = ioWrapper->mAccessLast[k] =
            0.0;
    // Runs at every initialisation, so the hook has to keep sources that exist already.
    gJunction.mAllocate(ioWrapper);
}

void junctionWrap_Bim(T_NoiseWrapperInstance *ioWrapper, TRANS_PARAM_BIM *ioBim) {
    bool outer = ioWrapper->mForwarding == 0;
    bool noise = wrapper_NoiseActive(ioWrapper, junctionWrap_Gain(ioWrapper), ioBim);
    if (outer) {
        ioWrapper->mForwarding = 1;
        int32_t control = gJunction.mNode(ioWrapper, gJunction.mControl);
        double offset = ioWrapper->mDeviations[JUNCTION_MCHV];
        // Both vectors get the same offset, so a difference between them is not changed by it.
        if (ioBim->vt_react != nullptr)
            wrapper_Shift(ioWrapper, ioBim->vt_react, control, offset);
        wrapper_Shift(ioWrapper, ioBim->vt, control, offset);
        for (int k = 0; k < gJunction.mAccessCount; k++) {
            ioWrapper->mAccessCurrent[k] = 0.0;
            const T_JunctionAccess &access = gJunction.mAccess[k];
            T_WhiteNoise *source = ioWrapper->mWhite[access.mWhite];
            if (!noise || source == nullptr)
                continue;
            int32_t node = gJunction.mNode(ioWrapper, access.mTerminal);
            double resistance = access.mVariable >= 0
                                    ? wrapper_WrappedValue(ioWrapper, access.mVariable)
                                    : gJunction.mResistance(ioWrapper, k);
            // vt_react takes the voltage saved by junctionWrap_Shift, while vt below takes the new
            // sample.
            if (ioBim->vt_react != nullptr)
                wrapper_Shift(ioWrapper, ioBim->vt_react, node, ioWrapper->mAccessLast[k]);
            // The series voltage is the current times R, so it grows with sqrt(R): a scaled sample
            // of 1e-3 and R = 100 give 1e-4 and 1e-2. A resistance of 0 or less skips the division
            // and adds no noise.
            double current = 0.0;
            if (resistance > 0.0)
                current = KORVA_GetWhiteNoise(source) * junctionWrap_Gain(ioWrapper) /
                          std::sqrt(resistance);
            ioWrapper->mAccessCurrent[k] = current;
            ioWrapper->mAccessVoltage[k] = current * resistance;
            wrapper_Shift(ioWrapper, ioBim->vt, node, ioWrapper->mAccessVoltage[k]);
        }
    }
    // The flag is cleared for the forwarded call alone; the caller gets its own value back.
    int16_t swift = ioBim->mSwift;
    if (gJunction.mClearSwift)
        ioBim->mSwift = 0;
    ioWrapper->mModel->mOps.mBim(ioWrapper->mWrapped, ioBim);
    ioBim->mSwift = swift;
    // A nested call ends here, since shifts, mismatch and noise belong to the outer one.
    if (!outer)
        return;
    // The shifts are undone before the hooks run, because a hook may read the terminal voltages
    // from ioBim->vt itself.
    ioWrapper->mForwarding = 0;
    wrapper_Restore(ioWrapper);
    if (ioWrapper->mDeviations[JUNCTION_MCHI] != 0.0)
        gJunction.mMismatch(ioWrapper, ioBim);
    if (noise)
        gJunction.mNoise(ioWrapper, ioBim);
}

void junctionWrap_AssignTemporal(T_NoiseWrapperInstance *ioWrapper, int32_t inZero, double *inVt) {
    if (inZero == 0 && wrapper_NoiseAsked(junctionWrap_Gain(ioWrapper))) {
        if (ioWrapper->mSpectrum != nullptr) {
            double *spectrum = nullptr;
            double step = 0.0;
            int32_t count = 0;
            KORVA_GetSpectrumStruct(&spectrum, &step, &count);
            if (spectrum != nullptr) {
                // The hook fills elements 1 to count only, and a 1/f law has no finite value at f
                // = 0.
                spectrum[0] = 0.0;
                gJunction.mSpectrum(ioWrapper, spectrum, step, count);
            }
            long number = ioWrapper->mSpectrum->mNumber + 1;
            long total = KORVA_GetSpectrumNoiseCount();
            KORVA_SetMessageInPromptBar("Computing noise for %s %s n°%ld/%ld", gJunction.mNoiseName,
                                        wrapper_Name(ioWrapper), number, total);
            if (!KORVA_InitSpectrumNoise(ioWrapper->mSpectrum)) {
                KORVA_Error("computing noise for %s %s n°%ld/%ld", gJunction.mNoiseName,
                            wrapper_Name(ioWrapper), number, total);
                KORVA_MathErrorJump();
            }
        }
        double temperature = KORVA_GetFTemperature();
        // The run starts without access voltages, current or saved, and each allocated white
        // source gets its amplitude for this temperature.
        for (int k = 0; k < kWrapperAccess; k++)
            ioWrapper->mAccessVoltage[k] = ioWrapper->mAccessLast[k] = 0.0;
        for (int slot = 0; slot < kWrapperWhite; slot++)
            if (ioWrapper->mWhite[slot] != nullptr)
                KORVA_InitWhiteNoise(ioWrapper->mWhite[slot],
                                     gJunction.mWhiteAmplitude(slot, temperature));
    }
    junctionWrap_WithOffset(ioWrapper, inVt, [&] {
        ioWrapper->mModel->mOps.mAssignTemporalParameters(ioWrapper->mWrapped, inZero, inVt);
    });
}

void junctionWrap_Current(T_NoiseWrapperInstance *ioWrapper, double *inVt) {
    junctionWrap_WithOffset(ioWrapper, inVt,
                            [&] { ioWrapper->mModel->mOps.mCurrent(ioWrapper->mWrapped, inVt); });
}

void junctionWrap_Shift(T_NoiseWrapperInstance *ioWrapper) {
    for (int k = 0; k < kWrapperAccess; k++)
        ioWrapper->mAccessLast[k] = ioWrapper->mAccessVoltage[k];
}

void junctionWrap_ForwardOpInfo(T_NoiseWrapperInstance *ioWrapper, double *inVt, int16_t inLevel) {
    junctionWrap_WithOffset(ioWrapper, inVt, [&] {
        ioWrapper->mModel->mOps.mOutputOpInfo(ioWrapper->mWrapped, inVt, inLevel);
    });
}

namespace {

// The area sigma belongs to the entered area: with sigma 0.02, area 2.2, deviation 0.1 and M = 2
// it is 0.02 / sqrt(2.2 / 1.1 * 2) = 0.01. The other two use the dispersed area as it is.
double junctionWrap_Sigma(const T_NoiseWrapperInstance *inWrapper, int inSlot) {
    double sigmas[3];
    junctionWrap_Sigmas(inWrapper->mModel, sigmas);
    double area = *gJunction.mArea(inWrapper);
    double m = gJunction.mMultiplicity(inWrapper);
    if (inSlot == JUNCTION_MCHA)
        return sigmas[inSlot] / std::sqrt(area / (1.0 + inWrapper->mDeviations[JUNCTION_MCHA]) * m);
    return sigmas[inSlot] / std::sqrt(area * m);
}

} // namespace

void junctionWrap_PrintLines(const T_NoiseWrapperInstance *inWrapper, int16_t inLevel,
                             const char *inCurrentLabel) {
    const double *deviation = inWrapper->mDeviations;
    double m = gJunction.mMultiplicity(inWrapper);
    if (inLevel == 3) {
        KORVA_Message("  mchV =%13.5e,  mchI =%13.5e,  mchA =%13.5e\n", deviation[JUNCTION_MCHV],
                      deviation[JUNCTION_MCHI], deviation[JUNCTION_MCHA]);
        KORVA_Message("  %s =%13.5e,  area =%13.5e\n", inCurrentLabel,
                      inWrapper->mMismatchCurrent * m, *gJunction.mArea(inWrapper));
    }
    if (inLevel == 1 || inLevel == 3)
        KORVA_Message("  SigV =%13.5e,  SigI =%13.5e,  SigA =%13.5e\n",
                      junctionWrap_Sigma(inWrapper, JUNCTION_MCHV),
                      junctionWrap_Sigma(inWrapper, JUNCTION_MCHI),
                      junctionWrap_Sigma(inWrapper, JUNCTION_MCHA));
}

void junctionWrap_DumpCommon(const T_NoiseWrapperModel *inModel, double inAf, double inKf) {
    double sigmas[3];
    junctionWrap_Sigmas(inModel, sigmas);
    KORVA_Message("Control Parameters\n");
    KORVA_Message(" Sublevel= %13s,       AF= %13.5e,       KF= %13.5e\n", inModel->mSublevel, inAf,
                  inKf);
    KORVA_Message("   sigmaV= %13.5e,   sigmaI= %13.5e,   sigmaA= %13.5e\n", sigmas[JUNCTION_MCHV],
                  sigmas[JUNCTION_MCHI], sigmas[JUNCTION_MCHA]);
}

double junctionWrap_Variable(const T_NoiseWrapperInstance *inWrapper, int inKind) {
    // Maps kinds to deviation slots. JV_SIGA is 5, and 5 - JV_SIGV = 2 picks JUNCTION_MCHA; inKind
    // must stay below JV_COUNT.
    static const int kSlots[] = {JUNCTION_MCHV, JUNCTION_MCHI, JUNCTION_MCHA};
    if (inKind < JV_SIGV)
        return inWrapper->mDeviations[kSlots[inKind]];
    return junctionWrap_Sigma(inWrapper, kSlots[inKind - JV_SIGV]);
}
