// Names followed by a parenthesis: whether the parenthesis opens a function or procedure call,
// an indexed name or slice, a type conversion or an index constraint, and the reading of its list.
#pragma once

#include "vhdl_analyser/semantics_sm/analysis.h"

// Decides how the parenthesis after the name is read, from its class, candidates and mode; builds
// the node the list completes and sets the name's suffix kind. The scanner stays on '('.
void name4_AnalyzeCallOrIndex(NameState &ioName);
// Reads '(' element {',' element} ')' after the decision and completes the name's node; a failed
// list leaves the name illegal.
void name4_ParseParenthesizedSuffix(NameState &ioName);
// Reads the list after the decision (the name's suffix kind, set by the parenthesis or attribute
// rules) and completes the name's node; a failed list leaves the name illegal.
void name4_ReadParenthesizedList(NameState &ioName);
