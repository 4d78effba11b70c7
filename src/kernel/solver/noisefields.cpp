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

void noise_ReadBipolar(const T_DeviceInstance *inInstance, double outValues[6]) {
    const auto *bipolar = reinterpret_cast<const T_BipolarInstanceHead *>(inInstance);
    // The plug-in copies its series resistors' noise, multiplicity applied.
    outValues[0] = bipolar->mNoiseRB;
    outValues[1] = bipolar->mNoiseRC;
    outValues[2] = bipolar->mNoiseRE;
    outValues[3] = bipolar->mNoiseIB * bipolar->mM;
    outValues[4] = bipolar->mNoiseIC * bipolar->mM;
    outValues[5] = bipolar->mNoiseFN * bipolar->mM;
}

void noise_ReadJfet(const T_DeviceInstance *inInstance, double outValues[4]) {
    const auto *jfet = reinterpret_cast<const T_JfetInstanceHead *>(inInstance);
    outValues[0] = seriesNoise(jfet->mRdDevice);
    outValues[1] = seriesNoise(jfet->mRsDevice);
    outValues[2] = jfet->mNoiseID * jfet->mM;
    outValues[3] = jfet->mNoiseFN * jfet->mM;
}
