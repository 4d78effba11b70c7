// The master trace files as the analyses write them: the header names what is saved (every
// unknown and device current under print-all, the output items, the noise names, the
// parameters of a math run), and each accepted point appends the row of those values.
#pragma once

#include <cstdint>

struct T_OutputItem;

// Opens the master file of an analysis kind beside the circuit, writing its header unless
// appending (a further run of a series, a continued run). A circuit without analog nodes gets
// no file but for the math kind. A file that cannot be opened is reported ("unable to open
// master trace file") and abandons the analysis through the math-error jump; 0 for a kind
// without a master file.
int16_t output_OpenMasterFile(int32_t inKind, int16_t inAppend);

// One row each; nothing when the kind has no open file.
void trace_AppendRealPoint(int32_t inKind, double inX); // power-up, DC, transient
void trace_AppendComplexPoint(int32_t inKind, double inFrequency);
// k is the input-referral factor (one over the squared gain); the powers are the output noise
// densities.
void trace_AppendNoisePoint(double inFrequency, double inK, double inTotal, double inFlicker,
                            double inThermal, double inShot);
void trace_AppendMathPoint(double inX);

// An item being freed: the rows of open files write 0 in its place from now on.
void master_ForgetItem(const T_OutputItem *inItem);
