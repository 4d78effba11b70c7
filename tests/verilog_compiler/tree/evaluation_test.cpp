// Constant evaluation: the values iverilog prints for the same constants, the run time's
// operator table, parameters, selects, min:typ:max values, the analog functions and the
// messages evaluation reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "expression_builder.h"
#include "support/captured.h"
#include "tree_fixture.h"
#include "verilog_compiler/tree/evaluation.h"
#include "verilog_compiler/tree/sizing.h"

namespace {

// Takes over the string it is given: the text is copied and the original released with V2K_Free,
// so the caller must not use the pointer afterwards. A null pointer reads as "(none)".
std::string evaluationText(char *inOwned) {
    std::string result = inOwned != nullptr ? inOwned : "(none)";
    V2K_Free(inOwned);
    return result;
}

// A file of the source tree's tests directory, line by line.
std::vector<std::string> readLines(const std::string &inPath) {
    // The environment variable names the root of the source tree; without it the current directory
    // is used. A file that cannot be opened gives an empty list and no error, so a caller has to
    // check that it got lines at all.
    const char *source = getenv("KORVA_SOURCE_DIR");
    std::ifstream input(std::string(source != nullptr ? source : ".") + "/tests/" + inPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    return lines;
}

// A library scope holding parameters, and expressions built through the factory.
class Evaluation : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        mTable = new V2K_SymbolTable(SK_MODULE);
    }
    void TearDown() override {
        // The table is released before the base fixture is torn down, the reverse of the order in
        // SetUp.
        delete mTable;
        TreeTest::TearDown();
    }

    V2K_Object *expression(const std::string &inText) {
        // Names are looked up among the parameters of mTable at the moment the text is built. A
        // parameter must therefore be declared before an expression that is to refer to it, and an
        // unknown name comes back as null.
        ExpressionBuilder builder(factory(), [this](const std::string &inName) {
            return mTable->findLocal(BC_PARAMETER, inName.c_str());
        });
        V2K_Object *tree = builder.build(inText);
        EXPECT_NE(tree, nullptr) << builder.error();
        return tree;
    }

    // The expression sized in its own width (and in a wider context when one is given), then
    // evaluated.
    V2K_ConstValue *evaluate(V2K_Object *inTree, int32_t inContext = 0) {
        // Sizing has two steps: the first works out the width the expression has by itself, the
        // second hands the final width down to the operands. A context no wider than the
        // expression's own width has no effect, so the default of 0 means the own width.
        int isSigned = 0;
        int32_t width = computeExprWidth(inTree, &isSigned, V2K_SIZE_FULL);
        V2K_PropagateWidth(inTree, inContext > width ? inContext : width, V2K_SIZE_FULL);
        return inTree->evaluateConstant(1);
    }

    // Declares "parameter <type> <range> name = value;" in the table; the declaration is the
    // caller's.
    V2K_ParamDecl *parameter(const char *inName, int inType, V2K_Object *inRange,
                             const std::string &inValue, int inSigned = 0) {
        // The binding is declared first because the assignment's identifier is built from it.
        // Setting the declaration afterwards is what lets an evaluation get from a use of the name
        // to its value, type and range.
        V2K_Binding *binding = mTable->declare(BC_PARAMETER, inName, 0);
        V2K_ArrayNode *items = factory().createAssignList();
        items->append(factory().createAssign(factory().createId(binding), expression(inValue)));
        V2K_ParamDecl *declaration = factory().createParamDecl(inType, inSigned, inRange, items);
        binding->setDeclaration(declaration);
        return declaration;
    }

    V2K_Object *range(int32_t inMsb, int32_t inLsb) { return factory().createRange(inMsb, inLsb); }

    V2K_SymbolTable *mTable = nullptr;
};

// The bits run from the most significant to the least, with x and z as letters. A null value gives
// a text that no bit string can equal, so a failed evaluation shows up as a plain mismatch.
std::string bitsOf(const V2K_ConstValue *inValue) {
    return inValue != nullptr ? evaluationText(inValue->bits(nullptr)) : "(not constant)";
}

