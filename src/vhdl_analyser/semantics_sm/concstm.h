// Concurrent statements that start with a name: what the leading name of the statement may
// denote.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// The leading name of the statement being read, once checked: the target of a signal assignment
// (null when it is no legal target) or the analysed left side of a simultaneous statement.
struct LeadingName {
    vifNode node = kVifNullNode;
    int nameClass = NAME_ILLEGAL;
};
extern LeadingName gLeadingName;

// Look-ahead classes of a statement that starts with a name.
enum LeadingStatementKind {
    LEADING_CALL = 0,
    LEADING_SIGNAL_ASSIGNMENT = 1,
    LEADING_SIMULTANEOUS = 2,
    LEADING_SIMULTANEOUS_NULL = 3,
};

// Looks ahead to the end of the statement, sets the statement flags by its class and gives the
// class; the name mode to read the leading name in comes out too.
int concstm_ClassifyStatement(int &outMode);

// Checks the leading name as the statement's look-ahead classed it (signal-assignment target,
// simultaneous statement, else a call) by its NameClass.
void concstm_AnalyzeCallOrTarget(vifNode inName, int inClass, vifList &ioCandidates);
