// The textual expansions of the results side: FOR ... DONE loops, whose body lines are repeated
// with "[INDEX]" replaced, and EXPAND(...), which builds a list from a template.
#pragma once

#include <string>
#include <vector>

#include "tools/quasso/text.h"

// A FOR line: its first word is FOR (any case) and it names INDEX in capitals.
bool QuassoIsForLine(const std::string &inLine);
// A line to rewrite with QuassoExpandCall: EXPAND and INDEX in capitals.
bool QuassoIsExpandLine(const std::string &inLine);

// FOR INDEX = start TO end [DO]: false after the syntax message.
bool QuassoParseForHeader(const std::string &inLine, long &outStart, long &outEnd);
// The body lines after a FOR line up to DONE (a line DO is passed over), without their leading
// blanks; the text is left behind the DONE line. False after " DONE is missing!" or a line
// that could not be read.
bool QuassoReadForBody(T_QuassoText &ioText, std::vector<std::string> &outBody);
// The text with every "[INDEX]" replaced by "_" and the index; false after "line too long"
// when the result does not fit a line.
bool QuassoReplaceIndex(const std::string &inText, long inIndex, std::string &outText);
// Rewrites the EXPAND(start; end; template; separator) call of the line into the list of the
// template's expansions; false after its messages.
bool QuassoExpandCall(std::string &ioLine);