// The value printed as %0d prints it: two's complement when the value is signed.
std::string decimalOf(const V2K_ConstValue *inValue) {
    // The bits are added up as an unsigned number, an x or z counting as 0, and a signed value
    // with its top bit set then loses 2 to the power of its width: signed 1000 is 8 - 16 = -8. The
    // sum is held in a long long, so this is for values well below 64 bits.
    if (inValue == nullptr)
        return "(not constant)";
    if (inValue->valueKind() == V2K_VALUE_INTEGER)
        return std::to_string(inValue->intValue());
    std::string bits = bitsOf(inValue);
    long long value = 0;
    for (char bit : bits)
        value = value * 2 + (bit == '1' ? 1 : 0);
    if (inValue->isSigned() && !bits.empty() && bits[0] == '1')
        value -= 1LL << bits.size();
    return std::to_string(value);
}

TEST_F(Evaluation, ConstantsHaveTheValuesIverilogPrints) {
    std::vector<std::string> lines = readLines("verilog_compiler/tree/constant_table.expected");
    // A missing table would yield no lines and a loop that checks nothing, so a minimum number of
    // lines is required first.
    ASSERT_GT(lines.size(), 50u);
    std::vector<V2K_Object *> declarations;
    int n = 0;
    for (const std::string &line : lines) {
        // "T <n> <context> | <expression> | <value>"
        size_t first = line.find(" | ");
        // The expression ends at the next " | " after the first, so an expression in the table
        // must not contain a bitwise or with a space on both sides; it would be cut there.
        size_t second = line.find(" | ", first + 3);
        ASSERT_NE(second, std::string::npos) << line;
        std::istringstream head(line.substr(0, first));
        std::string tag, number, context;
        head >> tag >> number >> context;
        std::string text = line.substr(first + 3, second - first - 3);
        std::string expected = line.substr(second + 3);
        std::string got;
        // Context b prints the expression's bits and d its decimal value. The others go through a
        // parameter: i for integer, r for real, and a number for the width of a vector, so that 8
        // declares the range [7:0].
        if (context == "b" || context == "d") {
            V2K_Object *tree = expression(text);
            V2K_ConstValue *value = evaluate(tree);
            got = context == "b" ? bitsOf(value) : decimalOf(value);
            delete value;
            delete tree;
        } else {
            // A parameter of the context's type or range takes the value.
            std::string name = "p" + std::to_string(n++);
            V2K_ParamDecl *declaration =
                context == "i" ? parameter(name.c_str(), V2K_TYPE_INTEGER, nullptr, text)
                : context == "r"
                    ? parameter(name.c_str(), V2K_TYPE_REAL, nullptr, text)
                    : parameter(name.c_str(), 0, range(std::stoi(context) - 1, 0), text);
            declarations.push_back(declaration);
            V2K_Object *use = expression(name);
            V2K_ConstValue *value = evaluate(use);
            if (context == "r") {
                char printed[64];
                // %g prints six significant digits, so the table's real values must be written in
                // that form. The -999 stands in when there is no value, to make the comparison
                // fail visibly.
                snprintf(printed, sizeof printed, "%g",
                         value != nullptr ? value->realValue() : -999.0);
                got = printed;
            } else {
                got = context == "i" ? decimalOf(value) : bitsOf(value);
            }
            delete value;
            delete use;
        }
        EXPECT_EQ(got, expected) << line;
    }
    for (V2K_Object *declaration : declarations)
        delete declaration;
}

