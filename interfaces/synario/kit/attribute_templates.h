// Attribute templates: attributes marked as templates in the settings are expanded before use.
// A template selects instances, pins and nets ("@"), substitutes global constants ("$"),
// inserts attributes ("#"), looks values up in the tables stored with a block ("&") and
// finishes with the parenthesised arithmetic and comparisons of EvaluateExpressions.
#pragma once

#include <string>

#include "tree_records.h"

// The template expanded for the instance (and the pin, 0 for an instance attribute). The
// result lasts until the next expansion or built name; the instance path is left as it was.
const char *ExpandAttributeTemplate(T_TreeHandle inInstance, T_TreeHandle inPin,
                                    const char *inText);

// The block's table of that name (ignoring case), or 0.
T_TreeHandle FindTable(T_TreeHandle inDescriptor, const char *inName);
// The number of the first data row (from 1) whose key cell equals the key, ignoring case.
bool FindTableRow(T_TreeHandle inTable, const char *inKey, int &outRow);
// The column of the first heading after column 0 that equals the heading, ignoring case.
bool FindTableColumn(T_TreeHandle inTable, const char *inHeading, int &outColumn);
// The cell's text; "" when the row (0 is the header) or the cell is absent.
const char *GetTableCell(T_TreeHandle inTable, int inRow, int inColumn);

// Copies the text, evaluating each parenthesised expression strictly left to right in single
// precision (its value written with at most three decimals, nothing when it has none) and
// copying double-quoted text without its quotes.
std::string EvaluateExpressions(const std::string &inText);
