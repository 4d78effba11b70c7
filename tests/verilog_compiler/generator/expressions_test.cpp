// Expressions at IEEE 1364's widths and signedness: the generated text of each assignment is
// compiled against the run time, run, and its result compared with what iverilog -g2001 prints
// for the same assignment.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generator_fixture.h"

namespace {

// Checks expressions in two ways. The first test places the emitted text of each case in one C++
// function, builds and loads it as a library, and compares the values it returns with a table; the
// second compares the emitted text itself. Both get their assignments from
// collectWidthAssignments, which walks the tree depth first and does not look inside an assignment
// it has found. Results are matched to cases by position only, so the table, the source and the
// walk have to keep the same order.
void collectWidthAssignments(V2K_Object *inNode, std::vector<V2K_Assign *> &outFound) {
    if (inNode == nullptr)
        return;
    if (inNode->kind() == V2K_ASSIGN) {
        outFound.push_back(static_cast<V2K_Assign *>(inNode));
        return;
    }
    if (!inNode->isNode())
        return;
    auto *node = static_cast<V2K_Node *>(inNode);
    for (size_t i = 0; i < node->childCount(); i++)
        collectWidthAssignments(node->child(i), outFound);
}

// The operands' values, then one assignment a case.
const char kWidthOperands[] =
    "    a = 8'd255; b = 8'd1; s = -8'sd1; t = 8'sd3; n = 4'b1010; i = -5;\n";
// The number of assignments in kWidthOperands, used as the offset of the first case; it has to
// change with that text.
constexpr size_t kWidthOperandCount = 6;

// Each case's result as iverilog -g2001 prints it with %b.
const struct {
    // Cases assign only x, w and j and read only the operands, so none depends on another. The
    // target's width matters: in (a + b) >> 1 the sum 255 + 1 wraps to 0 at the 8 bits of x, but
    // at the 16 bits of w it is 256 and shifts to 128. One unsigned operand makes the whole
    // expression unsigned: s + a extends s as 255, not -1, and gives 510.
    const char *mAssignment;
    // One digit per bit of the target: 8 for x, 16 for w and 32 for j.
    const char *mExpected;
} kWidthCases[] = {
    {"x = (a + b) >> 1;", "00000000"},
    {"x = a + 8'd1 == 8'd0;", "00000001"},
    {"w = a + b;", "0000000100000000"},
    {"w = ~a;", "1111111100000000"},
    {"w = (a + b) >> 1;", "0000000010000000"},
    {"w = s;", "1111111111111111"},
    {"w = s + t;", "0000000000000010"},
    {"w = s + a;", "0000000111111110"},
    {"w = {a, b} + 1;", "1111111100000010"},
    {"x = -n;", "11110110"},
    {"w = n * a;", "0000100111110110"},
    {"x = n * a;", "11110110"},
    {"w = s >>> 1;", "1111111111111111"},
    {"x = i + a;", "11111010"},
    {"w = (s < t) + a;", "0000000100000000"},
    {"x = s < a;", "00000000"},
    {"x = s < t;", "00000001"},
    {"w = t ** 2;", "0000000000001001"},
    {"x = a == 8'hff ? b : s;", "00000001"},
    {"w = a ? s : n;", "0000000011111111"},
    {"x = !(a + b);", "00000001"},
    {"x = |(a + b);", "00000000"},
    {"w = i * 3;", "1111111111110001"},
    {"j = a + 1;", "00000000000000000000000100000000"},
    {"w = {a + b, b};", "0000000000000001"},
    {"w = {2{n}} + s;", "0000000110101001"},
    {"x = (s + t) >>> 1;", "00000001"},
    {"w = (a - b - 8'd255) >> 4;", "0000111111111111"},
    {"x = a % 8'd7;", "00000011"},
    {"w = s / t;", "0000000000000000"},
    {"x = a === 8'hff;", "00000001"},
    {"x = a !== b;", "00000001"},
    {"w = a <<< 4;", "0000111111110000"},
    {"w = s >> 1;", "0111111111111111"},
    {"x = ~^a;", "00000001"},
    {"x = ~&n;", "00000001"},
    {"w = {2{n}} - 1;", "0000000010101001"},
    {"x = a > b && s < t;", "00000001"},
    {"x = a != b || !n;", "00000001"},
    {"w = ~(a & n) | (s ^ t);", "1111111111111101"},
    {"w = i % 3;", "1111111111111110"},
    {"j = i / 2 - a;", "01111111111111111111111011111110"},
    {"x = (n ~^ 4'b0110) + 1;", "11110100"},
};

class Expressions : public GeneratorTest {
protected:
    // The assignments of the module "top" in their order.
    std::vector<V2K_Assign *> assignments(const std::string &inSource) {
        std::vector<V2K_Assign *> found;
        V2K_Module *module = prepare(inSource);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A
        // null module yields an empty list, and the caller's size check then ends the test.
        EXPECT_NE(module, nullptr) << mErrors;
        collectWidthAssignments(module, found);
        return found;
    }

    std::string text(V2K_Object *inExpression) {
        return written([&] { inExpression->emitExpression(*mContext); });
    }

