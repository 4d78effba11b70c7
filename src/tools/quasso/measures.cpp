/*
 * Finds crossings, edges and values on the sampled waveforms in gQuassoWaves and appends results
 * to gQuassoExtracted. A signal is an index into mNames and mValues, and its samples share the
 * abscissas of mX; segment i joins samples i and i+1. Level texts become numbers through the
 * parameters and earlier results of the current simulation, and the searches turn those levels
 * into interpolated abscissas. The waveforms, the information table and gQuassoSimulation must
 * therefore be set before a lookup or search runs. QuassoFindEdge reports why it failed, while the
 * two plain level searches return false silently.
 */
#include "tools/quasso/measures.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "tools/quasso/phase_files.h"
#include "tools/quasso/report.h"
#include "tools/quasso/results.h"
#include "tools/quasso/waveforms.h"

// Selects the parameter block and the suffix of the result names, so it has to change together
// with gQuassoWaves.
int32_t gQuassoSimulation = 0;

namespace {

constexpr size_t kMeasureMessageSize = 2048;

// A text beyond 2047 characters is cut by vsnprintf. The 0 in the attribute says that the
// arguments come as a va_list, so only the format string is checked.
__attribute__((format(printf, 1, 0))) std::string measureFormat(const char *inFormat,
                                                                va_list inArguments) {
    char text[kMeasureMessageSize];
    vsnprintf(text, sizeof text, inFormat, inArguments);
    return text;
}

std::string measureFirstLine(T_QuassoFirstLine inFirst, const std::string &inVariable) {
    char text[kMeasureMessageSize];
    const char *name = inVariable.c_str();
    auto simulation = static_cast<int>(gQuassoSimulation);
    switch (inFirst) {
    case LINE_NOT_POSSIBLE:
        snprintf(text, sizeof text, "extraction of '%s' from simulation %d is not possible", name,
                 simulation);
        break;
    case LINE_SIGNAL_NOT_POSSIBLE:
        snprintf(text, sizeof text, "extraction of signal '%s' from simulation %d is not possible",
                 name, simulation);
        break;
    case LINE_OF:
        snprintf(text, sizeof text, "extraction of '%s' from simulation %d", name, simulation);
        break;
    case LINE_SIGNAL_OF:
        snprintf(text, sizeof text, "extraction of signal '%s' from simulation %d", name,
                 simulation);
        break;
    case LINE_BARE_NOT_POSSIBLE:
        snprintf(text, sizeof text, "extraction of %s from simulation %d is not possible", name,
                 simulation);
        break;
    case LINE_VARIABLE_NOT_POSSIBLE:
        snprintf(text, sizeof text,
                 "extraction of variable '%s' from simulation %d is not possible", name,
                 simulation);
        break;
    }
    return text;
}

// The index must come from a successful QuassoFindSignal: a -1 would become a huge size_t, and
// operator[] does not check it.
const std::vector<double> &measureValues(int inSignal) {
    return gQuassoWaves.mValues[static_cast<size_t>(inSignal)];
}

// A crossing of the level by segment [i, i+1] in the direction asked for.
bool measureCrosses(double inA, double inB, double inLevel, bool inRising) {
    // The first sample may lie on the level and the second may not, so a sample exactly on the
    // level counts once. For samples 0, 1, 2 and level 1 rising, segment 0 fails on 1 < 1 and
    // segment 1 passes with 1 <= 1 and 1 < 2. A flat segment never crosses.
    return inRising ? inA <= inLevel && inLevel < inB : inA >= inLevel && inLevel > inB;
}

bool measureCrossesEither(double inA, double inB, double inLevel) {
    return measureCrosses(inA, inB, inLevel, true) || measureCrosses(inA, inB, inLevel, false);
}

// Segment i goes through the level, either way (a level at its end counts falling only).
bool measureTakesLevel(const std::vector<double> &inValues, long inSegment, double inLevel) {
    auto i = static_cast<size_t>(inSegment);
    // Same half-open rule as measureCrosses: a level met at sample i counts whichever way the
    // signal leaves it, one met at sample i+1 is left to the next segment.
    return (inValues[i] <= inLevel && inLevel < inValues[i + 1]) ||
           (inValues[i + 1] < inLevel && inLevel <= inValues[i]);
}

// The abscissa where segment i takes the level.
double measureCrossingAt(const std::vector<double> &inValues, long inSegment, double inLevel) {
    auto i = static_cast<size_t>(inSegment);
    const std::vector<double> &x = gQuassoWaves.mX;
    return QuassoInterpolate(inValues[i], inValues[i + 1], inLevel, x[i], x[i + 1]);
}

// The first crossing of the level from the position on. With a watch level, the first later
// segment that crosses it either way is noted as a glitch.
struct T_Crossing {
    bool mFound = false;
    double mX = 0.0;
    long mSegment = 0;
    // Can be set while mFound is false: the watch level was crossed again, but the level searched
    // for was not reached.
    bool mGlitch = false;
    double mGlitchX = 0.0;
    long mGlitchSegment = 0;
};

// The watch level is tested before the wanted one, so a segment that takes both is noted as glitch
// and as crossing. A negative position starts at segment 0, and fewer than two samples give no
// crossing.
T_Crossing measureFindCrossing(const std::vector<double> &inValues, double inLevel,
                               const double *inWatch, bool inRising, long inFrom) {
    T_Crossing crossing;
    long segments = static_cast<long>(inValues.size()) - 1;
    for (long i = std::max(inFrom, 0L); i < segments; i++) {
        double a = inValues[static_cast<size_t>(i)];
        double b = inValues[static_cast<size_t>(i) + 1];
        // Segment inFrom is left out because the caller found its crossing of the watch level
        // there, and that same crossing would otherwise be noted as a glitch.
        if (inWatch != nullptr && i > inFrom && !crossing.mGlitch &&
            measureCrossesEither(a, b, *inWatch)) {
            crossing.mGlitch = true;
            crossing.mGlitchSegment = i;
            crossing.mGlitchX = measureCrossingAt(inValues, i, *inWatch);
        }
        if (measureCrosses(a, b, inLevel, inRising)) {
            crossing.mFound = true;
            crossing.mSegment = i;
            crossing.mX = measureCrossingAt(inValues, i, inLevel);
            return crossing;
        }
    }
    return crossing;
}

// The first lines of an edge's messages: an edge of a time reference uses the short form.
struct T_EdgeMessages {
    T_QuassoFirstLine mNotPossible;
    T_QuassoFirstLine mSignalNotPossible;
    T_QuassoFirstLine mSignalOf;
};

const T_EdgeMessages kEdgeMessages = {LINE_NOT_POSSIBLE, LINE_SIGNAL_NOT_POSSIBLE, LINE_SIGNAL_OF};
// LINE_OF throughout, so even a failed edge search for a time reference does not open by calling
// the extraction impossible.
const T_EdgeMessages kReferenceEdgeMessages = {LINE_OF, LINE_OF, LINE_OF};

// Reversals of the edge between its start and end: warned about; an edge that never turns back
// its way fails.
bool measureCheckGlitches(const T_QuassoEdge &inEdge, double inThreshold, int inSignal,
                          const std::string &inVariable, bool inRising,
                          const T_EdgeMessages &inMessages) {
    const std::vector<double> &v = measureValues(inSignal);
    const std::vector<double> &x = gQuassoWaves.mX;
    const std::string &node = gQuassoWaves.mNames[static_cast<size_t>(inSignal)];
    long last = static_cast<long>(v.size()) - 1;
    // QuassoPointIndex may return the last point, which starts no segment; the limit keeps v[at +
    // 1] inside the samples.
    long end = std::min(QuassoPointIndex(inEdge.mEnd), last - 1);
    // A flat segment keeps the way of the one before.
    bool rising = inRising;
    for (long i = std::max(QuassoPointIndex(inEdge.mStart), 0L); i <= end; i++) {
        auto at = static_cast<size_t>(i);
        if (v[at + 1] != v[at])
            rising = v[at + 1] > v[at];
        if (rising == inRising)
            continue;
        bool crossed = false;
        // Follows the reversal until the signal takes its old way again, beyond the end of the
        // edge if need be, and notes whether it recrosses the threshold meanwhile.
        long j = i;
        for (; j < last; j++) {
            auto k = static_cast<size_t>(j);
            if (v[k + 1] != v[k])
                rising = v[k + 1] > v[k];
            if (rising == inRising)
                break;
            crossed = crossed || measureCrossesEither(v[k], v[k + 1], inThreshold);
        }
        if (j >= last) {
            QuassoMeasureWarning(inMessages.mSignalNotPossible, inVariable,
                                 "Edge not found on signal %s at time %#G", node.c_str(), x[at]);
            return false;
        }
        // A reversal behind the threshold time, or one that takes the signal back over the
        // threshold, is after it.
        bool after = crossed || x[at] >= inEdge.mThreshold;
        QuassoMeasureWarning(inMessages.mSignalOf, inVariable,
                             after ? "Glitch after threshold on signal '%s' at time %#G"
                                   : "Glitch before threshold on signal '%s' at time %#G",
                             node.c_str(), x[at]);
        // Segment j already runs the right way, so the loop goes on behind it, and a reversal over
        // several segments gives a single warning.
        i = j;
    }
    return true;
}

__attribute__((format(printf, 4, 0))) void measureMessage(bool inError, T_QuassoFirstLine inFirst,
                                                          const std::string &inVariable,
                                                          const char *inDetail,
                                                          va_list inArguments) {
    // The finished line is passed as an argument to "%s" below, because a percent sign in a
    // variable name would otherwise be read as a conversion.
    std::string first = measureFirstLine(inFirst, inVariable);
    if (inError)
        QuassoError("%s", first.c_str());
    else
        QuassoWarning("%s", first.c_str());
    QuassoPrint("%s\n", measureFormat(inDetail, inArguments).c_str());
}

} // namespace

