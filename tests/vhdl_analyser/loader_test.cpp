#include <gtest/gtest.h>

#include <functional>

#include "support/captured.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/unit_file.h"
#include "vif_nodes.h"

namespace {

constexpr int kLoaderEntityKind = 1;
constexpr int kLoaderPackageKind = 3;

// Library b holds package P (time 1000) and entity X (2000) whose entity refers to P's; the
// working library a maps b as LIB2 and holds entity Y (3000) whose entity refers to X's.
class LoaderTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        gSession.mCommand = T_Options();
        gSession.mFailed = false;
        gMessages = T_MessageState();
        ASSERT_EQ(lib_CreateIndex(path("a")), 0);
        ASSERT_EQ(lib_CreateIndex(path("b")), 0);
        storeAll(2000);
    }
    void TearDown() override {
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }

    void openWork(const std::string &inName) {
        lib_CloseAllLibraries();
        ASSERT_NE(lib_OpenWorkLibrary(path(inName), nullptr), nullptr);
        if (inName == "a")
            lib_SetMapping("LIB2", path("b"));
    }

    // A design unit whose entity refers to the entity of the unit given, analysed at the time.
    void store(const std::string &inUnit, int inKind, uint32_t inTime,
               const std::string &inUsedLibrary, const std::string &inUsed) {
        vif_InitUnitTables();
        vifRef used = 0;
        if (!inUsed.empty())
            used = unitGet(vif_LoadUnitTimed(inUsedLibrary, inUsed), "has_unit");
        vifNode root = vif_AllocPermanentNode(kUnitDesign);
        vifNode entity = vif_AllocPermanentNode(kUnitEntity);
        unitSet(root, "has_unit", entity);
        unitSet(entity, "has_root", root);
        unitSet(entity, "has_enclosing_scope", used);
        vifRef header[kVifHeaderReferences];
        vif_PrepareHeader(root, inTime, header);
        T_UnitWrite write;
        FILE *file = lib_BeginUnitFile(inUnit, inKind, write);
        ASSERT_NE(file, nullptr);
        const int32_t source[3] = {1, 0, 1};
        ASSERT_TRUE(vif_WriteUnitFile(file, source, header));
        ASSERT_TRUE(lib_CommitUnitFile(write));
    }

    void storeAll(uint32_t inTimeOfX) {
        openWork("b");
        store("P", kLoaderPackageKind, 1000, "", "");
        store("X", kLoaderEntityKind, inTimeOfX, "WORK", "P");
        openWork("a");
        store("Y", kLoaderEntityKind, 3000, "LIB2", "X");
        vif_InitUnitTables();
    }

    std::string load(const std::string &inUnit, vifNode &outRoot) {
        auto [out, err] = captured([&] { outRoot = vif_LoadUnitTimed("WORK", inUnit); });
        return out + err;
    }
};

TEST_F(LoaderTest, DependenciesLoadFirstAndAUnitIsReadOnce) {
    vifNode root = 0;
    load("Y", root);
    ASSERT_NE(root, kVifNullNode);
    ASSERT_EQ(gVifStore.mUnits.size(), 4u);
    const char *const names[][2] = {{"LIB2", "P"}, {"LIB2", "X"}, {"WORK", "Y"}};
    for (int u = 1; u <= 3; u++) {
        EXPECT_EQ(gVifStore.mLibraryNames[u], names[u - 1][0]);
        EXPECT_EQ(gVifStore.mUnitNames[u], names[u - 1][1]);
    }
    vifNode x = vif_Word(gVifStore.mUnits[2], VIF_UNIT_ROOT);
    vifNode p = vif_Word(gVifStore.mUnits[1], VIF_UNIT_ROOT);
    EXPECT_EQ(unitGet(unitGet(root, "has_unit"), "has_enclosing_scope"), unitGet(x, "has_unit"));
    EXPECT_EQ(unitGet(unitGet(x, "has_unit"), "has_enclosing_scope"), unitGet(p, "has_unit"));
    // Only the top-level request is marked as loaded directly.
    EXPECT_EQ(gVifStore.mLoadedDirectly[3], 1);
    EXPECT_EQ(gVifStore.mLoadedDirectly[2], 0);
    EXPECT_TRUE(vif_IsUnitLoadedAndEntered("WORK", "Y"));
    EXPECT_FALSE(vif_IsUnitLoadedAndEntered("LIB2", "X"));

    vifNode again = 0;
    EXPECT_EQ(load("Y", again), "");
    EXPECT_EQ(again, root);
    EXPECT_EQ(gVifStore.mUnits.size(), 4u);
    EXPECT_EQ(vif_LoadUnitTimed("LIB2", "X"), x);
    EXPECT_EQ(gVifStore.mUnits.size(), 4u);
}

