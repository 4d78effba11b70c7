// Mixed-signal interface devices: N devices couple an analog node with a Verilog signal, A
// devices with a VHDL signal, each under an interface model of its language.
#pragma once

#include <cstdint>

#include "kernel/core/analysis_settings.h"
#include "korva/plugin.h"
#include "korva/z3av.h"

struct T_LogicDriver;
struct T_SubcktDefinition;
struct T_DeviceLine;

// The four electrical values of an output stage, in this order.
enum { ITF_RTOLOW = 0, ITF_RTOHIGH = 1, ITF_CTOLOW = 2, ITF_CTOHIGH = 3, ITF_STAGE_VALUES = 4 };

// VHDL value slots of the per-value tables.
enum { ITF_SLOT_Z = 0, ITF_SLOT_1 = 1, ITF_SLOT_0 = 2, ITF_SLOT_X = 3 };

// Modes of an A device: the value type of its signal.
enum { ITF_MODE_LOGIC = 3, ITF_MODE_REAL = 6 };

// Model flags.
constexpr int16_t ITF_VINMIN_IN_FORCE = 0x1;
constexpr int16_t ITF_VINMAX_IN_FORCE = 0x2;

// The link cells of a device.
enum {
    ITF_CELL_MIXED = 0,
    ITF_CELL_MIXED_THIRD,
    ITF_CELL_THIRD,
    ITF_CELL_THIRD_MIXED,
    ITF_CELL_MIXED_SECOND,
    ITF_CELL_SECOND,
    ITF_CELL_SECOND_MIXED,
    ITF_CELLS
};

struct T_InterfaceDevice {
    const char *mName;
    int32_t mPosition;
    const char *mModelName;
    int32_t mModel;
    int32_t mMixedNode;
    int32_t mThirdNode;  // the pull-down supply, -1 when absent
    int32_t mSecondNode; // the pull-up supply, -1 when absent
    const char *mFirstNet;
    const char *mThirdNet;
    const char *mSecondNet;
    double *mCells[ITF_CELLS];

    double mSyncVoltage;
    double mSampledVoltage;
    s_Z3AVValue mPresentInput; // Verilog: strength values
    s_Z3AVValue mSampledInput;
    int32_t mClass; // VHDL: ITF_SLOT_* of the input voltage
    int32_t mSyncClass;
    int16_t mHasDrivers;
    int16_t mMode;
    int32_t mSignal;
    T_LogicDriver *mDriver; // the device's own driver, not in the signal's driver list
    double mStartTime;
    double mEndTime;
    // Logic mode: RTOLOW, RTOHIGH, CTOLOW, CTOHIGH; real mode: the target voltage in entry 0
    // and ANALOG_COUT in entry ITF_CTOLOW.
    double mFrom[ITF_STAGE_VALUES];
    double mTo[ITF_STAGE_VALUES];
    double mSlope[ITF_STAGE_VALUES];
    double mIntercept[ITF_STAGE_VALUES];
    double mCapCurrent[2]; // pull-down side, pull-up side
    double mCapPrevious[2];
    double mFactor;
};

// Delays, output levels and input thresholds that both model types have.
struct T_ItfTimings {
    double mTphl, mTplh, mTpz, mTpnz;
    double mVoutLow, mVoutHigh, mSwing;
    double mVinLow, mVinHigh, mVinMin, mVinMax;
    int16_t mFlags;
};

// A Verilog interface model; the tables are per strength level.
struct T_VerilogItfModel {
    const char *mName;
    double mRtoHigh[kStrengthLevels];
    double mRtoLow[kStrengthLevels];
    double mCtoHigh[kStrengthLevels];
    double mCtoLow[kStrengthLevels];
    T_ItfTimings mTimings;
};

// A VHDL interface model; the tables are per value slot.
struct T_VhdlInterfaceModel {
    const char *mName;
    double mRtoHigh[kVhdlLogicValues];
    double mRtoLow[kVhdlLogicValues];
    double mCtoHigh[kVhdlLogicValues];
    double mCtoLow[kVhdlLogicValues];
    double mAnalogRout, mAnalogCout, mAnalogDelay, mAnalogEpsa, mAnalogEpsr;
    T_ItfTimings mTimings;
};

// ---- Device lists ----
T_InterfaceDevice *itf_AllocVerilogDevice();
T_InterfaceDevice *itf_AllocVhdlDevice();
void itf_FreeVerilogDevice(T_InterfaceDevice *ioDevice);
void itf_FreeVhdlDevice(T_InterfaceDevice *ioDevice);
void itf_FreeVerilogDevices();
void itf_FreeVhdlDevices();
int32_t itf_GetVerilogDeviceCount();
int32_t itf_GetVhdlDeviceCount();
T_InterfaceDevice *itf_GetVerilogDevice(int32_t inPosition);
T_InterfaceDevice *itf_GetVhdlDevice(int32_t inPosition);

