// Copies of a finished analysis's master trace file into the text and SPICE3 formats that the
// user asked for: ICD text, DAT tables and SPICE3 raw files.
#pragma once

#include <cstdint>

// Export flags.
constexpr int32_t kExportDat = 1;
constexpr int32_t kExportIcd = 2;
constexpr int32_t kExportSpi3 = 4; // ".spi3"
constexpr int32_t kExportRaw = 8;  // ".raw"
constexpr int32_t kExportSpi3Binary = 16;
constexpr int32_t kExportRawBinary = 32;

// Resampling modes of the transient ICD and DAT exports.
constexpr int16_t kResampleDisplayStep = 0;
constexpr int16_t kResampleNone = 1;
constexpr int16_t kResampleOwnStep = 2;

struct T_ParamValue;

// The full settings reset: every format off but the ".spi3" binary flag, both resampling
// modes 0.
void output_ResetExportSettings();

// An .OPTIONS item that selects an export format: the words DAT, ICD, SPI3BIN, SPI3ASC, RAWBIN
// and RAWASC, and DAT or ICD with a value (TIMESTEP: every computed point, PRINTSTEP: resampled
// at the display step, a number: resampled at that step). 1 when the item was one of these and
// was taken, 0 when it is none of them. Quoted strings and formulas are the caller's to refuse.
int16_t output_ReadExportOption(const T_ParamValue *inItem);

// .CREATEICDFILE: selects the ICD export, with its obsolescence warning.
void output_RequestIcdFile();

// Runs the selected exports of an analysis kind in the order ICD, DAT, SPICE3; 1 when every
// one worked, else 0 with the first failure's message.
int16_t output_ExportResultFormats(int32_t inKind, int32_t inDigits, char *outMessage,
                                   int32_t inMessageSize);

// The exports at the end of an analysis, or of a sweep or Monte Carlo series: a failure's
// message is shown in an error box. 1 when every selected export worked.
int16_t output_ExportAfterAnalysis(int32_t inKind, int32_t inDigits);

// The phase of a complex value in degrees, in (-180, 180]; 0 for a value within 1e-15 of 0.
double output_PhaseDegrees(double inReal, double inImaginary);

// The phase in degrees continued across the negative real axis from the previous value: the
// turn counter moves when both real parts are negative and the imaginary part changes sign.
// The first point of a run starts from the counter as given.
double output_UnwrappedPhase(double inReal, double inImaginary, double inPreviousReal,
                             double inPreviousImaginary, bool inFirst, int32_t *ioTurns);
