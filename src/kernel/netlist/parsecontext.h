// What the generated scanner and grammar share with the parse contexts.
#pragma once

#include <cstdint>
#include <string>

struct T_SubcktDefinition;

// The scanner's state of one parse context.
struct T_ScanState {
    int32_t mParenDepth; // open '(' of the formula being collected
    int32_t mBraceDepth; // open '{' of the formula being collected
    int32_t mLine;       // 1 for the entry's first line
    int16_t mTable;      // word table of the words that follow: 0 case-insensitive, 1 case kept
    std::string mFormula;
};

// A number token: its interned spelling and its value.
struct T_ScannedNumber {
    const char *mText;
    double mValue;
};

// The node words of X and Z lines.
struct T_NameList {
    int32_t mCapacity;
    int32_t mCount;
    const char **mNames;
};

// A scanner over an entry text; null when it cannot be created.
void *scanner_Create(const char *inText, T_ScanState *ioState);
void scanner_Destroy(void *ioScanner);
// The rest of a parenthesised argument, up to its closing ')', is one formula token.
void scanner_EnterFormula(void *ioScanner);
void scanner_SelectTable(void *ioScanner, int16_t inTable);

// The innermost context, for the grammar's actions.
T_SubcktDefinition *netlist_CurrentDefinition();
void *netlist_CurrentCallerData();
void netlist_SetResult(void *inResult);

// How a word of a model card or .MCMOD line stands as a dispersion key.
enum T_DispersionCheck { DISPERSION_VALID, DISPERSION_BAD_DISTRIBUTION, DISPERSION_BAD_KIND };
// One word: LOT, DEV, GAUSS... and their LOT/GAUSS forms.
T_DispersionCheck netlist_CheckDispersion(const char *inWord);
// Two words written apart: LOT or DEV, then GAUSS, GAUSSIAN or UNIFORM.
T_DispersionCheck netlist_CheckDispersionPair(const char *inKind, const char *inDistribution);