void QuassoMeasureWarning(T_QuassoFirstLine inFirst, const std::string &inVariable,
                          const char *inDetail, ...) {
    va_list arguments;
    va_start(arguments, inDetail);
    // The call uses up the list, so only va_end may follow.
    measureMessage(false, inFirst, inVariable, inDetail, arguments);
    va_end(arguments);
}

void QuassoMeasureError(T_QuassoFirstLine inFirst, const std::string &inVariable,
                        const char *inDetail, ...) {
    va_list arguments;
    va_start(arguments, inDetail);
    measureMessage(true, inFirst, inVariable, inDetail, arguments);
    va_end(arguments);
}

// The comparison is exact, and the first of several equal names wins. inMissing changes nothing
// but the wording of the message.
int QuassoFindSignal(const std::string &inName, T_QuassoMissingNode inMissing) {
    const std::vector<std::string> &names = gQuassoWaves.mNames;
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == inName)
            return static_cast<int>(i);
    }
    const char *name = inName.c_str();
    if (inMissing == MISSING_TIME)
        QuassoError("node '%s' not stored in output simulator file.", name);
    else if (inMissing == MISSING_EVENT)
        QuassoError("node '%s' not stored in output simulator file...", name);
    else
        QuassoError("node '%s' not stored in simulator output file...", name);
    return -1;
}

