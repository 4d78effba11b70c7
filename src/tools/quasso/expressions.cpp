/*
 * Turns the text of a formula into a list of nodes and works out its value in a second pass. The
 * parser is a recursive descent: a sum asks for products, a product for signed factors, a factor
 * for a primary, and a primary returns to the sum for parentheses and function arguments. Each
 * step hands back the index of its node, or -1 once something failed. Names are replaced by their
 * values while parsing, so evaluation needs no lookup and cannot run before a successful parse has
 * stored the root.
 */
#include "tools/quasso/expressions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/quasso/report.h"
#include "tools/quasso/text.h"

namespace {

// The order must match kExpressionFunctions: the index found in that table is stored in the node
// and cast back to this enum on evaluation.
enum T_ExpressionFunction {
    FUNCTION_LOG,
    FUNCTION_P10,
    FUNCTION_LN,
    FUNCTION_EXP,
    FUNCTION_ABS,
    FUNCTION_SIN,
    FUNCTION_COS,
    FUNCTION_SQR,
    FUNCTION_SQRT,
};

// Capitals only, so the text has to be upper-cased before parsing. Names are compared whole, which
// keeps SQR from matching SQRT.
const char *const kExpressionFunctions[] = {"LOG", "P10", "LN",  "EXP", "ABS",
                                            "SIN", "COS", "SQR", "SQRT"};

// The state shared by the parsing steps of one formula. It refers to the caller's text, lookup and
// node list, which must outlive it; mAt only moves forward, as nothing is read twice.
struct T_ExpressionParse {
    const std::string &mText;
    const T_QuassoNames &mNames;
    size_t mAt;
    std::vector<T_QuassoNode> &mNodes;
    // The first failure: its message, or none when the lookup reported it.
    const char *mMessage;
    // Kept apart from mMessage, because a failure the lookup reported itself has no message.
    bool mFailed;
};

// Later failures leave the first message in place. Returning -1 lets callers pass the failure
// straight on as their own result.
int expressionFail(T_ExpressionParse &ioParse, const char *inMessage) {
    if (!ioParse.mFailed) {
        ioParse.mFailed = true;
        ioParse.mMessage = inMessage;
    }
    return -1;
}

// Nodes refer to each other by index, since a growing vector may move its elements. The root slot
// counts towards the limit, which leaves 499 nodes for the formula itself.
int expressionNode(T_ExpressionParse &ioParse, T_QuassoNodeKind inKind, double inValue, int inLeft,
                   int inRight) {
    if (ioParse.mNodes.size() >= static_cast<size_t>(kQuassoExpressionNodes))
        return expressionFail(ioParse, "Memory full.");
    ioParse.mNodes.push_back({inKind, inValue, 0, inLeft, inRight});
    return static_cast<int>(ioParse.mNodes.size()) - 1;
}

// The next character that is not a blank or a tab; '\0' at the end.
char expressionPeek(T_ExpressionParse &ioParse) {
    // The position stays on the character returned, so a caller consumes it by adding one to mAt.
    while (ioParse.mAt < ioParse.mText.size() &&
           (ioParse.mText[ioParse.mAt] == ' ' || ioParse.mText[ioParse.mAt] == '\t'))
        ioParse.mAt++;
    return ioParse.mAt < ioParse.mText.size() ? ioParse.mText[ioParse.mAt] : '\0';
}

bool expressionIsDigit(char inChar) {
    return inChar >= '0' && inChar <= '9';
}

bool expressionIsLetter(char inChar) {
    return (inChar >= 'A' && inChar <= 'Z') || (inChar >= 'a' && inChar <= 'z');
}

// Square brackets count as letters, so "V[3]" is read as one name.
bool expressionStartsName(char inChar) {
    return expressionIsLetter(inChar) || inChar == '_' || inChar == '[' || inChar == ']';
}

double expressionSuffix(const std::string &inText, size_t &ioAt) {
    // Tested before the single letters: "2MEG" would otherwise be taken as 2e-3 with "EG" left
    // over.
    if (inText.compare(ioAt, 3, "MEG") == 0) {
        ioAt += 3;
        return 1e6;
    }
    static const struct {
        char mLetter;
        double mScale;
    } kSuffixes[] = {{'F', 1e-15}, {'G', 1e9},   {'K', 1e3},  {'M', 1e-3},
                     {'N', 1e-9},  {'P', 1e-12}, {'T', 1e12}, {'U', 1e-6}};
    if (ioAt < inText.size()) {
        for (const auto &suffix : kSuffixes) {
            if (inText[ioAt] == suffix.mLetter) {
                ioAt++;
                return suffix.mScale;
            }
        }
    }
    // No suffix: the factor is neutral and the position unchanged.
    return 1.0;
}

// Digits, optionally a point and digits, then an exponent or one scale suffix. The digits are
// read exactly and the scale applied as one factor.
int expressionNumber(T_ExpressionParse &ioParse) {
    const std::string &text = ioParse.mText;
    size_t start = ioParse.mAt;
    size_t at = start;
    while (at < text.size() && expressionIsDigit(text[at]))
        at++;
    if (at < text.size() && text[at] == '.') {
        at++;
        while (at < text.size() && expressionIsDigit(text[at]))
            at++;
    }
    // "E" followed by a capital letter starts a name, not an exponent.
    bool exponentRead = false;
    // "2E3" gives 2000. In "2E+" no digit follows, so the position stays on the "E", which then
    // fails as an unexpected character.
    if (at < text.size() && text[at] == 'E' &&
        !(at + 1 < text.size() && text[at + 1] >= 'A' && text[at + 1] <= 'Z')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            exponent++;
        size_t digits = exponent;
        while (digits < text.size() && expressionIsDigit(text[digits]))
            digits++;
        exponentRead = digits > exponent;
        if (exponentRead)
            at = digits;
    }
    // Only the characters scanned above are converted; given the whole rest, strtod would also
    // accept forms such as the hexadecimal "0X10".
    double value = strtod(text.substr(start, at - start).c_str(), nullptr);
    // A number has an exponent or a suffix, not both: "2.5K" gives 2.5 * 1000 = 2500, while "1E3K"
    // leaves the "K" unread.
    if (!exponentRead)
        value *= expressionSuffix(text, at);
    ioParse.mAt = at;
    return expressionNode(ioParse, NODE_VALUE, value, -1, -1);
}

// Declared ahead because a primary and a sum call each other.
int expressionSum(T_ExpressionParse &ioParse);

int expressionPrimary(T_ExpressionParse &ioParse) {
    char next = expressionPeek(ioParse);
    if (next == '\0')
        return expressionFail(ioParse, "Expression expected.");
    // Parentheses get no node of their own; the grouping is kept by returning the inner node as a
    // single operand.
    if (next == '(') {
        ioParse.mAt++;
        int inner = expressionSum(ioParse);
        if (inner < 0)
            return -1;
        if (expressionPeek(ioParse) != ')')
            return expressionFail(ioParse, "Missing closing parenthesis for expression.");
        ioParse.mAt++;
        return inner;
    }
    if (expressionIsDigit(next))
        return expressionNumber(ioParse);
    if (!expressionStartsName(next))
        return expressionFail(ioParse, "Syntax error.");
    size_t start = ioParse.mAt;
    while (ioParse.mAt < ioParse.mText.size() &&
           (expressionStartsName(ioParse.mText[ioParse.mAt]) ||
            expressionIsDigit(ioParse.mText[ioParse.mAt])))
        ioParse.mAt++;
    std::string name = ioParse.mText.substr(start, ioParse.mAt - start);
    // The parenthesis must follow the name directly. With a blank between, as in "LOG (2)", the
    // name goes to the parameter lookup instead.
    if (ioParse.mAt < ioParse.mText.size() && ioParse.mText[ioParse.mAt] == '(') {
        int function = -1;
        for (size_t i = 0; i < std::size(kExpressionFunctions); i++) {
            if (name == kExpressionFunctions[i])
                function = static_cast<int>(i);
        }
        if (function < 0)
            return expressionFail(ioParse, "Unknown function.");
        ioParse.mAt++;
        int argument = expressionSum(ioParse);
        if (argument < 0)
            return -1;
        if (expressionPeek(ioParse) != ')')
            return expressionFail(ioParse, "Missing closing parenthesis for function.");
        ioParse.mAt++;
        int call = expressionNode(ioParse, NODE_CALL, 0.0, argument, -1);
        // The node is created with function 0 and corrected here; a full list returns -1, which
        // must not be used as an index.
        if (call >= 0)
            ioParse.mNodes[static_cast<size_t>(call)].mFunction = function;
        return call;
    }
    double value = 0.0;
    switch (ioParse.mNames(name, value)) {
    case NAME_FOUND:
        // The value is frozen into the node, so a later change of the parameter does not affect
        // the parsed expression.
        return expressionNode(ioParse, NODE_VALUE, value, -1, -1);
    case NAME_UNKNOWN:
        return expressionFail(ioParse, "Unknown parameter.");
    case NAME_REPORTED:
        break;
    }
    // The lookup has already told the user why, so the parse fails without a second message.
    return expressionFail(ioParse, nullptr);
}

// Takes one sign at most, binding tighter than "*" and "/": "2*-3" is accepted, "--3" is a syntax
// error. A plus sign leaves no node.
int expressionFactor(T_ExpressionParse &ioParse) {
    char sign = expressionPeek(ioParse);
    if (sign == '+' || sign == '-')
        ioParse.mAt++;
    int operand = expressionPrimary(ioParse);
    if (operand < 0 || sign != '-')
        return operand;
    return expressionNode(ioParse, NODE_NEGATION, 0.0, operand, -1);
}

// Operands joined by either of two operators, grouped from the left.
int expressionChain(T_ExpressionParse &ioParse, int (*inOperand)(T_ExpressionParse &), char inFirst,
                    T_QuassoNodeKind inFirstKind, char inSecond, T_QuassoNodeKind inSecondKind) {
    // The result so far becomes the left operand of the next node, so "8/4/2" is (8/4)/2 = 1 and
    // "7-2-1" is 4.
    int left = inOperand(ioParse);
    while (left >= 0) {
        char operation = expressionPeek(ioParse);
        if (operation != inFirst && operation != inSecond)
            break;
        ioParse.mAt++;
        int right = inOperand(ioParse);
        if (right < 0)
            return -1;
        left = expressionNode(ioParse, operation == inFirst ? inFirstKind : inSecondKind, 0.0, left,
                              right);
    }
    return left;
}

int expressionProduct(T_ExpressionParse &ioParse) {
    return expressionChain(ioParse, expressionFactor, '*', NODE_PRODUCT, '/', NODE_QUOTIENT);
}

int expressionSum(T_ExpressionParse &ioParse) {
    return expressionChain(ioParse, expressionProduct, '+', NODE_SUM, '-', NODE_DIFFERENCE);
}

// The value of a node; null message on success.
double expressionValue(const std::vector<T_QuassoNode> &inNodes, int inNode,
                       const char *&outMessage) {
    // Operands are stored before the node that uses them, so the recursion runs towards lower
    // indices and ends at constants. It must start at the real root, not at node 0, which would
    // pass for the constant 0.
    const T_QuassoNode &node = inNodes[static_cast<size_t>(inNode)];
    if (node.mKind == NODE_VALUE)
        return node.mValue;
    // Every kind except a constant has a left operand. outMessage must be null on entry, or the
    // evaluation stops here as if the operand had failed.
    double left = expressionValue(inNodes, node.mLeft, outMessage);
    if (outMessage != nullptr)
        return 0.0;
    if (node.mKind == NODE_NEGATION)
        return -left;
    if (node.mKind == NODE_CALL) {
        switch (static_cast<T_ExpressionFunction>(node.mFunction)) {
        case FUNCTION_LOG:
            // Zero is refused as well as negative values, despite the wording of the message.
            if (left <= 0.0)
                outMessage = "Negative LOG parameter.";
            return left > 0.0 ? log10(left) : 0.0;
        case FUNCTION_P10:
            return pow(10.0, left);
        case FUNCTION_LN:
            if (left <= 0.0)
                outMessage = "Negative LN parameter.";
            return left > 0.0 ? log(left) : 0.0;
        case FUNCTION_EXP:
            return exp(left);
        case FUNCTION_ABS:
            return fabs(left);
        case FUNCTION_SIN:
            return sin(left);
        case FUNCTION_COS:
            return cos(left);
        case FUNCTION_SQR:
            return left * left;
        // Unlike the logarithms, zero is a valid argument here.
        case FUNCTION_SQRT:
            if (left < 0.0)
                outMessage = "Negative SQRT parameter.";
            return left >= 0.0 ? sqrt(left) : 0.0;
        }
        return 0.0;
    }
    double right = expressionValue(inNodes, node.mRight, outMessage);
    if (outMessage != nullptr)
        return 0.0;
    switch (node.mKind) {
    case NODE_SUM:
        return left + right;
    case NODE_DIFFERENCE:
        return left - right;
    case NODE_PRODUCT:
        return left * right;
    case NODE_QUOTIENT:
        // Only an exact zero is caught here; a quotient that overflows is caught by the range
        // check of QuassoEvaluateExpression.
        if (right == 0.0) {
            outMessage = "Divide by zero.";
            return 0.0;
        }
        return left / right;
    default:
        return 0.0;
    }
}

} // namespace

