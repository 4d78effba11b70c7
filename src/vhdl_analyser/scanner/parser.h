// Token replay and lookahead over the scanner, syntax errors, and the parse driver that runs
// the design-unit rule once per unit of a design file.
#pragma once

#include <cstdint>

#include "vhdl_analyser/vif/arena.h"

// One token as the scanner left it. A kept comment read during a lookahead scan travels as a
// token of code COMMENT with its text, to be attached when the tokens are read again.
struct T_LexToken {
    int16_t mCode;
    char *mStart;
    char *mEnd;
    int32_t mLine;
    char *mLineStart;
    vifRef mComment = 0;
};

// The driver's state for the design file being analysed.
struct T_ParseState {
    bool mNoUnitYet = false;
    bool mNothingAnalysed = false;
    bool mUnitBegun = false;
    bool mEndInsideUnit = false;
    int32_t mFirstLine = 0;
    int32_t mFirstColumn = 0;
    int32_t mOffset = 0;
    int64_t mUnitLength = 0;
};

extern T_ParseState gParse;

void lex_PushPending(int16_t inCode, char *inStart, char *inEnd, int32_t inLine, char *inLineStart);
void lex_PushLookahead(int16_t inCode);
void lex_PushMarked(int16_t inCode);
int32_t lex_MarkTokens();
void lex_ReplayTokens(int32_t inMark);
void lex_UnmarkTokens();
// Called by the scanner: makes the top pending token current; false when none is pending.
bool lex_PopPending();
// Called by the scanner for every token it returns: recorded while a mark is active.
void lex_RecordToken();
void lex_ResetTokenStacks();
// During a lookahead scan, records the kept comment that spans the text as a token and gives
// true; otherwise false.
bool lex_RecordComment(vifRef inText, char *inStart, char *inEnd);

int lex_LookAheadChoiceOrRange();
int lex_LookAheadNamedAssociation();
// 1 when '=>' follows at the level of the element that starts at the current token.
int lex_LookAheadElementArrow();
int lex_LookAheadStatementKind();
// 1 when the quantity declaration that starts at the current token is a terminal aspect alone
// (no ':', 'across', 'through', 'tolerance' or ':=' before its ';').
int lex_LookAheadTerminalAspectOnly();
int lex_LookAheadLabels(void (*inLabel)(const char *inText));

// Reports the received token and the expected ones (lists ending in 0; a null list is empty;
// without lists, the single list). Fatal: inside a design file it does not come back.
void lex_SyntaxError(int16_t inReceived, const int16_t *const *inLists, int inListCount,
                     const int16_t *inSingle);

int32_t lex_CountLines(const char *inUntil);
int32_t lex_ColumnOf(const char *inPoint);

void lex_ParseDesignFile(void (*inStart)(), void (*inEnd)(), void (*inPerUnit)());