long QuassoPointIndex(double inX) {
    const std::vector<double> &x = gQuassoWaves.mX;
    if (x.empty() || inX < x.front())
        return -1;
    // From the last abscissa on, the result is a point and not the start of a segment, so code
    // that reads sample i+1 must limit or test it first, as QuassoValueAt does.
    if (inX >= x.back())
        return static_cast<long>(x.size()) - 1;
    // upper_bound finds the first point behind inX, and the one before it starts the segment. With
    // x = 0, 1, 1, 2 and inX = 1 it finds index 3, so the result is 2 and the segment of zero
    // width is passed over.
    if (gQuassoWaves.mSorted)
        return static_cast<long>(std::upper_bound(x.begin(), x.end(), inX) - x.begin()) - 1;
    // Unsorted abscissas can pass inX several times; the first segment that rises over it is
    // taken, and segments running backwards are not considered.
    for (size_t i = 0; i + 1 < x.size(); i++) {
        if (x[i] <= inX && inX < x[i + 1])
            return static_cast<long>(i);
    }
    return -1;
}

double QuassoInterpolate(double inYa, double inYb, double inLevel, double inXa, double inXb) {
    // Either equality would lead to a division by zero below.
    if (inXa == inXb || inYa == inYb)
        return (inXa + inXb) / 2.0;
    // With ya = 0, yb = 5, level 2, xa = 10 and xb = 20 the slope is 0.5 and the result is 10 + 2
    // / 0.5 = 14. A level outside ya to yb is extrapolated, not refused.
    return inXa + (inLevel - inYa) / ((inYb - inYa) / (inXb - inXa));
}