// The run time's operator table: every operator on 1,000 operand pairs, with iverilog's results.
TEST_F(Evaluation, OperatorsAgreeWithTheRunTimesTable) {
    std::vector<std::string> source = readLines("verilog_runtime/operator_table.v");
    std::vector<std::string> operators;
    for (const std::string &line : source) {
        // The list of operators is taken from the first display statement that prints an R line,
        // so the patterns come in the same order as the result columns of the expected file. The
        // search stops there.
        size_t start = line.find("$display(\"R ");
        if (start == std::string::npos)
            continue;
        // Drops everything up to the end of the format string, whose closing quote, comma and
        // space are three characters, and then the closing parenthesis and semicolon.
        std::string arguments = line.substr(line.find("\", ", start) + 3);
        arguments = arguments.substr(0, arguments.rfind(");"));
        for (size_t at = 0; at < arguments.size();) {
            // Patterns are split at a comma followed by a space, so none may contain that pair.
            // For the last one the search finds nothing, and substr then takes the rest of the
            // text.
            size_t comma = arguments.find(", ", at);
            operators.push_back(arguments.substr(at, comma - at));
            at = comma == std::string::npos ? arguments.size() : comma + 2;
        }
        break;
    }
    ASSERT_FALSE(operators.empty());
    std::vector<std::string> lines = readLines("verilog_runtime/operator_table.expected");
    // A P line fills these four operands, named a, b, c and s in the patterns, and they stay in
    // force for the R lines after it until the next P line.
    std::string operands[4];
    bool negativeExponent = false;
    int failures = 0;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string tag, number;
        fields >> tag >> number;
        if (tag == "P") {
            // Each operand as a literal of its width and signedness: s:<bits> or u:<bits>.
            for (std::string &operand : operands) {
                std::string text;
                fields >> text;
                // The field s:1010 becomes (4'sb1010) and u:0110 becomes (4'b0110), the width
                // being the number of bits. The parentheses keep each literal a single operand
                // next to the operators of the pattern. The flag is set anew for each operand, so
                // after the loop it describes the last one.
                std::string bits = text.substr(2);
                negativeExponent = text[0] == 's' && bits[0] == '1';
                operand = "(" + std::to_string(bits.size()) + (text[0] == 's' ? "'sb" : "'b") +
                          bits + ")";
            }
            continue;
        }
        if (tag != "R")
            continue;
        for (const std::string &pattern : operators) {
            std::string expected;
            // The result is read before the pattern may be skipped. Skipping first would leave the
            // field unread, and each later pattern of the line would be compared with its
            // neighbour's result.
            fields >> expected;
            // As in the run time's own test: iverilog 11 departs from IEEE 1364 for negative
            // exponents, whose values are checked on their own.
            if (pattern.find("**") != std::string::npos && negativeExponent)
                continue;
            std::string text;
            // Each letter a, b, c or s in a pattern is replaced by its operand, wherever it
            // stands, so patterns cannot contain words with these letters. The test for a null
            // character is needed because strchr would find the string's own terminator.
            for (char c : pattern) {
                const char *names = "abcs";
                const char *found = c != '\0' ? std::strchr(names, c) : nullptr;
                text += found != nullptr ? operands[found - names] : std::string(1, c);
            }
            V2K_Object *tree = expression(text);
            V2K_ConstValue *value = evaluate(tree);
            std::string got = bitsOf(value);
            delete value;
            delete tree;
            // The counter goes up for each mismatch, but only the first 20 are printed in full, so
            // one broken operator does not flood the log. The final check reports the total.
            if (got != expected && failures++ < 20)
                ADD_FAILURE() << "pair " << number << ": " << pattern << " = " << got
                              << ", iverilog " << expected << "\n  " << text;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Evaluation, ParametersTakeTheirDeclaredTypeAndRange) {
    struct ParameterCase {
        int mType;
        V2K_Object *mRange;
        int mSigned;
        const char *mValue;
        const char *mBits;
        int mKind;
    };
    // The parameter's type decides how the value is converted. 4'sb1000 grows to 11111000 in eight
    // bits, since the value is signed; 8'hF5 is cut to 0101 in four. Reals are rounded, not
    // truncated: 2.7 becomes 3, and -1.5 becomes -2, which is 1110. An integer parameter with an x
    // bit cannot be an integer value, so it is kept as a based one of 32 bits.
    const ParameterCase cases[] = {
        // Without type or range a parameter is its value.
        {0, nullptr, 0, "4'sb1000", "1000", V2K_VALUE_BASED},
        {0, nullptr, 0, "12'hABC", "101010111100", V2K_VALUE_BASED},
        {0, nullptr, 0, "7", "00000000000000000000000000000111", V2K_VALUE_INTEGER},
        // A range converts, extending by the value's own sign.
        {0, range(7, 0), 0, "4'h3", "00000011", V2K_VALUE_BASED},
        {0, range(7, 0), 0, "4'sb1000", "11111000", V2K_VALUE_BASED},
        {0, range(3, 0), 1, "8'hF5", "0101", V2K_VALUE_BASED},
        {V2K_TYPE_INTEGER, nullptr, 0, "8'd5", "00000000000000000000000000000101",
         V2K_VALUE_INTEGER},
        {V2K_TYPE_INTEGER, nullptr, 0, "2.7", "00000000000000000000000000000011",
         V2K_VALUE_INTEGER},
        {V2K_TYPE_INTEGER, nullptr, 0, "4'b1x00",
         "0000000000000000000000000000"
         "1x00",
         V2K_VALUE_BASED},
        {0, range(3, 0), 0, "-1.5", "1110", V2K_VALUE_BASED},
    };
    int n = 0;
    for (const ParameterCase &test : cases) {
        std::string name = "q" + std::to_string(n++);
        V2K_ParamDecl *declaration =
            parameter(name.c_str(), test.mType, test.mRange, test.mValue, test.mSigned);
        V2K_Object *use = expression(name);
        V2K_ConstValue *value = evaluate(use);
        // Fatal, because the lines below read the value's kind without testing the pointer.
        ASSERT_NE(value, nullptr) << test.mValue;
        EXPECT_EQ(bitsOf(value), test.mBits) << test.mValue;
        EXPECT_EQ(value->valueKind(), test.mKind) << test.mValue;
        delete value;
        delete use;
        delete declaration;
    }
    // The value 2 is written as an integer and becomes real through the declared type alone. If
    // the type were ignored, r / 4 would be an integer division with the result 0 instead of 0.5.
    V2K_ParamDecl *real = parameter("r", V2K_TYPE_REAL, nullptr, "2");
    V2K_Object *use = expression("r / 4");
    V2K_ConstValue *value = evaluate(use);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->valueKind(), V2K_VALUE_REAL);
    EXPECT_DOUBLE_EQ(value->realValue(), 0.5);
    delete value;
    delete use;
    delete real;
}

