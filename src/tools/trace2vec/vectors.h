// The converting half of trace2vec: the configured signals expanded into bit columns, found in
// the history, strobed once per period and written as one vector line per period.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/trace2vec/configuration.h"

struct StrobeColumn {
    std::string mName;
    long mHistoryIndex = -1;
    long mControlIndex = -1;
    int mDirection = 0;
    bool mBidirectional = false;
    bool mFound = false;
    long mOffset = 0;
    // History values "0", "1", "2" (unknown), "3" (high impedance); 0 before the first change.
    char mCurrent = 0;
    char mSampled = 0;
    char mPrevious = 0;
    bool mIsSampled = false;
};

struct ControlSignal {
    std::string mName;
    int mPolarity = 0;
    long mHistoryIndex = -1;
    bool mFound = false;
    char mCurrent = 0;
};

struct T_Trace2VecColumns {
    std::vector<StrobeColumn> mColumns;
    std::vector<ControlSignal> mControls;
    // Columns of each group, in order.
    std::vector<long> mGroupColumns;
};

// The columns of the signals (a bus of width w gives NAME[w-1] down to NAME[0]), the control
// signals of the bidirectional ones and the columns of each group, whose sum must be
// .SIGNAL_COLUMNS; false after the message.
bool Trace2VecMakeColumns(const T_Trace2VecConfiguration &inConfiguration,
                          T_Trace2VecColumns &outColumns);

// Reads the history from its start and writes the vector lines; false after the message.
bool Trace2VecConvert(const T_Trace2VecConfiguration &inConfiguration,
                      T_Trace2VecColumns &ioColumns, FILE *ioHistory, FILE *ioVectors);

// The character of a column: 0 or 1, x for an unknown output, z for an unknown or high
// impedance input; a bidirectional column follows its control signal.
char Trace2VecColumnCharacter(const StrobeColumn &inColumn,
                              const std::vector<ControlSignal> &inControls);
