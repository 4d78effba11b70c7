// Internals of the formula parser shared by the scanner, the grammar and its rule actions.
#pragma once

#include <cstdint>

#include "kernel/core/formula.h"

// Semantic value of a NUMBER token.
struct T_FormulaNumber {
    char *mText;
    double mValue;
};

// What one parse runs for, kept for its duration.
struct T_FormulaParse {
    int32_t mAnalysis;
    const char *mScope;
    const char *mText; // the formula as given, for messages
    const FormulaBinding *mBindings;
    char *mErrorBuffer;
    int32_t mErrorSize;
    Formula *mResult;
};

extern T_FormulaParse gFormulaParse;

union FORMULA_YYSTYPE;

// Scanner over a copy of the text; 0 when the copy could not be made (after a message).
int16_t formula_BeginScan(const char *inText);
void formula_EndScan();
// True once the scanner met an unexpected character or ran out of memory.
bool formula_ScanFailed();
int formula_NextToken(FORMULA_YYSTYPE *outValue);

// 0 accepted, 1 abandoned after a message, 2 parse stack exhausted.
int formula_ParseTokens();
// Writes "syntax error" and its siblings into the error buffer when it is still empty.
void formula_SyntaxError(const char *inMessage);
// Writes a message over whatever the error buffer holds.
void formula_ParseError(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// Interns a formatted text in the formula name table, creating the table on first use.
const char *formula_InternName(const char *inFormat, ...) KORVA_PRINTF(1, 2);
T_FormulaCode formula_LookupFunction(const char *inName);
// 0 V, 1 I, 2 IB, 3 IC, 4 ID, 5 IE, 6 IG, 7 IS, 8 IN, 9 any other name.
int32_t formula_LookupElectrical(const char *inName);

// Rule actions. Each takes ownership of its operands and texts, and gives null after a
// message when the parse must be abandoned.
FormulaNode *formula_BuildUnary(int32_t inCode, FormulaNode *inOperand);
FormulaNode *formula_BuildBinary(int32_t inCode, FormulaNode *inLeft, FormulaNode *inRight);
FormulaNode *formula_BuildChoice(FormulaNode *inCondition, FormulaNode *inThen,
                                 FormulaNode *inElse);
FormulaNode *formula_BuildNumber(T_FormulaNumber inNumber);
FormulaNode *formula_BuildName(char *inName);
FormulaNode *formula_BuildCall(char *inName, int inCount, FormulaNode **inArguments);
FormulaNode *formula_BuildReference(char *inFunction, char *inFirstNode, char *inSecondNode);
// The error rules of calls and references: a wrong argument count or an unknown function.
void formula_CallError(char *inName);
void formula_ReferenceError(char *inFunction);
// The start rule: the formula becomes the parse's result.
bool formula_Accept(FormulaNode *inRoot);
