// The vector operators against iverilog on a fixed-seed table of operand quadruples
// (make_operator_table.py wrote operator_table.v and iverilog's output operator_table.expected).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "values.h"

namespace {

// "s:1x0z" or "u:01".
V sOperand(const std::string &inText) {
    // The first two characters are the sign letter and the colon; what follows is one character
    // per element, the most significant first.
    std::string bits = inText.substr(2);
    // "s:1x0z" leaves four characters, so the range is [3:0] and the vector is signed. A first
    // letter other than s gives an unsigned one.
    return V(inText[0] == 's', static_cast<long>(bits.size()) - 1, 0, bits.c_str());
}

// One column of the table. The entry's place in sOperators() ties it to its expected word, and
// mName serves just for the failure message.
struct T_Operator {
    const char *mName;
    // The run time's result may carry out of iverilog's width: only its low elements count.
    bool mLowBitsOnly;
    // Compared only for a non-negative exponent s: iverilog 11 gives 0 for every base wider
    // than 32 elements there, and reads an unsigned base of all 1s as -1 (IEEE 1364's values
    // are checked on their own).
    bool mPositiveExponent;
    // Takes the whole quadruple a, b, c, s whatever the operator needs, so that one loop can call
    // them all. The result is text, so x and z elements have to match as well.
    std::function<std::string(const V &, const V &, const V &, const V &)> mApply;
};

const V sOne(vdtInteger(1L));

// In the order of make_operator_table.py's OPERATORS.
const std::vector<T_Operator> &sOperators() {
    // Entry i is compared with word i + 2 of an R line. An entry added, removed or moved here
    // needs the same change in the script and a new expected file; the size check in the test
    // notices a different count but not two swapped entries.
    static const std::vector<T_Operator> operators = {
        {"and", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a & b); }},
        {"or", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a | b); }},
        {"xor", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a ^ b); }},
        {"xnor", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(~(a ^ b)); }},
        {"not", false, false, [](auto &a, auto &, auto &, auto &) { return bits(~a); }},
        {"rand", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionAndOp(a)); }},
        {"rnand", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionNandOp(a)); }},
        {"ror", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionOrOp(a)); }},
        {"rnor", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionNorOp(a)); }},
        {"rxor", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionXorOp(a)); }},
        {"rxnor", false, false,
         [](auto &a, auto &, auto &, auto &) { return bits(mReductionXnorOp(a)); }},
        {"eq", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a == b); }},
        {"ne", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a != b); }},
        {"ceq", false, false,
         [](auto &a, auto &b, auto &, auto &) { return bits(mCaseEqual(a, b)); }},
        {"cne", false, false,
         [](auto &a, auto &b, auto &, auto &) { return bits(mCaseNotEqual(a, b)); }},
        {"lt", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a < b); }},
        {"le", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a <= b); }},
        {"gt", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a > b); }},
        {"ge", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a >= b); }},
        {"lnot", false, false, [](auto &a, auto &, auto &, auto &) { return bits(!a); }},
        {"land", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a && b); }},
        {"lor", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a || b); }},
        {"shl", false, false, [](auto &a, auto &, auto &, auto &s) { return bits(a << s); }},
        {"shr", false, false, [](auto &a, auto &, auto &, auto &s) { return bits(a >> s); }},
        {"ashl", false, false,
         [](auto &a, auto &, auto &, auto &s) { return bits(mArithLeftShiftOp(a, s)); }},
        {"ashr", false, false,
         [](auto &a, auto &, auto &, auto &s) { return bits(mArithRightShiftOp(a, s)); }},
        {"shlb", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a << b); }},
        {"ashrb", false, false,
         [](auto &a, auto &b, auto &, auto &) { return bits(mArithRightShiftOp(a, b)); }},
        {"cond", false, false,
         [](auto &a, auto &b, auto &c, auto &) { return bits(mConditionalOp(c, a, b)); }},
        {"div", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a / b); }},
        {"mod", false, false, [](auto &a, auto &b, auto &, auto &) { return bits(a % b); }},
        {"add", true, false, [](auto &a, auto &b, auto &, auto &) { return bits(a + b); }},
        {"sub", true, false, [](auto &a, auto &b, auto &, auto &) { return bits(a - b); }},
        {"mul", true, false, [](auto &a, auto &b, auto &, auto &) { return bits(a * b); }},
        {"neg", true, false, [](auto &a, auto &, auto &, auto &) { return bits(-a); }},
        {"pow", true, true, [](auto &a, auto &, auto &, auto &s) { return bits(mPwrOp(a, s)); }},
        {"ashrand", false, false,
         [](auto &a, auto &b, auto &, auto &) { return bits(mArithRightShiftOp(a & b, sOne)); }},
        {"ashrcond", false, false,
         [](auto &a, auto &b, auto &c,
            auto &) { return bits(mArithRightShiftOp(mConditionalOp(c, a, b), sOne)); }},
        {"ashrdiv", false, false,
         [](auto &a, auto &b, auto &, auto &) { return bits(mArithRightShiftOp(a / b, sOne)); }},
    };
    return operators;
}

