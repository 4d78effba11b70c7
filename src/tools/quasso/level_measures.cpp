// The frequency family (gains, phases and crossing frequencies of small-signal and noise
// responses, values at an abscissa) and the level family (crossings, amplitudes, settled
// values, settling times and overshoots).
#include <algorithm>

#include "tools/quasso/measures.h"
#include "tools/quasso/report.h"
#include "tools/quasso/waveforms.h"

namespace {

// Returned by reference into gQuassoWaves, so the samples must not be held across anything that
// reloads the waveforms. The signal has to be a checked index: the cast would turn -1 into a huge
// one.
const std::vector<double> &levelValues(int inSignal) {
    return gQuassoWaves.mValues[static_cast<size_t>(inSignal)];
}

// Has a fixed false result, so callers can warn and give up in one return statement. The value may
// be a level or an abscissa; both are printed the same way.
bool levelNotReached(const std::string &inVariable, double inValue, const std::string &inNode) {
    QuassoMeasureWarning(LINE_NOT_POSSIBLE, inVariable, "Value %#G not reached for signal '%s'",
                         inValue, inNode.c_str());
    return false;
}

// The signal's value at an abscissa; warned about before the first abscissa.
bool frequencyValueAt(const std::string &inVariable, int inSignal, double inX, double &outValue) {
    // A negative index means that no stored point lies at or before the abscissa, so there is no
    // segment to take a value from.
    long index = QuassoPointIndex(inX);
    if (index < 0)
        return levelNotReached(inVariable, inX, gQuassoWaves.mNames[static_cast<size_t>(inSignal)]);
    outValue = QuassoValueAt(inSignal, index, inX);
    return true;
}

// The first abscissa where the signal crosses the value, searched from the segment on.
bool frequencyCrossing(const std::string &inVariable, int inSignal, double inValue, long inFrom,
                       double &outX, long &outSegment) {
    // The segment of the crossing goes back to the caller, which lets frequencyBand resume its
    // search behind it.
    if (!QuassoFindLevelForward(inSignal, inValue, inFrom, outX, outSegment))
        return levelNotReached(inVariable, inValue,
                               gQuassoWaves.mNames[static_cast<size_t>(inSignal)]);
    // Only crossings from 0 up to and including the last stored abscissa are accepted. A refusal
    // here is reported as an error, while a level that is not found only gives a warning.
    if (outX < 0.0 || outX > gQuassoWaves.mX.back()) {
        QuassoError("negative frequency %f for reference frequency", outX);
        return false;
    }
    return true;
}

// For results with a single value; frequencyBand builds its own two names instead.
bool frequencyStore(const std::string &inVariable, double inValue) {
    return QuassoStoreValue(inVariable, QuassoResultName(inVariable), inValue);
}

// The two crossings of a BANDREF, stored as NAME1_n and NAME2_n.
bool frequencyBand(const std::string &inVariable, int inSignal, double inReference) {
    double x[2] = {};
    // Starting at -1 makes the first search begin at segment 0 through the "segment + 1" below. If
    // the first crossing lies in segment 4, the second search begins at 5, so the same crossing is
    // not found twice.
    long segment = -1;
    for (double &crossing : x) {
        if (!frequencyCrossing(inVariable, inSignal, inReference, segment + 1, crossing, segment))
            return false;
    }
    bool stored = true;
    // Nothing is stored until both crossings are known. For a variable BW in simulation 3 the
    // names are BW1_3 and BW2_3.
    for (int n = 0; n < 2; n++) {
        std::string name =
            inVariable + std::to_string(n + 1) + "_" + std::to_string(gQuassoSimulation);
        // The store call stands left of the && so that the second value is still stored when the
        // first one fails; the result is true only if both succeed.
        stored = QuassoStoreValue(inVariable, name, x[n]) && stored;
    }
    return stored;
}

// The value of the node where the reference node first crosses the reference value.
bool frequencyAtReferenceCrossing(const T_QuassoVariable &inVariable, int inSignal,
                                  double inReference) {
    int reference = QuassoFindSignal(inVariable.mReferenceNode, MISSING_OTHER);
    double x = 0.0;
    long segment = 0;
    double value = 0.0;
    // The chain stops at the first step that fails, and its order matters: the crossing on the
    // reference node yields the x at which the measured node is then read. Two different signals
    // are involved, the reference node for the search and inSignal for the value.
    return reference >= 0 &&
           frequencyCrossing(inVariable.mName, reference, inReference, 0, x, segment) &&
           frequencyValueAt(inVariable.mName, inSignal, x, value) &&
           frequencyStore(inVariable.mName, value);
}

// A level given as a number (or percentage) or as the name of a value; false after the
// warning, which names the variable.
bool levelValue(const T_QuassoVariable &inVariable, bool inWindow, double &outValue) {
    const std::string &name = inVariable.mName;
    // Each kind of level has its own failure message, and outValue is meaningful only when the
    // result is true. The inWindow flag has no effect on the value; it selects between two message
    // texts that differ in their leading blanks.
    switch (inVariable.mLevelKind) {
    case VALUE_NONE:
        QuassoWarning(" the ATY value is missing, extraction of %s is not possible.", name.c_str());
        return false;
    case VALUE_NUMBER:
        if (QuassoReadLevel(inVariable.mLevelText, outValue))
            return true;
        QuassoWarning(" extraction of %s is not possible:", name.c_str());
        QuassoPrint(" unable to convert the ATY value.\n");
        return false;
    case VALUE_VARIABLE:
        if (QuassoLookupValue(inVariable.mLevelText, outValue))
            return true;
        QuassoWarning(" extraction of %s is not possible:", name.c_str());
        QuassoPrint(inWindow ? " Variable '%s' not stored in parameter or extracted list\n"
                             : "  Variable '%s' not stored in parameter or extracted list\n",
                    inVariable.mLevelText.c_str());
        return false;
    }
    return false;
}

// The samples of the AFTER to BEFORE window: from the one after the start's segment to the one
// at the end's segment.
bool levelWindow(const T_QuassoVariable &inVariable, size_t &outFirst, size_t &outLast) {
    const std::string &name = inVariable.mName;
    double start = 0.0;
    double end = 0.0;
    // The flag passed to QuassoTimeReference tells the start (true) from the end (false). If
    // either cannot be determined, the window is given up before any check on it.
    if (!QuassoTimeReference(inVariable.mAfter, name, true, start) ||
        !QuassoTimeReference(inVariable.mBefore, name, false, end))
        return false;
    double last = gQuassoWaves.mX.back();
    // Both indexes are computed before the range checks but are used only at the end of the chain,
    // once start and end are known to lie within the simulation. The chain reports just the first
    // reason that applies, so the order of its tests decides which message appears.
    long startIndex = QuassoPointIndex(start);
    long endIndex = QuassoPointIndex(end);
    if (start < 0.0)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start time %f is negative value.", start);
    else if (start > last)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name,
                             "Start time %f is greater than end of simulation.", start);
    else if (end < 0.0)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "End time %f is negative value.", end);
    else if (end > last)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name,
                             "End time %f is greater than end of simulation.", end);
    else if (start > end)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start time %f is greater than end time %f.",
                             start, end);
    else if (start == end)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start and end times are equal.");
    else if (startIndex < 0)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "Start time not reached.");
    else if (endIndex < 0)
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "End time not reached.");
    else if (startIndex >= endIndex)
        // A window inside one segment holds no sample: there is nothing to measure in it.
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "No sample between %#G and %#G.", start, end);
    else {
        // With a start in segment 1 and an end in segment 3 the window holds samples 2 and 3. The
        // test startIndex < endIndex above guarantees that outFirst is not greater than outLast,
        // so a successful window has at least one sample.
        outFirst = static_cast<size_t>(startIndex) + 1;
        outLast = static_cast<size_t>(endIndex);
        return true;
    }
    return false;
}

