// Static 'IMAGE and 'VALUE of scalar types: a static value to its image string, an image string
// back to a static value. The string values hold their enclosing quotes.
#pragma once

#include <cstdint>
#include <string>

#include "vhdl_analyser/semantics_sm/analysis.h"

// The attribute's has_value becomes the image of the value node in the type: an integer in
// decimal, a real in "%e" form, an enumeration literal's name, a physical value in primary units
// with the primary unit's name; other types give a string value without text.
void attrval_StaticImage(vifNode inAttribute, vifNode inValue, vifNode inType);
// The attribute's has_value becomes the value the parameter's string denotes in the type; when
// the text denotes none, "%s is not a value of type %s" at the position, and the attribute is
// left globally static, to be evaluated when it runs.
void attrval_StaticValue(vifNode inAttribute, vifNode inParameter, vifNode inType,
                         uint32_t inPosition);

// The text of a string value without its enclosing quotes, an inner doubled quote counting once.
std::string attrval_Unquote(const char *inText);
// Removes leading and trailing blanks (space and non-breaking space).
void attrval_TrimBlanks(std::string &ioText);
// An abstract literal as 'VALUE reads it.
struct LiteralText {
    int base = 10;
    bool based = false; // written with a base and delimiters
    bool point = false;
    // The digits upper-cased, the based ones with their closing delimiter, and the exponent.
    std::string digits;
};
// Checks an abstract literal (real mode allows a point and a negative exponent; underscores are
// refused) and gives its base, or 0 when the text is no literal.
int attrval_CheckLiteralText(const std::string &inText, bool inRealMode, LiteralText &outLiteral);