TEST_F(Evaluation, ParametersNameEachOtherAndACycleIsNotConstant) {
    V2K_ParamDecl *width = parameter("width", 0, nullptr, "8");
    V2K_ParamDecl *mask = parameter("mask", 0, nullptr, "(1 << width) - 1");
    V2K_ParamDecl *first = parameter("first", 0, nullptr, "second + 1");
    V2K_ParamDecl *second = parameter("second", 0, nullptr, "first + 1");
    V2K_Object *use = expression("mask");
    V2K_ConstValue *value = evaluate(use);
    ASSERT_NE(value, nullptr);
    // The use of mask leads to its own expression and from there to width: (1 << 8) - 1 is 255.
    EXPECT_EQ(value->intValue(), 255);
    delete value;
    delete use;
    use = expression("first");
    value = evaluate(use);
    EXPECT_EQ(value, nullptr);
    delete use;
    for (V2K_ParamDecl *declaration : {width, mask, first, second})
        delete declaration;
}

// Each parameter adds the one before it to itself, so working out both operands afresh would
// double the work at each step and reach c0 2 ** 60 times. That the test ends at all shows that a
// value once found is used again.
TEST_F(Evaluation, AChainOfParametersEachNamingTheOneBeforeTwiceIsEvaluatedOnce) {
    std::vector<V2K_ParamDecl *> declarations = {parameter("c0", 0, nullptr, "1")};
    for (int i = 1; i <= 60; i++) {
        std::string previous = "c" + std::to_string(i - 1);
        declarations.push_back(
            parameter(("c" + std::to_string(i)).c_str(), 0, nullptr, previous + " + " + previous));
    }
    V2K_Object *use = expression("c60 > 0");
    V2K_ConstValue *value = evaluate(use);
    // 2 ** 60 wraps to 0 in 32 bits.
    EXPECT_EQ(bitsOf(value), "0");
    delete value;
    delete use;
    for (V2K_ParamDecl *declaration : declarations)
        delete declaration;
}