// The first abscissa of the range's segments where the signal crosses the value.
bool levelCrossing(const std::vector<double> &inValues, double inValue, size_t inFirst,
                   size_t inLast, int inOccurrence, double &outX) {
    // Looks at the segments from sample inFirst to sample inLast, reading inValues[i + 1], so
    // inLast must be a valid sample index. For samples 0, 2, 4 and the value 2, the segment 0 to 2
    // counts and 2 to 4 does not, which makes one crossing. Flat segments never count, and an
    // occurrence below 1 is never matched because the first crossing already counts as 1.
    int counted = 0;
    for (size_t i = inFirst; i < inLast; i++) {
        double a = inValues[i];
        double b = inValues[i + 1];
        // A sample that equals the value does not start a second crossing.
        if ((a < inValue && inValue <= b) || (a > inValue && inValue >= b)) {
            if (++counted == inOccurrence) {
                outX = QuassoInterpolate(a, b, inValue, gQuassoWaves.mX[i], gQuassoWaves.mX[i + 1]);
                return true;
            }
        }
    }
    return false;
}

// Stores an abscissa, found in one of three ways: the first crossing of a level inside a window,
// the n-th crossing over the whole waveform, or the place of the smallest or largest sample in a
// window. Any other combination of mode and condition is refused with a warning.
bool levelXValue(const T_QuassoVariable &inVariable, int inSignal) {
    const std::string &name = inVariable.mName;
    const std::vector<double> &v = levelValues(inSignal);
    const std::string &node = inVariable.mNode[0];
    size_t first = 0;
    size_t last = 0;
    double x = 0.0;
    double y = 0.0;
    bool extremum =
        inVariable.mCondition == CONDITION_MIN || inVariable.mCondition == CONDITION_MAX;
    if (inVariable.mMode == MODE_WINDOW) {
        // The level is resolved before the window, so a variable with both wrong gets only the
        // message about its level.
        if (!levelValue(inVariable, true, y) || !levelWindow(inVariable, first, last))
            return false;
        if (!levelCrossing(v, y, first, last, 1, x)) {
            QuassoWarning("extraction of %s is not poosible:", name.c_str());
            QuassoPrint(" the signal %s has not reached the value %e in the given interval.\n",
                        node.c_str(), y);
            return false;
        }
    } else if (inVariable.mMode == MODE_OCCUR ||
               (inVariable.mMode == MODE_EXTREMUM && inVariable.mCondition == CONDITION_OCCUR)) {
        if (!levelValue(inVariable, false, y))
            return false;
        // No window applies here: the search covers all segments from the first sample, and mOccur
        // selects which crossing in either direction is wanted.
        if (!levelCrossing(v, y, 0, v.size() - 1, inVariable.mOccur, x)) {
            QuassoWarning("extraction of %s is not poosible:", name.c_str());
            QuassoPrint(" the signal %s has not reached the value %e for the %dth time.\n",
                        node.c_str(), y, static_cast<int>(inVariable.mOccur));
            return false;
        }
    } else if (inVariable.mMode == MODE_EXTREMUM && extremum) {
        if (!levelWindow(inVariable, first, last))
            return false;
        // The last sample is left out, unless it is the only one.
        auto begin = v.begin() + static_cast<long>(first);
        // For a window of samples 2 to 5 the end lies at 5, so samples 2, 3 and 4 are compared.
        // When first and last are both 3, the maximum moves the end to 4 and the range keeps its
        // one sample.
        auto end = v.begin() + static_cast<long>(std::max(last, first + 1));
        // Among equal samples both functions return the first, so the earliest abscissa is the one
        // stored.
        auto found = inVariable.mCondition == CONDITION_MIN ? std::min_element(begin, end)
                                                            : std::max_element(begin, end);
        // The iterator's distance from the start of the waveform, not of the window, is the index
        // into mX, which runs parallel to the samples.
        x = gQuassoWaves.mX[static_cast<size_t>(found - v.begin())];
    } else {
        QuassoWarning(" incorrect information for extracting XVALUE ");
        return false;
    }
    return QuassoStoreValue(name, QuassoResultName(name), x);
}

