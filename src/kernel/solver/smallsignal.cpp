// The small-signal current functions: after an AC solve a plug-in's CurrentAC adds up the terms
// of each branch current from the complex solution without knowing where the kernel keeps it.
#include "kernel/solver/smallsignal.h"

#include "kernel/core/model.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "korva/smallsignal.h"

double KORVA_SimulationFrequency = 0.0;

namespace {

// V(n), 0 at ground and for an unknown outside the solution.
double real(int32_t inUnknown) {
    return runstate_ReadUnknown(gRunState.mSmallSignalReal, inUnknown);
}
double imaginary(int32_t inUnknown) {
    return runstate_ReadUnknown(gRunState.mSmallSignalImag, inUnknown);
}

} // namespace

// The current is jB times V(a) - V(b) with B = omega * C. Multiplying by j turns x + jy into -y +
// jx, so the real sum loses B times the imaginary difference and the imaginary sum gains B times
// the real one. With B = 1e-3 and a difference of 2 + 3j, the sums change by -0.003 and +0.002.
void KORVA_AddCapaCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                          double inCapacitance) {
    double susceptance = gSmallSignalOmega * inCapacitance;
    *ioReal -= susceptance * (imaginary(inA) - imaginary(inB));
    *ioImag += susceptance * (real(inA) - real(inB));
}

// An inductor's admittance is -j/X, hence the signs opposite to the capacitor's. The caller passes
// 1/X with the frequency already in it; no omega is applied here.
void KORVA_AddIndCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                         double inReciprocalReactance) {
    *ioReal += inReciprocalReactance * (imaginary(inA) - imaginary(inB));
    *ioImag -= inReciprocalReactance * (real(inA) - real(inB));
}

void KORVA_AddResiCurrent(double *ioReal, double *ioImag, int32_t inA, int32_t inB,
                          double inConductance) {
    *ioReal += inConductance * (real(inA) - real(inB));
    *ioImag += inConductance * (imaginary(inA) - imaginary(inB));
}

void KORVA_AddDxDyCurrent(double *ioReal, double *ioImag, int32_t inUnknown, double inConductance) {
    *ioReal += inConductance * real(inUnknown);
    *ioImag += inConductance * imaginary(inUnknown);
}

// The susceptance is used as given, so unlike a capacitance it must already include omega.
void KORVA_AddJDxDyCurrent(double *ioReal, double *ioImag, int32_t inUnknown,
                           double inSusceptance) {
    *ioReal -= inSusceptance * imaginary(inUnknown);
    *ioImag += inSusceptance * real(inUnknown);
}

int16_t smallsignal_VariableIndex(T_VariableLookup &ioLookup, const T_DeviceInstance *inInstance) {
    const T_DeviceModelEntry *entry =
        inInstance->mModel != nullptr ? inInstance->mModel->mEntry : nullptr;
    const void *library = entry != nullptr ? entry->mLibrary : nullptr;
    // Only the plug-in is compared, so an entry must keep one mName for its whole walk. An
    // instance without a model or a plug-in is looked up afresh each time, since null never counts
    // as a match.
    if (library == nullptr || library != ioLookup.mLibrary) {
        ioLookup.mIndex = device_GetInternalVariableIndex(inInstance, ioLookup.mName);
        ioLookup.mLibrary = library;
    }
    return ioLookup.mIndex;
}
