/*
 * Checks two type checks of association lists by calling them directly on hand-made declarations,
 * with no VHDL text parsed. A test opens with begin(), declares its objects, wraps them as used
 * names and passes them to the checker. The return value, 1 for accepted and 0 for refused, and
 * the text gathered by reported() are then compared. The declarations sit in the analyser's global
 * state, so begin() has to come before the first of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/lstasso2.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// The type checks of association lists, on objects declared in package P.
class AssociationTypeTest : public TypeTest {
protected:
    // Turns a declaration into the node of a name that refers to it, which is what the checks
    // take. No name analysis runs here, so the evaluation time has to be set by hand.
    static vifNode use(vifNode inObject) {
        vifNode node = sem_NewUsedObject(inObject, 0);
        vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
        return node;
    }
};

TEST_F(AssociationTypeTest, ActualsAgainstFormals) {
    begin();
    // Entry and declaration are linked in both directions, and the messages below name the target
    // as PR.
    vifNode procedure = vif_AllocPermanentNode(va_proc_decl);
    SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, "PR");
    vifSet_has_def(entry, procedure);
    vifSet_has_id(procedure, entry);
    vifNode a = declareObject(va_subp_param_decl, "A", gAnalysis.integerType);
    vifSet_has_mode(a, vifEnum::In_Mode);
    vifNode number = declareObject(va_constant_decl, "N", gAnalysis.integerType);
    vifNode flag = declareObject(va_constant_decl, "B", gAnalysis.booleanType);

    EXPECT_EQ(reported([&] {
                  EXPECT_EQ(lstasso2_CheckPairTypes(procedure, use(a), use(number), true), 1);
              }),
              "");
    // Starts at 1, so the 0 expected below can only come from the call.
    int result = 1;
    std::string text =
        reported([&] { result = lstasso2_CheckPairTypes(procedure, use(a), use(flag), true); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("Mismatch between type STD.STANDARD.INTEGER of formal parameter A and "
                        "type STD.STANDARD.BOOLEAN of actual"),
              std::string::npos)
        << text;
    // An actual beyond the last formal names the target in both lines of its group.
    text = reported(
        [&] { result = lstasso2_CheckPairTypes(procedure, kVifNullNode, use(number), true); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("All formals of procedure PR have been associated: current actual is "
                        "illegal"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("procedure PR is used with an illegal association list..."),
              std::string::npos)
        << text;
    // With the last argument false the same mismatch stays silent.
    EXPECT_EQ(reported([&] { lstasso2_CheckPairTypes(procedure, use(a), use(flag), false); }), "");
}

TEST_F(AssociationTypeTest, IndexExpressions) {
    begin();
    vifNode string = gAnalysis.stringType;
    // The constraint of INTEGER serves as the index to match: N, an INTEGER, is accepted and B, a
    // BOOLEAN, is refused.
    vifNode index = vifGet_has_constraint(gAnalysis.integerType);
    vifNode number = declareObject(va_constant_decl, "N", gAnalysis.integerType);
    vifNode flag = declareObject(va_constant_decl, "B", gAnalysis.booleanType);
    EXPECT_EQ(lstasso2_CheckIndexType(string, index, use(number), true), 1);
    int result = 1;
    std::string text =
        reported([&] { result = lstasso2_CheckIndexType(string, index, use(flag), true); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("Type check error: index expression is not of type STD.STANDARD.INTEGER"),
              std::string::npos)
        << text;
    // A null index stands for an expression beyond the last dimension; STRING has one, so the
    // message gives the count 1.
    text = reported(
        [&] { result = lstasso2_CheckIndexType(string, kVifNullNode, use(number), true); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("Wrong number of dimensions: the array type STD.STANDARD.STRING has 1 "
                        "dimension(s)"),
              std::string::npos)
        << text;
}

} // namespace