    // A local of the declared object's value type, named as generated code names it.
    std::string local(V2K_Object *inTarget) {
        // Works from the declaration, not the expression, so the local has the width and sign of
        // the variable: s, a signed [7:0], becomes a vector built with (true, 7, 0).
        V2K_Binding *binding = V2K_TargetBinding(inTarget);
        if (V2K_BindingTypeCode(binding) == V2K_TYPE_INTEGER)
            return "vdtInteger " + text(inTarget) + ";\n";
        int isSigned = 0;
        int32_t width = V2K_DeclaredWidth(binding, &isSigned);
        return "vdtLogicVector<vdtLogic> " + text(inTarget) + "(" +
               (isSigned != 0 ? "true" : "false") + ", " + std::to_string(width - 1) + ", 0);\n";
    }
};

TEST_F(Expressions, OperandsAndResultsTakeTheWidthsAndSignednessOfTheirContext) {
    std::string source = "module top;\n  reg [7:0] a, b, x;\n  reg signed [7:0] s, t;\n"
                         "  reg [3:0] n;\n  integer i, j;\n  reg [15:0] w;\n  initial begin\n";
    source += kWidthOperands;
    for (const auto &entry : kWidthCases)
        source += std::string("    ") + entry.mAssignment + "\n";
    source += "  end\nendmodule\n";
    std::vector<V2K_Assign *> assignments = this->assignments(source);
    // Guards the indexing by position below: a lost or extra assignment would compare each later
    // result with the wrong case.
    ASSERT_EQ(assignments.size(), kWidthOperandCount + std::size(kWidthCases));

    std::string locals;
    std::string body;
    for (size_t i = 0; i < assignments.size(); i++) {
        std::string target = text(assignments[i]->getLeft());
        // Declares each target once, although x and w are assigned many times. The space before
        // and the "(" or ";" after the name match the two forms local() writes and keep mV1 from
        // being found inside mV10.
        if (locals.find(" " + target + "(") == std::string::npos &&
            locals.find(" " + target + ";") == std::string::npos)
            locals += local(assignments[i]->getLeft());
        body += target + ".mAssign(" + text(assignments[i]->getRight()) + ");\n";
        // The operand assignments only set values; from the first case on, each result is added in
        // binary and closed by a semicolon.
        if (i >= kWidthOperandCount)
            body += "result += " + target + ".mGetStr(Z3AV_BIN_STR); result += ';';\n";
    }
    std::string unit = mDir / "widths.cpp";
    // The function has C linkage so that dlsym finds it under the plain name run. It copies its
    // result into the caller's buffer and always ends it with a zero, as strncpy adds none when
    // the text is too long.
    std::ofstream(unit) << "#include \"mixcomp.hpp\"\n#include <cstring>\n#include <string>\n"
                           "extern \"C\" void run(char *outText, int inSize) {\n"
                           "std::string result;\n"
                        << locals << body
                        << "strncpy(outText, result.c_str(), inSize - 1);\n"
                           "outText[inSize - 1] = 0;\n}\n";
    std::string library = mDir / "widths.so";
    // The function returns the compiler's messages, so comparing with the empty string shows them
    // when the build fails.
    ASSERT_EQ(buildRunTimeLibrary(unit, library), "");
    // RTLD_NOW resolves all functions at load time, so an undefined one is reported here through
    // dlerror() and not in the middle of the call.
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto run = reinterpret_cast<void (*)(char *, int)>(dlsym(handle, "run"));
    ASSERT_NE(run, nullptr);
    // A case takes at most 33 characters, the 32 bits of j and a semicolon, so the table fits with
    // room to spare.
    char results[4096];
    run(results, sizeof results);
    // The library can be closed before the comparison because the results are already in the local
    // buffer.
    dlclose(handle);

    std::stringstream printed(results);
    for (size_t i = 0; i < std::size(kWidthCases); i++) {
        std::string value;
        std::getline(printed, value, ';');
        // On a mismatch the emitted C++ text of the case is printed beside its Verilog source.
        EXPECT_EQ(value, kWidthCases[i].mExpected)
            << kWidthCases[i].mAssignment << " as "
            << text(assignments[kWidthOperandCount + i]->getRight());
    }
}

// The text names each conversion: operands brought to their context, growing results cut.
TEST_F(Expressions, ConversionsAreWrittenOnlyWhereWidthOrSignednessDiffer) {
    // The names follow the declarations: a is mV1, b mV2, x mV3, w mV4 and s mV5.
    std::vector<V2K_Assign *> assignments =
        this->assignments("module top;\n  reg [7:0] a, b, x;\n  reg [15:0] w;\n"
                          "  reg signed [7:0] s;\n  initial begin\n"
                          "    x = a ~^ b;\n    x = a >>> b;\n    x = a + b;\n"
                          "    w = ~a;\n    x = a + 1;\n    w = s & a;\n  end\nendmodule\n");
    ASSERT_EQ(assignments.size(), 6u);
    // Operands of equal width need no conversion, but the sum a + b can grow and is cut back to 8
    // bits. For w = ~a the operand is widened before the inversion, so the upper 8 bits become
    // ones. In a + 1 the literal has 32 bits and sets the width of the sum. In s & a the unsigned
    // a makes both operands unsigned, so s is widened with false too.
    const char *expected[] = {
        "(~(mV1 ^ mV2))",
        "mArithRightShiftOp(mV1 , mV2)",
        "mResizeOp((mV1 + mV2), 8L, false)",
        "(~mResizeOp(mV1, 16L, false))",
        "mResizeOp((mResizeOp(mV1, 32L, false) + "
        "vdtLogicVector<vdtLogic>(\"00000000000000000000000000000001\")), 32L, false)",
        "(mResizeOp(mV5, 16L, false) & mResizeOp(mV1, 16L, false))",
    };
    for (size_t i = 0; i < std::size(expected); i++)
        EXPECT_EQ(text(assignments[i]->getRight()), expected[i]);
}

} // namespace