TEST_F(Evaluation, SelectsOfParametersReadTheDeclaredRange) {
    V2K_ParamDecl *down = parameter("down", 0, range(7, 0), "8'b1100_1010");
    V2K_ParamDecl *up = parameter("up", 0, range(0, 7), "8'b1100_1010");
    V2K_ParamDecl *shifted = parameter("shifted", 0, range(8, 1), "8'b1100_1010");
    V2K_ParamDecl *plain = parameter("plain", 0, nullptr, "6'b110011");
    // Each case holds a function that builds its select, so the nodes are created when the case is
    // run. The binding is given by name and looked up then too.
    struct SelectCase {
        const char *mBinding;
        std::function<V2K_Object *(V2K_NodeFactory &)> mSelect;
        const char *mBits;
    };
    auto value = [](int32_t inValue) -> V2K_Object * {
        return V2K_Factory().createValue(new V2K_IntegerValue(inValue));
    };
    // Indices follow the declared range, not the bit position. In 11001010, bit 0 of down is the
    // last digit and bit 0 of up the first. Indexed parts come out in declared order: down[2 +: 3]
    // and down[4 -: 3] are both bits 4 to 2, or 010, while up[2 +: 3] is bits 2 to 4, or 001. Bits
    // outside the range read as x, so down[9:6] is xx11, and plain, which has no range, counts
    // down to 0.
    const SelectCase cases[] = {
        {"down", [&](V2K_NodeFactory &) { return value(1); }, "1"},
        {"down", [&](V2K_NodeFactory &) { return value(0); }, "0"},
        {"up", [&](V2K_NodeFactory &) { return value(0); }, "1"},
        {"shifted", [&](V2K_NodeFactory &) { return value(8); }, "1"},
        {"down", [&](V2K_NodeFactory &) { return value(9); }, "x"},
        {"down", [&](V2K_NodeFactory &f) { return f.createRange(value(7), value(4)); }, "1100"},
        {"up", [&](V2K_NodeFactory &f) { return f.createRange(value(4), value(7)); }, "1010"},
        {"down", [&](V2K_NodeFactory &f) { return f.createAddcolonRange(value(2), value(3)); },
         "010"},
        {"down", [&](V2K_NodeFactory &f) { return f.createSubcolonRange(value(4), value(3)); },
         "010"},
        {"up", [&](V2K_NodeFactory &f) { return f.createAddcolonRange(value(2), value(3)); },
         "001"},
        {"up", [&](V2K_NodeFactory &f) { return f.createSubcolonRange(value(4), value(3)); },
         "001"},
        {"down", [&](V2K_NodeFactory &f) { return f.createRange(value(9), value(6)); }, "xx11"},
        {"plain", [&](V2K_NodeFactory &f) { return f.createRange(value(3), value(0)); }, "0011"},
        {"down", [&](V2K_NodeFactory &f) { return f.createValue(new V2K_BasedValue("1'bx")); },
         "x"},
    };
    for (const SelectCase &test : cases) {
        V2K_PtrArray selects(1);
        selects.append(test.mSelect(factory()));
        V2K_Object *select =
            factory().createSelect(mTable->findLocal(BC_PARAMETER, test.mBinding), &selects);
        V2K_ConstValue *result = evaluate(select);
        EXPECT_EQ(bitsOf(result), test.mBits) << test.mBinding;
        delete result;
        delete select;
    }
    // A part select against the declaration's direction is no constant.
    V2K_PtrArray selects(1);
    // down is declared [7:0], so [4:7] runs the wrong way. The whole select is refused, unlike one
    // that merely reaches past the end and yields x bits.
    selects.append(factory().createRange(value(4), value(7)));
    V2K_Object *select = factory().createSelect(mTable->findLocal(BC_PARAMETER, "down"), &selects);
    V2K_ConstValue *result = evaluate(select);
    EXPECT_EQ(result, nullptr);
    delete select;
    for (V2K_ParamDecl *declaration : {down, up, shifted, plain})
        delete declaration;
}

// A plain number takes part in each of the three computations: 3 - (1:2:3) is 3 - 1, 3 - 2 and 3 -
// 3. With two triples the parts are paired by position, giving 1 * 4, 2 * 5 and 3 * 6.
TEST_F(Evaluation, MinTypMaxValuesComputePartByPart) {
    V2K_Object *tree = expression("3 - (1:2:3)");
    V2K_ConstValue *value = evaluate(tree);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->valueKind(), V2K_VALUE_MINTYPMAX);
    EXPECT_EQ(evaluationText(value->toString()), "2:1:0");
    delete value;
    delete tree;
    tree = expression("(1:2:3) * (4:5:6)");
    value = evaluate(tree);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(evaluationText(value->toString()), "4:10:18");
    delete value;
    delete tree;
}

