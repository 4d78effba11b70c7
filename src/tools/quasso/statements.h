// The statements of the .EXTRACTION section: each names a variable, the measurement that gives
// it (a function word) and the clauses of that measurement, and becomes one variable record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/quasso/text.h"

enum T_QuassoFunction {
    FUNCTION_NONE,
    FUNCTION_FALLTIME,
    FUNCTION_RISETIME,
    FUNCTION_PD_R_R,
    FUNCTION_TP_H_H,
    FUNCTION_PD_R_F,
    FUNCTION_TP_H_L,
    FUNCTION_PD_F_F,
    FUNCTION_TP_L_L,
    FUNCTION_PD_F_R,
    FUNCTION_TP_L_H,
    FUNCTION_MINIMUM,
    FUNCTION_MAXIMUM,
    FUNCTION_INTEGR,
    FUNCTION_GAIN,
    FUNCTION_FREQUENCY,
    FUNCTION_PHASIS,
    FUNCTION_NOISE,
    FUNCTION_YVAL,
    FUNCTION_XVAL,
    FUNCTION_TEMPLATEAMPLI,
    FUNCTION_SETTLINGTIME,
    FUNCTION_SETTLEDVALUE,
    FUNCTION_OVERSHOOT,
    FUNCTION_OPERATPOINT,
    FUNCTION_POWERCONSO,
};

enum T_QuassoClause {
    CLAUSE_NONE,
    CLAUSE_NODE,
    CLAUSE_LOWLEVEL,
    CLAUSE_HIGHLEVEL,
    CLAUSE_THRESHOLD,
    CLAUSE_AFTER,
    CLAUSE_BEFORE,
    CLAUSE_FROM,
    CLAUSE_TO,
    CLAUSE_NODEREF,
    CLAUSE_GAINREF,
    CLAUSE_FREQREF,
    CLAUSE_BANDREF,
    CLAUSE_PHASREF,
    CLAUSE_NOISEREF,
    CLAUSE_ELEMREF,
    CLAUSE_ATX,
    CLAUSE_ATY,
    CLAUSE_OCCUR,
    CLAUSE_EXTREMUM,
    CLAUSE_MIN,
    CLAUSE_MAX,
    CLAUSE_DELTAVALUE,
    CLAUSE_TIMEOUT,
    CLAUSE_RISINGEDGE,
    CLAUSE_FALLINGEDGE,
    CLAUSE_SIMUL,
};

enum T_QuassoFamily { FAMILY_NONE, FAMILY_TIME, FAMILY_FREQUENCY, FAMILY_LEVEL };

// The function word's code (0 for a word that is none) and the family of a code.
T_QuassoFunction QuassoFunctionCode(const std::string &inUpperWord);
T_QuassoFamily QuassoFamilyOf(int inFunction);
// The clause word's code, abbreviations included (0 for a word that is none).
T_QuassoClause QuassoClauseCode(const std::string &inUpperWord);

// The level texts of a node: numbers with scale suffixes, percentages of the parameter VA, or
// names of values, as written.
struct T_QuassoLevels {
    std::string mLow = "%10";
    std::string mHigh = "%90";
    std::string mThreshold = "%50";
};

// An AFTER or BEFORE time.
enum T_QuassoTimeKind { TIME_NUMBER = 1, TIME_VARIABLE = 2, TIME_EVENT = 3, TIME_ABSENT = 4 };

struct T_QuassoTime {
    T_QuassoTimeKind mKind = TIME_ABSENT;
    double mNumber = 0.0;
    std::string mVariable;
    // TIME_EVENT: the threshold time of the ordinal-th rising (R) or falling (F) edge.
    int32_t mOrdinal = 0;
    char mEdge = 0;
    std::string mNode;
    T_QuassoLevels mLevels;
};

// How the level family finds its abscissa or its band: the last of these clauses counts.
enum T_QuassoCondition {
    CONDITION_NONE = 0,
    CONDITION_THRESHOLD = CLAUSE_THRESHOLD,
    CONDITION_OCCUR = CLAUSE_OCCUR,
    CONDITION_MIN = CLAUSE_MIN,
    CONDITION_MAX = CLAUSE_MAX,
    CONDITION_TIMEOUT = CLAUSE_TIMEOUT,
};

// Level-family modes: XVAL in a window after AFTER, the OCCUR-th crossing without AFTER, and
// the EXTREMUM (or OCCUR with AFTER) form.
enum T_QuassoLevelMode { MODE_WINDOW = 3, MODE_NONE = 4, MODE_OCCUR = 7, MODE_EXTREMUM = 8 };

// A value given as a number or as the name of a parameter or extracted value.
enum T_QuassoValueKind { VALUE_NONE = 0, VALUE_NUMBER = 1, VALUE_VARIABLE = 2 };

// One extraction variable; the fields of its family are set.
struct T_QuassoVariable {
    std::string mName; // upper-cased
    T_QuassoFunction mFunction = FUNCTION_NONE;
    long mLine = 0; // of the statement's first line
    // The node, or the FROM and TO nodes, upper-cased, with their levels (time family).
    std::string mNode[2];
    T_QuassoLevels mLevels[2];
    // Empty: every simulation of the information file.
    std::vector<int32_t> mSimulations;
    T_QuassoTime mAfter;
    T_QuassoTime mBefore;
    // Frequency family: the reference clause (a code of T_QuassoClause, CLAUSE_MIN or
    // CLAUSE_MAX for EXTREMUM), its value and offset, and the reference node.
    T_QuassoClause mReference = CLAUSE_NONE;
    std::string mReferenceNode;
    T_QuassoValueKind mReferenceKind = VALUE_NONE;
    double mReferenceNumber = 0.0;
    std::string mReferenceVariable;
    double mOffset = 0.0;
    // Level family.
    T_QuassoLevelMode mMode = MODE_NONE;
    T_QuassoCondition mCondition = CONDITION_NONE;
    double mDeltaValue = 0.0;
    bool mHasDeltaValue = false;
    double mTimeout = 0.0;
    int32_t mOccur = 0;
    // The ATY value or the THRESHOLD value, as written.
    T_QuassoValueKind mLevelKind = VALUE_NONE;
    std::string mLevelText;
};

// Parses the .EXTRACTION section into records in statement order; false after the first
// error. A statement that measures nothing is warned about and left out.
bool QuassoParseExtraction(T_QuassoText &ioCommand, std::vector<T_QuassoVariable> &outVariables);

// True when the variable is extracted from the simulation (an empty list takes all).
bool QuassoAppliesTo(const T_QuassoVariable &inVariable, int32_t inSimulation);
