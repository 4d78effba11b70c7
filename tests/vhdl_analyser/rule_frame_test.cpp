/*
 * Calls the semantic checks directly, without a parser: a short text is scanned to make its first
 * token current, the fields of gAnalysis that matter to the check are filled in, and the reported
 * text or the resulting nodes are compared. Session, messages, scanner tables, symbol table and
 * node store are global, so the fixture sets them up before a test and frees the tables and the
 * store after it. The table-driven test repeats that cycle for each case, which keeps one case's
 * labels and names out of the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/captured.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/rule_frame.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The checks of the rule frame with a text's first token current.
class RuleFrameTest : public testing::Test {
protected:
    // Both scanner switches stay on for all cases, so the words are scanned alike. A case picks
    // its language through gAnalysis.languageIs93 instead, which is set after this reset.
    void SetUp() override {
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
        lex_Vhdl93Switch = true;
        lex_AmsSwitch = true;
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
    }
    void TearDown() override {
        lex_FreeTables();
        vif_FreeStore();
    }
    // The scanner gets a pointer and a length, so the text is held in a member: the argument is a
    // temporary in the calls here, and a test may go on scanning after this returns.
    void at(const std::string &inText) {
        mText = inText;
        lex_SetSource(mText.data(), mText.size());
        lex_Init();
        lex_NextToken();
    }
    // What the action reported, both channels.
    static std::string reported(const std::function<void()> &inAction) {
        // Joining the two texts frees a case from knowing the channel of its message, and an empty
        // result means that both stayed silent.
        auto [out, err] = captured(inAction);
        return out + err;
    }
    // A statement of the current statement list, labelled with the name when it is given.
    static void statement(const char *inLabel) {
        // A null label leaves the process without one, which is the state behind the "no begin
        // label" message.
        vifNode process = vif_AllocPermanentNode(va_process_stm);
        if (inLabel != nullptr) {
            vifNode label = vif_AllocPermanentNode(va_label_decl);
            vifSet_has_id(label, symtab_Enter(kVifNullNode, inLabel));
            vifSet_has_label(process, label);
        }
        vif_Append(gAnalysis.currentStatementList, va_CONCURRENT_STM, process);
    }

    std::string mText;
};

TEST_F(RuleFrameTest, LanguageKindAndClosingNameChecks) {
    const char *const legal93 = "[Legal in VHDL'93] Syntax error";
    struct T_Case {
        const char *mName;
        const char *mText; // the current token
        bool m93;
        // Runs after the token is current and the language is set, so it can add nodes or unit
        // names before it calls the check.
        std::function<void()> mAction;
        const char *mMessage; // empty: none
    };
    const T_Case cases[] = {
        {"'93 syntax in '87", "end", false, [] { sem_Require93(); }, legal93},
        {"'93 syntax in '93", "end", true, [] { sem_Require93(); }, ""},
        {"'87 syntax in '93", "is", true, [] { sem_Reject87Syntax(); },
         "[Old syntax VHDL'87] Syntax error"},
        {"'87 syntax in '87", "is", false, [] { sem_Reject87Syntax(); }, ""},
        {"a procedure body closed as a function", "function", true,
         [] { sem_CheckClosingSubprogramKind(false); },
         "[Error] Closing subprogram kind does not match declaration subprogram kind"},
        {"a function body closed as a function", "function", true,
         [] { sem_CheckClosingSubprogramKind(true); }, ""},
        {"a closing kind in '87", "procedure", false, [] { sem_CheckClosingSubprogramKind(false); },
         legal93},
        {"an end label on an unlabelled statement", "M", true,
         [] {
             statement(nullptr);
             sem_CheckEndStatementLabel("Process");
         },
         "[Error] Process has end label M but no begin label"},
        {"an end label that is not the label", "M", true,
         [] {
             statement("L");
             sem_CheckEndStatementLabel("Process");
         },
         "[Error] Process identifiers do not match: M & L"},
        {"the statement's own end label", "l", true,
         [] {
             // The label is entered as L and the token is a small l: the two match, since case
             // does not count in VHDL's basic identifiers.
             statement("L");
             sem_CheckEndStatementLabel("Process");
         },
         ""},
        {"an end label in '87", "L", false, [] { sem_CheckEndStatementLabel("Process"); }, legal93},
        {"a closing identifier that is not the declared name", "D", true,
         [] {
             gAnalysis.lastDeclaration = vif_AllocPermanentNode(va_component_decl);
             vifSet_has_id(gAnalysis.lastDeclaration, symtab_Enter(kVifNullNode, "C"));
             sem_CheckClosingIdentifier("Component");
         },
         "[Error] Component identifiers do not match: D & C"},
        {"a unit's end label", "Z", true,
         [] {
             gAnalysis.unitName = "A";
             sem_CheckUnitEndLabel();
         },
         "[Error] End label (Z) does not match unit name (A)"},
        {"a package body's end label names the package", "P", true,
         [] {
             // The end label P differs from the unit name BODY/P, yet nothing may be reported:
             // here the label has to match primaryUnitName.
             gAnalysis.unitKind = 4;
             gAnalysis.unitName = "BODY/P";
             gAnalysis.primaryUnitName = "P";
             sem_CheckUnitEndLabel();
         },
         ""},
        {"'if' without its label", "if", true, [] { sem_CheckLabelBeforeIf(0); },
         "[Failure] Syntax error : received 'if'\n          while expecting : LABEL"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mName);
        // The framework has already run SetUp once, so each pass first releases the previous state
        // and then builds a new one. The last one is released by the framework's own TearDown,
        // which keeps the calls paired.
        TearDown();
        SetUp();
        at(c.mText);
        gAnalysis.languageIs93 = c.m93;
        std::string text = reported(c.mAction);
        if (c.mMessage[0] == '\0')
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find(c.mMessage), std::string::npos) << text;
    }
}

TEST_F(RuleFrameTest, LabelsPositionsAndNameLists) {
    at("x\n  end;");
    gAnalysis.currentPosition = 5u << 24 | 2;
    vifNode block = vif_AllocPermanentNode(va_block_stm);
    SymbolEntry entry = symtab_Enter(kVifNullNode, "B");
    vifNode label = sem_NewLabel(entry, block);
    EXPECT_EQ(vifGet_has_def(entry), label);
    EXPECT_EQ(vifGet_has_id(label), entry);
    EXPECT_EQ(vifGet_has_enclosing_scope(label), block);
    EXPECT_EQ(vifGet_has_srcpos(label), 5u << 24 | 2);
    // The end position is the current token's.
    lex_NextToken();
    sem_SetNodePositionHere(block);
    EXPECT_EQ(vifGet_has_end_srcpos(block), 3u << 24 | 2);
    EXPECT_EQ(gAnalysis.currentPosition, 3u << 24 | 2);
    // A process's sensitivity list, a wait statement's.
    vifNode process = vif_AllocPermanentNode(va_process_stm);
    // The list becomes the current one and is also attached to the node, under an attribute that
    // depends on the node's kind: sensitivity_s for a process, sensitive_s for a wait statement.
    sem_NewNameList(process);
    EXPECT_EQ(vifGet_has_sensitivity_s(process), gAnalysis.currentNameList);
    vifNode wait = vif_AllocPermanentNode(va_wait_stm);
    sem_NewNameList(wait);
    EXPECT_EQ(vifGet_has_sensitive_s(wait), gAnalysis.currentNameList);
    EXPECT_EQ(vif_Word(gAnalysis.currentNameList, 0), uint32_t(va_NAME_EXP));
}

} // namespace