// The largest minus the smallest sample, or the mean of the samples, of the window.
bool levelWindowValue(const T_QuassoVariable &inVariable, int inSignal) {
    size_t first = 0;
    size_t last = 0;
    if (!levelWindow(inVariable, first, last))
        return false;
    const std::vector<double> &v = levelValues(inSignal);
    auto begin = v.begin() + static_cast<long>(first);
    // The extra 1 includes the window's last sample, unlike the search for an extremum in
    // levelXValue. The window is never empty here, so both iterators below can be dereferenced.
    auto end = v.begin() + static_cast<long>(last) + 1;
    auto [low, high] = std::minmax_element(begin, end);
    double value = *high - *low;
    if (inVariable.mFunction == FUNCTION_SETTLEDVALUE) {
        // A spread above DELTAVALUE only warns; the mean is still computed and stored.
        if (value > inVariable.mDeltaValue)
            QuassoMeasureWarning(LINE_OF, inVariable.mName,
                                 "In the mentionned interval, delta value is too high...");
        double sum = 0.0;
        for (auto sample = begin; sample != end; ++sample)
            sum += *sample;
        // Each sample has the same weight, whatever its distance to the next one. Samples 1.0, 1.2
        // and 1.1 have a spread of 0.2 and give 1.1.
        value = sum / static_cast<double>(end - begin);
    }
    return QuassoStoreValue(inVariable.mName, QuassoResultName(inVariable.mName), value);
}

