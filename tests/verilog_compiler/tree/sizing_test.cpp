// Expression sizing and the value domains of expressions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expression_builder.h"
#include "support/captured.h"
#include "tree_fixture.h"
#include "verilog_compiler/tree/sizing.h"

namespace {

// A module scope with nets and variables of stated widths.
class Sizing : public TreeTest {
protected:
    // The declared widths are the base of the numbers below: a and sa have 4 bits, x has 6, b has
    // 8, target has 16 and bit has 1, while count and stamp take 32 and 64 from their types. The
    // widths differ so that a result shows which operand it came from. Only sa and count are
    // signed.
    void SetUp() override {
        TreeTest::SetUp();
        mTable = new V2K_SymbolTable(SK_MODULE);
        declare("a", V2K_TYPE_WIRE, range(3, 0));
        declare("b", V2K_TYPE_WIRE, range(7, 0));
        declare("x", V2K_TYPE_WIRE, range(5, 0));
        declare("target", V2K_TYPE_REG, range(15, 0));
        declare("count", V2K_TYPE_INTEGER, nullptr);
        declare("stamp", V2K_TYPE_TIME, nullptr);
        declare("bit", V2K_TYPE_WIRE, nullptr);
        declare("sa", V2K_TYPE_WIRE, range(3, 0), 1);
    }
    // Declarations go before the table, because their ids were made from its bindings. Trees built
    // by a test are not covered here and have to be deleted by the test itself.
    void TearDown() override {
        for (V2K_Object *declaration : mDeclarations)
            delete declaration;
        delete mTable;
        TreeTest::TearDown();
    }

    // Both bounds count, so range(3, 0) gives 4 bits.
    V2K_Object *range(int32_t inMsb, int32_t inLsb) { return factory().createRange(inMsb, inLsb); }

    // Builds what a parsed declaration of one name would leave behind: a binding, an id in a list,
    // and the declaration node around them. The binding is returned so that a test can make ids
    // and selects from it. The declaration is deleted in TearDown, so a test must not delete it.
    V2K_Binding *declare(const char *inName, int inType, V2K_Object *inRange, int inSigned = 0,
                         V2K_Object *inDimensions = nullptr) {
        V2K_Binding *binding = mTable->declare(BC_OBJECT, inName, 0);
        V2K_ArrayNode *items = factory().createIdList();
        V2K_Object *id = factory().createId(binding);
        // Array dimensions wrap the id, while the range of a word goes to the declaration. The two
        // therefore stay apart: mem below has words [7:0] and the dimension [0:3].
        items->append(inDimensions != nullptr ? factory().createArrayId(id, inDimensions) : id);
        V2K_Decl *declaration = factory().createDecl(inType, nullptr, nullptr, inSigned, inRange,
                                                     nullptr, nullptr, items);
        // Ties the name back to the node that carries its type, range and sign, so that a use of
        // the name can be sized.
        binding->setDeclaration(declaration);
        mDeclarations.push_back(declaration);
        return binding;
    }

    // Names are looked up in mTable only. A name missing there still gives a tree, which the
    // sizing tests expect to have width 0. The caller deletes the tree or hands it to a larger
    // node. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value, so null can come back after a failure.
    V2K_Object *expression(const std::string &inText) {
        ExpressionBuilder builder(factory(), [this](const std::string &inName) {
            return mTable->findLocal(0, inName.c_str());
        });
        V2K_Object *tree = builder.build(inText);
        EXPECT_NE(tree, nullptr) << builder.error();
        return tree;
    }

    // Maps operand 0 to child 0 and operand 1 to child 2 of a binary node; child 1 between them is
    // not an operand.
    static V2K_Object *operand(V2K_Object *inNode, size_t inIndex) {
        return static_cast<V2K_Node *>(inNode)->child(inIndex == 0 ? 0 : 2);
    }

