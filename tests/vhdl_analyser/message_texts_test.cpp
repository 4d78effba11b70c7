/*
 * Checks how the analyser words names, profiles and ambiguity messages. Some tests build symbol
 * entries by hand, while others write the fixture libraries, load FIX and take its entries from
 * the symbol table. Output is caught with captured() and compared as text, and the message stack
 * is read to see how messages are grouped. Session options, message state and the symbol and unit
 * tables are global, so the fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

namespace {

// Holds the global state that the message functions read, along with helpers that supply entries
// by hand or from a stored unit.
class MessageTextsTest : public TavikTest {
protected:
    // Options and message state return to their defaults first, then the unit and symbol tables
    // are prepared. Tests may enter symbols only after this has run.
    void SetUp() override {
        TavikTest::SetUp();
        gSession.mCommand = T_Options();
        gSession.mFailed = false;
        gMessages = T_MessageState();
        vif_InitUnitTables();
        symtab_Init();
    }
    // Releases what a test may have loaded, then hands over to the base class last, the reverse of
    // SetUp. Message state is cleared again so that groups and counts don't reach the next test.
    void TearDown() override {
        lex_FreeTables();
        vif_FreeStore();
        lib_CloseAllLibraries();
        gMessages = T_MessageState();
        TavikTest::TearDown();
    }

    // An entry of the region whose declaration is a new node of the kind (none for 0).
    static SymbolEntry declared(SymbolEntry inRegion, const char *inName, int inKind = 0) {
        SymbolEntry entry = symtab_Enter(inRegion, inName);
        // Kind 0 leaves a bare entry that serves only as a region or a name. Otherwise entry and
        // declaration point at each other, so a test can start from either one.
        if (inKind != 0) {
            vifNode declaration = vif_AllocPermanentNode(inKind);
            vifSet_has_def(entry, declaration);
            vifSet_has_id(declaration, entry);
        }
        return entry;
    }

    // The fixture's FIX loaded from the working library WORK.
    SymbolEntry loadFix() {
        // Stays false if writing the libraries fails, since the && then skips opening WORK; the
        // expectation below reports both failures.
        bool ready = false;
        captured([&] {
            ready = fixture_WriteLibraries(path("fx"), FIXTURE_VHDL93) &&
                    lib_OpenWorkLibrary(path("fx/WORK"), nullptr) != nullptr;
        });
        EXPECT_TRUE(ready);
        // The tables are set up again between writing and loading, so a test should take its
        // entries from this load and not keep any from before the call.
        vif_InitUnitTables();
        symtab_Init();
        vifNode root = vif_LoadUnitTimed("WORK", "FIX");
        // Gives the entry of the loaded unit, or null when loading fails. Callers assert on it
        // before looking anything up in it.
        return root != kVifNullNode ? vifGet_has_id(vifGet_has_unit(root)) : kVifNullNode;
    }
};

TEST_F(MessageTextsTest, ExpandedNamesShowUnitsAndGeneratedRegionsAsWritten) {
    SymbolEntry work = symtab_EnterGlobal("WORK");
    SymbolEntry body = declared(work, "BODY/P", va_package_body);
    SymbolEntry architecture = declared(declared(work, "A/E"), "A", va_architecture_body);
    SymbolEntry fix = declared(work, "FIX", va_package_decl);
    SymbolEntry constant = declared(fix, "K", va_constant_decl);
    // The stored forms are turned into readable ones: BODY/P becomes P(BODY), and A inside A/E
    // becomes E(A) without repeating A. _P2 shows as PROCESS and _S3$F loses its prefix to give F,
    // yet _UNIVERSAL_INTEGER keeps its underscore. A declaration node gives the same kind of name
    // as an entry, and null gives an empty text.
    const std::pair<vifNode, const char *> cases[] = {
        {declared(body, "X"), "WORK.P(BODY).X"},
        {declared(architecture, "S"), "WORK.E(A).S"},
        {declared(declared(architecture, "_P2"), "V"), "WORK.E(A).PROCESS.V"},
        {declared(declared(fix, "_S3$F"), "X"), "WORK.FIX.F.X"},
        {declared(fix, "_UNIVERSAL_INTEGER"), "WORK.FIX._UNIVERSAL_INTEGER"},
        {vifGet_has_def(constant), "WORK.FIX.K"},
        {kVifNullNode, ""},
    };
    for (const auto &[node, text] : cases)
        EXPECT_EQ(msg_ExpandedName(node), text);
    // Two names in one message each keep their own text, however long.
    std::string longName(300, 'L');
    // At 300 characters the first name would expose a short fixed buffer, and the second would
    // expose one buffer shared by both calls.
    SymbolEntry longEntry = declared(fix, longName.c_str());
    // Lowered to notes, as the text under test is one and must be shown.
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    auto [out, err] = captured([&] {
        msg_Report(SEVERITY_NOTE, 0, "%s hides %s", msg_ExpandedName(longEntry).c_str(),
                   msg_ExpandedName(constant).c_str());
    });
    EXPECT_EQ(out, "[Note] WORK.FIX." + longName + " hides WORK.FIX.K\n");
}

TEST_F(MessageTextsTest, ProfilesAndTheDeclarationsOfCandidates) {
    SymbolEntry fix = loadFix();
    ASSERT_NE(fix, kVifNullNode);
    vifNode standardRoot = vif_LoadUnitTimed("STD", "STANDARD");
    ASSERT_NE(standardRoot, kVifNullNode);
    vifNode standardPackage = vifGet_has_unit(standardRoot);
    SymbolEntry standard = vifGet_has_id(standardPackage);
    auto type = [](SymbolEntry inRegion, const char *inName) {
        return symtab_Find(inRegion, inName);
    };
    vifNode pv = vifGet_has_def(symtab_Find(fix, "_S13$PV"));
    // A procedure has no return part in its profile. A constant has no profile at all, which
    // leaves just the name and the blank after it.
    EXPECT_EQ(messages_ProfileText(pv), "WORK.FIX.PV [WORK.FIX.IVEC]");
    EXPECT_EQ(messages_ProfileText(vifGet_has_def(symtab_Find(fix, "K"))), "WORK.FIX.K ");

    // An implicit operation of the parameter and result types, declared in FIX.
    auto implicit = [&](std::initializer_list<SymbolEntry> inParameters, SymbolEntry inResult) {
        // The order in this list carries the meaning: region, parameters, a null separator, then
        // the result. For INTEGER and TIME returning TIME it holds FIX, INTEGER, TIME, null, TIME.
        // Without the null the result could not be told from a last parameter.
        vifList profile = kVifEmptyList;
        vif_Append(profile, va_symbol_entry_in_table, fix);
        for (SymbolEntry parameter : inParameters)
            vif_Append(profile, va_symbol_entry_in_table, parameter);
        vif_Append(profile, va_symbol_entry_in_table, kVifNullNode);
        vif_Append(profile, va_symbol_entry_in_table, inResult);
        vifNode operation = vif_AllocPermanentNode(va_implicit_operator_decl);
        SymbolEntry entry = symtab_EnterOverloaded(fix, "\"OP\"", profile);
        vifSet_has_def(entry, operation);
        vifSet_has_id(operation, entry);
        return operation;
    };
    SymbolEntry integer = type(standard, "INTEGER");
    SymbolEntry time = type(standard, "TIME");
    SymbolEntry universal = type(standard, "_UNIVERSAL_INTEGER");
    SymbolEntry ivec = type(fix, "IVEC");
    vifNode f = vifGet_has_def(symtab_Find(fix, "_S1$F"));
    // An implicit operation has no text of its own, so a type from its profile is shown instead.
    // INTEGER with TIME leads to TIME, and IVEC wins over INTEGER whether it is a parameter or the
    // result. INTEGER is shown when nothing else occurs, and a profile of universal types leads to
    // the package STANDARD. An explicit function such as F stands for itself, given as a node or
    // as an entry.
    const std::pair<vifNode, vifNode> cases[] = {
        {implicit({integer, time}, time), vifGet_has_def(time)},
        {implicit({ivec, ivec}, integer), vifGet_has_def(ivec)},
        {implicit({integer, ivec}, ivec), vifGet_has_def(ivec)},
        {implicit({integer, integer}, integer), vifGet_has_def(integer)},
        {implicit({universal, universal}, universal), standardPackage},
        {implicit({ivec}, ivec), vifGet_has_def(ivec)},
        {f, f},
        {vifGet_has_id(f), f},
    };
    for (const auto &[candidate, shown] : cases)
        EXPECT_EQ(messages_DeclarationOfEntry(candidate), shown) << messages_ProfileText(candidate);
    // The operator keeps its quotes in the expanded name, and the result follows the word return
    // inside the brackets.
    EXPECT_EQ(messages_ProfileText(cases[0].first),
              "WORK.FIX.\"OP\" [STD.STANDARD.INTEGER, STD.STANDARD.TIME return STD.STANDARD.TIME]");
}

TEST_F(MessageTextsTest, AnAmbiguousNameListsItsMeaningsInOneGroup) {
    SymbolEntry fix = loadFix();
    ASSERT_NE(fix, kVifNullNode);
    std::string source = "  X := F(K);\n";
    lex_SetSource(source.data(), source.size());
    gSession.mCommand.mThreshold = SEVERITY_NOTE;
    auto [out, err] = captured([&] {
        // The position packs the column into the top byte and the line into the low bits: 8 and 1
        // point at the F in the source line above, its eighth character.
        messages_ListCandidates(CANDIDATES_EXPRESSION, vifGet_has_def_s(symtab_Find(fix, "F")),
                                8u << 24 | 1);
    });
    EXPECT_NE(err.find("[Error] Expression using F is ambiguous; all possible meanings are:"),
              std::string::npos)
        << err;
    const char *const lines[] = {
        "        1) function WORK.FIX.F [STD.STANDARD.INTEGER return STD.STANDARD.INTEGER]",
        "        2) function WORK.FIX.F [STD.STANDARD.BOOLEAN return STD.STANDARD.INTEGER]",
    };
    // Each match must lie further on than the one before, which proves that the candidates are
    // listed in order and not merely present.
    size_t previous = 0;
    for (const char *line : lines) {
        size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_GT(at, previous);
        previous = at;
    }
    // Each line shows its declaration in FIX's stored text.
    EXPECT_NE(err.find("     3:   function F (X : INTEGER) return INTEGER;\n"
                       "                   ^"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("     4:   function F (X : BOOLEAN) return INTEGER;"), std::string::npos);
    // One heading and two candidates make three entries, and they share one group number other
    // than 0.
    ASSERT_EQ(gMessageStack.size(), 3u);
    EXPECT_NE(gMessageStack[0].mGroup, 0);
    for (const T_MessageEntry &entry : gMessageStack)
        EXPECT_EQ(entry.mGroup, gMessageStack[0].mGroup) << entry.mText;
    // The group is closed again after the listing, so a later message doesn't join it.
    EXPECT_EQ(gMessages.mGroup, 0);
}

TEST_F(MessageTextsTest, ContextsNameTheConstructThatIsAmbiguous) {
    SymbolEntry fix = loadFix();
    ASSERT_NE(fix, kVifNullNode);
    vifList functions = vifGet_has_def_s(symtab_Find(fix, "F"));
    vifList procedures = vifGet_has_def_s(symtab_Find(fix, "PV"));
    // The context picks the opening words, but the candidates count too: the expression context
    // says "Procedure call" for procedures, where the test above gets "Expression using" for
    // functions. The bare value 6 yields the text for a rule not yet built.
    const struct {
        int mContext;
        vifList mCandidates;
        const char *mText;
    } cases[] = {
        {CANDIDATES_EXPRESSION, procedures, "Procedure call PV is ambiguous"},
        {CANDIDATES_ALIAS, functions, "Alias designator F is ambiguous"},
        {CANDIDATES_TARGET_PREFIX, functions, "Target prefix F is ambiguous"},
        {CANDIDATES_GROUP_CONSTITUENT, functions, "Group constituent F is ambiguous"},
        {CANDIDATES_PREFIX, functions, "Prefix using F is ambiguous"},
        {CANDIDATES_RESOLUTION_FUNCTION, functions, "Resolution function F is ambiguous"},
        {6, functions, "VHDL rule not yet implemented (file messages, line 1475)"},
    };
    for (const auto &c : cases) {
        // The position is 0 here, since only the wording matters and no source has been set.
        auto [out, err] = captured([&] { messages_ListCandidates(c.mContext, c.mCandidates, 0); });
        EXPECT_NE(err.find(c.mText), std::string::npos) << err;
    }
}

// A rule not built yet names the file and line it stands in.
TEST_F(MessageTextsTest, ARuleNotYetBuiltNamesItsPlace) {
    // This must stay directly above the call: __LINE__ + 1 is the line of the next statement, and
    // a line put between them makes the expected number wrong.
    unsigned line = __LINE__ + 1;
    auto [out, err] = captured([] { sem_RuleNotImplemented(); });
    EXPECT_NE(err.find("[Failure] VHDL rule not yet implemented (file vhdl_analyser/"
                       "message_texts_test, line " +
                       std::to_string(line) + "); please report to "),
              std::string::npos)
        << err;
}

} // namespace
