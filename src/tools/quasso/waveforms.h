// The waveforms of one simulation, read from its result file through the waveform-file
// library: the abscissa and the signals that the extraction asks for. Complex (small-signal and
// noise) data are turned into magnitudes, dB, real and imaginary parts, phases or group
// delays as the requested name says (VDB(OUT), VP(OUT) ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/quasso/library.h"

enum T_QuassoDerived {
    DERIVED_MAGNITUDE,
    DERIVED_DB,
    DERIVED_REAL,
    DERIVED_IMAGINARY,
    DERIVED_PHASE,
    DERIVED_GROUP_DELAY,
};

// What the derived value of one complex signal remembers from the point before.
struct T_QuassoDerivedState {
    T_QuassoDerived mKind = DERIVED_MAGNITUDE;
    double mX = 0.0;
    double mReal = 0.0;
    double mImaginary = 0.0;
    double mPhase = 0.0; // unwrapped, in degrees
    int16_t mWraps = 0;
    bool mFirst = true;
};

// The signal table of the simulation being extracted.
struct T_QuassoWaves {
    std::vector<double> mX;
    // The abscissa never decreases (one sweep): points can be found by bisection.
    bool mSorted = true;
    // The requested names that were found, in the order found, and their values.
    std::vector<std::string> mNames;
    std::vector<std::vector<double>> mValues;
};

extern T_QuassoWaves gQuassoWaves;

// Empties the signal table.
void QuassoClearWaves();
// Reads the requested signals of a result file of the format into the signal table. A file that
// cannot be used is an error, one that cannot be read a warning, both with the library's reason;
// false then, with the table empty.
bool QuassoReadResultFile(const std::string &inPath, T_QuassoFormat inFormat,
                          const std::vector<std::string> &inRequested);

// The name under which a complex signal may stand in the file (V(OUT) for VDB(OUT); empty when
// there is none) and what is derived from it.
void QuassoDecodeSignalName(const std::string &inRequested, std::string &outAlternative,
                            T_QuassoDerived &outKind);
// The derived value at one point; the state moves on to it.
double QuassoDerivedValue(T_QuassoDerivedState &ioState, double inX, double inReal,
                          double inImaginary);
