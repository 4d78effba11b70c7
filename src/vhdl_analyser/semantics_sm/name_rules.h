// The grammar rules of names and expressions. Every rule takes the caller's scratch list (it
// receives the candidate declarations while the result is still a set of interpretations), the
// result node (null before) and a word holding the caller's NameMode on entry and the resulting
// NameClass on return; a class of 2 or less means an error was reported and the remaining tokens
// are read without analysis. A rule returns on the first token after what it read.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Names and parentheses nest at most this deep: deeper text ends the file with a fatal message
// instead of overflowing the stack.
constexpr int32_t kMaxNameNesting = 400;

vifList sem_NewScratchList();
void sem_FreeScratchList(vifList &ioList);

void sem_ParseName(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseNameList(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseRelation(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseShiftExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseSimpleExpression(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseTerm(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParseFactor(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
void sem_ParsePrimary(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
// A '(' primary: a parenthesised expression, or an aggregate left provisional until its type is
// known.
void sem_ParseAggregateOrParenthesized(vifList &ioCandidates, vifNode &ioNode, int &ioModeClass);
// The tokens that start an expression (a list ending in 0).
extern const int16_t kSemExpressionStarts[];
// Whether the current token can start an expression (a sign included) or a factor (no sign).
bool sem_StartsExpression();
bool sem_StartsFactor();

// Counts one level of nesting for the scope of the guard; too deep is fatal.
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
};
