#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Expressions in their context and the statements that are a name alone, in package P.
class ContextTest : public ExpressionTest {
protected:
    // A parameterless procedure PROC declared in a package of the name.
    static vifNode declareProcedure(const char *inPackage) {
        SymbolEntry package = symtab_Enter(gAnalysis.currentRegion, inPackage);
        vifNode procedure = vif_AllocPermanentNode(va_proc_decl);
        vifList collected = kVifEmptyList;
        vif_AppendVolatile(collected, va_symbol_entry_in_table, kVifNullNode);
        SymbolEntry entry = symtab_EnterOverloaded(package, "PROC", sem_BuildProfile(collected));
        vif_FreeVolatileList(collected);
        vifSet_has_def(entry, procedure);
        vifSet_has_id(procedure, entry);
        return procedure;
    }
    static vifList candidates(std::initializer_list<vifNode> inDeclarations) {
        vifList list = kVifEmptyList;
        for (vifNode declaration : inDeclarations)
            vif_AppendVolatile(list, va_ITEM, declaration);
        return list;
    }
    static std::string says(const std::string &inText, const char *inWhat) {
        return inText.find(inWhat) != std::string::npos ? "" : inText;
    }
};

TEST_F(ContextTest, ProcedureCallStatements) {
    beginWithFix();
    vifNode first = declareProcedure("PA");
    vifNode second = declareProcedure("PB");
    vifList statements = kVifEmptyList;
    gAnalysis.currentStatementList = statements;
    // Concurrent: the call is wrapped, postponed as the statement says.
    gAnalysis.postponedSeen = true;
    vifList one = candidates({first});
    vifNode concurrent = sem_MakeProcedureCall(one);
    ASSERT_EQ(vif_KindOf(concurrent), va_concurrent_proc_call_stm);
    EXPECT_EQ(vifGet_has_postponed(concurrent), 1);
    EXPECT_EQ(vifGet_has_proc_name(vifGet_has_proc_call_stm(concurrent)), first);
    EXPECT_EQ(vif_LastElement(gAnalysis.currentStatementList), concurrent);
    EXPECT_TRUE(gAnalysis.procedureCallSeen);
    // Sequential: the call alone.
    gAnalysis.sequentialDepth = 1;
    vifNode sequential = sem_MakeProcedureCall(one);
    EXPECT_EQ(vif_KindOf(sequential), va_proc_call_stm);
    // Two callable procedures: both listed, nothing built.
    vifList two = candidates({first, second});
    vifNode ambiguous = first;
    std::string text = reported([&] { ambiguous = sem_MakeProcedureCall(two); });
    EXPECT_EQ(ambiguous, kVifNullNode);
    EXPECT_EQ(says(text, "[Error] Procedure call PROC is ambiguous; all possible meanings are:"),
              "");
    EXPECT_EQ(says(text, "1"), "");
    EXPECT_EQ(says(text, "2"), "");
    vif_FreeVolatileList(one);
    vif_FreeVolatileList(two);
}

TEST_F(ContextTest, LiteralConcatenationsFoldUnderTheExtendedKinds) {
    beginWithFix();
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended);
        gAnalysis.languageExtended = extended;
        // Character literals: string literal operands are typed by the aggregate rules.
        T_Parsed parsed = parse("'a' & 'b' & 'c'");
        ASSERT_EQ(parsed.mClass, NAME_EXPRESSION) << parsed.mMessages;
        vifNode expression =
            exputil_AnalyzeExpression(parsed.mCandidates, parsed.mNode, parsed.mClass);
        if (!extended) {
            EXPECT_EQ(vif_KindOf(expression), va_binary_operation);
            continue;
        }
        ASSERT_EQ(vif_KindOf(expression), va_string_literal);
        EXPECT_STREQ(vif_Text(vifGet_has_str_rep(vifGet_has_value(expression))), "\"abc\"");
    }
}

TEST_F(ContextTest, ExpressionsOfAnExpectedType) {
    beginWithFix();
    struct Case {
        const char *text;
        const char *message; // null: accepted
    } cases[] = {
        {"K + 1", nullptr},
        {"TRUE", "[Error] Type check error: expression is not of type STD.STANDARD.INTEGER"},
        {"3", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        T_Parsed parsed = parse(c.text);
        vifNode result = kVifNullNode;
        std::string text = reported([&] {
            result = sem_AnalyzeExpressionOfType(parsed.mCandidates, parsed.mNode, parsed.mClass,
                                                 gAnalysis.integerType);
        });
        if (c.message == nullptr) {
            EXPECT_NE(result, kVifNullNode) << text;
            EXPECT_EQ(sem_TypeOfNode(result) == gAnalysis.integerType ||
                          sem_TypeOfNode(result) == gAnalysis.universalIntegerType,
                      true);
        } else {
            EXPECT_EQ(result, kVifNullNode);
            EXPECT_EQ(says(text, c.message), "");
        }
    }
}

} // namespace
