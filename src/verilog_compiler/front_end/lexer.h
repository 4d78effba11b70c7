// The lexer: turns the text of the design files into the token stream that the parser pulls one
// token at a time. It carries the preprocessor inside it (preprocessor.h): directives, macro
// uses and conditional compilation are carried out by its rules before any token reaches the
// parser. It reads from a stack of inputs: the design file the session hands out, the files of
// "`include" directives, and the texts of expanded macros; at the end of a design file it asks
// the session for the next one, so one scan covers every queued design file.
//
// One lexer serves the run and its state is process-wide; one scan runs at a time:
//     if (V2K_BeginScan(session)) {
//         V2K_TokenValue value;
//         while (int token = V2K_Lex(&value)) { ... }
//         V2K_EndScan();
//     }
// The parser takes the position of a token from V2K_LexLine and the session's current file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "verilog_compiler/front_end/tokens.h"

class V2K_Session;

// Starts a scan of the session's queued design files: the first readable one is opened, the
// keywords of the session's language mode are entered, the parse-ok flag is set and the line
// is 1. False when no design file could be opened (nothing to scan; V2K_EndScan is not needed).
bool V2K_BeginScan(V2K_Session &ioSession);
// Closes every input still open and forgets the scanner's buffers and start state; a parse
// that stops early (a syntax error) ends its scan here too.
void V2K_EndScan();

// The next token's code (tokens.h); 0 at the end of all input. Writes the token's value into
// the word (see V2K_TokenValueKind) and leaves it alone for tokens that carry nothing.
int V2K_Lex(V2K_TokenValue *ioValue);
// The text of the last token as written: the lexeme, a string literal with its quotes, an
// escaped name without its final white space. Error messages show it.
const char *V2K_LexText();
// The line of the scanning position, which is the line of the token just returned.
int32_t V2K_LexLine();
// The line on which the last lexeme began (a directive's lexeme may span lines).
int32_t V2K_LexemeLine();
void V2K_SetLexLine(int32_t inLine);

// Tells the lexer which names are disciplines: a name the test holds for is scanned as
// DISCIPLINE_ID, every other name as IDENTIFIER. The parser registers the lookup in the
// outermost scope; without one every name is an identifier.
using V2K_DisciplineTest = bool (*)(const char *inInternedName);
void V2K_SetDisciplineTest(V2K_DisciplineTest inTest);

// Input services for the preprocessor's routines, which read the rest of a directive, a macro
// call's arguments or a false branch straight from the lexer's input.
//
// The next character of the current input, -1 at its end (the input is not left: see
// V2K_EndOfInput). A line feed read from a file counts a line.
int V2K_LexInput();
// Puts a character back to be read again; a line feed put back uncounts its line.
void V2K_LexUnput(int inCharacter);
// Pushes an open file as the innermost input, at line 1; the lexer closes it at its end.
void V2K_PushFileInput(FILE *inStream);
// Pushes a copy of the text as the innermost input: the lexer scans it next and goes on after
// the text that was being scanned when it ends. Its line feeds count no lines: they were
// counted where the text was read.
void V2K_PushTextInput(const char *inText, size_t inLength);
// Open text inputs (macro expansions nested in one another).
int32_t V2K_TextInputDepth();
// Drops every text input above the innermost file, when an expansion has to be given up.
void V2K_AbandonTextInputs();
// True when the current input is a text input.
bool V2K_InTextInput();
// The end of the current input: it is closed, and the scan goes on in the input below it, in
// the including file or in the next design file. True when all input has ended (an open
// conditional is then reported).
bool V2K_EndOfInput();
