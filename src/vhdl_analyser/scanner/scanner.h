// The VHDL scanner: one current token over a design file held in memory, for VHDL'87,
// VHDL'93 and VHDL-AMS, with a mark byte per source character and the compiler-off/on
// directives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vhdl_analyser/scanner/tokens.h"
#include "vhdl_analyser/vif/arena.h"

// Class bits of a character.
constexpr uint16_t kLexLetter = 0x01;
constexpr uint16_t kLexDigit = 0x02;
constexpr uint16_t kLexUnderscore = 0x04;
constexpr uint16_t kLexLineEnd = 0x08;
constexpr uint16_t kLexBlank = 0x20;
constexpr uint16_t kLexQuote = 0x40;
constexpr uint16_t kLexGraphic = 0x80;

// Mark bits of a source character.
constexpr uint8_t kLexMarkKeyword = 0x01;
constexpr uint8_t kLexMarkComment = 0x02;
constexpr uint8_t kLexMarkContinues = 0x80;

extern bool lex_Vhdl93Switch;
extern bool lex_AmsSwitch;
extern int16_t lex_TokenCode;
extern char *lex_TokenStart;
extern char *lex_Cursor;
extern int32_t lex_Line;
extern char *lex_LineStart;
extern char *lex_PreviousTokenStart;
extern char *lex_UnitTextStart;
extern uint8_t *lex_Marks;
extern uint16_t lex_Classes[256];
// Set once the end of the text has been met outside a design unit.
extern bool lex_EndOfInputFlag;
// Set while a design unit is being analysed: the end of the text then ends the file.
extern bool lex_InsideUnit;
// The based value of the last digit run.
extern int32_t lex_BasedValue;

// Takes a design file's text; the scanner keeps its own NUL-terminated copy and zeroed marks.
void lex_SetSource(const char *inText, size_t inLength);
// The same in two steps, for a reader that fills the scanner's own buffer: room for a text of
// up to that many bytes (nullptr when there is none), then the length it holds.
char *lex_PrepareSource(size_t inCapacity);
void lex_SetSourceLength(size_t inLength);
int16_t lex_Init();
void lex_InitTables();
void lex_FreeTables();
int16_t lex_NextToken();
vifRef lex_CopyTokenUpper();
vifRef lex_CopyTokenText();
vifRef lex_LexemeTextAt(const char *inStart);
// The position word of the current token: (column << 24) + line.
uint32_t lex_TokenPosition();
char lex_CheckCharacter(char inCharacter);
void lex_Advance();
void lex_AdvanceRaw();
bool lex_PragmaMatches(const char *inComment, const char *inDirective);
void lex_MarkKeyword(const char *inStart, const char *inEnd);
// Marks a comment's characters; with option -i its text after the dashes is kept.
void lex_MarkComment(char *inStart, char *inEnd);
// Keeps a comment's text while the analysis allows it: attached to the unit now, or in its
// place among the tokens of a lookahead scan.
void lex_KeepComment(char *inStart, char *inEnd);
// A vhdl_comment node of the text at the current token's position, in the declarations of the
// current region (its statements after 'begin'); nothing outside a unit's region.
void lex_AttachComment(vifRef inText);
// The end of the text: inside a unit it ends the file; else it only sets the end flag.
void lex_EndOfInput();
// The design file's text (null when none is loaded), its end, and the mark of a character.
const char *lex_SourceStart();
const char *lex_SourceEnd();
uint8_t lex_MarkAt(const char *inPoint);
// The next unit's text starts at the point: its marks move with it.
void lex_MoveUnitStart(char *inStart);
