/*
 * Checks how a name standing alone becomes a procedure call, when a wait statement is refused, and
 * how a parsed expression is folded or matched to an expected type. Procedures, processes and
 * labels are built by hand and entered in the symbol table, whereas expressions come from the
 * fixture's parse, whose candidates, node and class are passed on together. The statement makers
 * append to gAnalysis.currentStatementList and take their context from gAnalysis and the scope
 * stack, so a test sets that context first and pops the scopes it pushed.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exputil.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Expressions in their context and the statements that are a name alone, in package P.
class ContextTest : public ExpressionTest {
protected:
    // A parameterless procedure PROC declared in a package of the name.
    static vifNode declareProcedure(const char *inPackage) {
        // A package of its own for each procedure keeps two PROC declarations with the same
        // profile apart; in one region they would collide.
        SymbolEntry package = symtab_Enter(gAnalysis.currentRegion, inPackage);
        vifNode procedure = vif_AllocPermanentNode(va_proc_decl);
        vifList collected = kVifEmptyList;
        // The profile of a procedure without parameters is built from a list with one null
        // element, not from an empty list.
        vif_AppendVolatile(collected, va_symbol_entry_in_table, kVifNullNode);
        SymbolEntry entry = symtab_EnterOverloaded(package, "PROC", sem_BuildProfile(collected));
        vif_FreeVolatileList(collected);
        vifSet_has_def(entry, procedure);
        // The entry and the declaration refer to each other: lookups go from name to node, and
        // messages get the name PROC from the node.
        vifSet_has_id(procedure, entry);
        return procedure;
    }
    // The caller owns the returned volatile list and releases it with vif_FreeVolatileList.
    static vifList candidates(std::initializer_list<vifNode> inDeclarations) {
        vifList list = kVifEmptyList;
        for (vifNode declaration : inDeclarations)
            vif_AppendVolatile(list, va_ITEM, declaration);
        return list;
    }
    // Returns an empty string on a match and the whole text otherwise, so that comparing the
    // result with "" prints the actual messages when a test fails.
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
    // Read from gAnalysis and not from the local variable, because appending to an empty list can
    // change the list's head.
    EXPECT_EQ(vif_LastElement(gAnalysis.currentStatementList), concurrent);
    EXPECT_TRUE(gAnalysis.procedureCallSeen);
    // Sequential: the call alone.
    gAnalysis.sequentialDepth = 1;
    vifNode sequential = sem_MakeProcedureCall(one);
    EXPECT_EQ(vif_KindOf(sequential), va_proc_call_stm);
    // Two callable procedures: both listed, nothing built.
    vifList two = candidates({first, second});
    // Starts as a real node, so the null seen afterwards must come from the refused call.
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

TEST_F(ContextTest, WaitStatementsOutsideFunctionsAndSensitiveProcesses) {
    beginWithFix();
    const char *const kProcess =
        "[Error] Illegal wait statement: cannot appear inside process with sensitivity list";
    const char *const kFunction =
        "[Error] Illegal wait statement: cannot appear inside function body";
    // A process labelled L1 with a sensitivity list.
    vifNode process = vif_AllocPermanentNode(va_process_stm);
    vifList sensitivity = kVifEmptyList;
    // One element is enough: what matters to the wait check is whether the sensitivity list is
    // empty.
    vif_Append(sensitivity, va_NAME_EXP, integer(0));
    vifSet_has_sensitivity_s(process, sensitivity);
    vifNode label = vif_AllocPermanentNode(va_label_decl);
    vifSet_has_labeled_stm(label, process);
    SymbolEntry processRegion = symtab_Enter(gAnalysis.currentRegion, "L1");
    // The region is defined by the label, and the process is reached from there through
    // has_labeled_stm.
    vifSet_has_def(processRegion, label);
    symtab_PushScope(processRegion);
    vifNode wait = kVifNullNode;
    std::string text = reported([&] { wait = sem_MakeWaitStatement(); });
    // The misplaced statement is reported but still built, appended and flagged in
    // waitStatementSeen.
    EXPECT_EQ(vif_KindOf(wait), va_wait_stm);
    EXPECT_EQ(vif_LastElement(gAnalysis.currentStatementList), wait);
    EXPECT_TRUE(gAnalysis.waitStatementSeen);
    EXPECT_EQ(says(text, kProcess), "");
    // Inside a function declared in the process.
    SymbolEntry functionRegion = symtab_Enter(processRegion, "_S1$F");
    vifSet_has_def(functionRegion, vif_AllocPermanentNode(va_func_decl));
    // The function's scope lies inside that of the process, which still has its list, yet the
    // message about function bodies is the one expected.
    symtab_PushScope(functionRegion);
    text = reported([] { sem_MakeWaitStatement(); });
    EXPECT_EQ(says(text, kFunction), "");
    // Leaves the function and then the process, in the reverse order of the pushes.
    symtab_PopScope();
    symtab_PopScope();
    // Without a sensitivity list.
    vifSet_has_sensitivity_s(process, kVifEmptyList);
    symtab_PushScope(processRegion);
    EXPECT_EQ(reported([] { sem_MakeWaitStatement(); }), "");
    symtab_PopScope();
}

TEST_F(ContextTest, LiteralConcatenationsFoldUnderTheExtendedKinds) {
    beginWithFix();
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended);
        // Set before the parse, so that reading and analysing the expression follow the same
        // rules.
        gAnalysis.languageExtended = extended;
        // Character literals: string literal operands are typed by the aggregate rules.
        T_Parsed parsed = parse("'a' & 'b' & 'c'");
        ASSERT_EQ(parsed.mClass, NAME_EXPRESSION) << parsed.mMessages;
        vifNode expression =
            exputil_AnalyzeExpression(parsed.mCandidates, parsed.mNode, parsed.mClass);
        if (!extended) {
            // Without the extended kinds the concatenation stays an operation.
            EXPECT_EQ(vif_KindOf(expression), va_binary_operation);
            continue;
        }
        ASSERT_EQ(vif_KindOf(expression), va_string_literal);
        // The three characters are joined into one literal, and its stored text includes the
        // double quotes.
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
            // TRUE is a valid expression by itself, so it parses without trouble and fails only
            // against the expected INTEGER, which yields a null node.
            result = sem_AnalyzeExpressionOfType(parsed.mCandidates, parsed.mNode, parsed.mClass,
                                                 gAnalysis.integerType);
        });
        if (c.message == nullptr) {
            EXPECT_NE(result, kVifNullNode) << text;
            // A literal such as 3 may keep its universal type, because universal integers convert
            // implicitly to INTEGER.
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
