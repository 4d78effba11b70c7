// The plug-ins keep the noise of one device; the report lists the instance's.
#include "kernel/solver/noisefields.h"

namespace {

// A series resistor the device created for itself; 0 without one.
double seriesNoise(const T_ResistorInstanceHead *inResistor) {
    return inResistor != nullptr ? inResistor->mNoise * inResistor->mMultiplicity : 0.0;
}

} // namespace

void noise_ReadMos(const T_DeviceInstance *inInstance, double outValues[2]) {
    const auto *mos = reinterpret_cast<const T_MosInstanceHead *>(inInstance);
    outValues[0] = mos->mThermalNoise * mos->mM;
    outValues[1] = mos->mFlickerNoise * mos->mM;
}

void noise_ReadDiode(const T_DeviceInstance *inInstance, double outValues[3]) {
    const auto *diode = reinterpret_cast<const T_DiodeInstanceHead *>(inInstance);
    outValues[0] = seriesNoise(diode->mSeriesResistor);
    outValues[1] = diode->mShotNoise * diode->mMultiplicity;
    outValues[2] = diode->mFlickerNoise * diode->mMultiplicity;
}
