/*
 * Turns a template into finished text in two passes: scanTemplate replaces the @, $, # and &
 * references with data from the design tree, then EvaluateExpressions works out what stands in
 * parentheses. One T_Expansion carries the text, the reading position, the current instance, pin
 * or net, and the output through the scanning functions. Selecting a context changes the global
 * gInstancePath, so ExpandAttributeTemplate saves it on entry and restores it at the end. The
 * table functions at the end find rows, columns and cells, and the & reference is built on them.
 */
#include "attribute_templates.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "environment_settings.h"
#include "tree_access.h"

namespace {

// Expansions nested through inserted template attributes; a fifth gives "".
constexpr int kMaximumNesting = 4;
// Constant substitutions per expansion; the next one ends the scan.
constexpr int kMaximumSubstitutions = 100;
// Digits beyond this many are not part of the number and stay in the text to be scanned.
constexpr size_t kMaximumFieldDigits = 15;

// Counts the ExpandAttributeTemplate calls now running. It is a plain static, like the shared
// instance path, so expansions must stay on one thread.
int sNesting = 0;

// The entry's id serves as the column number of the cell. Returns null when the entry cannot be
// read, and outColumn is then unchanged.
const char *tableCellText(T_TreeHandle inCell, const char *inFunction, int &outColumn) {
    T_AttributeEntry entry;
    if (!treeAttributeEntry(TREE_TABLE_CELLS, inCell, inFunction, entry))
        return nullptr;
    outColumn = entry.mId;
    return entry.mValue;
}

// The row of that number (0: the header row), or 0.
T_TreeHandle tableRow(T_TreeHandle inTable, int inRow, const char *inFunction) {
    if (!treeCheckSized(TREE_TABLES, inTable, kTableSize, inFunction))
        return 0;
    T_ListGuard guard(TREE_TABLES);
    T_TreeHandle row = treeWord(TREE_TABLES, inTable, kTableFirstRow);
    // Each turn moves one row on, so inRow 2 takes two steps from the header. A list that is too
    // short, a row that fails its check or a guard that stops the walk all end in 0.
    for (int number = 0; row != 0 && number < inRow && guard.step(); number++) {
        if (!treeCheck(TREE_TABLES, row, inFunction))
            return 0;
        row = treeWord(TREE_TABLES, row, kRowNext);
    }
    return guard.step() && row != 0 && treeCheck(TREE_TABLES, row, inFunction) ? row : 0;
}

// Calls inVisit(column, text) for each cell of the row until it returns true.
template <typename F> bool forEachCell(T_TreeHandle inRow, const char *inFunction, F inVisit) {
    T_ListGuard guard(TREE_TABLE_CELLS);
    for (T_TreeHandle cell = treeWord(TREE_TABLES, inRow, kRowFirstCell); cell != 0 && guard.step();
         cell = treeWord(TREE_TABLE_CELLS, cell, 0)) {
        int column = 0;
        const char *text = tableCellText(cell, inFunction, column);
        if (text == nullptr)
            return false;
        if (inVisit(column, text))
            return true;
    }
    return false;
}

// The expansion under way.
struct T_Expansion {
    // The owner and its pin are where the expansion started and do not change; "@." goes back to
    // them. The instance, pin and net below are the current context, in which a net goes before a
    // pin and a pin before the instance.
    T_TreeHandle mOwner;
    T_TreeHandle mOwnerPin;
    T_TreeHandle mInstance;
    T_TreeHandle mPin;
    T_TreeHandle mNet = 0;
    // Set when a selected context does not exist. Output then stops until the next "@" selects
    // another one.
    bool mSuppress = false;
    std::vector<T_TreeHandle> mEntryPath;
    std::string mText; // what is still to be scanned starts at mAt
    size_t mAt = 0;
    std::string mOutput;
    int mSubstitutions = 0;
};

// The end of the text counts as a stop, which is what keeps readUntil within the text when a
// closing character is missing.
bool atAnyOf(const T_Expansion &inExpansion, const char *inStops) {
    return inExpansion.mAt >= inExpansion.mText.size() ||
           strchr(inStops, inExpansion.mText[inExpansion.mAt]) != nullptr;
}

// Leaves the stop character unread. Callers take it with takeChar, which also tells them whether
// it was there or the text ended.
std::string readUntil(T_Expansion &ioExpansion, const char *inStops) {
    size_t start = ioExpansion.mAt;
    while (!atAnyOf(ioExpansion, inStops))
        ioExpansion.mAt++;
    return ioExpansion.mText.substr(start, ioExpansion.mAt - start);
}

bool takeChar(T_Expansion &ioExpansion, char inChar) {
    if (ioExpansion.mAt < ioExpansion.mText.size() &&
        ioExpansion.mText[ioExpansion.mAt] == inChar) {
        ioExpansion.mAt++;
        return true;
    }
    return false;
}

std::string readDigits(T_Expansion &ioExpansion, size_t inMaximum) {
    std::string digits;
    while (ioExpansion.mAt < ioExpansion.mText.size() &&
           isdigit(static_cast<unsigned char>(ioExpansion.mText[ioExpansion.mAt])) &&
           digits.size() < inMaximum)
        digits += ioExpansion.mText[ioExpansion.mAt++];
    return digits;
}

// A constant reference after its "$": "[name]" or a number. False when neither follows.
bool readConstant(T_Expansion &ioExpansion, std::string &outValue) {
    const T_GlobalConstant *constant = nullptr;
    if (takeChar(ioExpansion, '[')) {
        std::string name = readUntil(ioExpansion, "]");
        takeChar(ioExpansion, ']');
        constant = FindConstantByName(name.c_str());
    } else {
        std::string digits = readDigits(ioExpansion, kMaximumFieldDigits);
        if (digits.empty())
            return false;
        constant = FindConstantByNumber(atoi(digits.c_str()));
    }
    outValue = constant != nullptr ? constant->mValue : "";
    return true;
}

// An attribute reference after its "#": its value in the current context, with a token
// selection ("\N") applied.
std::string readAttribute(T_Expansion &ioExpansion) {
    T_AttributeTable table = ioExpansion.mNet != 0   ? ATTRIBUTES_NET
                             : ioExpansion.mPin != 0 ? ATTRIBUTES_PIN
                                                     : ATTRIBUTES_SYMBOL;
    auto byName = [&](const std::string &inName) {
        const T_AttributeName *entry = FindAttributeByName(table, inName.c_str());
        return entry != nullptr ? entry->mId : -1;
    };
    int id = -1;
    std::string constant;
    if (takeChar(ioExpansion, '[')) {
        std::string name = readUntil(ioExpansion, "]");
        takeChar(ioExpansion, ']');
        id = byName(name);
    } else if (takeChar(ioExpansion, '$')) {
        // The constant's value stands for the attribute: one that begins with a digit is read as a
        // number, any other is looked up as a name. An empty value goes to the name lookup.
        if (readConstant(ioExpansion, constant))
            id = isdigit(static_cast<unsigned char>(constant[0])) ? atoi(constant.c_str())
                                                                  : byName(constant);
    } else {
        std::string digits = readDigits(ioExpansion, kMaximumFieldDigits);
        // The range is tested on the long value before it is narrowed. A number above 255 gives
        // -1, and the reference then yields an empty value.
        if (!digits.empty())
            id = atol(digits.c_str()) <= 255 ? atoi(digits.c_str()) : -1;
    }
    std::string value;
    if (id >= 0 && id <= 255) {
        if (ioExpansion.mNet != 0)
            value = Get_TNA(ioExpansion.mNet, id);
        else if (ioExpansion.mPin != 0)
            value = Get_TPA(ioExpansion.mPin, id);
        else
            value = Get_TIA(ioExpansion.mInstance, id);
    }
    // Remembered because a backslash without a field number of at least 1 is ordinary text. The
    // position goes back to it and the backslash is written out by the scan.
    size_t mark = ioExpansion.mAt;
    if (takeChar(ioExpansion, '\\')) {
        std::string digits = readDigits(ioExpansion, kMaximumFieldDigits);
        long field = digits.empty() ? 0 : atol(digits.c_str());
        if (field < 1) {
            ioExpansion.mAt = mark;
            return value;
        }
        std::string token;
        size_t at = 0;
        // Takes the tokens one after another, skipping runs of separators. With the value "10k,
        // 5%", "\2" first passes "10k" and then returns "5%"; "\3" finds no further token and
        // gives "".
        for (long number = 0; number < field; number++) {
            size_t start = value.find_first_not_of(" ,:;/=", at);
            if (start == std::string::npos)
                return "";
            size_t end = value.find_first_of(" ,:;/=", start);
            // For the last token, end is npos and the length becomes huge, which substr cuts to
            // the rest of the value.
            token = value.substr(start, end - start);
            at = end == std::string::npos ? value.size() : end;
        }
        return token;
    }
    return value;
}

// "@name-pin=": a new context.
void selectContext(T_Expansion &ioExpansion) {
    std::string name = readUntil(ioExpansion, " -#$");
    bool hasPin = takeChar(ioExpansion, '-');
    std::string pinName = hasPin ? readUntil(ioExpansion, " =#$") : "";
    bool followNet = hasPin && takeChar(ioExpansion, '=');
    // Each selection starts again from the path at entry, so contexts do not add up: a second
    // "@.." leads to the same parent as the first, not one level higher.
    gInstancePath = ioExpansion.mEntryPath;
    ioExpansion.mNet = 0;
    ioExpansion.mSuppress = false;
    if (name == ".") {
        ioExpansion.mInstance = ioExpansion.mOwner;
        ioExpansion.mPin = ioExpansion.mOwnerPin;
    } else if (name == "..") {
        if (!gInstancePath.empty()) {
            ioExpansion.mInstance = gInstancePath.back();
            gInstancePath.pop_back();
        } else {
            // With no path to climb, the first instance of the containing descriptor stands in for
            // the parent.
            T_TreeHandle container = ContainingDescriptor(ioExpansion.mOwner);
            ioExpansion.mInstance = container != 0 ? FirstInstanceOf(container) : 0;
        }
        ioExpansion.mPin = 0;
    } else if (!name.empty()) {
        ioExpansion.mInstance = 0;
        ioExpansion.mPin = 0;
        T_ListGuard guard(TREE_INSTANCES);
        for (T_TreeHandle child = FirstChildInstance(DescriptorOfInstance(ioExpansion.mOwner));
             child != 0 && guard.step(); child = NextInstance(child)) {
            if (strcasecmp(LocalInstanceName(child), name.c_str()) == 0) {
                ioExpansion.mInstance = child;
                break;
            }
        }
        // A child lies one level below the owner, so the owner is added to the path before the
        // child's attributes are read.
        gInstancePath.push_back(ioExpansion.mOwner);
    }
    // Without a "-" no pin is selected, so "@." means the symbol itself, while "@.-" keeps the
    // owner's pin because its pin name is empty.
    if (!hasPin || ioExpansion.mInstance == 0) {
        ioExpansion.mPin = 0;
    } else if (!pinName.empty()) {
        ioExpansion.mPin = 0;
        T_ListGuard guard(TREE_PINS);
        for (T_TreeHandle pin = FirstPinOf(ioExpansion.mInstance); pin != 0 && guard.step();
             pin = NextPin(pin)) {
            if (strcasecmp(Get_TPA(pin, 0), pinName.c_str()) == 0) {
                ioExpansion.mPin = pin;
                break;
            }
        }
        if (ioExpansion.mPin == 0)
            ioExpansion.mSuppress = true;
    }
    // "=" moves on from the pin to its net, and "#" then reads net attributes. With no pin, or a
    // pin on no net, there is nothing to read and output is suppressed.
    if (followNet) {
        ioExpansion.mNet = ioExpansion.mPin != 0 ? NetContainingPin(ioExpansion.mPin) : 0;
        if (ioExpansion.mNet == 0)
            ioExpansion.mSuppress = true;
    }
    if (ioExpansion.mInstance == 0)
        ioExpansion.mSuppress = true;
}

// A row or column selector of "&table[row,column]": a number, or "=" and a key or heading.
void readSelector(T_Expansion &ioExpansion, T_TreeHandle inTable, bool inColumn, bool &outSet,
                  int &outNumber) {
    outSet = false;
    if (takeChar(ioExpansion, '=')) {
        std::string key;
        if (takeChar(ioExpansion, '#'))
            key = readAttribute(ioExpansion);
        else if (!(takeChar(ioExpansion, '$') && readConstant(ioExpansion, key)))
            key = readUntil(ioExpansion, inColumn ? "]" : ",");
        if (inTable != 0)
            outSet = inColumn ? FindTableColumn(inTable, key.c_str(), outNumber)
                              : FindTableRow(inTable, key.c_str(), outNumber);
        return;
    }
    std::string number;
    if (!(takeChar(ioExpansion, '$') && readConstant(ioExpansion, number)))
        number = readDigits(ioExpansion, kMaximumFieldDigits);
    if (!number.empty() && isdigit(static_cast<unsigned char>(number[0]))) {
        outNumber = atoi(number.c_str());
        outSet = true;
    }
}

// "&table[row,column]": the cell, or "See Table" and the name when it cannot be read.
void insertTableCell(T_Expansion &ioExpansion) {
    std::string name = readUntil(ioExpansion, "[");
    T_TreeHandle table = FindTable(ContainingDescriptor(ioExpansion.mInstance), name.c_str());
    std::string text = "See Table " + name;
    bool rowSet = false;
    bool columnSet = false;
    int row = 0;
    int column = 0;
    if (takeChar(ioExpansion, '[')) {
        readSelector(ioExpansion, table, false, rowSet, row);
        // Anything left over before the comma or the bracket is skipped, so a badly written
        // selector does not spill into the output.
        readUntil(ioExpansion, ",");
        if (takeChar(ioExpansion, ','))
            readSelector(ioExpansion, table, true, columnSet, column);
        readUntil(ioExpansion, "]");
        takeChar(ioExpansion, ']');
    }
    if (table != 0 && rowSet && columnSet)
        text = GetTableCell(table, row, column);
    ioExpansion.mOutput += text;
}

// Copies plain text and hands each reference to its reader. Only "@" and doubled characters are
// looked at while output is suppressed, so constants are neither replaced nor counted there.
void scanTemplate(T_Expansion &ioExpansion) {
    while (ioExpansion.mAt < ioExpansion.mText.size()) {
        char c = ioExpansion.mText[ioExpansion.mAt];
        bool directive = strchr("@$#&", c) != nullptr;
        // A doubled character stands for itself: "$$" writes one "$". This must come before the
        // test for "@", or "@@" would select a context.
        if (directive && ioExpansion.mAt + 1 < ioExpansion.mText.size() &&
            ioExpansion.mText[ioExpansion.mAt + 1] == c) {
            if (!ioExpansion.mSuppress)
                ioExpansion.mOutput += c;
            ioExpansion.mAt += 2;
            continue;
        }
        if (c == '@') {
            ioExpansion.mAt++;
            selectContext(ioExpansion);
            continue;
        }
        if (ioExpansion.mSuppress || !directive) {
            if (!ioExpansion.mSuppress)
                ioExpansion.mOutput += c;
            ioExpansion.mAt++;
            continue;
        }
        size_t start = ioExpansion.mAt++;
        if (c == '$') {
            std::string value;
            // A "$" with no name or number behind it is plain text, so "$x" comes out unchanged.
            if (!readConstant(ioExpansion, value)) {
                ioExpansion.mOutput += c;
                continue;
            }
            // Without this limit, a constant whose value refers to itself would be replaced for
            // ever. What was written so far is kept and the rest of the text is dropped.
            if (++ioExpansion.mSubstitutions > kMaximumSubstitutions)
                return;
            // The value replaces the reference and is scanned in its turn.
            ioExpansion.mText = ioExpansion.mText.substr(0, start) + value +
                                ioExpansion.mText.substr(ioExpansion.mAt);
            // Reading resumes at the start of the inserted value, so a constant with the value
            // "#3" acts as an attribute reference.
            ioExpansion.mAt = start;
        } else if (c == '#') {
            ioExpansion.mOutput += readAttribute(ioExpansion);
        } else {
            insertTableCell(ioExpansion);
        }
    }
}

// Expression evaluation: strictly left to right, single precision. mValid false is a value
// that did not read (0 for what follows); mEnded is an expression without its ")".
struct T_Operand {
    float mValue = 0;
    bool mValid = false;
};

bool isOperatorChar(char inChar) {
    return strchr("!-+/*=><()", inChar) != nullptr;
}

bool evaluateExpression(const std::string &inText, size_t &ioAt, T_Operand &outResult);

// One operand: the text up to the next operator read as a number, or a nested expression.
bool readOperand(const std::string &inText, size_t &ioAt, T_Operand &outOperand) {
    if (ioAt < inText.size() && inText[ioAt] == '(') {
        ioAt++;
        return evaluateExpression(inText, ioAt, outOperand);
    }
    // A sign is an operator and not part of the number. In "(-5)" the first operand is empty and
    // invalid, counts as 0, and 0 - 5 gives a valid -5.
    size_t start = ioAt;
    while (ioAt < inText.size() && !isOperatorChar(inText[ioAt]))
        ioAt++;
    std::string text = inText.substr(start, ioAt - start);
    // Only the beginning has to be a number: "4.7k" reads as 4.7 and the rest is ignored.
    outOperand.mValid = sscanf(text.c_str(), "%f", &outOperand.mValue) == 1;
    if (!outOperand.mValid)
        outOperand.mValue = 0;
    return true;
}

// An invalid operand counts as 0. Addition and subtraction need one valid side, so "(abc+2)" gives
// 2, while division needs both and a divisor other than 0.
T_Operand combine(const std::string &inOperator, T_Operand inLeft, T_Operand inRight) {
    float left = inLeft.mValid ? inLeft.mValue : 0;
    float right = inRight.mValid ? inRight.mValue : 0;
    bool either = inLeft.mValid || inRight.mValid;
    bool both = inLeft.mValid && inRight.mValid;
    if (inOperator == "+")
        return {left + right, either};
    if (inOperator == "-")
        return {left - right, either};
    if (inOperator == "*") {
        if (both)
            return {left * right, true};
        // A valid 0 times anything that did not read is still 0.
        bool zero = (inLeft.mValid && left == 0) || (inRight.mValid && right == 0);
        return {0, zero};
    }
    if (inOperator == "/")
        return both && right != 0 ? T_Operand{left / right, true} : T_Operand{};
    bool compared = true;
    if (inOperator == "=")
        compared = left == right;
    else if (inOperator == "!=")
        compared = left != right;
    else if (inOperator == "<")
        compared = left < right;
    else if (inOperator == ">")
        compared = left > right;
    else if (inOperator == "<=")
        compared = left <= right;
    else if (inOperator == ">=")
        compared = left >= right;
    else
        return {};
    // A comparison of two invalid operands stays invalid. With one valid side the other counts as
    // 0, and the result is 1 or 0.
    if (!either)
        return inLeft;
    return {compared ? 1.0f : 0.0f, true};
}

// Evaluates from just after a "(" through its ")"; false when the text ends first.
bool evaluateExpression(const std::string &inText, size_t &ioAt, T_Operand &outResult) {
    T_Operand accumulator;
    if (!readOperand(inText, ioAt, accumulator))
        return false;
    for (;;) {
        if (ioAt >= inText.size())
            return false;
        char c = inText[ioAt++];
        if (c == ')') {
            outResult = accumulator;
            return true;
        }
        std::string op(1, c);
        // Joins "!=", "<=" and ">=" into one operator. A "!" alone matches nothing in combine and
        // makes the result invalid.
        if ((c == '!' || c == '<' || c == '>') && ioAt < inText.size() && inText[ioAt] == '=')
            op += inText[ioAt++];
        T_Operand operand;
        if (c == '(') {
            // An expression where an operator belongs: evaluated, and the result is invalid.
            if (!evaluateExpression(inText, ioAt, operand))
                return false;
        } else if (!readOperand(inText, ioAt, operand)) {
            return false;
        }
        accumulator = combine(op, accumulator, operand);
    }
}

// Three decimals at most, without trailing zeros: 2.5 goes from "2.500" to "2.5", and 10 from
// "10.000" through "10." to "10". The point is still there when the zeros are erased, which
// protects the zeros of the whole number.
std::string formatValue(float inValue) {
    char text[64];
    snprintf(text, sizeof text, "%.3f", static_cast<double>(inValue));
    std::string result = text;
    result.erase(result.find_last_not_of('0') + 1);
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

} // namespace

// Text outside quotes and parentheses is copied. Quotes keep their content from being evaluated
// and are themselves dropped; a doubled quote inside them writes one quote, and a missing closing
// quote runs to the end.
std::string EvaluateExpressions(const std::string &inText) {
    std::string result;
    size_t at = 0;
    while (at < inText.size()) {
        char c = inText[at++];
        if (c == '"') {
            while (at < inText.size()) {
                if (inText[at] == '"') {
                    if (at + 1 < inText.size() && inText[at + 1] == '"') {
                        result += '"';
                        at += 2;
                        continue;
                    }
                    at++;
                    break;
                }
                result += inText[at++];
            }
        } else if (c == '(') {
            T_Operand value;
            // An expression that is invalid or has no ")" writes nothing, so "R(abc)" becomes "R".
            // Parentheses meant as text must be quoted.
            if (evaluateExpression(inText, at, value) && value.mValid)
                result += formatValue(value.mValue);
        } else {
            result += c;
        }
    }
    return result;
}

// Both the instance and its pin may be changed by the template, and inPin 0 expands for the symbol
// itself.
const char *ExpandAttributeTemplate(T_TreeHandle inInstance, T_TreeHandle inPin,
                                    const char *inText) {
    if (sNesting >= kMaximumNesting)
        return treeResult("");
    T_Expansion expansion;
    expansion.mText = inText;
    expansion.mOwner = inInstance;
    expansion.mOwnerPin = inPin;
    expansion.mInstance = inInstance;
    expansion.mPin = inPin;
    // Copied before the scan, since selectContext overwrites the global path and needs this copy
    // to start from.
    expansion.mEntryPath = gInstancePath;
    sNesting++;
    scanTemplate(expansion);
    sNesting--;
    gInstancePath = expansion.mEntryPath;
    // Expressions are worked out only after all references are filled in. With an attribute 3 of
    // "5", "(#3*2)" first becomes "(5*2)" and then "10".
    return treeResult(EvaluateExpressions(expansion.mOutput));
}

// Goes through the descriptor's tables and compares names without regard to case; the first match
// wins. A table that fails its check ends the search with 0.
T_TreeHandle FindTable(T_TreeHandle inDescriptor, const char *inName) {
    if (!treeCheck(TREE_DESCRIPTORS, inDescriptor, "FindTable"))
        return 0;
    T_ListGuard guard(TREE_TABLES);
    for (T_TreeHandle table = treeWord(TREE_DESCRIPTORS, inDescriptor, kDescriptorTables);
         table != 0 && guard.step(); table = treeWord(TREE_TABLES, table, kTableNext)) {
        if (!treeCheckSized(TREE_TABLES, table, kTableSize, "FindTable"))
            return 0;
        int column = -1;
        const char *name =
            tableCellText(treeWord(TREE_TABLES, table, kTableName), "FindTable", column);
        if (name != nullptr && column == 0 && strcasecmp(name, inName) == 0)
            return table;
    }
    return 0;
}

// Looks for the key in column 0, without regard to case. The search starts at row 1, so the header
// never matches, and the number returned can be given to GetTableCell. outRow is set only on
// success.
bool FindTableRow(T_TreeHandle inTable, const char *inKey, int &outRow) {
    T_TreeHandle row = tableRow(inTable, 1, "FindTableRow");
    T_ListGuard guard(TREE_TABLES);
    for (int number = 1; row != 0 && guard.step(); number++) {
        bool found = forEachCell(row, "FindTableRow", [&](int inColumn, const char *inText) {
            return inColumn == 0 && strcasecmp(inText, inKey) == 0;
        });
        if (found) {
            outRow = number;
            return true;
        }
        row = treeWord(TREE_TABLES, row, kRowNext);
        if (row != 0 && !treeCheck(TREE_TABLES, row, "FindTableRow"))
            return false;
    }
    return false;
}

bool FindTableColumn(T_TreeHandle inTable, const char *inHeading, int &outColumn) {
    T_TreeHandle header = tableRow(inTable, 0, "FindTableColumn");
    return header != 0 &&
           forEachCell(header, "FindTableColumn", [&](int inColumn, const char *inText) {
               // Column 0 holds the row keys and is not offered as a heading.
               if (inColumn == 0 || strcasecmp(inText, inHeading) != 0)
                   return false;
               outColumn = inColumn;
               return true;
           });
}

const char *GetTableCell(T_TreeHandle inTable, int inRow, int inColumn) {
    // A negative row is refused here because tableRow would take no step for it and return the
    // header row.
    T_TreeHandle row = inRow >= 0 ? tableRow(inTable, inRow, "GetTableCell") : 0;
    // A missing row or column gives "" and not null, so the result can be added to a string
    // directly.
    const char *found = "";
    if (row != 0)
        forEachCell(row, "GetTableCell", [&](int inCellColumn, const char *inText) {
            if (inCellColumn != inColumn)
                return false;
            found = inText;
            return true;
        });
    return found;
}