double QuassoValueAt(int inSignal, long inIndex, double inX) {
    const std::vector<double> &v = measureValues(inSignal);
    const std::vector<double> &x = gQuassoWaves.mX;
    auto i = static_cast<size_t>(inIndex);
    if (i + 1 >= v.size())
        return v.back();
    // The axes swap roles here: abscissas go in as ordinates, so the result is a signal value. On
    // a vertical step, where x[i] equals x[i + 1], it is the mean of the two samples.
    return QuassoInterpolate(x[i], x[i + 1], inX, v[i], v[i + 1]);
}

bool QuassoSimulationParameter(const std::string &inName, bool inReport, double &outValue) {
    const T_QuassoInfo *info = QuassoFindInfo(gQuassoSimulation);
    // A simulation without a block is reported even when inReport is false; that flag only
    // silences a missing parameter.
    if (info == nullptr) {
        QuassoError("E2: no parameter '%s' in parameter list", inName.c_str());
        return false;
    }
    if (QuassoFindParameter(info->mParameters, inName, outValue))
        return true;
    if (inReport)
        QuassoError(" E1:no parameter '%s' in parameter list", inName.c_str());
    return false;
}

bool QuassoLookupValue(const std::string &inName, double &outValue) {
    // Parameters come first, so a parameter hides an extracted value of the same name.
    if (QuassoSimulationParameter(inName, false, outValue))
        return true;
    std::string upper = inName;
    QuassoUpper(upper);
    std::string name = upper + "_" + std::to_string(gQuassoSimulation);
    // The first match wins and QuassoStoreValue only appends, so when a name was stored twice the
    // older value is the one found.
    for (const T_QuassoValue &value : gQuassoExtracted) {
        if (value.mName == name) {
            outValue = value.mValue;
            return true;
        }
    }
    return false;
}