    // "target = <expression>" sized in the mode; the assignment is the caller's.
    V2K_Node *assignment(const std::string &inExpression, int inMode) {
        // The target is child 0 and the expression child 1, which the callers rely on. The
        // assignment as a whole has the 16 bits of target in either mode, so the modes differ only
        // further down the tree.
        V2K_Node *node = factory().createAssign(expression("target"), expression(inExpression));
        int isSigned = 0;
        EXPECT_EQ(computeExprWidth(node, &isSigned, inMode), 16);
        return node;
    }

    V2K_SymbolTable *mTable = nullptr;
    // Owned by the fixture and deleted one by one in TearDown. A node that hangs inside another
    // registered declaration must not be added too, or it would be deleted twice.
    std::vector<V2K_Object *> mDeclarations;
};

// Reads the size stored in the node, so computeExprWidth has to run on the tree first.
int32_t width(const V2K_Object *inNode) {
    return static_cast<int32_t>(inNode->getSize());
}

// On its own a + b would be 8 bits wide, the wider of 4 and 8. The 16-bit target widens the sum in
// both modes; the full mode also carries the 16 down to a and b.
TEST_F(Sizing, AContextWidensTheOperandsOfAnAddition) {
    V2K_Node *full = assignment("a + b", V2K_SIZE_FULL);
    V2K_Object *sum = full->child(1);
    EXPECT_EQ(width(sum), 16);
    EXPECT_EQ(width(operand(sum, 0)), 16);
    EXPECT_EQ(width(operand(sum, 1)), 16);
    delete full;
    // In the own-width mode the leaves keep their widths.
    V2K_Node *own = assignment("a + b", V2K_SIZE_OWN);
    // The earlier sum belonged to the tree just deleted, so it has to be taken anew from this one.
    sum = own->child(1);
    EXPECT_EQ(width(sum), 16);
    EXPECT_EQ(width(operand(sum, 0)), 4);
    EXPECT_EQ(width(operand(sum, 1)), 8);
    delete own;
}

TEST_F(Sizing, OperatorsSizeTheirOperandsByTheirRules) {
    // mLeft and mRight are the widths stored in the two operands after sizing, which may differ
    // from their declared widths.
    struct SizeCase {
        const char *mText;
        int mMode;
        int32_t mWidth;
        bool mSigned;
        int32_t mLeft;
        int32_t mRight;
    };
    // In "a == b" the operands of 4 and 8 bits meet at 8, while the result is 1. In the own-width
    // mode "a < b" leaves them at 4 and 8. The sign of a shift or power follows the left operand
    // alone, so "sa >>> b" stays signed beside the unsigned b. For addition both sides have to be
    // signed: "sa + sa" is, "sa + a" and "count + a" are not.
    const SizeCase cases[] = {
        // Comparisons and logical operators give one bit; their operands meet at the wider.
        {"a == b", V2K_SIZE_FULL, 1, false, 8, 8},
        {"a && b", V2K_SIZE_FULL, 1, false, 8, 8},
        {"a < b", V2K_SIZE_OWN, 1, false, 4, 8},
        // A shift has its left operand's width; the amount keeps its own.
        {"a << b", V2K_SIZE_FULL, 4, false, 4, 8},
        {"sa >>> b", V2K_SIZE_FULL, 4, true, 4, 8},
        {"sa ** b", V2K_SIZE_FULL, 4, true, 4, 8},
        {"sa + sa", V2K_SIZE_FULL, 4, true, 4, 4},
        {"sa + a", V2K_SIZE_FULL, 4, false, 4, 4},
        {"a * b", V2K_SIZE_FULL, 8, false, 8, 8},
        {"count + a", V2K_SIZE_FULL, 32, false, 32, 32},
        {"count - count", V2K_SIZE_FULL, 32, true, 32, 32},
    };
    for (const SizeCase &test : cases) {
        V2K_Object *tree = expression(test.mText);
        int isSigned = 0;
        EXPECT_EQ(computeExprWidth(tree, &isSigned, test.mMode), test.mWidth) << test.mText;
        EXPECT_EQ(isSigned != 0, test.mSigned) << test.mText;
        // The sign is checked twice, once as reported through the argument and once as stored in
        // the node, since later users of the tree read the node.
        EXPECT_EQ(tree->isSigned(), test.mSigned) << test.mText;
        EXPECT_EQ(width(operand(tree, 0)), test.mLeft) << test.mText;
        EXPECT_EQ(width(operand(tree, 1)), test.mRight) << test.mText;
        delete tree;
    }
    // An unsigned operand makes the signed one unsigned.
    V2K_Object *tree = expression("sa + a");
    int isSigned = 0;
    computeExprWidth(tree, &isSigned, V2K_SIZE_FULL);
    // sa is declared signed, so this shows that the loss of sign reaches the operand node and not
    // just the sum.
    EXPECT_FALSE(operand(tree, 0)->isSigned());
    delete tree;
}

TEST_F(Sizing, ConcatenationsCallsAndLeaves) {
    struct SizeCase {
        const char *mText;
        int32_t mWidth;
        bool mSigned;
    };
    // Parts add up in a concatenation: 4 + 3 = 7 for {a, 3'b101}, and 4 times 2 is 8 for the
    // repeat. A repeat count that is not constant gives 0, a count of 0 gives the width of one
    // copy, 2, and a count of 100000000 gives 0 although 200000000 would still fit in int32_t. The
    // conditional takes the wider branch, 8 of 8 and 6. A string has 8 bits a character, so "AB"
    // has 16. Unknown functions and undeclared names give 0.
    const SizeCase cases[] = {
        {"{a, 3'b101}", 7, false},
        {"{4{2'b01}}", 8, false},
        {"{b{2'b01}}", 0, false},
        {"{0{2'b01}}", 2, false},
        {"{100000000{2'b01}}", 0, false},
        {"$signed(x)", 6, true},
        {"$unsigned(x)", 6, false},
        {"$random", 32, true},
        {"$time", 64, true},
        {"$nonesuch(x)", 0, false},
        {"ln(x)", 64, true},
        {"a ? b : x", 8, false},
        {"(a : b : x)", 8, false},
        {"count", 32, true},
        {"stamp", 64, false},
        {"bit", 1, false},
        {"12'hABC", 12, false},
        {"-8'sd3", 8, true},
        {"!b", 1, false},
        {"&b", 1, false},
        {"~b", 8, false},
        {"\"AB\"", 16, false},
        {"2.5", 32, true},
        {"undeclared", 0, false},
    };
    for (const SizeCase &test : cases) {
        V2K_Object *tree = expression(test.mText);
        int isSigned = 0;
        EXPECT_EQ(computeExprWidth(tree, &isSigned, V2K_SIZE_FULL), test.mWidth) << test.mText;
        EXPECT_EQ(isSigned != 0, test.mSigned) << test.mText;
        delete tree;
    }
}

TEST_F(Sizing, AParameterWithoutRangeTakesItsValuesWidthAndGainsTheRange) {
    // Starts with a parameter that has neither type nor range, so its width can come only from the
    // value 12'hABC.
    V2K_Binding *binding = mTable->declare(BC_PARAMETER, "p", 0);
    V2K_ArrayNode *items = factory().createAssignList();
    items->append(factory().createAssign(factory().createId(binding), expression("12'hABC")));
    V2K_ParamDecl *declaration = factory().createParamDecl(0, 0, nullptr, items);
    binding->setDeclaration(declaration);
    mDeclarations.push_back(declaration);
    V2K_Object *use = expression("p");
    int isSigned = 0;
    EXPECT_EQ(computeExprWidth(use, &isSigned, V2K_SIZE_FULL), 12);
    // Sizing the use has changed the declaration: the 12 bits are now held there as the range
    // [11:0], marked as implied. The test stops if it is missing, because its bounds are read
    // next.
    ASSERT_NE(declaration->getRange(), nullptr);
    EXPECT_TRUE(declaration->hasImpliedRange());
    // Starts at -1, which no expected bound equals, so a bound that is never written cannot pass.
    int32_t msb = -1;
    int32_t lsb = -1;
    EXPECT_TRUE(V2K_RangeBounds(declaration->getRange(), &msb, &lsb));
    EXPECT_EQ(msb, 11);
    EXPECT_EQ(lsb, 0);
    // A new value of another width replaces the implied range.
    items->child(0)->replaceWith(
        factory().createAssign(factory().createId(binding), expression("4'sd3")));
    // The same use is sized again. An implied range must not count as a declared one, or the old
    // 12 bits would outlive the new value. 4'sd3 gives 4 bits, a sign and the range [3:0].
    EXPECT_EQ(computeExprWidth(use, &isSigned, V2K_SIZE_FULL), 4);
    EXPECT_EQ(isSigned, 1);
    EXPECT_TRUE(V2K_RangeBounds(declaration->getRange(), &msb, &lsb));
    EXPECT_EQ(msb, 3);
    delete use;

    // A declared range and a declared type keep their widths.
    V2K_Binding *ranged = mTable->declare(BC_PARAMETER, "r", 0);
    V2K_ArrayNode *rangedItems = factory().createAssignList();
    rangedItems->append(factory().createAssign(factory().createId(ranged), expression("4'h3")));
    // The declared range [7:0] wins over the 4-bit value, and the result is 8.
    V2K_ParamDecl *rangedDeclaration = factory().createParamDecl(0, 0, range(7, 0), rangedItems);
    ranged->setDeclaration(rangedDeclaration);
    mDeclarations.push_back(rangedDeclaration);
    V2K_Binding *typed = mTable->declare(BC_PARAMETER, "t", 0);
    V2K_ArrayNode *typedItems = factory().createAssignList();
    typedItems->append(factory().createAssign(factory().createId(typed), expression("8'd5")));
    // The type integer wins over the value: 8'd5 is 8 bits and unsigned, yet the parameter is 32
    // bits and signed.
    V2K_ParamDecl *typedDeclaration =
        factory().createParamDecl(V2K_TYPE_INTEGER, 0, nullptr, typedItems);
    typed->setDeclaration(typedDeclaration);
    mDeclarations.push_back(typedDeclaration);
    for (auto [name, expected, expectSigned] :
         {std::tuple{"r", 8, false}, std::tuple{"t", 32, true}}) {
        V2K_Object *tree = expression(name);
        EXPECT_EQ(computeExprWidth(tree, &isSigned, V2K_SIZE_FULL), expected) << name;
        EXPECT_EQ(isSigned != 0, expectSigned) << name;
        delete tree;
    }
    // Neither sizing may write to these declarations: the given range is not marked as implied,
    // and the typed parameter gains no range at all.
    EXPECT_FALSE(rangedDeclaration->hasImpliedRange());
    EXPECT_EQ(typedDeclaration->getRange(), nullptr);
}

TEST_F(Sizing, GenvarsMemoriesAndSelects) {
    V2K_Binding *genvar = mTable->declare(BC_GENVAR, "g", 0);
    V2K_Object *use = factory().createId(genvar);
    int isSigned = 0;
    // A genvar has no range or value here, and it is sized like an integer: 32 bits and signed.
    EXPECT_EQ(computeExprWidth(use, &isSigned, V2K_SIZE_FULL), 32);
    EXPECT_EQ(isSigned, 1);
    delete use;

    V2K_ArrayNode *dimensions = factory().createRangeList();
    // Four words, 0 to 3, given in rising order, while the bits of a word fall from 7 to 0.
    dimensions->append(range(0, 3));
    V2K_Binding *memory = declare("mem", V2K_TYPE_REG, range(7, 0), 0, dimensions);
    use = factory().createId(memory);
    EXPECT_EQ(computeExprWidth(use, &isSigned, V2K_SIZE_FULL), 32);
    delete use;
    struct SelectCase {
        V2K_Binding *mBinding;
        std::vector<V2K_Object *> mSelects;
        int32_t mWidth;
    };
    // Makes a new node at each call, so no two selects share an index node.
    auto number = [this](int32_t inValue) -> V2K_Object * {
        return factory().createValue(new V2K_IntegerValue(inValue));
    };
    // One index into mem gives the 8-bit word and a second one a single bit, while [5:2] within a
    // word gives 5 - 2 + 1 = 4. For +: and -: the second number is the width itself, so 3 and 5
    // come back directly. A width of 1 << 30 is refused with 0.
    const SelectCase cases[] = {
        {memory, {number(2)}, 8},
        {memory, {number(2), number(5)}, 1},
        {memory, {number(2), factory().createRange(number(5), number(2))}, 4},
        {mTable->findLocal(0, "b"), {factory().createAddcolonRange(number(2), number(3))}, 3},
        {mTable->findLocal(0, "b"), {factory().createSubcolonRange(number(7), number(5))}, 5},
        {mTable->findLocal(0, "sa"), {number(1)}, 1},
        {mTable->findLocal(0, "b"), {factory().createAddcolonRange(number(0), number(1 << 30))}, 0},
    };
    for (const SelectCase &test : cases) {
        V2K_PtrArray selects(2);
        for (V2K_Object *select : test.mSelects)
            selects.append(select);
        V2K_Object *select = factory().createSelect(test.mBinding, &selects);
        EXPECT_EQ(computeExprWidth(select, &isSigned, V2K_SIZE_FULL), test.mWidth);
        // Holds for sa[1] too: a select is unsigned even when the selected variable is signed.
        EXPECT_EQ(isSigned, 0);
        delete select;
    }
}

TEST_F(Sizing, ARangeOfNoWidthIsReported) {
    // The upper bound is the wire b, which has no constant value, so the range gives no width.
    V2K_Binding *broken =
        declare("broken", V2K_TYPE_WIRE, factory().createRange(expression("b"), expression("0")));
    V2K_Object *use = factory().createId(broken);
    int isSigned = 0;
    int32_t result = 0;
    // The result is passed out through a captured variable, because captured returns the printed
    // text. It starts at 0, so the 1 expected below can come only from the call.
    auto [out, err] = captured([&] { result = computeExprWidth(use, &isSigned, V2K_SIZE_FULL); });
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find("Cannot evaluate expression."), std::string::npos) << out;
    EXPECT_NE(out.find("Cannot determine size of identifier 'broken'. Returning 1."),
              std::string::npos)
        << out;
    // The 1 is a fallback for the caller and is not stored in the node, which still counts as
    // unsized.
    EXPECT_FALSE(use->hasSize());
    delete use;
}

