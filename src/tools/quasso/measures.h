// The extraction engine: one variable measured on the waveforms of the simulation being
// extracted (gQuassoWaves), its value stored in the extracted-value list under "NAME_n". The
// shared primitives (levels, time references, crossings, edges, results) and the three families
// of measurements.
#pragma once

#include <cstdint>
#include <string>

#include "tools/quasso/statements.h"

// The number of the simulation being extracted.
extern int32_t gQuassoSimulation;

// Each measures the variable and stores its value; false when nothing was stored (the reason
// reported).
bool QuassoExtractTimeFamily(const T_QuassoVariable &inVariable);
bool QuassoExtractFrequencyFamily(const T_QuassoVariable &inVariable);
bool QuassoExtractLevelFamily(const T_QuassoVariable &inVariable);

// First lines of the two-line messages; each names the variable and the simulation.
enum T_QuassoFirstLine {
    LINE_NOT_POSSIBLE,          // "extraction of '%s' from simulation %d is not possible"
    LINE_SIGNAL_NOT_POSSIBLE,   // "extraction of signal '%s' ... is not possible"
    LINE_OF,                    // "extraction of '%s' from simulation %d"
    LINE_SIGNAL_OF,             // "extraction of signal '%s' from simulation %d"
    LINE_BARE_NOT_POSSIBLE,     // "extraction of %s from simulation %d is not possible"
    LINE_VARIABLE_NOT_POSSIBLE, // "extraction of variable '%s' ... is not possible"
};

// A warning or error line about the variable, then the detail line.
void QuassoMeasureWarning(T_QuassoFirstLine inFirst, const std::string &inVariable,
                          const char *inDetail, ...) __attribute__((format(printf, 3, 4)));
void QuassoMeasureError(T_QuassoFirstLine inFirst, const std::string &inVariable,
                        const char *inDetail, ...) __attribute__((format(printf, 3, 4)));

// How the families word a node that is not in the signal table.
enum T_QuassoMissingNode { MISSING_TIME, MISSING_OTHER, MISSING_EVENT };

// The index of the signal of that (upper-cased) name; -1 after the message.
int QuassoFindSignal(const std::string &inName, T_QuassoMissingNode inMissing);
// The segment [i, i+1] that holds the abscissa; the last point at or after it; -1 before it.
long QuassoPointIndex(double inX);
// Where the line through (xa, ya) and (xb, yb) takes the level; the middle of xa and xb when
// the line is flat or vertical.
double QuassoInterpolate(double inYa, double inYb, double inLevel, double inXa, double inXb);
// The signal's value at the abscissa on the segment of QuassoPointIndex (not -1).
double QuassoValueAt(int inSignal, long inIndex, double inX);

// A parameter of the current simulation; the E1 message when asked for.
bool QuassoSimulationParameter(const std::string &inName, bool inReport, double &outValue);
// A parameter, else a value extracted before from the current simulation (NAME_n).
bool QuassoLookupValue(const std::string &inName, double &outValue);
// A level text: a number with scale suffix, "%p" (p percent of the parameter VA), or the name
// of a parameter or extracted value.
bool QuassoReadLevel(const std::string &inText, double &outValue);
// The time an AFTER (or BEFORE) clause gives; false after the reason.
bool QuassoTimeReference(const T_QuassoTime &inTime, const std::string &inVariable, bool inAfter,
                         double &outTime);

// The first segment from the position on that the signal crosses the level at, in either
// direction; its interpolated abscissa. QuassoFindLevelBackward: the last one, the first
// segment left out.
bool QuassoFindLevelForward(int inSignal, double inLevel, long inFrom, double &outX,
                            long &outSegment);
bool QuassoFindLevelBackward(int inSignal, double inLevel, double &outX, long &outSegment);

// An edge from the start level through the threshold to the end level (rising when the end
// level is the higher), searched from ioPosition, which is left behind the edge.
struct T_QuassoEdge {
    double mStart;
    double mThreshold;
    double mEnd;
};
bool QuassoFindEdge(double inStart, double inThreshold, double inEnd, int inSignal,
                    const std::string &inVariable, bool inReference, long &ioPosition,
                    T_QuassoEdge &outEdge);

// Stores the value under the name (checked against the option file's range first); false
// after a warning when it is not a finite number.
bool QuassoStoreValue(const std::string &inVariable, const std::string &inName, double inValue);
// "NAME_n" for the current simulation.
std::string QuassoResultName(const std::string &inVariable);
