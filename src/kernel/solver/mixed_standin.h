// STANDIN: services that no filed issue builds yet, as the solver, the small-signal analyses
// and the operating-point file call them: the logic listings, the mixed-signal interface
// devices and their models, the modules' operating-point listing (an analog C module has no
// entry for one), the VHDL side's analog callbacks, the
// VHDL-AMS quantities' initial values and source quantities. None of them exists in a loaded
// circuit yet, so each does nothing and reports success.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/compiled/vord.h"
#include "korva/plugin.h"

// The logic-signal listing, plain or as ".ilogic" lines.
void logic_PrintSignalValues(FILE *ioFile, int16_t inInitialConditions);
// The text of a logic signal's present value: 1 when written, 0 when its value-text hook
// failed, -1 when the signal has none.
int16_t logic_GetSignalValueText(int32_t inSignal, char *outText, int32_t inSize);
// The "[name]", "SignalValue=value" sections of every logic signal.
void logic_WriteSignalValueSections(FILE *ioFile);
// The interface devices and the listing of their models.
int16_t itf_HasDevices();
void itf_PrintModels();
// The behavioural modules' operating-point information.
void modules_ListOperatingPoints(double *inSolution, int16_t inLevel);

// The analog callbacks of the VHDL generator; ioRow is the cursor into the row table of its
// quantities.
int16_t VHDL_AmsConverge(int32_t *ioRow, double *inResidual, uint8_t *ioFlags, int32_t inAnalysis,
                         int32_t inStamp);

// Linking and loading of the interface devices, the analog Z modules and the VHDL side;
// ioRow is the cursor into the row table of the units' quantities, the stamp tells a
// unit a new pass.
int16_t itf_LinkDevices();
void itf_LoadVerilogDevices(TRANS_PARAM_BIM *ioBim);
void itf_LoadVhdlDevices(TRANS_PARAM_BIM *ioBim);
int16_t VHDL_AmsLink(int32_t *ioRow, int32_t inStamp);
int16_t VHDL_AmsBim(int32_t *ioRow, int32_t inStamp, TRANS_PARAM_BIM *ioBim);

// The operating point's mixed-signal passes: the analog outputs the interface devices drive,
// their thresholds evaluated at a time (1 when no logic output changed), their analog inputs
// sampled; the DOMAIN signal of the VHDL side.
void itf_ComputeAnalogOutputs();
int16_t itf_EvaluateVerilog(double inTime, int16_t inForce);
int16_t itf_EvaluateVhdl(double inTime, int16_t inForce);
void itf_SampleAnalogInputs();
void itf_DriveLogic();
void logic_SetDomainSignal(int16_t inAnalysis);

// The output conductances and capacitances of the Verilog interface devices at the present
// angular frequency.
void itf_LoadVerilogDevicesSmallSignal();
// The source-quantity mode the VHDL-AMS part announced: 1 for a spectrum source quantity.
int16_t hdlside_GetSourceQuantityMode();

// The initial values of the VHDL-AMS quantities, all of them or only while still pending, and
// the end of their pending state after the first heuristic call.
void ams_SetInitialValues(double *ioSolution, int16_t inPendingOnly);
void ams_ClearPending();
