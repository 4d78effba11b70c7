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

// STANDIN: the export flags, resampling modes and steps are analysis settings of the circuit
// record (set by .OPTIONS, reset with the other analysis settings), and the circuit path and
// transient times come from the circuit record too; until those exist, this record holds what
// the export reads and callers fill it.
struct T_ExportSettings {
    int32_t mFlags;
    int16_t mIcdMode;
    int16_t mDatMode;
    double mIcdStep;
    double mDatStep;
    char mCircuitPath[1024];
    double mDisplayStart;
    double mDisplayStep;
    double mDuration;    // transient duration now
    double mRunDuration; // transient duration when the run started
};
extern T_ExportSettings gExportSettings;

// The reset before a circuit's directives are read: every flag cleared but the ".spi3" binary
// flag, both resampling modes 0.
void output_ResetExportSettings();

// Runs the selected exports of an analysis kind in the order ICD, DAT, SPICE3; 1 when every
// one worked, else 0 with the first failure's message.
int16_t output_ExportResultFormats(int32_t inKind, int32_t inDigits, char *outMessage,
                                   int32_t inMessageSize);