TEST_F(Sizing, CallArgumentsTakeTheWidthsOfTheirFormals) {
    // function [7:0] f(input [7:0] in); with a 4-bit argument a + a.
    V2K_SymbolTable *scope = mTable->createChild(SK_FUNCTION);
    // The function name belongs to the module's table and the formal to the child scope, so the
    // argument's own names cannot be confused with the formal.
    V2K_Binding *name = mTable->declare(BC_FUNCTION, "f", 0);
    V2K_Binding *in = scope->declare(BC_OBJECT, "in", 1);
    V2K_ArrayNode *inItems = factory().createIdList();
    inItems->append(factory().createId(in));
    V2K_InputDecl *input = factory().createInputDecl(0, 0, range(7, 0), nullptr, inItems);
    in->setDeclaration(input);
    V2K_ArrayNode *declarations = factory().createDeclList();
    declarations->append(input);
    V2K_FunctionDecl *function =
        factory().createFunctionDecl(0, 0, 0, range(7, 0), factory().createId(name), nullptr,
                                     nullptr, declarations, nullptr, factory().createScope(scope));
    name->setDeclaration(function);
    // Only the function is registered. The input declaration hangs in its declaration list and
    // must not be deleted a second time.
    mDeclarations.push_back(function);
    V2K_ArrayNode *arguments = factory().createExprList();
    arguments->append(expression("a + a"));
    V2K_FunctionCall *call =
        factory().createFunctionCall(factory().createId(name), arguments, nullptr);
    int isSigned = 0;
    // The call takes its 8 bits from the function's range. The argument a + a would have 4 bits
    // alone and is widened to the 8 of the formal, as the next line checks.
    EXPECT_EQ(computeExprWidth(call, &isSigned, V2K_SIZE_FULL), 8);
    EXPECT_EQ(width(arguments->child(0)), 8);
    EXPECT_EQ(width(call->child(0)), 8);
    delete call;
    // Sizing the declaration itself gives 0 and still marks it as sized, so a size of 0 and no
    // size are different states of a node.
    EXPECT_EQ(computeExprWidth(function, &isSigned, V2K_SIZE_FULL), 0);
    EXPECT_TRUE(function->hasSize());
}

