// The netlist's text output: every writer puts its text through here in pieces, and a piece
// that would reach column 70 is moved to a new line behind the continuation text of the
// language being written. Design faults become error blocks in the netlist itself. The netlist
// is a sequence of sections, each opened by a switch line naming its language.
#pragma once

#include <cstdio>
#include <string>

// Continuation texts (each starting with the newline that breaks the line).
constexpr const char *kContinueHeader = "\n// ";
constexpr const char *kContinueComment = "\n//   ";
constexpr const char *kContinueSpice = "\n+ ";
constexpr const char *kContinueSpiceComment = "\n* + ";
constexpr const char *kContinueBare = "\n";
constexpr const char *kContinueModule = "\n    ";
constexpr const char *kContinueVhdlComment = "\n-- ";

enum T_BracketStyle {
    BRACKETS_NONE,
    BRACKETS_SQUARE,
    BRACKETS_PARENTHESES,
    BRACKETS_BRACES,
    BRACKETS_ANGLE
};

enum T_SectionLanguage { SECTION_NONE, SECTION_SPICE, SECTION_VERILOG, SECTION_VHDL };

struct T_NetlistText {
    FILE *mFile = nullptr;
    std::string mContinuation = kContinueBare;
    std::string mLineEnd = "\n";
    // Characters on the current line as the breaking counts them.
    size_t mColumn = 0;
    int mErrorCount = 0;
    int mLastUnconnected = 0;
    // How bus names are bracketed in the design.
    T_BracketStyle mBracketStyle = BRACKETS_NONE;
    // The language of the last switch line written.
    T_SectionLanguage mSection = SECTION_NONE;
    // The errno of the first write that failed, 0 while every write succeeded.
    int mWriteError = 0;
};

extern T_NetlistText gNetlistText;

// Starts the text of a netlist on an open file: column, counters, section and the failure
// mark start afresh; the bracket style stays.
void OpenNetlistText(FILE *inFile);
// The bracket style of the environment's "RetainParentheses" text: the first of "[", "(",
// "{", "<" that it holds; none without any.
T_BracketStyle BracketStyleFromText(const std::string &inText);

// The continuation and line end of a construct, saved to be restored when it ends.
struct T_TextFrame {
    std::string mContinuation;
    std::string mLineEnd;
};
T_TextFrame SaveTextFrame();
void RestoreTextFrame(const T_TextFrame &inFrame);
void SetContinuation(const char *inContinuation);
void SetLineEnd(const char *inLineEnd);

// Formats one piece in full and writes it, breaking the line before it when it would reach
// column 70.
void WritePiece(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
void EndLine();
// Writes an error block ("* ERROR: " and the message) and counts it; the writer then goes on
// with its line.
void ReportError(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
// Writes the switch line of the language unless its section is the current one, and makes the
// language's continuation current.
void EnterSection(T_SectionLanguage inSection);
// The same, also when the section is the current one.
void SwitchSection(T_SectionLanguage inSection);