TEST_F(Evaluation, WhatIsNotConstantGivesNothing) {
    // Reals are refused where bits are needed, as in &, << and a concatenation, and a replication
    // count may not contain x. For the width it is the result that counts: 16777215 copies of two
    // bits come to 33554430 bits.
    for (const char *text : {"$signed(4'b1000)", "undeclared + 1", "1.5 & 1", "2.0 << 1",
                             "{4'bx{1'b1}}", "{1.5, 1'b1}",
                             // Wider than constants may be: refused, not built.
                             "{100000000{1'b1}}", "{16777215{2'b1}}"}) {
        V2K_Object *tree = expression(text);
        V2K_ConstValue *value = evaluate(tree);
        EXPECT_EQ(value, nullptr) << text;
        delete value;
        delete tree;
    }
    // A count of 0 is taken as 1.
    V2K_Object *tree = expression("{0{4'b1010}}");
    V2K_ConstValue *value = evaluate(tree);
    EXPECT_EQ(bitsOf(value), "1010");
    delete value;
    delete tree;
}

// What a zero divisor does depends on the kind of the operands. Plain integers and reals give no
// value and an error, and 0 ** -1 belongs with them, being 1 / 0. A based operand can hold x, so
// there the result is x.
TEST_F(Evaluation, DivisionByZeroOfIntegersAndModulusOfRealsAreErrors) {
    struct ErrorCase {
        const char *mText;
        const char *mMessage;
    };
    const ErrorCase cases[] = {
        {"5 / 0", "ERROR: calc.v(7): Division by zero."},
        {"5 % 0", "ERROR: calc.v(7): Division by zero."},
        {"5.0 / 0", "ERROR: calc.v(7): Division by zero."},
        {"0 ** -1", "ERROR: calc.v(7): Division by zero."},
        {"5.0 % 2", "ERROR: calc.v(7): Operator '%' does not operate on real numbers. The "
                    "expression is '( 5.0  %  2 )'."},
    };
    for (const ErrorCase &test : cases) {
        V2K_Object *tree = expression(test.mText);
        // The location is set on the root of the tree, which is the operator that fails, so the
        // message can be checked together with its file and line.
        tree->setFileAndLine("calc.v", 7);
        V2K_ConstValue *value = nullptr;
        auto [out, err] = captured([&] { value = evaluate(tree); });
        EXPECT_EQ(value, nullptr) << test.mText;
        EXPECT_NE(err.find(test.mMessage), std::string::npos) << test.mText << ": " << err;
        delete value;
        delete tree;
    }
    // A vector divided by zero is x, without a message.
    V2K_Object *tree = expression("8'd5 / 0");
    V2K_ConstValue *value = nullptr;
    auto [out, err] = captured([&] { value = evaluate(tree); });
    // The unsized 0 has 32 bits, which widens the 8-bit operand, so the result is 32 x bits and
    // not 8.
    EXPECT_EQ(bitsOf(value), std::string(32, 'x'));
    EXPECT_EQ(err, "");
    delete value;
    delete tree;
}

// The arguments sit close to the edges of each domain: exp takes 79.9 and refuses 80.0, acosh
// takes 1.0 and refuses 0.5. Results are real even when the arguments are integers, as in
// sqrt(16).
TEST_F(Evaluation, AnalogFunctionsCheckTheirDomain) {
    struct MathCase {
        const char *mText;
        double mValue;
    };
    const MathCase values[] = {
        {"exp(79.9)", 5.0133624526e34},
        {"acosh(1.0)", 0.0},
        {"hypot(3, 4)", 5.0},
        {"max(2, 7.5)", 7.5},
        {"min(2, 7.5)", 2},
        {"pow(-2.0, 3)", -8.0},
        {"sqrt(16)", 4.0},
        {"ln(1)", 0.0},
        {"abs(-2.5)", 2.5},
    };
    for (const MathCase &test : values) {
        V2K_Object *tree = expression(test.mText);
        V2K_ConstValue *value = evaluate(tree);
        ASSERT_NE(value, nullptr) << test.mText;
        EXPECT_EQ(value->valueKind(), V2K_VALUE_REAL) << test.mText;
        // The tolerance grows with the expected value: about one millionth for results near 0, and
        // in proportion for a value such as exp(79.9), where a fixed tolerance would be useless.
        EXPECT_NEAR(value->realValue(), test.mValue, 1e-6 * (1 + std::abs(test.mValue)))
            << test.mText;
        delete value;
        delete tree;
    }
    for (const char *text : {"exp(80.0)", "acosh(0.5)", "ln(0)", "sqrt(-1)", "asin(2)"}) {
        V2K_Object *tree = expression(text);
        tree->setFileAndLine("amp.va", 3);
        V2K_ConstValue *value = nullptr;
        auto [out, err] = captured([&] { value = evaluate(tree); });
        EXPECT_EQ(value, nullptr) << text;
        EXPECT_NE(err.find("ERROR: amp.va(3): Argument value is not within the permissible range."),
                  std::string::npos)
            << text << ": " << err;
        delete tree;
    }
    // A wrong number of arguments is no constant.
    V2K_Object *tree = expression("hypot(3)");
    // hypot takes two arguments; one too few gives a null result, not a value computed from a
    // default.
    EXPECT_EQ(evaluate(tree), nullptr);
    delete tree;
}