// Builds the text an F line holds for one operand: eight bracketed strings, first the four padded
// ones, then the four unpadded ones. Each starts with a space, so the texts of a and b can simply
// be joined.
std::string sFormats(const V &inValue) {
    std::string text;
    for (bool padded : {true, false})
        for (int16_t format : {Z3AV_DEC_STR, Z3AV_BIN_STR, Z3AV_HEX_STR, Z3AV_OCT_STR})
            text += std::string(" [") + inValue.mGetStr(format, padded) + "]";
    return text;
}

// Runs of white space count as one separator, and an empty line gives an empty list, which the
// test then rejects.
std::vector<std::string> sWords(const std::string &inLine) {
    std::istringstream stream(inLine);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The file is read as a small state machine: a P line sets the current quadruple, and the R, X and
// F lines after it are checked against that quadruple until the next P line.
TEST(OperatorTable, EveryOperatorGivesWhatIverilogGives) {
    const char *source = getenv("KORVA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream expected(std::string(source) + "/tests/verilog_runtime/operator_table.expected");
    ASSERT_TRUE(expected.good());
    const std::vector<T_Operator> &operators = sOperators();
    // Assignment keeps a vector's range: every quadruple gets vectors of its own. Each operator
    // also reads a and b through part-selects of wider owners, where a starts in the middle of a
    // word.
    std::vector<V> operands;
    std::vector<V> owners;
    std::vector<V> views;
    std::string pair;
    int pairs = 0;
    int failures = 0;
    // The limit of 20 is looked at between lines, so one R line may still report more mismatches
    // than that.
    for (std::string line; std::getline(expected, line) && failures < 20;) {
        std::vector<std::string> words = sWords(line);
        ASSERT_GE(words.size(), 2u) << line;
        const std::string &kind = words[0];
        if (kind == "P") {
            ASSERT_EQ(words.size(), 6u) << line;
            pair = line;
            operands.clear();
            for (size_t i = 2; i < 6; i++)
                operands.push_back(sOperand(words[i]));
            // The views go first, as they were made over the owners.
            views.clear();
            owners.clear();
            for (size_t i = 0; i < 2; i++) {
                const V &operand = operands[i];
                // The operand is set between "z10x" above and "x01" below, so an operator that
                // reads past the ends of a view picks up foreign elements and gives a different
                // result. The joined vector is given the operand's own signedness.
                owners.push_back(
                    V(mConcatOp(V("z10x"), mConcatOp(operand, V("x01"))), operand.mIsSigned()));
                // Skips the three elements of "x01": an operand of 4 elements lies at [6:3] of its
                // 11-element owner.
                views.push_back(V(operand.LENGTH() + 2, 3, owners.back(), true));
            }
            pairs++;
            continue;
        }
        // Stops on a result line that comes before the first P line.
        ASSERT_EQ(operands.size(), 4u) << line;
        const V &a = operands[0], &b = operands[1], &c = operands[2], &s = operands[3];
        if (kind == "R") {
            ASSERT_EQ(words.size(), operators.size() + 2) << line;
            // The operands end at index 0, so LENGTH() - 1 is the sign element. A sign of x or z
            // does not count as negative, and the power is still compared then.
            bool negativeExponent = s.mIsSigned() && s.mGetElement(s.LENGTH() - 1).mIs1();
            for (size_t i = 0; i < operators.size(); i++) {
                if (operators[i].mPositiveExponent && negativeExponent)
                    continue;
                const std::string &wanted = words[i + 2];
                // Just a and b have views; c and s are passed directly in both rounds.
                for (bool throughViews : {false, true}) {
                    std::string got = throughViews ? operators[i].mApply(views[0], views[1], c, s)
                                                   : operators[i].mApply(a, b, c, s);
                    // Elements are written from the top, so the extra ones are at the front:
                    // "10110" against a wanted "0110" loses its first character. A result shorter
                    // than wanted is left alone and fails the comparison.
                    if (operators[i].mLowBitsOnly && got.size() > wanted.size())
                        got.erase(0, got.size() - wanted.size());
                    if (got != wanted) {
                        ADD_FAILURE() << pair << "\n"
                                      << operators[i].mName << (throughViews ? " of views" : "")
                                      << ": iverilog " << wanted << ", run time " << got;
                        failures++;
                    }
                }
            }
        } else if (kind == "X") {
            std::string got = bits(mCaseEqualXZ(a, b, 'x')) + " " + bits(mCaseEqualXZ(a, b, 'z'));
            EXPECT_EQ(words[2] + " " + words[3], got) << pair << "\ncasex and casez";
            // The comparison binds tighter than +=, so this adds 1 for a mismatch and 0 otherwise.
            failures += words[2] + " " + words[3] != got;
        } else if (kind == "F") {
            // Cut from the raw line, since padded numbers may hold spaces that sWords would lose.
            // The search starts behind "F " and finds the space after the second word; that space
            // stays, as sFormats starts with one too.
            std::string wanted = line.substr(line.find(' ', 2));
            std::string got = sFormats(a) + sFormats(b);
            EXPECT_EQ(wanted, got) << pair << "\n%d %b %h %o and their %0 forms";
            failures += wanted != got;
        }
    }
    // Catches a truncated expected file, which would otherwise pass with few comparisons. It also
    // fails when the loop gave up early after too many mismatches.
    EXPECT_GE(pairs, 1000);
}

} // namespace