// The reference of a settling time or overshoot given by TIMEOUT: its point and the value
// there.
bool levelTimeout(const T_QuassoVariable &inVariable, int inSignal, long &outIndex,
                  double &outValue) {
    // The index names the stored point that begins the segment, while the value is taken at the
    // timeout itself, so the two need not agree exactly.
    outIndex = QuassoPointIndex(inVariable.mTimeout);
    if (outIndex < 0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, inVariable.mName, "Timeout not reached.");
        return false;
    }
    outValue = QuassoValueAt(inSignal, outIndex, inVariable.mTimeout);
    return true;
}

// Shared by settling time and overshoot, which accept only the THRESHOLD and TIMEOUT conditions.
bool levelSyntax(const T_QuassoVariable &inVariable) {
    QuassoMeasureWarning(LINE_NOT_POSSIBLE, inVariable.mName, "Incorrect syntaxe.");
    return false;
}

// When the signal last entered the band of DELTAVALUE around its target for good.
bool levelSettlingTime(const T_QuassoVariable &inVariable, int inSignal) {
    // Works backwards: from a point that must lie in the band, it goes back to the last sample
    // outside it and computes where the signal came in between that sample and the next.
    const std::string &name = inVariable.mName;
    const std::vector<double> &v = levelValues(inSignal);
    const std::vector<double> &x = gQuassoWaves.mX;
    double target = 0.0;
    long from = 0;
    if (inVariable.mCondition == CONDITION_THRESHOLD) {
        if (!levelValue(inVariable, false, target))
            return false;
        // A threshold is judged from the waveform's last sample. With TIMEOUT the walk starts at
        // the timeout's point instead, and the signal's value there is the target.
        from = static_cast<long>(v.size()) - 1;
    } else if (inVariable.mCondition == CONDITION_TIMEOUT) {
        if (!levelTimeout(inVariable, inSignal, from, target))
            return false;
    } else {
        return levelSyntax(inVariable);
    }
    // DELTAVALUE is the full width of the band, half on each side: a target of 5 with a delta of
    // 0.2 gives 4.9 to 5.1, edges included.
    double low = target - inVariable.mDeltaValue / 2.0;
    double high = target + inVariable.mDeltaValue / 2.0;
    auto inside = [low, high](double inValue) { return inValue >= low && inValue <= high; };
    if (!inside(v[static_cast<size_t>(from)])) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name,
                             "The last point of signal is not in the template.");
        return false;
    }
    long i = from - 1;
    while (i >= 0 && inside(v[static_cast<size_t>(i)]))
        i--;
    // The signal was inside from its first sample on, so there is no moment of entry to measure.
    if (i < 0) {
        QuassoMeasureWarning(LINE_NOT_POSSIBLE, name, "The signal doesn't go out of the template.");
        return false;
    }
    auto at = static_cast<size_t>(i);
    // Sample i is outside and sample i + 1 inside, so the segment passes the edge on the side of
    // sample i. With the band 4.9 to 5.1, a sample of 5.5 followed by 5.0 is interpolated at 5.1,
    // and one of 4.0 followed by 5.0 at 4.9.
    double edge = v[at] > high ? high : low;
    double value = QuassoInterpolate(v[at], v[at + 1], edge, x[at], x[at + 1]);
    double after = 0.0;
    if (!QuassoTimeReference(inVariable.mAfter, name, true, after))
        return false;
    // A positive AFTER time becomes the origin: an entry at 2.8 with AFTER at 1.0 is stored as
    // 1.8. Otherwise the absolute abscissa is stored.
    if (after > 0.0)
        value -= after;
    return QuassoStoreValue(name, QuassoResultName(name), value);
}

