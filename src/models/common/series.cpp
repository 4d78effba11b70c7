/*
 * Splices a kernel resistor between a device terminal and a new internal net, then lets the device
 * set its conductance and read back its power and noise. The setter needs a real resistor; both
 * readers accept null and give 0.
 */
#include "models/common/series.h"

#include "korva/circuit.h"
#include "korva/devices.h"

// ioNode changes only once net and resistor both exist, so a failure leaves the terminal where it
// was.
T_ResistorInstanceHead *series_Insert(const char *inDevice, const char *inNetPrefix,
                                      const char *inResistorPrefix, int32_t *ioNode,
                                      double inOhms) {
    int32_t net = KORVA_CreateNet(inNetPrefix, inDevice);
    if (net == -1)
        return nullptr;
    T_DeviceInstance *resistor =
        KORVA_CreateResistor(inResistorPrefix, inDevice, *ioNode, net, inOhms);
    if (resistor == nullptr)
        return nullptr;
    *ioNode = net;
    return reinterpret_cast<T_ResistorInstanceHead *>(resistor);
}

void series_SetConductance(T_ResistorInstanceHead *ioResistor, double inConductance) {
    ioResistor->mConductance = inConductance;
    ioResistor->mConductanceT = inConductance;
}

double series_Power(const T_ResistorInstanceHead *inResistor) {
    return inResistor != nullptr ? inResistor->mPower : 0.0;
}

double series_Noise(const T_ResistorInstanceHead *inResistor) {
    return inResistor != nullptr ? inResistor->mNoise * inResistor->mMultiplicity : 0.0;
}
