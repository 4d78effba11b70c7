/*
 * Runs whole unit analyses through the library-action layer against a real library directory "w",
 * then checks the messages, the returned result and the entries and files left behind. The
 * fixture's analyse() opens the library, describes the unit in gLibactUnit, loads the units it
 * uses, declares it, ends it and closes the library again, capturing both output channels. Almost
 * all state is global, so SetUp and TearDown reset it, and tests that flip other switches put them
 * back. Units must be stored before another unit can load them, and outcomes are read by reopening
 * the library once analyse() has closed it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/captured.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/vif/loader.h"
#include "vif_nodes.h"

namespace {

// Node kinds for the unit nodes built here; two of them are also compared with word 0 of nodes
// found through the symbol table.
constexpr int kLibactTestArchitecture = 27;
constexpr int kLibactTestConfiguration = 51;
constexpr int kLibactTestBody = 118;
constexpr int kLibactTestPackage = 119;

// The node kind of a library unit of the unit kind.
int libactNodeKind(int inKind) {
    // Kind 3, the package declaration, has no case of its own and falls to the default, as does
    // any unlisted kind.
    switch (inKind) {
    case 1:
        return kUnitEntity;
    case 2:
        return kLibactTestArchitecture;
    case 4:
        return kLibactTestBody;
    case 5:
        return kLibactTestConfiguration;
    default:
        return kLibactTestPackage;
    }
}

struct T_Analysis {
    // What libact_EndUnit returned: the recompilation test expects 1 for a stored unit and 0 for
    // one passed over.
    int mResult = 0;
    std::string mText; // everything said, both channels
    std::vector<std::pair<std::string, std::string>> mDependencies;
};

// The analysis of design units as the semantic core drives the library-action layer: each unit
// opens the working library "w" with the layer's report callback, is declared, may load units
// by name, and ends.
class LibactTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        // Must come before the threshold is set, since this assignment overwrites the whole
        // options object.
        gSession.mCommand = T_Options();
        // The layer's notes are shown.
        gSession.mCommand.mThreshold = SEVERITY_NOTE;
        gSession.mFailed = false;
        gMessages = T_MessageState();
        gLibactRequestedUnit.clear();
        // Each test starts with an empty library; a fatal failure in SetUp makes gtest skip the
        // test body.
        ASSERT_EQ(lib_CreateIndex(path("w")), 0);
    }
    void TearDown() override {
        gLibactRequestedUnit.clear();
        gLibactUnit = T_LibactUnit();
        // The source-text test points these at arrays on its own stack, and a failed ASSERT there
        // returns before its own cleanup, so they are cleared here too.
        lex_UnitTextStart = lex_Cursor = nullptr;
        lex_Marks = nullptr;
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }

    // Opens the working library for a new unit; the library region is the entry of "WORK".
    void beginUnit() {
        // The unit tables, symbol table and library region have to exist before the library is
        // opened, because the callback passed to the open enters the stored units into that
        // region.
        vif_InitUnitTables();
        symtab_Init();
        symtab_LibraryRegion = symtab_EnterGlobal("WORK");
        ASSERT_NE(lib_OpenWorkLibrary(path("w"), libact_ReportLibraryEntry), nullptr);
    }

    // One design unit of the kind, marked with the language, that loads the units named.
    T_Analysis analyse(const std::string &inName, const std::string &inPrimary, int inKind,
                       bool inWithError = false, const std::vector<std::string> &inUses = {},
                       uint32_t inLanguage = 2) {
        T_Analysis analysis;
        auto [out, err] = captured([&] {
            beginUnit();
            // Clears the severity left by the previous unit, which would otherwise count against
            // this one. Other message state, such as mStop, is left as it is.
            gMessages.mWorstSeverity = 0;
            gLibactUnit = T_LibactUnit();
            gLibactUnit.mName = inName;
            // Callers pass "@" for units that stand alone and the name of the entity or package
            // for architectures and bodies.
            gLibactUnit.mPrimary = inPrimary;
            gLibactUnit.mKind = inKind;
            vifNode root = vif_AllocPermanentNode(kUnitDesign);
            vifNode unit = vif_AllocPermanentNode(libactNodeKind(inKind));
            unitSet(root, "has_unit", unit);
            unitSet(root, "has_hdl_kind", inLanguage);
            // The root and the unit refer to each other, and gLibactUnit gets both, so the layer
            // can start from either.
            unitSet(unit, "has_root", root);
            gLibactUnit.mRoot = root;
            gLibactUnit.mDeclaration = unit;
            // The context clause comes before the unit's declaration.
            for (const std::string &used : inUses) {
                vifNode declaration = 0, usedRoot = 0;
                EXPECT_NE(libact_LoadUnitForName(symtab_LibraryRegion, used.c_str(), declaration,
                                                 usedRoot),
                          0u)
                    << used;
                // The two results must belong together: the declaration is the unit held by the
                // returned root.
                EXPECT_EQ(declaration, unitGet(usedRoot, "has_unit"));
            }
            libact_DeclareUnit();
            // Simulates an error found in the unit's own text: it is set after the declaration and
            // before libact_EndUnit, which decides whether to store the unit.
            if (inWithError)
                gMessages.mWorstSeverity = SEVERITY_ERROR;
            analysis.mResult = libact_EndUnit();
            // Closing the library and freeing the nodes after every unit means the next analysis
            // sees only what was written to the library.
            lib_CloseWorkLibrary();
            vif_FreeStore();
        });
        analysis.mText = out + err;
        return analysis;
    }

    // Looks a unit up by its library name, such as "A1/E", and gives 0 when there is no entry. It
    // closes all libraries before returning, so the kind is copied out first and callers must not
    // hold an open library across the call.
    int kindOf(const std::string &inUnit) {
        EXPECT_NE(lib_OpenWorkLibraryQuiet(path("w")), nullptr);
        T_LibraryEntry *work = lib_WorkLibrary();
        T_UnitEntry *entry = lib_FindUnitEntry(work, inUnit);
        int kind = entry != nullptr ? work->mKinds[entry->mIndex] : 0;
        lib_CloseAllLibraries();
        return kind;
    }

    // An empty text is found in any output, so cases that expect no message also need a check that
    // the message is absent.
    static bool says(const T_Analysis &inAnalysis, const std::string &inText) {
        return inAnalysis.mText.find(inText) != std::string::npos;
    }
};

TEST_F(LibactTest, AUnitReplacesAStoredUnitOfTheSameName) {
    struct T_Case {
        int mStoredKind;
        int mNewKind;
        const char *mNote; // empty: none
    };
    // A replacement is announced only when the kind changes; storing an entity over an entity is
    // silent.
    const T_Case cases[] = {
        {3, 1,
         "The package declaration E will be replaced by the entity declaration of the same "
         "name !"},
        {1, 5,
         "The entity declaration E will be replaced by the configuration declaration of "
         "the same name !"},
        {1, 1, ""},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mNewKind);
        // Rebuilds the library for each case so that the E of the previous case cannot trigger a
        // replacement note.
        ASSERT_EQ(lib_RemoveTree(path("w")), 0);
        ASSERT_EQ(lib_CreateIndex(path("w")), 0);
        ASSERT_TRUE(
            says(analyse("E", "@", c.mStoredKind), "Unit E successfully analyzed and stored"));
        T_Analysis again = analyse("E", "@", c.mNewKind);
        // Checks presence or absence of the note according to the case; the next check alone would
        // pass for an empty note.
        EXPECT_EQ(says(again, "will be replaced"), c.mNote[0] != '\0') << again.mText;
        EXPECT_TRUE(says(again, c.mNote)) << again.mText;
        EXPECT_TRUE(says(again, "Unit E successfully analyzed and stored")) << again.mText;
        // Only the new unit is left, in its own kind's directory.
        EXPECT_EQ(kindOf("E"), c.mNewKind);
        EXPECT_TRUE(pathExists(path("w/") + lib_UnitKindDirectory(c.mNewKind) + "/E.vif"));
        // With equal kinds the old and new file share one path, so the old file can be expected to
        // be gone only when the kinds differ.
        if (c.mStoredKind != c.mNewKind) {
            EXPECT_FALSE(pathExists(path("w/") + lib_UnitKindDirectory(c.mStoredKind) + "/E.vif"));
        }
    }
}

TEST_F(LibactTest, SecondaryUnitsAreStoredUnderTheirLibraryNames) {
    analyse("E", "@", 1);
    analyse("P", "@", 3);
    analyse("A1", "E", 2);
    analyse("A2", "E", 2);
    analyse("P", "P", 4);
    // An architecture is filed as its name, a slash and its entity; a body is filed as "BODY/" and
    // its package, whatever its own name.
    EXPECT_EQ(kindOf("A1/E"), 2);
    EXPECT_EQ(kindOf("BODY/P"), 4);
    // The library region holds the stored architecture under its full name, and its simple
    // name inside that entry; declaring it again takes both away.
    beginUnit();
    // Nothing has been loaded by name at this point: the entries come from the report callback
    // that ran while beginUnit() opened the library.
    vifNode outer = symtab_Find(symtab_LibraryRegion, "A2/E");
    ASSERT_NE(outer, kVifNullNode);
    vifNode inner = symtab_Find(outer, "A2");
    ASSERT_NE(inner, kVifNullNode);
    // Word 0 of a node is its kind. The definition and the entry refer to each other through
    // has_def and has_id.
    EXPECT_EQ(vif_Word(unitGet(inner, "has_def"), 0), uint32_t(kLibactTestArchitecture));
    EXPECT_EQ(unitGet(unitGet(inner, "has_def"), "has_id"), inner);
    EXPECT_EQ(vif_Word(unitGet(symtab_Find(symtab_LibraryRegion, "BODY/P"), "has_def"), 0),
              uint32_t(kLibactTestBody));
    // Root and declaration stay null here; the names and the kind are enough for
    // libact_DeclareUnit to work out the library name and remove the old entries.
    gLibactUnit = T_LibactUnit();
    gLibactUnit.mName = "A2";
    gLibactUnit.mPrimary = "E";
    gLibactUnit.mKind = 2;
    libact_DeclareUnit();
    EXPECT_EQ(gLibactUnit.mLibraryName, "A2/E");
    EXPECT_EQ(symtab_Find(symtab_LibraryRegion, "A2/E"), kVifNullNode);
    // The outer node can still be searched after it has left the library region, which is how the
    // removal of the inner name is seen.
    EXPECT_EQ(symtab_Find(outer, "A2"), kVifNullNode);
    EXPECT_NE(symtab_Find(symtab_LibraryRegion, "A1/E"), kVifNullNode);
    lib_CloseAllLibraries();

    // Re-analysing the entity makes both architectures obsolete.
    analyse("E", "@", 1);
    // An obsolete unit keeps its entry, with its kind negated: 2 becomes -2. The body of P does
    // not belong to E and keeps its 4.
    EXPECT_EQ(kindOf("A1/E"), -2);
    EXPECT_EQ(kindOf("A2/E"), -2);
    EXPECT_EQ(kindOf("BODY/P"), 4);
}

TEST_F(LibactTest, AContextClauseThatLoadsTheReplacedVersionIsAnError) {
    analyse("P", "@", 3);
    // The order builds the conflict: P is stored, E is stored with a dependency on that P, and
    // then a new P tries to use E.
    analyse("E", "@", 1, false, {"P"});
    // E was analysed against the stored P, which the new P replaces.
    T_Analysis again = analyse("P", "@", 3, false, {"E"});
    EXPECT_TRUE(
        says(again, "Reference to an obsolete version of unit P appears in the context clause"))
        << again.mText;
    EXPECT_TRUE(says(again, "End of compilation: error(s) in design unit P")) << again.mText;
    EXPECT_FALSE(says(again, "successfully")) << again.mText;
    // Q may use the same E without complaint, because E does not depend on an older Q. It also
    // shows that the failed analysis of P left the stored E loadable.
    T_Analysis other = analyse("Q", "@", 3, false, {"E"});
    EXPECT_FALSE(says(other, "obsolete")) << other.mText;
    EXPECT_TRUE(says(other, "Unit Q successfully analyzed and stored")) << other.mText;
}

TEST_F(LibactTest, AUnitWithErrorsIsNotStoredAndTheFileGoesOn) {
    // With this flag set, a unit with errors must end without an exception, so that the remaining
    // units of the file can be analysed.
    gMessages.mInDesignFile = true;
    T_Analysis failed;
    EXPECT_NO_THROW(failed = analyse("BAD", "@", 1, true));
    EXPECT_TRUE(says(failed, "End of compilation: error(s) in design unit BAD")) << failed.mText;
    EXPECT_FALSE(says(failed, "successfully")) << failed.mText;
    EXPECT_EQ(kindOf("BAD"), 0);
    // The failure is still remembered. analyse() does not clear mStop, and the next unit is stored
    // all the same.
    EXPECT_TRUE(gMessages.mStop);
    T_Analysis next = analyse("GOOD", "@", 1);
    EXPECT_TRUE(says(next, "Unit GOOD successfully analyzed and stored")) << next.mText;
    EXPECT_EQ(kindOf("GOOD"), 1);
    gMessages.mInDesignFile = false;
}

TEST_F(LibactTest, ARecompilationStoresOnlyTheUnitItAsksFor) {
    struct T_Case {
        const char *mName;
        const char *mPrimary;
        int mKind;
        int mStored; // the result, and whether the unit was stored
    };
    gLibactRequestedUnit = "SECOND";
    // The request is matched against the library name, not the simple name: RTL of SECOND is filed
    // as "RTL/SECOND" and passed over, and so is a body that is itself called SECOND. Units passed
    // over give the result 0 and no success message.
    const T_Case cases[] = {
        {"FIRST", "@", 1, 0}, {"SECOND", "@", 1, 1}, {"RTL", "SECOND", 2, 0}, {"SECOND", "", 4, 0}};
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mName);
        T_Analysis analysis = analyse(c.mName, c.mPrimary, c.mKind);
        EXPECT_EQ(analysis.mResult, c.mStored);
        EXPECT_EQ(says(analysis, "successfully analyzed and stored"), c.mStored == 1);
    }
    EXPECT_EQ(kindOf("FIRST"), 0);
    EXPECT_EQ(kindOf("SECOND"), 1);
    // The same architecture that was passed over above is stored once the request gives its full
    // library name.
    gLibactRequestedUnit = "RTL/SECOND";
    EXPECT_EQ(analyse("RTL", "SECOND", 2).mResult, 1);
    EXPECT_EQ(kindOf("RTL/SECOND"), 2);
}

TEST_F(LibactTest, LoadingByNameGivesTheStoredUnitAndWarnsOfTheOtherLanguage) {
    struct T_Case {
        uint32_t mStoredLanguage; // 0 VHDL'87, 1 VHDL'93, 2 VHDL-AMS
        bool mVhdl93;
        const char *mWarning; // empty: none
    };
    // The warning compares the language mark of the stored unit with lex_Vhdl93Switch, not with
    // the mark of the unit being analysed, which is 2 in every case. Mark 0 with the switch on, or
    // 1 with it off, warns; a matching pair or a stored mark of 2 with the switch off does not.
    const T_Case cases[] = {
        {0, true,
         "Loaded unit WORK.P is VHDL'87 and current unit is VHDL'93: inconsistencies "
         "may occur..."},
        {1, false,
         "Loaded unit WORK.P is VHDL'93 and current unit is VHDL'87: inconsistencies "
         "may occur..."},
        {1, true, ""},
        {0, false, ""},
        {2, false, ""},
    };
    // The scanner switch is not reset by the fixture, so the test saves it here and restores it
    // after the loop.
    bool vhdl93 = lex_Vhdl93Switch;
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mStoredLanguage);
        analyse("P", "@", 3, false, {}, c.mStoredLanguage);
        lex_Vhdl93Switch = c.mVhdl93;
        T_Analysis user = analyse("E", "@", 1, false, {"P"});
        EXPECT_EQ(says(user, "inconsistencies"), c.mWarning[0] != '\0') << user.mText;
        EXPECT_TRUE(says(user, c.mWarning)) << user.mText;
    }
    lex_Vhdl93Switch = vhdl93;
    uint32_t time = 0;
    std::vector<std::pair<std::string, std::string>> dependencies;
    ASSERT_NE(lib_OpenWorkLibraryQuiet(path("w")), nullptr);
    // Loading P by name while analysing E was recorded as E's only dependency; the second member
    // of the pair is the unit's name.
    ASSERT_TRUE(lib_GetUnitDependencies("WORK", "E", time, dependencies));
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].second, "P");
    lib_CloseAllLibraries();

    // The name of the unit being defined gives that unit, without loading.
    beginUnit();
    gLibactUnit = T_LibactUnit();
    gLibactUnit.mName = "Q";
    gLibactUnit.mKind = 3;
    // These handles are arbitrary numbers, not allocated nodes. The lookup has to hand back
    // exactly 8 and 16, and since no Q was ever stored, a real load could not supply them.
    gLibactUnit.mRoot = 8;
    gLibactUnit.mDeclaration = 16;
    libact_DeclareUnit();
    vifNode declaration = 0, root = 0;
    EXPECT_EQ(libact_LoadUnitForName(symtab_LibraryRegion, "Q", declaration, root),
              vif_CurrentUnit());
    EXPECT_EQ(root, 8u);
    EXPECT_EQ(declaration, 16u);
    lib_CloseAllLibraries();
}

TEST_F(LibactTest, TheComparisonWithThePreviousVersionKeepsWhatTheNewUnitUses) {
    analyse("P", "@", 3);
    analyse("E", "@", 1);
    // Switched on only now, when an earlier E exists to compare with; SetUp resets the options for
    // the next test.
    gSession.mCommand.mDifferences = 3;
    T_Analysis compared = analyse("E", "@", 1, false, {"P"});
    EXPECT_TRUE(says(compared, "Comparing trees...")) << compared.mText;
    EXPECT_TRUE(says(compared, "Unit E successfully analyzed and stored")) << compared.mText;
    // The earlier version is kept beside the new one under the prefix "__".
    EXPECT_TRUE(pathExists(path("w/ENTI/__E.vif")));
    // Neither state may outlast the unit: with the lookup switch left on, later searches could
    // find backup copies, as the end of this test shows.
    EXPECT_FALSE(gVifStore.mFrozen);
    EXPECT_FALSE(gLibBackupLookup);
    // The new version names the package it loaded before the previous version was loaded.
    ASSERT_NE(lib_OpenWorkLibraryQuiet(path("w")), nullptr);
    uint32_t time = 0;
    std::vector<std::pair<std::string, std::string>> dependencies;
    ASSERT_TRUE(lib_GetUnitDependencies("WORK", "E", time, dependencies));
    // Just P: the earlier E, loaded only for the comparison, must not show up as a dependency of
    // the new one.
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].second, "P");
    // The backup copy is only found while the lookup switch is on.
    std::string file;
    EXPECT_FALSE(lib_UnitFilePath("WORK", "__E", file));
    lib_EnableBackupLookup();
    ASSERT_TRUE(lib_UnitFilePath("WORK", "__E", file));
    lib_DisableBackupLookup();
    EXPECT_EQ(file, path("w/ENTI/__E.vif"));
    lib_CloseAllLibraries();
}

TEST_F(LibactTest, TheUnitsSourceTextIsStoredAndShowsMessagesOfTheLoadedUnit) {
    // The unit is the first 18 characters, up to and including the semicolon; the comment after it
    // must not be stored.
    char text[] = "entity E is end E;  -- after";
    // The scanner's marks: keywords "entity", "is" and "end", each character after a token's
    // first continuing it.
    uint8_t marks[sizeof text] = {};
    for (size_t i : {0, 1, 2, 3, 4, 5, 9, 10, 12, 13, 14})
        marks[i] = kLexMarkKeyword;
    for (size_t i : {1, 2, 3, 4, 5, 10, 13, 14})
        marks[i] |= kLexMarkContinues;
    struct T_Case {
        bool mKeep;
        bool mMarks;
        std::string mStored;
        const char *mExcerpt; // the caret line under line 10, empty: no excerpt
    };
    const std::string unit = "entity E is end E;";
    const std::string none = "-- The original source text was not saved in the library\n";
    // The stored form is the text and a zero byte, followed, when there are marks, by one mark
    // byte per character and another zero byte. The marks are copied with an explicit length
    // because they contain zeros themselves. With saving off, a fixed sentence takes the place of
    // the text and each of its characters gets the mark 2.
    const T_Case cases[] = {
        {true, false, unit + '\0', "    10: entity E is end E;\n               ^\n"},
        {true, true, unit + '\0' + std::string(reinterpret_cast<char *>(marks), 18) + '\0',
         "    10: entity E is end E;\n               ^\n"},
        {false, true, none + '\0' + std::string(none.size(), '\2') + '\0', ""},
    };
    bool keep = gSession.mStoreOriginalSource;
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mStored);
        gSession.mStoreOriginalSource = c.mKeep;
        lex_UnitTextStart = text;
        // The cursor stands just past the semicolon, which is where the stored text ends.
        lex_Cursor = text + 18;
        lex_Marks = c.mMarks ? marks : nullptr;
        gParse.mFirstLine = 10;
        analyse("E", "@", 1);
        // Cleared once the unit is stored, so the excerpts checked below have to come from the
        // library and not from the scanner's buffer.
        lex_UnitTextStart = lex_Cursor = nullptr;
        lex_Marks = nullptr;
        ASSERT_NE(lib_OpenWorkLibraryQuiet(path("w")), nullptr);
        EXPECT_EQ(lib_ReadStoredSource("WORK", "E"), c.mStored);
        int32_t offset = 0, line = 0, column = 0;
        ASSERT_TRUE(lib_GetUnitInfo(false, "WORK", "E", nullptr, offset, line, column));
        EXPECT_EQ(line, 10);

        // A message at a node of the loaded unit points into its stored text, by file lines.
        vif_InitUnitTables();
        vifNode root = vif_LoadUnitTimed("WORK", "E");
        ASSERT_NE(root, kVifNullNode);
        auto [out, err] = captured([&] {
            unitSet(root, "has_srcpos", 8u << 24 | 10);
            msg_ReportAtNode(SEVERITY_ERROR, root, "Here");
            // Column 1 is the start of "entity", so the six characters of the keyword are
            // underlined.
            unitSet(root, "has_srcpos", 1u << 24 | 10);
            msg_ReportAtNode(SEVERITY_ERROR, root, "There");
        });
        // For the unsaved source the excerpt is empty, and this only checks that the message
        // itself appears.
        EXPECT_NE(err.find(std::string(c.mExcerpt) + "[Error] Here"), std::string::npos) << err;
        if (c.mKeep) {
            // The span is the marked token, or without marks the lexeme.
            EXPECT_NE(err.find("    10: entity E is end E;\n        ^^^^^^\n[Error] There"),
                      std::string::npos)
                << err;
        }
        EXPECT_TRUE(gMessageStack.empty());
        vif_FreeStore();
        lib_CloseAllLibraries();
    }
    // The first line set in the loop is global parser state that TearDown does not reset.
    gParse = T_ParseState();
    gSession.mStoreOriginalSource = keep;
}

TEST_F(LibactTest, AnUnknownKindOfLibraryEntryIsAnInternalFailure) {
    beginUnit();
    // These kinds are accepted but enter nothing into the library region, as the lookup of X
    // afterwards confirms.
    for (const char *ignored : {"L", "OBSOLETE ENTITY", "U_PRIMARY_USER_DEFINED", "MODULE"})
        EXPECT_NO_THROW(libact_ReportLibraryEntry("X", "@", ignored)) << ignored;
    EXPECT_EQ(symtab_Find(symtab_LibraryRegion, "X"), kVifNullNode);
    auto [out, errors] = captured([&] {
        EXPECT_THROW(libact_ReportLibraryEntry("X", "@", "ILLEGAL"), T_RunAbort);
        gLibactUnit = T_LibactUnit();
        gLibactUnit.mName = "X";
        // No unit kind used elsewhere in these tests has this number, and libact_DeclareUnit must
        // refuse it by ending the run.
        gLibactUnit.mKind = 6;
        // Inside a design file too, the command ends, not only the file.
        gMessages.mInDesignFile = true;
        EXPECT_THROW(libact_DeclareUnit(), T_RunAbort);
        gMessages.mInDesignFile = false;
    });
    std::string text = out + errors;
    // The two expected texts differ only in their final number, which tells the callback's failure
    // from that of libact_DeclareUnit, so one message cannot satisfy both checks.
    EXPECT_NE(text.find("VHDL rule not yet implemented (file libact, line 232)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("VHDL rule not yet implemented (file libact, line 506)"), std::string::npos)
        << text;
    lib_CloseAllLibraries();
}

} // namespace
