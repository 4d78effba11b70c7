/*
 * Turns a text history of signal changes into vector lines, one per period, with one character per
 * signal bit. Trace2VecMakeColumns comes first: it expands the configured signals into columns and
 * control signals. Trace2VecConvert then rewinds the history, ties column and control names to
 * history positions, and applies one change line at a time to the shared T_Trace2VecColumns. When
 * a window of one period is complete, vectorsLine lays the sampled values out as the sequence
 * format asks. A failing step reports its own message and returns false, which the callers pass up
 * without a second message.
 */
#include "tools/trace2vec/vectors.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <unordered_map>

#include "tools/trace2vec/report.h"

namespace {

// Times are compared at 128 bits: window ends and strobe times never wrap, whatever the
// history's times and the configured period and offsets.
using T_Time = __int128;

// The history's changes, reached by signal position.
struct T_History {
    // The caller opened this file and keeps it; nothing here closes it.
    FILE *mFile;
    // Maps a history position to indexes into the column list. It holds a list because several
    // columns may carry the same name and then share one position.
    std::unordered_map<long, std::vector<size_t>> mColumns;
    std::unordered_map<long, std::vector<size_t>> mControls;
};

// One change line, kept between windows: a change read too early for the current window waits here
// until its own window comes.
struct T_Change {
    T_Time mTime = 0;
    std::vector<std::pair<long, char>> mValues;
};

// Returns false so that a reader can report the fault and fail in a single return statement.
bool vectorsHistoryFault(const std::string &inLine) {
    Trace2VecError("incorrect his file format\n%s", inLine.c_str());
    return false;
}

// The next white-space-delimited word; false at the end of the file.
bool vectorsWord(FILE *ioFile, std::string &outWord) {
    outWord.clear();
    int character;
    while ((character = getc(ioFile)) != EOF && isspace(character))
        ;
    for (; character != EOF && !isspace(character); character = getc(ioFile))
        outWord += static_cast<char>(character);
    // The delimiter goes back into the stream. After the last signal name the line reader thus
    // starts at the rest of the header line, usually empty and skipped, and not inside the first
    // change line.
    if (character != EOF)
        ungetc(character, ioFile);
    return !outWord.empty();
}

// A whole word of decimal digits.
bool vectorsNumber(const std::string &inWord, unsigned long long &outValue) {
    // strtoull would also accept leading blanks and a sign, and would turn "-1" into a huge value,
    // so the first character has to be a digit.
    if (inWord.empty() || !isdigit(static_cast<unsigned char>(inWord[0])))
        return false;
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a failed conversion.
    errno = 0;
    outValue = strtoull(inWord.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// The next change line: its time and its (position, value) pairs; false at the end of the file,
// with outFaulty set when a line does not read.
bool vectorsChange(FILE *ioFile, T_Change &outChange, bool &outFaulty) {
    outFaulty = false;
    std::string line;
    while (Trace2VecReadLine(ioFile, line)) {
        std::vector<std::string> words;
        size_t at = 0;
        // For the last word the search for its end gives npos: substr then takes the rest of the
        // line, and the next search from npos ends the loop.
        while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
            size_t end = line.find_first_of(" \t", at);
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        if (words.empty())
            continue;
        unsigned long long time = 0;
        // A time followed by pairs makes an odd number of words: "120 4 1 7 0" has five and sets
        // positions 4 and 7 at time 120. A time alone is accepted as a change without values.
        if (!vectorsNumber(words[0], time) || words.size() % 2 == 0) {
            outFaulty = true;
            return vectorsHistoryFault(line);
        }
        outChange.mTime = time;
        outChange.mValues.clear();
        for (size_t i = 1; i + 1 < words.size(); i += 2) {
            unsigned long long position = 0;
            // Positions are kept as long, so a number above LONG_MAX is refused before the cast.
            if (!vectorsNumber(words[i], position) || position > LONG_MAX) {
                outFaulty = true;
                return vectorsHistoryFault(line);
            }
            // Just the first character of the value word is kept.
            outChange.mValues.emplace_back(static_cast<long>(position), words[i + 1][0]);
        }
        return true;
    }
    return false;
}

// Gives every column (or control signal) the history position of its name.
template <typename T>
bool vectorsFind(std::vector<T> &ioItems, const std::unordered_map<std::string, long> &inPositions,
                 const char *inWhat, std::unordered_map<long, std::vector<size_t>> &outByPosition) {
    // Stops at the first name the history lacks, so a failure can leave earlier items already
    // matched.
    for (size_t i = 0; i < ioItems.size(); i++) {
        auto found = inPositions.find(ioItems[i].mName);
        if (found == inPositions.end()) {
            Trace2VecError("unknown %s '%s'", inWhat, ioItems[i].mName.c_str());
            return false;
        }
        ioItems[i].mHistoryIndex = found->second;
        ioItems[i].mFound = true;
        outByPosition[found->second].push_back(i);
    }
    return true;
}

// The first line's three numbers and the signal names: each column and control signal finds
// the position of its name (case counts).
bool vectorsSelect(T_Trace2VecColumns &ioColumns, T_History &ioHistory) {
    std::string word;
    unsigned long long count = 0;
    // The first two words are read past without a check of their content; after the loop the word
    // holds the third, the number of names that follow.
    for (int i = 0; i < 3; i++) {
        if (!vectorsWord(ioHistory.mFile, word))
            return vectorsHistoryFault(word);
    }
    if (!vectorsNumber(word, count) || count > LONG_MAX)
        return vectorsHistoryFault(word);
    std::unordered_map<std::string, long> positions;
    for (long position = 0; position < static_cast<long>(count); position++) {
        if (!vectorsWord(ioHistory.mFile, word))
            return vectorsHistoryFault(word);
        // When the history lists a name twice, the later position replaces the earlier one.
        positions[word] = position;
    }
    return vectorsFind(ioColumns.mColumns, positions, "signal", ioHistory.mColumns) &&
           vectorsFind(ioColumns.mControls, positions, "control signal", ioHistory.mControls);
}

// Makes the change current and keeps the state just before it. The previous value of every column
// is refreshed first, even of those the change does not mention, because a strobe that fell before
// this change reads mPrevious. Control signals have no previous value: a line uses their level as
// it stands when the line is written.
void vectorsApply(const T_Change &inChange, T_Trace2VecColumns &ioColumns,
                  const T_History &inHistory) {
    for (StrobeColumn &column : ioColumns.mColumns)
        column.mPrevious = column.mCurrent;
    for (const auto &[position, value] : inChange.mValues) {
        auto columns = inHistory.mColumns.find(position);
        if (columns != inHistory.mColumns.end()) {
            for (size_t c : columns->second)
                ioColumns.mColumns[c].mCurrent = value;
        }
        auto controls = inHistory.mControls.find(position);
        if (controls != inHistory.mControls.end()) {
            for (size_t c : controls->second)
                ioColumns.mControls[c].mCurrent = value;
        }
    }
}

// A value that is neither 0 nor 1 becomes x for direction 1 and z otherwise; a column that has had
// no change yet gives x in both directions.
char vectorsPlain(char inValue, int inDirection) {
    if (inValue == '0' || inValue == '1')
        return inValue;
    if (inValue == 0)
        return 'x';
    return inDirection == 1 ? 'x' : 'z';
}

// One vector line as the sequence format lays it out; the count moves on at 'list'.
void vectorsLine(const T_Trace2VecConfiguration &inConfiguration,
                 const T_Trace2VecColumns &inColumns, long long &ioCount, FILE *ioVectors) {
    const std::string &format = inConfiguration.mSequenceFormat;
    std::string line;
    char number[32];
    // The first character is the opening quote.
    for (size_t i = 1; i < format.size();) {
        // Only a quote in the last position closes the format; one further inside is copied like
        // other text.
        if (format[i] == '"' && i + 1 == format.size())
            break;
        if (format.compare(i, 6, "'tseq'") == 0) {
            // The product is taken unsigned, where overflow wraps and is defined. The count is the
            // one before this line if 'tseq' stands ahead of 'list': with period 100 the lines
            // then show 0, 100, 200; after 'list' they show 100, 200, 300.
            unsigned long long time = static_cast<unsigned long long>(inConfiguration.mPeriod) *
                                      static_cast<unsigned long long>(ioCount);
            snprintf(number, sizeof number, "%9lld", static_cast<long long>(time));
            line += number;
            i += 6;
        } else if (format.compare(i, 6, "'nseq'") == 0) {
            snprintf(number, sizeof number, "%9lld", ioCount);
            line += number;
            i += 6;
        } else if (format.compare(i, 6, "'list'") == 0) {
            ioCount++;
            size_t group = 0;
            long inGroup = 0;
            const std::vector<StrobeColumn> &columns = inColumns.mColumns;
            for (size_t c = 0; c < columns.size(); c++) {
                line += Trace2VecColumnCharacter(columns[c], inColumns.mControls);
                // A blank after each group but the last.
                if (group < inColumns.mGroupColumns.size() &&
                    ++inGroup == inColumns.mGroupColumns[group]) {
                    group++;
                    inGroup = 0;
                    if (c + 1 < columns.size())
                        line += ' ';
                }
            }
            i += 6;
        } else {
            line += format[i++];
        }
    }
    line += '\n';
    fputs(line.c_str(), ioVectors);
}

} // namespace

bool Trace2VecMakeColumns(const T_Trace2VecConfiguration &inConfiguration,
                          T_Trace2VecColumns &outColumns) {
    outColumns = T_Trace2VecColumns();
    // The widths are added up before any column is made: they must come to .SIGNAL_COLUMNS.
    long total = 0;
    // Runs on across the groups, since each group takes its signals from where the one before
    // stopped. Groups {2, 1} over widths 1, 4, 1 give group columns {5, 1} and a total of 6.
    size_t next = 0;
    bool counted = true;
    for (long signals : inConfiguration.mGroups) {
        long columns = 0;
        for (long s = 0; s < signals && next < inConfiguration.mSignals.size(); s++)
            counted = counted && !__builtin_add_overflow(
                                     columns, inConfiguration.mSignals[next++].mWidth, &columns);
        outColumns.mGroupColumns.push_back(columns);
        counted = counted && !__builtin_add_overflow(total, columns, &total);
    }
    // Refuses a sum that overflowed, signals that belong to no group, and a total that differs
    // from the configured one.
    if (!counted || next != inConfiguration.mSignals.size() ||
        total != inConfiguration.mSignalColumns) {
        Trace2VecError("incorrect configuration file format (incorrect signal count)");
        return false;
    }
    // The total comes from the configuration and may be too large to hold; reserving it here turns
    // that into a message before any column is built.
    try {
        outColumns.mColumns.reserve(static_cast<size_t>(total));
    } catch (const std::exception &) {
        Trace2VecError("unable to allocate %ld selected signals (out of memory)", total);
        return false;
    }
    for (const SignalSpec &signal : inConfiguration.mSignals) {
        StrobeColumn column;
        column.mDirection = signal.mDirection;
        column.mBidirectional = signal.mBidirectional;
        column.mOffset = signal.mOffset;
        // Each bidirectional signal gets its own control entry, even if two name the same control;
        // all bits of the signal share that entry's index.
        if (signal.mBidirectional) {
            column.mControlIndex = static_cast<long>(outColumns.mControls.size());
            ControlSignal control;
            control.mName = signal.mControlName;
            control.mPolarity = signal.mControlPolarity;
            outColumns.mControls.push_back(control);
        }
        // Highest bit first, which is also the order of the characters in the vector line. One
        // column object is reused, and only its name changes from bit to bit.
        for (long bit = signal.mWidth - 1; bit >= 0; bit--) {
            column.mName =
                signal.mWidth == 1 ? signal.mName : signal.mName + "[" + std::to_string(bit) + "]";
            outColumns.mColumns.push_back(column);
        }
    }
    return true;
}

char Trace2VecColumnCharacter(const StrobeColumn &inColumn,
                              const std::vector<ControlSignal> &inControls) {
    if (!inColumn.mBidirectional)
        return vectorsPlain(inColumn.mSampled, inColumn.mDirection);
    const ControlSignal &control = inControls[static_cast<size_t>(inColumn.mControlIndex)];
    // With polarity 1 and the control at '1', the direction 1 column shows the pin's value and the
    // direction 0 column shows z. With the control at '0', the direction 0 column shows the value
    // and the direction 1 column shows x.
    char driving = control.mPolarity == 1 ? '1' : '0';
    char other = control.mPolarity == 1 ? '0' : '1';
    // The control's level decides which of the pin's two columns carries its value.
    if (control.mCurrent == driving)
        return inColumn.mDirection == 1 ? vectorsPlain(inColumn.mSampled, 1) : 'z';
    if (control.mCurrent == other)
        return inColumn.mDirection == 0 ? vectorsPlain(inColumn.mSampled, 0) : 'x';
    // The control is neither 0 nor 1, or has not changed yet, so neither column can claim the pin.
    return 'x';
}

// Expects columns fresh from Trace2VecMakeColumns, with no values from an earlier run, and a
// positive period: the windows advance by it, and the loop ends only when the history runs out or
// does not read.
bool Trace2VecConvert(const T_Trace2VecConfiguration &inConfiguration,
                      T_Trace2VecColumns &ioColumns, FILE *ioHistory, FILE *ioVectors) {
    if (ioColumns.mColumns.empty()) {
        Trace2VecError("incorrect configuration file format (incorrect signal count)");
        return false;
    }
    rewind(ioHistory);
    T_History history = {ioHistory, {}, {}};
    if (!vectorsSelect(ioColumns, history))
        return false;
    T_Change change;
    bool faulty = false;
    // A history without any change line is a fault too, but a line that did not read has already
    // been reported.
    if (!vectorsChange(ioHistory, change, faulty))
        return faulty ? false : vectorsHistoryFault("");
    vectorsApply(change, ioColumns, history);
    // Previous is set equal to current so that a strobe ahead of the first change takes that
    // change's values instead of an unset one.
    for (StrobeColumn &column : ioColumns.mColumns)
        column.mSampled = column.mPrevious = column.mCurrent;
    T_Time period = inConfiguration.mPeriod;
    T_Time start = 0;
    T_Time end = period;
    long long count = 0;
    bool first = true;
    // One line per window [start, end): each column is strobed at start + its offset, taking
    // the value after a change at that time, or the value before the first change after it.
    while (true) {
        for (StrobeColumn &column : ioColumns.mColumns)
            column.mIsSampled = false;
        while (change.mTime < end) {
            // The first change was already applied before the loop.
            if (!first)
                vectorsApply(change, ioColumns, history);
            first = false;
            for (StrobeColumn &column : ioColumns.mColumns) {
                T_Time strobe = start + column.mOffset;
                // A strobe later than this change has to wait, as another change may still come
                // before it. With period 100, offset 40 and changes at 10 and 60, the change at 10
                // is passed over and the one at 60 samples the previous value, the one set at 10.
                // A change at exactly 40 would give its own new value.
                if (column.mIsSampled || strobe > change.mTime)
                    continue;
                column.mSampled = strobe == change.mTime ? column.mCurrent : column.mPrevious;
                column.mIsSampled = true;
            }
            if (!vectorsChange(ioHistory, change, faulty)) {
                if (faulty)
                    return false;
                // The last window is unfinished: columns not strobed yet keep their value.
                vectorsLine(inConfiguration, ioColumns, count, ioVectors);
                return true;
            }
        }
        // These strobes met no change at or after them within the window, so the value after the
        // last applied change still holds.
        for (StrobeColumn &column : ioColumns.mColumns) {
            if (!column.mIsSampled)
                column.mSampled = column.mCurrent;
        }
        vectorsLine(inConfiguration, ioColumns, count, ioVectors);
        start += period;
        end += period;
    }
}
