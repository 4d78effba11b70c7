/*
 * Checks which type an expression has under a given candidate interpretation, and whether the
 * conversions on the two sides of a port association fit together. The tests build their nodes by
 * hand instead of analysing VHDL text, so each node carries just the attributes set here. begin()
 * comes first in both, before the predefined types and the current region in gAnalysis are used.
 * Messages are caught with reported(), which returns the text written while its callback runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/semutil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Types under candidate interpretations and the conversions of associations, in package P.
class DenotedTypeTest : public TypeTest {
protected:
    // A function of the name returning the type, declared in P.
    static vifNode function(const char *inName, vifNode inResult) {
        vifNode node = declareObject(va_func_decl, inName, inResult);
        return node;
    }
    // NAME(ARGUMENT) as a call with one association.
    static vifNode call(vifNode inFunction, vifNode inArgument) {
        vifNode node = vif_AllocPermanentNode(va_func_call);
        vifSet_has_func_name(node, inFunction);
        // The call takes over the function's constraint, so its result type can be read from the
        // call node without going back to the declaration.
        vifSet_has_constraint(node, vifGet_has_constraint(inFunction));
        vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
        vifSet_has_actual(association, inArgument);
        vifList associations = kVifEmptyList;
        vif_Append(associations, va_complete_association_of_formal, association);
        vifSet_has_assoc_s(node, associations);
        return node;
    }
};

TEST_F(DenotedTypeTest, TypesUnderInterpretations) {
    begin();
    vifNode bit = gAnalysis.bitType;
    vifNode bits = arrayOf(bit);
    vifNode f = function("F", bits);
    vifNode g = function("G", gAnalysis.integerType);
    vifNode indexedCall = vif_AllocPermanentNode(va_indexed_func_call);
    // The same call syntax has two readings. Wrapped in an indexed_func_decl, F is called without
    // arguments and its array result is indexed, which gives the element type BIT. With plain G as
    // the candidate, the argument belongs to the call and the type is G's result, INTEGER.
    vifNode asIndexed = vif_AllocPermanentNode(va_indexed_func_decl);
    vifSet_has_func_name(asIndexed, f);
    EXPECT_EQ(semutil_DenotedObject(indexedCall, asIndexed), bit);
    EXPECT_EQ(semutil_DenotedObject(indexedCall, g), gAnalysis.integerType);
    // For the same candidate, DenotedObject yields the type object, while DenotedType yields the
    // constraint attached to the declaration.
    EXPECT_EQ(semutil_DenotedType(indexedCall, g), vifGet_has_constraint(g));

    // R.E with R an access value of a record type.
    SymbolEntry recordEntry = symtab_Enter(gAnalysis.currentRegion, "REC");
    vifNode record = typeNode(va_record_type_decl);
    vifSet_has_id(record, recordEntry);
    vifNode element = vif_AllocPermanentNode(va_element_decl);
    // The element is entered under the record's own entry, not the current region, and entry and
    // element are then linked in both directions.
    SymbolEntry elementEntry = symtab_Enter(recordEntry, "E");
    vifSet_has_def(elementEntry, element);
    vifSet_has_id(element, elementEntry);
    vifSet_has_constraint(element, vifGet_has_constraint(gAnalysis.realType));
    vifNode access = typeNode(va_access_type_decl);
    vifSet_has_value_type(access, record);
    vifNode pointer = declareObject(va_variable_decl, "R", access);
    vifNode selected = vif_AllocPermanentNode(va_selected_element);
    // The prefix is an access value, not a record. The expected REAL shows that selection passes
    // through the designated record to the element's type.
    vifSet_has_prefix(selected, sem_NewUsedObject(pointer, 0));
    vifSet_has_suffix(selected, element);
    EXPECT_EQ(semutil_DenotedObject(selected, pointer), gAnalysis.realType);
    EXPECT_EQ(semutil_DenotedType(selected, pointer), vifGet_has_constraint(gAnalysis.realType));

    // A qualified expression reached here is fatal.
    vifNode qualified = vif_AllocPermanentNode(va_qualified);
    bool fatal = false;
    gMessages.mInDesignFile = true;
    // The abort is caught inside the callback, so reported() finishes normally and still hands
    // back the message written before the throw.
    std::string text = reported([&] {
        try {
            semutil_DenotedObject(qualified, g);
        } catch (const T_FileAbort &) {
            fatal = true;
        }
    });
    gMessages.mInDesignFile = false;
    EXPECT_TRUE(fatal);
    EXPECT_NE(text.find("VHDL rule not yet implemented (file semantics_sm/semutil, line 296)"),
              std::string::npos)
        << text;
}

TEST_F(DenotedTypeTest, ConversionsOnBothSidesOfAnInoutAssociation) {
    begin();
    vifNode bit = gAnalysis.bitType;
    vifNode integerType = gAnalysis.integerType;
    vifNode port = declareObject(va_port_decl, "P", integerType);
    vifNode toBit = function("TO_BIT", bit);
    vifNode toInt = function("TO_INT", integerType);
    vifNode fitting = declareObject(va_signal_decl, "S", bit);
    vifNode other = declareObject(va_signal_decl, "B", gAnalysis.booleanType);
    // The association is TO_BIT(P) => TO_INT(S). The converted formal yields BIT, which must match
    // the type of S, and the converted actual yields INTEGER, which must match the type of P. Here
    // both pairs agree, so the check below gives 1.
    vifNode formal = call(toBit, sem_NewUsedObject(port, 0));
    EXPECT_EQ(sem_InterfaceObjectOfFormal(formal), port);
    vifNode formalArgument = sem_SingleConversionArgument(formal);
    // Both checks below depend on this argument, so a null node ends the test here.
    ASSERT_NE(formalArgument, kVifNullNode);
    vifNode good = call(toInt, sem_NewUsedObject(fitting, 0));
    EXPECT_EQ(sem_CheckConversionTypes(formal, formalArgument, good,
                                       sem_SingleConversionArgument(good), true),
              1);
    // B is BOOLEAN while TO_BIT still yields BIT, so the formal-to-actual direction breaks
    // although TO_INT's result continues to fit P.
    vifNode bad = call(toInt, sem_NewUsedObject(other, 0));
    // Starts at the success value, so the 0 expected below has to come from the call.
    int result = 1;
    std::string text = reported([&] {
        result = sem_CheckConversionTypes(formal, formalArgument, bad,
                                          sem_SingleConversionArgument(bad), true);
    });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("[Error] Mismatch between type STD.STANDARD.BIT of formal after "
                        "conversion and type STD.STANDARD.BOOLEAN of actual"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Formal after conversion is associated with actual of different type..."),
              std::string::npos)
        << text;
    // Silently when not asked to report.
    EXPECT_EQ(reported([&] {
                  sem_CheckConversionTypes(formal, formalArgument, bad,
                                           sem_SingleConversionArgument(bad), false);
              }),
              "");
}

} // namespace
