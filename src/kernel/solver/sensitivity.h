// AC sensitivities by the adjoint method: after each AC solve, the relative sensitivity of the
// magnitude (dB) and phase of every node voltage to every resistor, capacitor and inductor,
// written to the circuit's ".sac" file, which reads as an ini file: one section per node and
// frequency, one key per device, and the largest of each kind under "$MS"/"$MD" and
// "$PS"/"$PD".
#pragma once

#include <cstddef>
#include <cstdint>

struct T_Complex {
    double mRe;
    double mIm;
};

T_Complex complex_Multiply(T_Complex inA, T_Complex inB);
// a / b; a times the conjugate of b alone when |b| is 0.
T_Complex complex_Divide(T_Complex inA, T_Complex inB);
// The angle in degrees, in (-180, 180]; 0 when both parts are below 1e-15 in magnitude.
double complex_PhaseDegrees(double inRe, double inIm);

// The sensitivities at frequency f from the factors of this frequency; the file is rewritten
// with its header at the first point and appended afterwards. 0 when a scratch vector or the
// file could not be had (nothing is reported).
int16_t ac_WriteSensitivities(bool inFirstPoint, double inFrequency);

// The label of a "VDB(node)" or "VP(node)" trace at f from the loaded circuit's ".sac" file:
// " (device+)" or " (device-)" naming the device of largest sensitivity and its sign, empty
// when the file holds none or the name is of another form.
void ac_SensitivityLabel(const char *inName, double inFrequency, char *outText, size_t inSize);
