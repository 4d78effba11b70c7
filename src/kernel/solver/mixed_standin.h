// STANDIN: services that no filed issue builds yet, as the solver, the small-signal analyses
// and the operating-point file call them: the mixed-signal interface
// devices and their models, the analog Z modules, the VHDL side's analog callbacks, the
// VHDL-AMS quantities' initial values and source quantities. None of them exists in a loaded
// circuit yet, so each does nothing and reports success.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/compiled/vord.h"
#include "korva/plugin.h"

// The interface devices and the listing of their models.
int16_t itf_HasDevices();
void itf_PrintModels();
// The analog C modules' operating-point information.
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
int16_t zmodule_LinkAll();
void zmodule_LoadAll(TRANS_PARAM_BIM *ioBim);
int16_t VHDL_AmsLink(int32_t *ioRow, int32_t inStamp);
int16_t VHDL_AmsBim(int32_t *ioRow, int32_t inStamp, TRANS_PARAM_BIM *ioBim);

// The operating point's mixed-signal passes: the analog outputs the interface devices drive,
// their thresholds evaluated at a time (1 when no logic output changed), their analog inputs
// sampled.
void itf_ComputeAnalogOutputs();
int16_t itf_EvaluateVerilog(double inTime, int16_t inForce);
int16_t itf_EvaluateVhdl(double inTime, int16_t inForce);
void itf_SampleAnalogInputs();
void itf_DriveLogic();

// The small-signal derivatives of the analog Z modules at the operating point; the output
// conductances and capacitances of the Verilog interface devices at the present angular
// frequency.
void zmodule_LoadForAC();
void itf_LoadVerilogDevicesSmallSignal();
// The source-quantity mode the VHDL-AMS part announced: 1 for a spectrum source quantity.
int16_t hdlside_GetSourceQuantityMode();

// The initial values of the VHDL-AMS quantities, all of them or only while still pending, and
// the end of their pending state after the first heuristic call.
void ams_SetInitialValues(double *ioSolution, int16_t inPendingOnly);
void ams_ClearPending();
