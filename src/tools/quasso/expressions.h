// The expression language of braces in netlists and datasheets and of the results: sums,
// differences, products and quotients (grouped from the left), signs, parentheses, numbers
// with scale suffixes, names and the functions LOG, P10, LN, EXP, ABS, SIN, COS, SQR, SQRT.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a name lookup found: a value, nothing, or nothing after reporting why itself.
enum T_QuassoNameLookup { NAME_FOUND, NAME_UNKNOWN, NAME_REPORTED };
using T_QuassoNames =
    std::function<T_QuassoNameLookup(const std::string &inName, double &outValue)>;

// The file and line that expression messages quote.
struct T_QuassoWhere {
    long mLine;
    std::string mFile;
};

enum T_QuassoNodeKind {
    NODE_SUM,
    NODE_DIFFERENCE,
    NODE_PRODUCT,
    NODE_QUOTIENT,
    NODE_NEGATION,
    NODE_VALUE,
    NODE_CALL,
};

struct T_QuassoNode {
    T_QuassoNodeKind mKind;
    double mValue; // a constant's value
    int mFunction; // a call's function
    int mLeft;     // operand, or a call's argument
    int mRight;
};

// At most this many nodes per expression, the first of them holding the root.
constexpr int kQuassoExpressionNodes = 500;

struct T_QuassoExpression {
    std::vector<T_QuassoNode> mNodes;
};

// Parses upper-cased text, names resolved to their values on the way; false after the
// "Analysis error:" message (or the lookup's own).
bool QuassoParseExpression(const std::string &inText, const T_QuassoNames &inNames,
                           const T_QuassoWhere &inWhere, T_QuassoExpression &outExpression);
// False after the "Evaluation error:" message.
bool QuassoEvaluateExpression(const T_QuassoExpression &inExpression, const std::string &inText,
                              const T_QuassoWhere &inWhere, double &outValue);
// Upper-cases, parses and evaluates the text.
bool QuassoComputeExpression(const std::string &inText, const T_QuassoNames &inNames,
                             const T_QuassoWhere &inWhere, double &outValue);
