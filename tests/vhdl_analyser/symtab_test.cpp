/*
 * Checks the symbol table, the scope stack and the reloading of stored units. Entries hang in hash
 * buckets chosen from the name, the region and, for overloaded entries, the profile. A bucket
 * keeps the unit's own entries apart from appended ones, which the cut at a unit boundary drops
 * again. The tests work on global state, so the unit tables, the symbol table and the analysis
 * state are set up in that order before entries are made. The reload tests then load a stored unit
 * under another library name and compare its buckets with those of the same unit built directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/captured.h"
#include "tavik_fixture.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"
#include "vif_fixture.h"

namespace {

// Gives each test an empty table and small helpers that build entries without parsing any VHDL.
class SymtabTest : public testing::Test {
protected:
    void SetUp() override {
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
    }
    // One test frees the store itself, so this call has to work on a store that is already gone.
    void TearDown() override { vif_FreeStore(); }

    // A profile list: the region, the parameter types, null, the result type.
    static vifList profile(std::initializer_list<SymbolEntry> inEntries) {
        vifList list = kVifEmptyList;
        for (SymbolEntry entry : inEntries)
            vif_Append(list, va_symbol_entry_in_table, entry);
        return list;
    }
    // Regions whose entries of a name share one bucket.
    static std::vector<SymbolEntry> twinRegions(int inCount) {
        std::vector<SymbolEntry> regions;
        for (int r = 0; r < inCount; r++) {
            regions.push_back(symtab_Enter(kVifNullNode, ("R" + std::to_string(r)).c_str()));
            // This changes just the stored number and does not move the region to another chain,
            // so the regions serve as parents here and are not removed themselves.
            vifSet_has_h_value(regions.back(), vifGet_has_h_value(regions[0]));
        }
        return regions;
    }
    static SymbolEntry next(SymbolEntry inEntry) { return vifGet_has_next_st_element(inEntry); }
    static int32_t bucket(SymbolEntry inEntry) { return vifGet_has_h_value(inEntry); }
    // A region entry standing for a statement labelled with it.
    static SymbolEntry labelled(SymbolEntry inRegion, const char *inName, int inStatementKind) {
        SymbolEntry entry = symtab_Enter(inRegion, inName);
        vifNode label = vif_AllocPermanentNode(va_label_decl);
        vifSet_has_labeled_stm(label, vif_AllocPermanentNode(inStatementKind));
        vifSet_has_def(entry, label);
        return entry;
    }
};

// The expected values fit a running sum times 211 plus the next byte, reduced to the table size:
// AB gives 65 * 211 + 66 = 13781. The byte 0xe9 counts as -23 and wraps round to 25500.
TEST_F(SymtabTest, NamesHashIntoTheBuckets) {
    struct T_Case {
        const char *mName;
        int32_t mHash;
    };
    // Bytes of 128 and more count as negative values; the remainder stays in range.
    const T_Case cases[] = {
        {"", 0}, {"A", 65}, {"AB", 13781}, {"\xe9", 25500}, {"\\\xe9t\xe9\\", 15070}};
    for (const T_Case &c : cases)
        EXPECT_EQ(symtab_HashName(c.mName), c.mHash) << c.mName;
    // Starts at 1 because a zero byte would end the name at once. The fourth element of the array
    // stays zero and terminates the string.
    for (int byte = 1; byte < 256; byte++) {
        char name[4] = {static_cast<char>(byte), static_cast<char>(byte), static_cast<char>(byte)};
        int32_t hash = symtab_HashName(name);
        EXPECT_TRUE(hash >= 0 && hash < kSymtabBuckets) << byte;
    }
}

// The edge cases of the table and the scopes, one case each.
TEST_F(SymtabTest, EntriesChainsAndScopesKeepTheirRules) {
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"entering twice gives the first entry; an equal profile the same overloaded entry, "
         "another profile a second one in another bucket",
         [] {
             SymbolEntry region = symtab_Enter(kVifNullNode, "P");
             SymbolEntry integer = symtab_Enter(region, "INTEGER");
             SymbolEntry boolean = symtab_Enter(region, "BOOLEAN");
             EXPECT_EQ(symtab_Enter(region, "K"), symtab_Enter(region, "K"));
             // The same profile built a second time is a different list object, so the match must
             // come from comparing the contents.
             SymbolEntry f = symtab_EnterOverloaded(region, "F", profile({region, integer}));
             EXPECT_EQ(symtab_EnterOverloaded(region, "F", profile({region, integer})), f);
             SymbolEntry g = symtab_EnterOverloaded(region, "F", profile({region, boolean}));
             EXPECT_NE(g, f);
             // The profile takes part in the key, which puts the two overloads of F into different
             // chains.
             EXPECT_NE(bucket(g), bucket(f));
             EXPECT_EQ(symtab_FindOverloaded(region, "F", profile({region, boolean})), g);
             // The first element of a profile takes part in neither key nor comparison.
             EXPECT_EQ(symtab_FindOverloaded(region, "F", profile({integer, integer})), f);
             // A profile that merely begins like a stored one does not match; the lengths have to
             // agree too.
             EXPECT_EQ(symtab_FindOverloaded(region, "F", profile({region, integer, boolean})),
                       kVifNullNode);
         }},
        {"a name entered with and without a profile makes two entries",
         [] {
             SymbolEntry region = symtab_Enter(kVifNullNode, "P");
             SymbolEntry plain = symtab_Enter(region, "F");
             // The region stands in for a result type here, since the profile compares entries
             // without asking what they are.
             SymbolEntry overloaded =
                 symtab_EnterOverloaded(region, "F", profile({region, kVifNullNode, region}));
             EXPECT_NE(plain, overloaded);
             // A plain lookup must not return the overloaded entry of the same name.
             EXPECT_EQ(symtab_Find(region, "F"), plain);
             EXPECT_TRUE(symtab_ProfilesEqual(kVifEmptyList, kVifEmptyList));
             EXPECT_FALSE(symtab_ProfilesEqual(kVifEmptyList, profile({region, kVifNullNode})));
         }},
        {"an own bucket receives an appended entry behind its first own entry; the cut drops it",
         [] {
             std::vector<SymbolEntry> regions = twinRegions(2);
             SymbolEntry own = symtab_Enter(regions[0], "X");
             // A volatile entry goes to the end of the chain, behind the entries the unit owns.
             SymbolEntry appended = symtab_EnterVolatile(regions[1], "X");
             int32_t x = bucket(own);
             EXPECT_EQ(bucket(appended), x);
             EXPECT_EQ(gSymbolTable.buckets[x].head, own);
             EXPECT_EQ(gSymbolTable.buckets[x].firstOwn, own);
             EXPECT_EQ(next(own), appended);
             EXPECT_EQ(gSymbolTable.buckets[x].tail, appended);
             EXPECT_EQ(symtab_Find(regions[1], "X"), appended);
             // After the cut, the chain ends at the last own entry. Both the link and the lookup
             // are checked, since a stale link would keep the dropped entry reachable.
             symtab_CutAtUnitBoundary();
             EXPECT_EQ(next(own), kVifNullNode);
             EXPECT_EQ(symtab_Find(regions[1], "X"), kVifNullNode);
             EXPECT_EQ(symtab_Find(regions[0], "X"), own);
         }},
        {"removing the only entry empties the bucket and its tail; removing the tail makes its "
         "predecessor the tail",
         [] {
             std::vector<SymbolEntry> regions = twinRegions(2);
             SymbolEntry only = symtab_EnterVolatile(regions[0], "Y");
             symtab_Remove(only);
             // The removed entry still holds its bucket number, so it can be used to look at the
             // bucket it left.
             EXPECT_EQ(gSymbolTable.buckets[bucket(only)].head, kVifNullNode);
             EXPECT_EQ(gSymbolTable.buckets[bucket(only)].tail, kVifNullNode);
             SymbolEntry first = symtab_EnterVolatile(regions[0], "Z");
             SymbolEntry second = symtab_EnterVolatile(regions[1], "Z");
             symtab_Remove(second);
             // If the tail still pointed at the removed entry, the next append would hang on a
             // node that is out of the chain.
             EXPECT_EQ(gSymbolTable.buckets[bucket(first)].tail, first);
             EXPECT_EQ(next(first), kVifNullNode);
         }},
        {"removing the own entries keeps the own part and the appended part apart",
         [] {
             std::vector<SymbolEntry> regions = twinRegions(4);
             SymbolEntry older = symtab_Enter(regions[0], "W");
             SymbolEntry newer = symtab_Enter(regions[1], "W");
             SymbolEntry appended = symtab_EnterVolatile(regions[2], "W");
             int32_t w = bucket(older);
             // Takes out the entry that firstOwn refers to, so the mark has to move to the
             // remaining own entry while that entry keeps its link to the appended part.
             symtab_Remove(older);
             EXPECT_EQ(gSymbolTable.buckets[w].firstOwn, newer);
             EXPECT_EQ(next(newer), appended);
             // With no own entry left, firstOwn becomes null, but the bucket is not empty: its
             // head is now the appended entry.
             symtab_Remove(newer);
             EXPECT_EQ(gSymbolTable.buckets[w].firstOwn, kVifNullNode);
             EXPECT_EQ(gSymbolTable.buckets[w].head, appended);
             // Appending once more shows that the tail survived both removals.
             SymbolEntry last = symtab_EnterVolatile(regions[3], "W");
             EXPECT_EQ(next(appended), last);
             EXPECT_EQ(gSymbolTable.buckets[w].tail, last);
         }},
        {"the eighth push doubles the scopes to 16, the new ones empty",
         [] {
             // Scopes count from 1 and slot 0 is not a pushed scope. Eight slots end at index 7,
             // so the eighth push needs index 8 and makes the array grow.
             for (int s = 1; s <= 8; s++)
                 symtab_PushScope(symtab_Enter(kVifNullNode, std::to_string(s).c_str()));
             EXPECT_EQ(gScopes.depth, 8);
             ASSERT_EQ(gScopes.scopes.size(), 16u);
             // Slots 9 to 15 have not been pushed yet, and a leftover use item count in one of
             // them would later cut too much from a stack.
             for (size_t s = 9; s < 16; s++) {
                 EXPECT_EQ(gScopes.scopes[s].region, kVifNullNode);
                 EXPECT_EQ(gScopes.scopes[s].useItems, 0);
             }
             EXPECT_EQ(gAnalysis.currentRegion, gScopes.scopes[8].region);
         }},
        {"inside two nested loops of a process the innermost scope is the process",
         [] {
             SymbolEntry architecture = symtab_Enter(kVifNullNode, "A");
             SymbolEntry process = labelled(architecture, "_P1", va_process_stm);
             // L1 lies in the process and L2 in L1, so the two topmost scopes are both loops that
             // the search has to pass over.
             SymbolEntry outer = labelled(process, "L1", va_loop_stm);
             symtab_PushScope(architecture);
             symtab_PushScope(process);
             symtab_PushScope(outer);
             symtab_PushScope(labelled(outer, "L2", va_loop_stm));
             EXPECT_EQ(symtab_InnermostScope(), process);
         }},
        {"popping a scope cuts the stacks back by its counts and steps back to the enclosing "
         "construct",
         [] {
             SymbolEntry unit = symtab_Enter(kVifNullNode, "E");
             vifNode entity = vif_AllocPermanentNode(va_entity_decl);
             vifNode process = vif_AllocPermanentNode(va_process_stm);
             // Popping follows this link from the process back to the entity, so it must be set
             // before the scope is left.
             vifSet_has_enclosing_scope(process, entity);
             vifList statements = kVifEmptyList;
             vif_Append(statements, va_STATEMENT, process);
             vifSet_has_stm_s(entity, statements);
             symtab_PushScope(unit);
             symtab_PushScope(symtab_Enter(unit, "_P1"));
             gAnalysis.currentConstruct = process;
             // Five references are pushed, but the inner scope is then credited with three of
             // them. The pop therefore leaves 5 - 3 = 2 for the outer scope.
             for (int i = 0; i < 5; i++)
                 symtab_PushReference(gScopes.UseItemStack, unit);
             gScopes.scopes[2].useItems = 3;
             symtab_PopScope();
             EXPECT_EQ(gScopes.UseItemStack.top, 2);
             // The stack is cut by lowering its top and not by shrinking the array. Five pushes
             // counted from 1 need six slots.
             EXPECT_GE(gScopes.UseItemStack.items.size(), 6u);
             EXPECT_EQ(gScopes.depth, 1);
             // One pop has to restore all of these together, as later entries and statements would
             // otherwise go to the process that was just left.
             EXPECT_EQ(gAnalysis.currentRegion, unit);
             EXPECT_EQ(gAnalysis.currentRegionName, "E");
             EXPECT_EQ(gAnalysis.currentConstruct, entity);
             EXPECT_EQ(gAnalysis.currentRegionNode, entity);
             EXPECT_EQ(gAnalysis.currentStatementList, statements);
         }},
    };
    for (const auto &[name, check] : cases) {
        SCOPED_TRACE(name);
        // SetUp runs once for the whole test, so the state is set up again here to keep one case's
        // entries and scopes out of the next.
        vif_InitUnitTables();
        symtab_Init();
        sem_ResetUnitState();
        check();
    }
}

TEST_F(SymtabTest, QualifiedNamesJoinTheRegionChain) {
    SymbolEntry work = symtab_EnterGlobal("WORK");
    SymbolEntry fix = symtab_Enter(work, "FIX");
    // Far longer than usual names, to show that joining does not cut a name off at some fixed
    // length.
    std::string longName(300, 'N');
    EXPECT_EQ(browser_QualifiedName(symtab_Enter(fix, "K")), "WORK.FIX.K");
    EXPECT_EQ(browser_QualifiedName(symtab_Enter(fix, longName.c_str())), "WORK.FIX." + longName);
    EXPECT_EQ(browser_QualifiedName(kVifNullNode), "");
}

TEST_F(SymtabTest, LibraryNamesStandOutsideTheRegions) {
    SymbolEntry work = symtab_EnterGlobal("WORK");
    EXPECT_EQ(symtab_EnterGlobal("WORK"), work);
    EXPECT_EQ(symtab_FindGlobal("WORK"), work);
    // A library name has no region, so a lookup with a null region reaches the same entry.
    EXPECT_EQ(symtab_Find(kVifNullNode, "WORK"), work);
    SymbolEntry outside = symtab_NewLibraryEntry("IEEE", true);
    // The bucket number -1 marks an entry that is in the library list but in no bucket. That is
    // why the lookup through the buckets misses it.
    EXPECT_EQ(vifGet_has_h_value(outside), -1);
    EXPECT_EQ(symtab_FindGlobal("IEEE"), kVifNullNode);
    EXPECT_EQ(symtab_FindInLibraryList("IEEE"), outside);
    // The cut also drops library names from the buckets, which is why the entry from the list has
    // to be linked in again afterwards.
    symtab_CutAtUnitBoundary();
    EXPECT_EQ(symtab_FindGlobal("WORK"), kVifNullNode);
    symtab_RelinkLibraryEntry(outside);
    EXPECT_EQ(symtab_FindGlobal("IEEE"), outside);
    // Linking replaces the -1 by the hash of the bare name, as there is no region to add.
    EXPECT_EQ(vifGet_has_h_value(outside), symtab_HashName("IEEE"));
}

// The table lives as long as the units it points into.
TEST_F(SymtabTest, FreeingTheStoreEmptiesTheTable) {
    symtab_EnterGlobal("WORK");
    symtab_PushScope(symtab_FindGlobal("WORK"));
    vif_FreeStore();
    EXPECT_EQ(symtab_FindGlobal("WORK"), kVifNullNode);
    EXPECT_EQ(gScopes.depth, 0);
    // Lookups on the emptied table still answer with null, but entering a name aborts the run.
    EXPECT_THROW(symtab_Enter(kVifNullNode, "X"), T_RunAbort);
}

// The fixture's FIX, stored in WORK, seen from a working library X that maps it as L.
class SymtabReloadTest : public TavikTest {
protected:
    void SetUp() override {
        TavikTest::SetUp();
        // Options and messages are global, so what an earlier test left there is cleared before
        // the libraries are written.
        gSession.mCommand = T_Options();
        gMessages = T_MessageState();
        bool ready = false;
        auto [out, err] = captured([&] {
            // The steps depend on each other, and the chain stops at the first one that fails. The
            // captured output then says which one it was.
            ready = fixture_WriteLibraries(path("fx"), FIXTURE_VHDL93) &&
                    lib_CreateIndex(path("X")) == 0 &&
                    lib_OpenWorkLibrary(path("X"), nullptr) != nullptr;
        });
        ASSERT_TRUE(ready) << out << err;
        // The directory where FIX was stored as part of WORK gets the name L, so loading has to
        // put its entries under a region the stored unit did not have.
        lib_SetMapping("L", path("fx/WORK"));
        lib_SetMapping("STD", path("fx/STD"));
    }
    void TearDown() override {
        // The store goes first and the libraries after it, before the base class clears up its own
        // part.
        vif_FreeStore();
        lib_CloseAllLibraries();
        TavikTest::TearDown();
    }

    // The buckets of FIX's entries by qualified name; each entry is found where it is.
    static std::map<std::string, int32_t> buckets(SymbolEntry inFix) {
        std::map<std::string, int32_t> found = {{"FIX", vifGet_has_h_value(inFix)}};
        for (const char *name :
             {"K", "F", "IVEC", "PV", "_S1$F", "_S2$F", "_S13$PV", "\\K\xf6\\"}) {
            // The list mixes plain names, names with a generated prefix and an extended identifier
            // with a byte above 127, which takes the signed path of the hash.
            SymbolEntry entry = symtab_Find(inFix, name);
            EXPECT_NE(entry, kVifNullNode) << name;
            if (entry == kVifNullNode)
                continue;
            found[name] = vifGet_has_h_value(entry);
            EXPECT_TRUE(found[name] >= 0 && found[name] < kSymtabBuckets) << name;
        }
        // X is looked up inside the region of _S1$F, so its bucket shows whether the new library
        // name reaches two levels down.
        found["_S1$F.X"] = vifGet_has_h_value(symtab_Find(symtab_Find(inFix, "_S1$F"), "X"));
        // Overloaded entries, one of them with a profile naming FIX's own type.
        int overload = 0;
        // The counter runs on from F to PV, which keeps the keys distinct and lets the total of
        // three be checked at the end.
        for (const char *name : {"F", "PV"})
            vif_ForEachElement(vifGet_has_def_s(symtab_Find(inFix, name)), [&](vifNode inDecl) {
                SymbolEntry entry = vifGet_has_id(inDecl);
                // Searching with the entry's own profile must lead back to that very entry; a
                // wrong bucket after loading would make it unreachable.
                EXPECT_EQ(symtab_FindOverloaded(inFix, name, vifGet_has_profile_s(entry)), entry);
                found[std::string(name) + "#" + std::to_string(++overload)] =
                    vifGet_has_h_value(entry);
            });
        EXPECT_EQ(overload, 3);
        return found;
    }
};

TEST_F(SymtabReloadTest, AUnitLoadedUnderAnotherNameKeepsTheBucketsOfThatName) {
    // Loading enters names into the symbol table, so the tables have to exist first.
    vif_InitUnitTables();
    symtab_Init();
    vifNode root = vif_LoadUnitTimed("L", "FIX");
    ASSERT_NE(root, kVifNullNode);
    SymbolEntry fix = vifGet_has_id(vifGet_has_unit(root));
    // The loaded unit hangs under L, both through the prefix of its name and through its enclosing
    // scope.
    EXPECT_EQ(vifGet_has_name_prefix(fix), symtab_FindInLibraryList("L"));
    EXPECT_EQ(vifGet_has_id(vifGet_has_enclosing_scope(vifGet_has_unit(root))),
              symtab_FindInLibraryList("L"));
    SymbolEntry k = symtab_Find(fix, "K");
    ASSERT_NE(k, kVifNullNode);
    // The definition behind the entry must be usable after loading, not just the name.
    EXPECT_EQ(vif_KindOf(vifGet_has_def(k)), va_constant_decl);
    // The map copies plain numbers, so building FIX again below cannot change what was recorded
    // here.
    std::map<std::string, int32_t> loaded = buckets(fix);

    // Entering FIX directly under L gives the same buckets.
    vifNode built = fixture_BuildFix("L", FIXTURE_VHDL93);
    ASSERT_NE(built, kVifNullNode);
    std::map<std::string, int32_t> direct = buckets(vifGet_has_id(vifGet_has_unit(built)));
    EXPECT_EQ(loaded, direct);
    // By the hash values tested above, FIX gives 18155 and L gives 76, so the unit belongs in
    // bucket 18231.
    EXPECT_EQ(loaded["FIX"], (symtab_HashName("FIX") + symtab_HashName("L")) % kSymtabBuckets);
}

} // namespace
