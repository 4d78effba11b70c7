// The frame every grammar rule follows: testing, requiring and consuming the current token, the
// fatal syntax error, the language-kind checks, labels and closing names, and the frames of
// statement parts, block declarative parts and one concurrent statement.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "vhdl_analyser/scanner/tokens.h"
#include "vhdl_analyser/semantics_sm/analysis.h"

// Whether the current token is one of the codes (a list ending in 0).
bool sem_TokenIn(const int16_t *inCodes);
// The fatal syntax error at the current token, expecting the codes (a list ending in 0).
void sem_SyntaxError(const int16_t *inExpected);
// The current token must be one of the first codes or of the list (ending in 0): otherwise
// the syntax error expecting all of them.
void sem_ExpectOneOf(std::initializer_list<int16_t> inFirst, const int16_t *inMore);
// The current token must be the code: otherwise the syntax error. Expect leaves it current,
// Require consumes it.
void sem_Expect(int16_t inCode);
void sem_Require(int16_t inCode);
// The upper-cased text of the current token, a name or literal.
const char *sem_TokenText();

// Language kinds: errors that let the analysis go on.
void sem_Require93();
void sem_Reject87Syntax();
void sem_CheckClosingSubprogramKind(bool inBodyIsFunction);

// Labels and closing names (the closing identifier is the current token).
// The simple name of a statement's label, empty when it has none.
std::string sem_LabelText(vifNode inStatement);
vifNode sem_NewLabel(SymbolEntry inEntry, vifNode inConstruct);
void sem_AttachPendingLabel(vifNode inStatement);
void sem_CheckEndLabel();
void sem_CheckUnitEndLabel();
void sem_CheckClosingIdentifier(const char *inConstruct);
void sem_CheckEndStatementLabel(const char *inConstruct);
void sem_CheckLabelBeforeIf(uint32_t inPosition);
void sem_MarkPostponed();
// The current token's position becomes the current position and the end position of the node
// (of the current construct).
void sem_SetNodePositionHere(vifNode inNode);
void sem_SetCurrentPosition();
void sem_NewNameList(vifNode inNode);

// The tokens that start a block declarative item (a list ending in 0).
extern const int16_t kFrameBlockItemStarts[];

// Frames. A part is entered only when the current token can start one of its items.
bool sem_StartsConcurrentStatement();
bool sem_StartsBlockItem();
void sem_OpenDeclarationList();
void sem_BeginConcurrentStatementList();
void sem_ParseArchitectureStatementPart();
void sem_OpenBlockDeclarations();
// A subprogram body's declarations go to its own list.
void sem_OpenSubprogramDeclarations();
void sem_ParseBlockDeclarativePart();
void sem_CloseBlockDeclarations();
void sem_ParseConcurrentStatement();
// The end of the region of a block, generate statement or process: the labels and
// configuration specifications its statements left open are checked, the region closes and
// the enclosing construct's implicit declarations are current again.
void sem_CloseStatementRegion(vifNode inConstruct);
// The timeout of a wait statement: of type TIME, else (with messages) of type REAL; it becomes
// the statement's time limit.
void sem_AnalyzeTimeoutExpression(vifList &ioCandidates, vifNode inExpression, int inClass,
                                  vifNode inWait);