// The peak up to the reference's point, less the reference.
bool levelOvershoot(const T_QuassoVariable &inVariable, int inSignal) {
    const std::string &name = inVariable.mName;
    const std::vector<double> &v = levelValues(inSignal);
    double reference = 0.0;
    long end = 0;
    if (inVariable.mCondition == CONDITION_THRESHOLD) {
        double x = 0.0;
        if (!levelValue(inVariable, false, reference))
            return false;
        // The backward search supplies only the point where the peak search ends; the crossing's
        // abscissa x is not used further.
        if (!QuassoFindLevelBackward(inSignal, reference, x, end)) {
            QuassoWarning("node '%s' not stored in output simulator file",
                          inVariable.mNode[0].c_str());
            QuassoPrint("Extraction of '%s' from simulation %d is not possible...\n", name.c_str(),
                        static_cast<int>(gQuassoSimulation));
            return false;
        }
    } else if (inVariable.mCondition == CONDITION_TIMEOUT) {
        if (!levelTimeout(inVariable, inSignal, end, reference))
            return false;
    } else {
        return levelSyntax(inVariable);
    }
    // The range starts at the first sample, and the 1 includes the sample at the end point itself.
    // Samples 0, 6, 5.5 and 5 with a reference of 5 and an end of 3 give 6 - 5 = 1.
    double peak = *std::max_element(v.begin(), v.begin() + end + 1);
    return QuassoStoreValue(name, QuassoResultName(name), peak - reference);
}

} // namespace

// Settles the reference number first, then the signal, and lets the reference clause choose the
// measurement. The result is true only when the value has been stored.
bool QuassoExtractFrequencyFamily(const T_QuassoVariable &inVariable) {
    const std::string &name = inVariable.mName;
    double reference = inVariable.mReferenceNumber;
    if (inVariable.mReferenceKind == VALUE_VARIABLE) {
        if (!QuassoLookupValue(inVariable.mReferenceVariable, reference)) {
            QuassoMeasureWarning(LINE_VARIABLE_NOT_POSSIBLE, name,
                                 "Variable '%s' not stored in parameter or extracted list",
                                 inVariable.mReferenceVariable.c_str());
            return false;
        }
        // The offset applies only to a reference given by name: a stored value of 20 with an
        // offset of -3 searches for 17. A reference given as a number is used as it stands.
        reference += inVariable.mOffset;
    }
    int signal = QuassoFindSignal(inVariable.mNode[0], MISSING_OTHER);
    if (signal < 0)
        return false;
    const std::vector<double> &v = levelValues(signal);
    double value = 0.0;
    long segment = 0;
    switch (inVariable.mReference) {
    case CLAUSE_FREQREF:
    case CLAUSE_ATX:
        return frequencyValueAt(name, signal, reference, value) && frequencyStore(name, value);
    case CLAUSE_MIN:
        // Minimum and maximum cover the whole response and ignore the reference.
        return frequencyStore(name, *std::min_element(v.begin(), v.end()));
    case CLAUSE_MAX:
        return frequencyStore(name, *std::max_element(v.begin(), v.end()));
    case CLAUSE_BANDREF:
        return frequencyBand(name, signal, reference);
    case CLAUSE_PHASREF:
    case CLAUSE_GAINREF:
        // For a gain or phase reference the function decides what is stored: FREQUENCY wants the
        // abscissa of the crossing on the node itself and falls through, while the others want the
        // node's value where the reference node crosses.
        if (inVariable.mFunction != FUNCTION_FREQUENCY)
            return frequencyAtReferenceCrossing(inVariable, signal, reference);
        [[fallthrough]];
    default:
        return frequencyCrossing(name, signal, reference, 0, value, segment) &&
               frequencyStore(name, value);
    }
}

// Finds the signal once for the whole family; the helpers rely on its index being valid. Functions
// without a case of their own are handled as overshoots.
bool QuassoExtractLevelFamily(const T_QuassoVariable &inVariable) {
    int signal = QuassoFindSignal(inVariable.mNode[0], MISSING_OTHER);
    if (signal < 0)
        return false;
    switch (inVariable.mFunction) {
    case FUNCTION_XVAL:
        return levelXValue(inVariable, signal);
    case FUNCTION_TEMPLATEAMPLI:
    case FUNCTION_SETTLEDVALUE:
        return levelWindowValue(inVariable, signal);
    case FUNCTION_SETTLINGTIME:
        return levelSettlingTime(inVariable, signal);
    default:
        return levelOvershoot(inVariable, signal);
    }
}
