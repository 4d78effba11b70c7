// The choices of a case statement: each read and checked against the selector, then sorted into
// the statement's alternatives, one per stretch of selector values, which together cover every
// value (the others alternative standing in for the stretches no choice names).
#pragma once

#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

struct CaseChoice {
    int64_t low = 0;
    int64_t high = 0;
    std::string text; // a string choice's literal
    vifNode owner = kVifNullNode;
    uint32_t position = 0;
};

struct CaseChoices {
    vifNode selector = kVifNullNode;
    vifNode expected = kVifNullNode; // the selector's constraint; null when it has no type
    bool isString = false;
    // Discrete: the values the choices must cover. String: the number of element values and
    // the length, whose power is the number of strings.
    int64_t low = 0;
    int64_t high = -1;
    int64_t elementCount = 0;
    int64_t length = 0;
    std::vector<CaseChoice> choices;
    vifNode others = kVifNullNode;
    // The alternatives are the waveform alternatives of a selected signal assignment.
    bool selected = false;
    // A choice after others has been reported.
    bool othersReported = false;
};

// The selector (analysed, possibly null) decides what the choices must be.
void casestm_BeginChoices(CaseChoices &outChoices, vifNode inSelector);
// The alternative node an alternative of the written choices gets.
vifNode casestm_NewAlternative(const CaseChoices &inChoices, bool inOthers);
// One choice from the current token (not 'others') for the alternative.
void casestm_ParseChoice(CaseChoices &ioChoices, vifNode inOwner);
// choice { | choice } of the alternative, an others alternative when inOthers ('others' was
// its first token); a choice after an others alternative is reported once.
void casestm_ParseChoices(CaseChoices &ioChoices, vifNode inAlternative, bool inOthers);
// The checks of the whole set, and the alternatives in the order of their values.
vifList casestm_EndChoices(CaseChoices &ioChoices, uint32_t inPosition);
