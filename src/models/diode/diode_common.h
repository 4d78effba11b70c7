// What the junction diode and the tunnelling diode (both letter D) share: the instance line,
// the instance geometry rule, the matrix cells, the small-signal stamp and current, the shot
// and flicker noise of the junction current and the internal variables.
#pragma once

#include <cstdint>

#include "korva/plugin.h"

// The values of an instance line, started from the model's defaults.
struct T_DiodeLine {
    double mArea; // 0 until the line gives one
    double mPeri;
    double mW;
    double mL;
    double mLm;
    double mLp;
    double mWm;
    double mWp;
    double mMultiplicity;
    int16_t mOff;
};

// Reads the line's values: named AREA, W, L and M (with inPlates also PERI/PJ, LM, LP, WM and
// WP), a positional number as the area and the word OFF; everything else is a warning.
void diode_Read(const char *inInstance, const T_ParamValueArray *inParams, bool inPlates,
                T_DiodeLine *ioLine);

// W and L grow by XW; an instance without an area of its own takes W·L when both are positive,
// else the model's area when positive, else 1.
void diode_ApplyGeometry(T_DiodeLine *ioLine, double inXw, double inModelArea);

// The load's minimum conductance across the junction.
double diode_Gmin(const T_DiodeInstanceHead *inHead, const TRANS_PARAM_BIM *inBim);

// The small-signal stamp of a conductance and a capacitance of one device, with the minimum
// conductance.
void diode_LoadForAC(const T_DiodeInstanceHead *inHead, double *const inCells[4],
                     const TRANS_PARAM_BIM *inBim, double inConductance, double inCapacitance);

// The terminal current of the small-signal solution through the conductance and capacitance of
// one device.
void diode_CurrentAC(T_DiodeInstanceHead *ioHead, const TRANS_PARAM_BIM *inBim,
                     double inConductance, double inCapacitance);

// Shot noise 2qI and, with a non-zero KF, flicker noise KF I^AF / f of the junction current of
// one device, kept in the head and added to the analysis's totals for all devices.
void diode_ComputeNoise(T_DiodeInstanceHead *ioHead, TRANS_PARAM_BIM *ioBim, double inCurrent,
                        double inKf, double inAf);

// Internal variables, in index order.
enum {
    DIODE_ID,
    DIODE_GD,
    DIODE_RS,
    DIODE_RD,
    DIODE_POWER,
    DIODE_CD,
    DIODE_OFLN,
    DIODE_OTHN,
    DIODE_OSHN,
    DIODE_IFLN,
    DIODE_ITHN,
    DIODE_ISHN,
    DIODE_ONOISE,
    DIODE_INOISE,
    DIODE_VARIABLES
};

// The index of a name (any case), DIODE_VARIABLES for "NEXT_INDEX", -1 for any other.
int16_t diode_VariableIndex(const char *inName);

// The value of a variable from the head and the device's conductance, capacitance and series
// resistance (all of one device); 0 for an unknown index.
double diode_VariableValue(const T_DiodeInstanceHead *inHead, int16_t inIndex, double inConductance,
                           double inCapacitance, double inResistance);

// The first line of the operating-point listing of an instance.
void diode_OpHeader(const T_DiodeInstanceHead *inHead);