// For "2*3+1" the list becomes 1: 2, 2: 3, 3: product of 1 and 2, 4: 1, 5: sum of 3 and 4, and
// node 0 points to 5. After a failure the list is incomplete and must not be evaluated.
bool QuassoParseExpression(const std::string &inText, const T_QuassoNames &inNames,
                           const T_QuassoWhere &inWhere, T_QuassoExpression &outExpression) {
    std::vector<T_QuassoNode> &nodes = outExpression.mNodes;
    nodes.clear();
    // Node 0 holds the root.
    nodes.push_back({NODE_VALUE, 0.0, 0, -1, -1});
    T_ExpressionParse parse = {inText, inNames, 0, nodes, nullptr, false};
    int root = expressionSum(parse);
    // The sum stops at the first character it cannot use, so leftovers as in "2 3" or "(1))" have
    // to be refused here.
    if (root >= 0 && expressionPeek(parse) != '\0')
        root = expressionFail(parse, "Unexpected characters at end of formula.");
    if (root < 0) {
        if (parse.mMessage != nullptr) {
            QuassoError("%s %s", "Analysis error:", parse.mMessage);
            QuassoWhereText(inWhere.mLine, inWhere.mFile, inText);
        }
        return false;
    }
    // Written only on success; until then the link is -1.
    nodes[0].mLeft = root;
    return true;
}

// Needs an expression that was parsed successfully. The text serves only for the message, and
// outValue is left untouched on failure.
bool QuassoEvaluateExpression(const T_QuassoExpression &inExpression, const std::string &inText,
                              const T_QuassoWhere &inWhere, double &outValue) {
    const char *message = nullptr;
    double value = expressionValue(inExpression.mNodes, inExpression.mNodes[0].mLeft, message);
    // Values beyond the doubles' range would reach netlists and datasheets as "inf".
    if (message == nullptr && !std::isfinite(value))
        message = "Value out of range.";
    if (message != nullptr) {
        QuassoError("%s %s", "Evaluation error:", message);
        QuassoWhereText(inWhere.mLine, inWhere.mFile, inText);
        return false;
    }
    outValue = value;
    return true;
}

bool QuassoComputeExpression(const std::string &inText, const T_QuassoNames &inNames,
                             const T_QuassoWhere &inWhere, double &outValue) {
    // Works on a copy, so the caller's text keeps its case while messages quote the upper-cased
    // form.
    std::string text = inText;
    QuassoUpper(text);
    T_QuassoExpression expression;
    return QuassoParseExpression(text, inNames, inWhere, expression) &&
           QuassoEvaluateExpression(expression, text, inWhere, outValue);
}