TEST_F(Sizing, DomainsOfExpressions) {
    struct DomainCase {
        const char *mText;
        int mDomain;
    };
    // A literal alone is an integer, but the sum 2 + 3 is a vector, and one real operand makes the
    // sum real. A conditional with a constant condition takes the domain of the chosen branch: 1
    // picks 2.0 and is real, 0 picks 3 and is an integer. With the wire a as condition the branch
    // is not known, and neither is the domain.
    const DomainCase cases[] = {
        {"2 + 3", V2K_DOMAIN_VECTOR},        {"2.0 + 3", V2K_DOMAIN_REAL},
        {"count", V2K_DOMAIN_INTEGER},       {"-2.5", V2K_DOMAIN_REAL},
        {"7", V2K_DOMAIN_INTEGER},           {"\"s\"", V2K_DOMAIN_STRING},
        {"(1:2:3)", V2K_DOMAIN_MINTYPMAX},   {"1 ? 2.0 : 3", V2K_DOMAIN_REAL},
        {"0 ? 2.0 : 3", V2K_DOMAIN_INTEGER}, {"a ? 2.0 : 3", V2K_DOMAIN_UNKNOWN},
        {"$random", V2K_DOMAIN_INTEGER},     {"a == b", V2K_DOMAIN_VECTOR},
        {"undeclared", V2K_DOMAIN_UNKNOWN},  {"{a, b}", V2K_DOMAIN_VECTOR},
    };
    for (const DomainCase &test : cases) {
        V2K_Object *tree = expression(test.mText);
        int isSigned = 0;
        // The width is not compared here; the tree is sized before its domain is asked for.
        computeExprWidth(tree, &isSigned, V2K_SIZE_FULL);
        EXPECT_EQ(V2K_GetExpressionType(tree), test.mDomain) << test.mText;
        delete tree;
    }
    V2K_PtrArray selects(1);
    selects.append(factory().createValue(new V2K_IntegerValue(3)));
    // A bit of a time variable is a plain vector and no longer has the domain of its type.
    V2K_Object *select = factory().createSelect(mTable->findLocal(0, "stamp"), &selects);
    EXPECT_EQ(V2K_GetExpressionType(select), V2K_DOMAIN_VECTOR);
    delete select;
}

TEST_F(Sizing, ValuesAndTheirWidths) {
    // Starts at -1, neither of the expected values 0 and 1, so the first check also proves that
    // the sign is written.
    int isSigned = -1;
    V2K_BasedValue based("8'sd5");
    EXPECT_EQ(V2K_ValueWidth(&based, &isSigned), 8);
    EXPECT_EQ(isSigned, 1);
    V2K_StringValue text("abc");
    EXPECT_EQ(V2K_ValueWidth(&text, &isSigned), 24);
    EXPECT_EQ(isSigned, 0);
    // The three widths differ, 3, 5 and 7, so the expected 5 shows that the typical value decides
    // and not the widest.
    V2K_MinTypMaxValue triple(V2K_BasedValue("3'b1"), V2K_BasedValue("5'b1"),
                              V2K_BasedValue("7'b1"));
    EXPECT_EQ(V2K_ValueWidth(&triple, &isSigned), 5);
    // An empty list still reports one bit, unsigned, and not 0.
    V2K_ConstValueList list;
    EXPECT_EQ(V2K_ValueWidth(&list, &isSigned), 1);
    EXPECT_EQ(isSigned, 0);
}

} // namespace
