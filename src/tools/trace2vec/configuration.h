// The configuration file of trace2vec: the signals to strobe (.INPUTS and .OUTPUTS sections)
// with their widths, offsets and control signals, their groups, the strobing period and the
// layout of a vector line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct SignalSpec {
    std::string mName;
    long mWidth = 1;
    int mDirection = 0; // 0: an input of the device under test (.INPUTS), 1: an output
    bool mBidirectional = false;
    int mControlPolarity = 0;
    long mOffset = 0;
    std::string mControlName;
};

struct T_Trace2VecConfiguration {
    // Between its double quotes; the rest of the .SEQUENCE_FORMAT line.
    std::string mSequenceFormat = "\"'nseq' 'list'\"";
    long mDefaultOffset = 0;
    long mPeriod = 0;
    long mSignalColumns = 0;
    // Both sections together, in file order.
    std::vector<SignalSpec> mSignals;
    // The number of signals of each group, in order.
    std::vector<long> mGroups;
};

// The counting pass: the groups of the (at most two) sections, and the form of their signal
// lines. False after the message.
bool Trace2VecCountSignals(FILE *ioFile, std::vector<long> &outGroups);

enum T_Trace2VecRead { CONFIGURATION_READ, CONFIGURATION_FAULTY, CONFIGURATION_STOPPED };

// The full pass: keywords and signals. FAULTY after the message of the line (the caller adds
// its own), STOPPED after a message that ends the run alone.
T_Trace2VecRead Trace2VecReadConfiguration(FILE *ioFile, T_Trace2VecConfiguration &ioConfiguration);

// Both passes and the checks of the period; false after the messages.
bool Trace2VecConfigure(FILE *ioFile, T_Trace2VecConfiguration &outConfiguration);