// ---- N and A lines ----
// Registers the steps of N and A lines with the netlist reader, and the HDL side's ports and
// the interface models and devices with the circuit's reset.
void itf_RegisterDeviceSteps();
void itf_RegisterCircuitTables();
int16_t itf_CreateVerilogDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t itf_ElaborateVerilogDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t itf_CreateVhdlDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
int16_t itf_ElaborateVhdlDevice(T_SubcktDefinition *ioContext, T_DeviceLine *inLine);
// Bind each device to its nodes and signal; invalid devices are dropped with a warning.
int16_t itf_CheckVerilogDevices();
int16_t itf_CheckVhdlDevices();
int16_t itf_LinkVerilogDevices();
int16_t itf_LinkVhdlDevices();
// The relaxation table: by node, the N device with drivers on it.
int16_t itf_BuildRelaxTable();
T_InterfaceDevice *itf_GetRelaxDevice(int32_t inNode);
void itf_FreeRelaxTable();

// ---- Verilog interface models and devices ----
const char *itf_CreateVerilogModel(const char *inScope, const char *inName, const char *inFile,
                                   T_ParamValueArray *ioParams);
int32_t itf_FindVerilogModel(const char *inKey);
int32_t itf_FindVerilogModelScoped(const char *inScope, const char *inName);
T_VerilogItfModel *itf_GetVerilogModel(int32_t inIndex);
int16_t itf_StrengthFromName(const char *inName, int16_t *outLevel);
int16_t itf_GetDriverStrength(const s_Z3AVValue *inValue);
int16_t itf_CreateDefaultVerilogModel();
void itf_CheckVerilogModels();
int16_t itf_CreateDefaultVerilogDevices();
int32_t itf_PrintVerilogModels();
void itf_FreeVerilogModels();
// The strength value a voltage reads as under the model.
s_Z3AVValue itf_ConvertVerilogInput(const T_VerilogItfModel &inModel, double inVoltage);
void itf_StartVerilogInputs();
void itf_SampleVerilogInputs();
int16_t itf_ScheduleVerilogEvents(double inTime, int16_t inForce);
void itf_DriveVerilogOutputs();
int16_t itf_VerilogDriverChanged(double inTime, T_LogicDriver *ioDriver,
                                 const s_Z3AVValue *inValue);
int16_t itf_LoadVerilogDevices(TRANS_PARAM_BIM *ioBim);
int16_t itf_LoadVerilogDevicesSmallSignal();

// ---- VHDL interface models and devices ----
const char *itf_CreateVhdlModel(const char *inScope, const char *inName, const char *inFile,
                                T_ParamValueArray *ioParams);
int32_t itf_FindVhdlModel(const char *inKey);
int32_t itf_FindVhdlModelScoped(const char *inScope, const char *inName);
T_VhdlInterfaceModel *itf_GetVhdlModel(int32_t inIndex);
int16_t itf_VhdlValueFromChar(const char *inText, int16_t *outSlot);
// The slot of a logic code: '0' for 0 and L, '1' for 1 and H, 'Z', else 'X'.
int16_t itf_VhdlSlotOfCode(int32_t inCode);
// The class of a voltage under the model.
int16_t itf_ClassifyVhdlInput(const T_VhdlInterfaceModel &inModel, double inVoltage);
int16_t itf_CreateDefaultVhdlModel();
void itf_CheckVhdlModels();
int16_t itf_CreateDefaultVhdlDevices();
int32_t itf_PrintVhdlModels();
void itf_FreeVhdlModels();
void itf_StartVhdlInputs();
void itf_SampleVhdlInputs();
int16_t itf_ScheduleVhdlEvents(double inTime, int16_t inForce);
void itf_DriveVhdlOutputs();
int16_t itf_VhdlDriverChanged(double inTime, T_LogicDriver *ioDriver, const s_Z3AVValue *inValue);
int16_t itf_LoadVhdlDevices(TRANS_PARAM_BIM *ioBim);

// ---- Shared by both languages ----
// A transition window [inStart, inEnd] from inFrom to inTo; resistances (the first two values)
// move exponentially, the others straight. A window of no length is an immediate change.
void itf_SetWindow(T_InterfaceDevice *ioDevice, double inStart, double inEnd, int16_t inCount,
                   int16_t inExponential);
// The values of the window at a time, into outValues.
void itf_WindowValues(const T_InterfaceDevice &inDevice, double inTime, int16_t inCount,
                      int16_t inExponential, double *outValues);
// Stamps an output stage: pull-up and pull-down with capacitances, to VOUTHIGH and VOUTLOW or
// between the supply nodes.
void itf_StampStage(T_InterfaceDevice *ioDevice, const TRANS_PARAM_BIM *inBim,
                    const double *inValues, double inVoutHigh, double inVoutLow,
                    int16_t inSupplies);
// The accepted point: the capacitor currents become the previous ones.
void itf_AcceptDevices();
// The earliest window end after inTime and before *ioTime.
void itf_NextBreak(double inTime, double *ioTime);

// The solver's mixed-signal steps over both languages.
int16_t itf_HasDevices();
void itf_PrintModels();
int16_t itf_LinkDevices();
void itf_ComputeAnalogOutputs();
int16_t itf_EvaluateVerilog(double inTime, int16_t inForce);
int16_t itf_EvaluateVhdl(double inTime, int16_t inForce);
void itf_SampleAnalogInputs();
void itf_DriveLogic();
// The logic kernel hands driver transactions of coupled signals to these.
int16_t itf_VerilogDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                     const s_Z3AVValue *inValue);
int16_t itf_VhdlDriverTransaction(double inLogicTime, T_LogicDriver *ioDriver,
                                  const s_Z3AVValue *inValue);