bool QuassoReadLevel(const std::string &inText, double &outValue) {
    std::string text = inText;
    QuassoDecimalComma(text);
    QuassoUpper(text);
    // With VA = 5, the text "%50" gives 50 * 5 * 0.01 = 2.5.
    if (!text.empty() && text[0] == '%') {
        double percent = 0.0;
        double full = 0.0;
        if (!QuassoReadValue(text, 1, percent) || !QuassoSimulationParameter("VA", true, full))
            return false;
        outValue = percent * full * 0.01;
        return true;
    }
    // A leading letter or underscore settles that the text is a name; if the lookup fails there is
    // no second try as a number. Empty text goes on to QuassoReadValue.
    if (!text.empty() && (isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return QuassoLookupValue(text, outValue);
    return QuassoReadValue(text, 0, outValue);
}

bool QuassoTimeReference(const T_QuassoTime &inTime, const std::string &inVariable, bool inAfter,
                         double &outTime) {
    switch (inTime.mKind) {
    case TIME_NUMBER:
        outTime = inTime.mNumber;
        return true;
    case TIME_VARIABLE:
        if (QuassoLookupValue(inTime.mVariable, outTime))
            return true;
        QuassoError("E3: parameter '%s' not found in parameters list", inTime.mVariable.c_str());
        return false;
    case TIME_ABSENT:
        // A missing AFTER means time 0, not the first abscissa; a missing BEFORE means the last
        // abscissa, for which mX must not be empty.
        outTime = inAfter ? 0.0 : gQuassoWaves.mX.back();
        return true;
    case TIME_EVENT:
        break;
    }
    if (inTime.mOrdinal <= 0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, inVariable, "Edge number %d names no edge.",
                             static_cast<int>(inTime.mOrdinal));
        return false;
    }
    double low = 0.0;
    double threshold = 0.0;
    double high = 0.0;
    // The entries hold references to the three locals, so the loop fills low, threshold and high
    // through level.mValue and can name the clause of the first bad text.
    const struct {
        const std::string &mText;
        double &mValue;
        const char *mClause;
    } levels[] = {{inTime.mLevels.mLow, low, "LOWLEVEL"},
                  {inTime.mLevels.mThreshold, threshold, "THRESHOLD"},
                  {inTime.mLevels.mHigh, high, "HIGHLEVEL"}};
    for (const auto &level : levels) {
        if (!QuassoReadLevel(level.mText, level.mValue)) {
            QuassoError("postfix is wrong in %s clause '%s'", level.mClause, inVariable.c_str());
            return false;
        }
    }
    int signal = QuassoFindSignal(inTime.mNode, MISSING_EVENT);
    if (signal < 0)
        return false;
    bool rising = inTime.mEdge == 'R';
    // Each successful search leaves position behind its edge, so round k finds the k-th edge and
    // only the last one stays in edge. A failure on an earlier edge ends the whole reference.
    long position = 0;
    T_QuassoEdge edge = {};
    for (int32_t k = 0; k < inTime.mOrdinal; k++) {
        // A falling edge starts at the high level and ends at the low one. The swap also sets the
        // direction, which QuassoFindEdge derives from comparing start and end.
        if (!QuassoFindEdge(rising ? low : high, threshold, rising ? high : low, signal, inVariable,
                            true, position, edge))
            return false;
    }
    double last = gQuassoWaves.mX.back();
    const struct {
        double mTime;
        const char *mWhich;
    } times[] = {{edge.mStart, "initial"}, {edge.mEnd, "final"}, {edge.mThreshold, "threshold"}};
    for (const auto &time : times) {
        if (time.mTime < 0.0 || time.mTime > last) {
            QuassoMeasureError(LINE_NOT_POSSIBLE, inVariable, "%s time %f is negative...",
                               time.mWhich, time.mTime);
            return false;
        }
    }
    outTime = edge.mThreshold;
    return true;
}

bool QuassoFindLevelForward(int inSignal, double inLevel, long inFrom, double &outX,
                            long &outSegment) {
    const std::vector<double> &v = measureValues(inSignal);
    // A -1 from QuassoPointIndex, meaning before the first abscissa, is searched from segment 0.
    for (long i = std::max(inFrom, 0L); i + 1 < static_cast<long>(v.size()); i++) {
        if (measureTakesLevel(v, i, inLevel)) {
            outX = measureCrossingAt(v, i, inLevel);
            outSegment = i;
            return true;
        }
    }
    return false;
}

bool QuassoFindLevelBackward(int inSignal, double inLevel, double &outX, long &outSegment) {
    const std::vector<double> &v = measureValues(inSignal);
    // The size is made signed before 2 is taken off, so with fewer than three samples the loop
    // simply does not run.
    for (long i = static_cast<long>(v.size()) - 2; i >= 1; i--) {
        if (measureTakesLevel(v, i, inLevel)) {
            outX = measureCrossingAt(v, i, inLevel);
            outSegment = i;
            return true;
        }
    }
    return false;
}

// Looks for start, threshold and end in turn, each from the segment of the crossing before, so one
// steep segment can hold all three. Equal start and end levels count as falling. ioPosition moves
// only on success, while outEdge is already filled when the final glitch check fails.
bool QuassoFindEdge(double inStart, double inThreshold, double inEnd, int inSignal,
                    const std::string &inVariable, bool inReference, long &ioPosition,
                    T_QuassoEdge &outEdge) {
    const T_EdgeMessages &messages = inReference ? kReferenceEdgeMessages : kEdgeMessages;
    const std::vector<double> &v = measureValues(inSignal);
    const std::string &node = gQuassoWaves.mNames[static_cast<size_t>(inSignal)];
    bool rising = inEnd > inStart;
    const char *glitchText = rising ? "glitch near low level" : "glitch near high level";
    auto noEdge = [&]() {
        QuassoMeasureWarning(messages.mSignalNotPossible, inVariable,
                             "No edge on signal '%s' in the mentionned interval.", node.c_str());
        return false;
    };
    T_Crossing start = measureFindCrossing(v, inStart, nullptr, rising, ioPosition);
    if (!start.mFound)
        return noEdge();
    // A start level crossed again before the threshold moves the start there: the edge starts
    // at the last start-level crossing before its threshold.
    int glitches = 0;
    T_Crossing threshold;
    // Take levels 1, 2.5 and 4 on samples 0, 2, 0, 5 at times 0 to 3. The start is first found on
    // segment 0, but segment 1 falls back through 1 before 2.5 is reached on segment 2. The start
    // is searched again from segment 1 and found on segment 2, and the next round ends the loop.
    // The edge then has the times 2.2, 2.5 and 2.8.
    while (true) {
        threshold = measureFindCrossing(v, inThreshold, &inStart, rising, start.mSegment);
        if (!threshold.mFound && glitches == 0)
            return noEdge();
        if (threshold.mFound && !threshold.mGlitch)
            break;
        if (threshold.mFound) {
            glitches++;
            // The first moved start passes without a message; warnings begin with the second.
            if (glitches > 1)
                QuassoMeasureWarning(messages.mSignalOf, inVariable, "Signal %s at time %#G: %s",
                                     node.c_str(), start.mX, glitchText);
            // The glitch segment lies behind the old start segment, so each round moves forward
            // and the loop must end.
            start = measureFindCrossing(v, inStart, nullptr, rising, threshold.mGlitchSegment);
        }
        if (!threshold.mFound || !start.mFound) {
            QuassoMeasureWarning(messages.mNotPossible, inVariable,
                                 "Value %#G not reached for signal '%s'", inThreshold,
                                 node.c_str());
            return false;
        }
    }
    // Now the threshold is watched: a signal that recrosses it before the end level spoils the
    // edge, where a recrossed start level only moved the start.
    T_Crossing end = measureFindCrossing(v, inEnd, &inThreshold, rising, threshold.mSegment);
    if (!end.mFound)
        return noEdge();
    if (end.mGlitch) {
        QuassoMeasureWarning(messages.mNotPossible, inVariable,
                             "Value %#G not reached for signal '%s' (incorrect edge at time %#G)",
                             inEnd, node.c_str(), end.mGlitchX);
        return false;
    }
    outEdge = {start.mX, threshold.mX, end.mX};
    if (!measureCheckGlitches(outEdge, inThreshold, inSignal, inVariable, rising, messages))
        return false;
    // The next edge in that direction cannot start on the segment where this one ended.
    ioPosition = end.mSegment + 1;
    return true;
}

bool QuassoStoreValue(const std::string &inVariable, const std::string &inName, double inValue) {
    // NaN and infinities are stopped before the range check and the list, so later lookups cannot
    // pick them up.
    if (!std::isfinite(inValue)) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, inVariable, "Value %g is not a finite number.",
                             inValue);
        return false;
    }
    // The range only causes warnings, and the value is stored either way. Only the first option
    // entry of that name is consulted, and a variable without one is not checked.
    for (const T_QuassoOption &option : gQuassoOptions) {
        if (option.mName != inVariable)
            continue;
        if (inValue > option.mHigh) {
            QuassoWarning("extraction of %s from simulation %d\n", inVariable.c_str(),
                          static_cast<int>(gQuassoSimulation));
            QuassoPrint("Extracted value %f is greater than typical value %f.\n", inValue,
                        option.mHigh);
        } else if (inValue < option.mLow) {
            QuassoWarning("extraction of %s from simulation %d\n", inVariable.c_str(),
                          static_cast<int>(gQuassoSimulation));
            QuassoPrint("Extracted value %f is less than typical value %f.\n", inValue,
                        option.mLow);
        }
        break;
    }
    gQuassoExtracted.push_back({inName, inValue});
    if (gQuasso.mVerbose)
        QuassoPrint("%-20s= %#.9G\n", inName.c_str(), inValue);
    return true;
}

// TP in simulation 3 gives TP_3. QuassoLookupValue builds the same form, and the two must stay
// alike or stored values are no longer found.
std::string QuassoResultName(const std::string &inVariable) {
    return inVariable + "_" + std::to_string(gQuassoSimulation);
}