TEST_F(Evaluation, AnUnsizedExpressionIsSizedWithAWarning) {
    V2K_Object *tree = expression("4'b1010 + 4'b0110");
    tree->setFileAndLine("top.v", 12);
    V2K_ConstValue *value = nullptr;
    // Calls the node directly and not the fixture's evaluate, which would size the tree first and
    // so hide the warning.
    auto [out, err] = captured([&] { value = tree->evaluateConstant(1); });
    EXPECT_NE(
        err.find(
            "WARNING: top.v(12): User need to elaborate or explicitly call "
            "computeExprWidth routine on '( 4'b1010  +  4'b0110 )' otherwise correct result is not "
            "assured."),
        std::string::npos)
        << err;
    // The width is the own width of the two operands: 1010 + 0110 is 10000, and the carry is lost
    // in four bits. The size found this way stays on the tree, as the next check shows.
    EXPECT_EQ(bitsOf(value), "0000");
    EXPECT_TRUE(tree->hasSize());
    delete value;
    delete tree;
}

// The variables cover the shapes a context has to handle: word counts down from 7, count is a
// signed integer, up counts upward from 0, and huge is too wide to be stored. The context takes
// each name's width and direction from its declaration, so each binding is linked to one first.
TEST_F(Evaluation, AContextKeepsTheValuesOfAConstantFunction) {
    V2K_Binding *word = mTable->declare(BC_OBJECT, "word", 0);
    V2K_Binding *count = mTable->declare(BC_OBJECT, "count", 0);
    V2K_Binding *up = mTable->declare(BC_OBJECT, "up", 0);
    V2K_ArrayNode *wordItems = factory().createIdList();
    wordItems->append(factory().createId(word));
    V2K_Decl *wordDeclaration = factory().createDecl(V2K_TYPE_REG, nullptr, nullptr, 0, range(7, 0),
                                                     nullptr, nullptr, wordItems);
    word->setDeclaration(wordDeclaration);
    V2K_ArrayNode *countItems = factory().createIdList();
    countItems->append(factory().createId(count));
    V2K_Decl *countDeclaration = factory().createDecl(V2K_TYPE_INTEGER, nullptr, nullptr, 1,
                                                      nullptr, nullptr, nullptr, countItems);
    count->setDeclaration(countDeclaration);
    V2K_ArrayNode *upItems = factory().createIdList();
    upItems->append(factory().createId(up));
    V2K_Decl *upDeclaration = factory().createDecl(V2K_TYPE_REG, nullptr, nullptr, 0, range(0, 3),
                                                   nullptr, nullptr, upItems);
    up->setDeclaration(upDeclaration);
    EXPECT_EQ(V2K_DeclaredWidth(count), 32);
    // A name wider than constants may be takes no value.
    V2K_Binding *huge = mTable->declare(BC_OBJECT, "huge", 0);
    V2K_ArrayNode *hugeItems = factory().createIdList();
    hugeItems->append(factory().createId(huge));
    V2K_Decl *hugeDeclaration = factory().createDecl(
        V2K_TYPE_REG, nullptr, nullptr, 0, range(2000000000, 0), nullptr, nullptr, hugeItems);
    huge->setDeclaration(hugeDeclaration);
    // The range [2000000000:0] has 2000000001 bits. Its width is reported as 0, which marks a name
    // that cannot be stored.
    EXPECT_EQ(V2K_DeclaredWidth(huge), 0);

    V2K_EvalContext context;
    EXPECT_EQ(context.lookup(word), nullptr);
    // A name never set has no entry and looks up as null, but setting it to null creates one: all
    // x, in the declared eight bits, as a variable reads before its first assignment.
    context.setValue(word, nullptr);
    EXPECT_EQ(bitsOf(context.lookup(word)), "xxxxxxxx");
    V2K_BasedValue five("3'b101");
    // The values passed in are locals of the test, and five is used again for other names, so the
    // context must not take ownership of them. What lookup returns belongs to the context and is
    // not deleted here.
    context.setValue(word, &five);
    EXPECT_EQ(bitsOf(context.lookup(word)), "00000101");
    V2K_BasedValue ones("2'b11");
    // Bits 6 and 5 of 00000101 are set and the others kept, which gives 01100101.
    context.setPart(word, 6, 5, &ones);
    EXPECT_EQ(bitsOf(context.lookup(word)), "01100101");
    // Clipped to the declared bounds; against the direction, or outside, nothing changes.
    context.setPart(word, 8, 7, &ones);
    EXPECT_EQ(bitsOf(context.lookup(word)), "11100101");
    context.setPart(word, 1, 2, &ones);
    context.setPart(word, 12, 9, &ones);
    EXPECT_EQ(bitsOf(context.lookup(word)), "11100101");
    V2K_IntegerValue minusTwo(-2);
    context.setValue(count, &minusTwo);
    EXPECT_EQ(context.lookup(count)->intValue(), -2);
    // The 3-bit 101 is extended to 0101. Since up counts from the left, its bits 0 and 1 are the
    // first two digits, and setting them gives 1101.
    context.setValue(up, &five);
    context.setPart(up, 0, 1, &ones);
    EXPECT_EQ(bitsOf(context.lookup(up)), "1101");
    // Both ways of writing are tried on the oversized name. Neither may create an entry, so the
    // lookup still returns null.
    context.setValue(huge, &five);
    context.setPart(huge, 3, 0, &five);
    EXPECT_EQ(context.lookup(huge), nullptr);
    // An identifier of the function's variables reads the context.
    V2K_Object *use = factory().createId(word);
    int isSigned = 0;
    computeExprWidth(use, &isSigned, V2K_SIZE_FULL);
    // word is an ordinary variable and has no constant value of its own; the result can come only
    // from the context passed in. The identifier is sized first, as evaluation expects.
    V2K_ConstValue *value = V2K_EvaluateNode(use, context, 1);
    EXPECT_EQ(bitsOf(value), "11100101");
    delete value;
    delete use;
    delete wordDeclaration;
    delete countDeclaration;
    delete upDeclaration;
    delete hugeDeclaration;
}

