// Reading the tool's text files: lines with their numbers, words, numbers with scale
// suffixes, sections of the command file and its statement lines.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// A line holds at most 1,023 characters with its line end.
constexpr int kQuassoLineSize = 1024;

// A text file being read, with the name and the line number that its messages quote.
struct T_QuassoText {
    FILE *mFile = nullptr;
    std::string mName;
    long mLine = 0;
};

// Opens a regular file for reading; false (nothing reported) when it cannot be opened.
bool QuassoOpenText(const std::string &inPath, T_QuassoText &outText);
void QuassoCloseText(T_QuassoText &ioText);
// Back to the first line, with the line count at 0.
void QuassoRewind(T_QuassoText &ioText);

enum T_QuassoFileRead { FILE_READ, FILE_MISSING, FILE_EMPTY, FILE_FAILED };

// Reads a whole file, handing each line without its leading blanks to inLine, which may read
// further lines of the text and returns false (after its message) to stop. The file could not
// be opened, was empty, or a line failed (FILE_FAILED: reported).
T_QuassoFileRead
QuassoReadFile(const std::string &inPath,
               const std::function<bool(T_QuassoText &ioText, const std::string &inLine)> &inLine);

enum T_QuassoRead { READ_LINE, READ_END, READ_FAILED };

// Reads the next line with its line end (a carriage return before it dropped) and counts it.
// A line too long or a read error is reported and gives READ_FAILED.
T_QuassoRead QuassoReadLine(T_QuassoText &ioText, std::string &outLine);
// Reads lines up to one that is neither empty nor a comment (";" or "*" first): the line as
// read and without its leading blanks.
T_QuassoRead QuassoReadStatementLine(T_QuassoText &ioText, std::string &outRaw,
                                     std::string &outStripped);

// Where a word ends besides blanks, tabs, line ends and the end of the text.
enum T_QuassoWordStop {
    WORD_PLAIN,
    WORD_BEFORE_BRACE,      // "{" and "}"
    WORD_BEFORE_ASSIGNMENT, // "="
    WORD_BEFORE_SIGN,       // "+" and "-"
    WORD_NAME,              // "=", "{" and "}": names and values of extraction statements
};

// Takes the next word out of the line, which keeps the rest from the stop character on.
std::string QuassoReadWord(std::string &ioLine, T_QuassoWordStop inStop = WORD_PLAIN);
// The first two plain words, the line unchanged.
void QuassoPeekWords(const std::string &inLine, std::string &outFirst, std::string &outSecond);
// The first plain word of the line, upper-cased.
std::string QuassoFirstWordUpper(const std::string &inLine);

void QuassoStripLeading(std::string &ioText);
// Removes leading and trailing blanks, tabs and line ends.
void QuassoTrim(std::string &ioText);
// Removes trailing blanks, tabs and line ends, and puts one line end back when there was one.
void QuassoStripTrailing(std::string &ioText);
void QuassoUpper(std::string &ioText);
// Numbers may be written with a decimal comma.
void QuassoDecimalComma(std::string &ioText);
// True for a line that holds nothing but blanks and its line end, or a comment.
bool QuassoIsEmptyOrComment(const std::string &inStripped);

// A number directly followed by an optional scale suffix (MEG, MIL, DB or a unit letter), read
// from the offset on; false when there is no number, the suffix is unknown or the value is not
// finite.
bool QuassoReadValue(const std::string &inText, size_t inOffset, double &outValue);
// A decimal integer with an optional sign, read from the offset on.
bool QuassoReadInteger(const std::string &inText, size_t inOffset, long &outValue);
// True when the whole word is a decimal integer (with an optional sign) that fits 32 bits.
bool QuassoReadWholeInteger(const std::string &inWord, long &outValue);

// Rewinds the command file to find the section: the number of its header line, or 0 after
// "no %s in designer file '%s'" (or after a line that could not be read).
long QuassoFindSection(const char *inHeader, T_QuassoText &ioText);

// A file being written: its contents are gathered in memory, then written under a temporary
// name beside the target and renamed over it.
struct T_QuassoOutput {
    std::string mPath;
    FILE *mFile = nullptr;
    char *mBuffer = nullptr;
    size_t mSize = 0;
};

// Starts the file; false (nothing reported) when there is no memory for it.
bool QuassoCreateOutput(const std::string &inPath, T_QuassoOutput &outOutput);
// Puts the written file in place; a target that already holds the same contents is left as it
// is, time included. False after "unable to write file '%s'".
bool QuassoCommitOutput(T_QuassoOutput &ioOutput);
// Drops what was written and removes the target's older contents, so that a run that failed
// leaves no earlier file passing for its own.
void QuassoDiscardOutput(T_QuassoOutput &ioOutput);