// A unit loaded for one design unit is kept for the next ones of the command: entered again as
// it was while its file and the units it was relocated against are the same.
TEST_F(LoaderTest, UnitsAreKeptForLaterDesignUnitsWhileTheirFilesAndDependenciesStand) {
    auto record = [&](const char *inUnit) {
        int32_t index = 0;
        EXPECT_EQ(vif_IsUnitLoaded(inUnit[0] == 'Y' ? "WORK" : "LIB2", inUnit, index), 0);
        return gVifStore.mUnits[static_cast<size_t>(index)];
    };
    auto time = [&](const char *inUnit) {
        return vif_Word(vif_Word(record(inUnit), VIF_UNIT_TIME), 0);
    };
    // Y's entity refers to the entity of the X loaded with it; a mark left in Y's tree shows
    // whether it was read again.
    auto consistent = [&](vifNode inRoot) {
        vifNode x = vif_Word(record("X"), VIF_UNIT_ROOT);
        return unitGet(unitGet(inRoot, "has_unit"), "has_enclosing_scope") ==
               unitGet(x, "has_unit");
    };
    auto marked = [&](vifNode inRoot) { return unitGet(inRoot, "has_srcpos") == 12345u; };
    vifNode root = 0;
    load("Y", root);
    unitSet(root, "has_srcpos", 12345);
    vif_InitUnitTables();
    EXPECT_EQ(load("Y", root), "");
    EXPECT_TRUE(marked(root));
    EXPECT_TRUE(consistent(root));
    EXPECT_EQ(gVifStore.mLoadedDirectly[3], 1);

    // A new X: Y's file is the same, but Y is read and relocated against the new X.
    openWork("b");
    store("X", kLoaderEntityKind, 2500, "WORK", "P");
    openWork("a");
    vif_InitUnitTables();
    load("Y", root);
    EXPECT_EQ(time("X"), 2500u);
    EXPECT_FALSE(marked(root));
    EXPECT_TRUE(consistent(root));
    // A new Y file.
    store("Y", kLoaderEntityKind, 3100, "LIB2", "X");
    vif_InitUnitTables();
    load("Y", root);
    EXPECT_EQ(time("Y"), 3100u);
    EXPECT_TRUE(consistent(root));
    vif_InitUnitTables();
    vif_ForgetKeptUnits();
}

TEST_F(LoaderTest, AUnitOlderThanWhatItUsesIsObsolete) {
    const char *const obsolete = "WORK.Y is obsolete (used LIB2.X is more recent)";
    struct T_Case {
        uint32_t mTimeOfX;
        bool mObsolete;
    };
    for (T_Case test : {T_Case{3005, true}, T_Case{3000, false}, T_Case{2999, false}}) {
        SCOPED_TRACE(test.mTimeOfX);
        storeAll(test.mTimeOfX);
        // Y still names the X it was analysed against.
        vifNode root = 0;
        gMessages = T_MessageState();
        std::string text = load("Y", root);
        EXPECT_EQ(text.find(obsolete) != std::string::npos, test.mObsolete) << text;
        EXPECT_NE(root, kVifNullNode);
    }
    // A top-level request has no user and is never obsolete.
    storeAll(3005);
    vifNode root = 0;
    auto [out, err] = captured([&] { root = vif_LoadUnitTimed("LIB2", "X"); });
    EXPECT_EQ(err.find("obsolete"), std::string::npos) << err;
}