// A based result takes its width from the length of the bit text, so "10x1" becomes 4'b10x1, and
// without a text there is no value. An integer result is cut toward zero, -7.9 to -7, unlike the
// rounding of an integer parameter.
TEST_F(Evaluation, ResultValuesOfEachKind) {
    V2K_ConstValue *based = V2K_MakeResultValue(V2K_VALUE_BASED, 0.0, "10x1");
    EXPECT_STREQ(based->text(), "4'b10x1");
    V2K_ConstValue *integer = V2K_MakeResultValue(V2K_VALUE_INTEGER, -7.9, nullptr);
    EXPECT_EQ(integer->intValue(), -7);
    // 4294967298 is 2 ** 32 + 2. Integer values have 32 bits, so the number wraps and 2 is left.
    V2K_ConstValue *wrapped = V2K_MakeResultValue(V2K_VALUE_INTEGER, 4294967298.0, nullptr);
    EXPECT_EQ(wrapped->intValue(), 2);
    V2K_ConstValue *real = V2K_MakeResultValue(V2K_VALUE_REAL, 0.25, nullptr);
    EXPECT_DOUBLE_EQ(real->realValue(), 0.25);
    EXPECT_EQ(V2K_MakeResultValue(V2K_VALUE_BASED, 0.0, nullptr), nullptr);
    for (V2K_ConstValue *value : {based, integer, wrapped, real})
        delete value;
}

} // namespace
