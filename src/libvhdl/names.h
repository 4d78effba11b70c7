// Names that generated code and its files are made of.
#pragma once

#include <string>

#include "vhdl_analyser/vif/schema_access.h"

// An identifier as generated names and file names carry it: an extended identifier ("\bus\")
// becomes "ei" and the two hexadecimal digits of each of its characters but the closing
// backslash ("ei5c627573"); a basic identifier is unchanged.
std::string vhdl_EncodeIdentifier(const std::string &inIdentifier);
// A node's kind as messages name it ("va_entity_decl"); "null" for the null node.
std::string vhdl_KindName(vifNode inNode);
// Whether the text is a basic identifier: a letter, then letters and digits, each underscore
// between two of them.
bool vhdl_IsBasicIdentifier(const char *inText);
// The text in lower case, as file names of units are.
std::string vhdl_Lower(std::string inText);
// The text in upper case, as names of libraries and units are.
std::string vhdl_Upper(std::string inText);
// The simple name of a declaration node as the analyser stored it (upper case, or "\name\").
std::string vhdl_SimpleName(vifNode inDeclaration);
// The text as the inside of a C string literal: quotes, backslashes and control characters
// escaped.
std::string vhdl_EscapeText(const std::string &inText);
