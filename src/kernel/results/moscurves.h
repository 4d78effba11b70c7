// Characteristic curves of one MOS instance in the generic result window: its model plug-in
// is evaluated directly at the terminal voltages of each point, outside the circuit.
#pragma once

#include <cstdint>

constexpr int32_t kMosValueListSize = 256;

// What to draw; voltages in the n-channel frame (the plug-in's polarity is applied to them).
struct T_MosCharSettings {
    int32_t mIds;    // IDS(VDS)@VGS
    int32_t mLogGds; // LOG_GDS(VDS)@VGS
    double mVdsStart;
    double mVdsStop;
    double mVdsStep;
    char mVgsValues[kMosValueListSize]; // ";"-separated, one output curve each
    int32_t mGm;                        // GM(VGS)@VDS
    int32_t mLogIds;                    // LOG_IDS(VGS)
    int32_t mGmIds;                     // GM/IDS(VGS)
    double mVgsStart;
    double mVgsStop;
    double mVgsStep;
    char mVdsValues[kMosValueListSize]; // ";"-separated, one transfer curve each
    int32_t mVth;                       // VTH(VSB)
    double mVsbStart;
    double mVsbStop;
    double mVsbStep;
    int32_t mDrawOperatingPoint; // the curves through the operating point too, with markers
    int32_t mShowParametricValues;
};

// The settings as the circuit's preferences keep them (section "MosCharacteristics"), each
// with its default where the file has none.
void mos_ReadCharacteristicSettings(T_MosCharSettings *outSettings);
void mos_WriteCharacteristicSettings(const T_MosCharSettings &inSettings);
// The section of the circuit's preferences that keeps them.
constexpr const char *kMosCharacteristicsSection = "MosCharacteristics";

// Draws the enabled families of the instance, each into a new graph of the generic window;
// 0 when the name is no MOS instance. The operating point is left as it was.
int16_t mos_ComputeCharacteristics(const char *inInstance, const T_MosCharSettings &inSettings);