TEST_F(LoaderTest, AMissingDependencyFailsTheLoadWithMessages) {
    openWork("b");
    ASSERT_EQ(lib_DeleteUnit("P", false), 0);
    openWork("a");
    vif_InitUnitTables();
    vifNode root = 1;
    std::string text = load("Y", root);
    EXPECT_EQ(root, kVifNullNode);
    EXPECT_NE(text.find("Design unit P not found in library LIB2"), std::string::npos) << text;
    EXPECT_NE(text.find("Unit LIB2.P needed by LIB2.X is not loaded"), std::string::npos) << text;
    EXPECT_NE(load("NOTHERE", root).find("Design unit NOTHERE not found in library WORK"),
              std::string::npos);
}

TEST_F(LoaderTest, ALibraryMappedTwiceIsLoadedUnderItsFirstName) {
    lib_SetMapping("TWIN", path("b"));
    lib_SetMapping("SELF", path("a"));
    std::string canonical;
    ASSERT_TRUE(lib_FindSameLibraryName("TWIN", canonical));
    EXPECT_EQ(canonical, "LIB2");
    ASSERT_TRUE(lib_FindSameLibraryName("SELF", canonical));
    EXPECT_EQ(canonical, "WORK");
    EXPECT_FALSE(lib_FindSameLibraryName("LIB2", canonical));
    vifNode x = vif_LoadUnitTimed("LIB2", "X");
    EXPECT_EQ(vif_LoadUnitTimed("TWIN", "X"), x);
    EXPECT_EQ(vif_LoadUnitTimed("SELF", "Y"), vif_LoadUnitTimed("WORK", "Y"));
}

TEST_F(LoaderTest, TheSessionListsAndExtractsAStoredUnit) {
    lib_CloseAllLibraries();
    T_TavikRun listed = run({"dir", "-w", path("a")});
    EXPECT_NE(listed.mOut.find("Y "), std::string::npos) << listed.mOut << listed.mErr;
    T_TavikRun extracted = run({"extract", "-w", path("a"), "-o", path("y.vhd"), "Y"});
    EXPECT_EQ(extracted.mResult, 1) << extracted.mErr;
}

TEST_F(LoaderTest, InspectionCommandsLoadTheUnitWithItsDependencies) {
    lib_CloseAllLibraries();
    // Without the mapping of LIB2 the run ends, and leaves no return point behind it.
    T_TavikRun unmapped = run({"browser", "-w", path("a"), "Y"});
    EXPECT_EQ(unmapped.mResult, 0);
    EXPECT_NE(unmapped.mErr.find("Library LIB2 is not referenced"), std::string::npos);
    EXPECT_FALSE(gMessages.mInDesignFile);
    ASSERT_EQ(run({"addlib", "-w", path("a"), "LIB2", path("b")}).mResult, 1);
    T_TavikRun browsed = run({"browser", "-w", path("a"), "Y"});
    EXPECT_EQ(browsed.mResult, 1) << browsed.mErr;
    EXPECT_NE(browsed.mOut.find(" 0  |design_unit "), std::string::npos) << browsed.mOut;
    EXPECT_NE(browsed.mOut.find("Quitting the browser"), std::string::npos);

    // The unit and its dependencies load, and the unit prints: its entity has no symbol entry
    // here, so an empty name (a word starting with "/" would be a file, not the output's name).
    T_TavikRun reversed = run({"reverse", "-w", path("a"), "-o", "y.vhd", "Y"});
    EXPECT_EQ(reversed.mResult, 1) << reversed.mErr;
    EXPECT_NE(readFile(path("y.vhd")).find("\nentity  is \n"), std::string::npos)
        << readFile(path("y.vhd"));
    EXPECT_NE(
        run({"reverse", "-w", path("a"), "-kAMS", "Y"}).mErr.find("Cannot yet reverse to Analog"),
        std::string::npos);

    // Y keeps no source text: its stored placeholder is all comments.
    T_TavikRun recompiled = run({"recomp", "-w", path("a"), "Y"});
    EXPECT_NE(recompiled.mOut.find("Recompiling ENTITY Y from source stored in binary"),
              std::string::npos)
        << recompiled.mOut;
    EXPECT_NE(recompiled.mErr.find("Design file is empty"), std::string::npos) << recompiled.mErr;
    EXPECT_NE(run({"browser", "-w", path("a"), "NOTHERE"}).mOut.find("Unit NOTHERE not found"),
              std::string::npos);
}

} // namespace
