/*
 * Writes units out as unit files, loads them back, and damages stored bytes to see the load
 * refused. unitBytes turns the unit under construction into its file's bytes, and
 * vif_LoadUnitImage brings such bytes into the unit tables. Two units serve the tests: X, kept as
 * bytes in mOther, and Y, which refers to an entity of X, so X must be loaded before Y can be.
 * storedUnit leaves the tables it used in place, so they are initialised again, directly or by
 * loadOther, before its result is loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/captured.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"
#include "vhdl_analyser/vif/unit_file.h"
#include "vif_nodes.h"

namespace {

// The unit being analysed written out as its file's bytes.
std::string unitBytes(vifNode inRoot) {
    vifRef header[kVifHeaderReferences];
    vif_PrepareHeader(inRoot, kUnitTime, header);
    const int32_t source[3] = {3, 41, 1};
    FILE *file = tmpfile();
    // The checks here are EXPECT because ASSERT returns without a value, which a function
    // returning a string does not allow.
    EXPECT_TRUE(vif_WriteUnitFile(file, source, header));
    // After the write the file position is the file's length, so it must be taken before the
    // rewind.
    std::string bytes(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    return bytes;
}

uint32_t unitWord(const std::string &inBytes, size_t inWord) {
    uint32_t word;
    memcpy(&word, inBytes.data() + inWord * 4, 4);
    return word;
}

// A unit X: a design unit holding an entity.
vifNode buildOther() {
    // The order of the two allocations matters: ACompactReferenceNamesItsUnitAndPosition expects
    // the entity right behind the design unit in the node section.
    vifNode root = vif_AllocPermanentNode(kUnitDesign);
    vifNode entity = vif_AllocPermanentNode(kUnitEntity);
    unitSet(root, "has_unit", entity);
    unitSet(entity, "has_root", root);
    unitSet(entity, "has_srcpos", (2u << 24) + 9);
    return root;
}

// A unit Y with lists, texts, 8-byte values and a reference into the entity of X.
vifNode buildUnit(vifRef inOtherEntity) {
    vifNode root = vif_AllocPermanentNode(kUnitDesign);
    vifNode entity = vif_AllocPermanentNode(kUnitEntity);
    unitSet(root, "has_unit", entity);
    unitSet(root, "has_hdl_kind", 2);
    unitSet(entity, "has_root", root);
    unitSet(entity, "has_enclosing_scope", inOtherEntity);
    // This value is not carried through the file: after loading, the attribute is expected to be
    // 0.
    unitSet(entity, "has_tmp", 99);
    vifNode symbol = vif_AllocPermanentNode(kUnitSymbol);
    unitSet(symbol, "has_simple_name", vif_NewString("COUNTER"));
    unitSet(entity, "has_id", symbol);
    vifList decls = kVifEmptyList;
    // The middle constant holds a real, the others integers. The integers are -1099511627776 and
    // -1099511627778, which need more than 32 bits, and 0.125 is exact in binary, so the loaded
    // value can be compared for equality.
    for (int i = 0; i < 3; i++) {
        vifNode constant = vif_AllocPermanentNode(kUnitConstant);
        vifNode value = vif_AllocPermanentNode(i == 1 ? kUnitReal : kUnitInt64);
        unitSet(value, i == 1 ? "has_double" : "has_int_64",
                i == 1 ? vif_NewDouble(0.125) : vif_NewInt64(-(int64_t(1) << 40) - i));
        unitSet(constant, "has_value_exp", value);
        unitSet(constant, "has_enclosing_scope", entity);
        vif_Append(decls, kUnitItemClass, constant);
    }
    unitSet(entity, "has_decl_s", decls);
    return root;
}

class UnitFileTest : public testing::Test {
protected:
    void SetUp() override {
        gSession.mCommand = T_Options();
        gSession.mFailed = false;
    }
    void TearDown() override { vif_FreeStore(); }

    // X stored, then loaded as unit 1 of a fresh analysis from library LIB2.
    vifRef loadOther() {
        // X is built and written on the first call only. The tables are then initialised again, so
        // that X comes in as loaded unit 1 and not as the unit under construction.
        if (mOther.empty()) {
            vif_InitUnitTables();
            mOther = unitBytes(buildOther());
        }
        vif_InitUnitTables();
        EXPECT_EQ(vif_LoadUnitImage(mOther, "LIB2", "X"), 1);
        return unitGet(vif_Word(gVifStore.mUnits[1], VIF_UNIT_ROOT), "has_unit");
    }

    // Y analysed against X and written out.
    std::string storedUnit(bool inPaged) {
        vifRef other = loadOther();
        // The flag asks for paged references although the unit has far fewer than 256 pages; it is
        // set before the unit is built and written.
        if (inPaged)
            vif_Word(vif_CurrentUnit(), VIF_UNIT_PAGED) = 1;
        return unitBytes(buildUnit(other));
    }

    std::string mOther;
};

TEST_F(UnitFileTest, TheLayoutPadsTheByteSectionToAnOddStart) {
    vif_InitUnitTables();
    // Records 8 words (the roots), nodes 100, list headers 9, bytes 7.
    for (int i = 0; i < 12; i++)
        vif_AllocPermanentNode(kUnitDesign);
    vif_AllocPermanentNode(kUnitTolerance);
    for (int i = 0; i < 3; i++)
        vif_AllocPermanentNode(kUdLastClass);
    vif_AllocPermanentBytes(16);
    // Each of the four sections has a five-word header ending in its count, so the body takes 20 +
    // 8 + 100 + 9 + 7 = 144 words, and one padding word makes 145. The byte section's data starts
    // at 20 + 8 + 100 + 9 = 137, and its count of 8 includes the padding.
    EXPECT_EQ(vif_ComputeLayout(), 145u);
    vifRef header[kVifHeaderReferences] = {};
    const int32_t source[3] = {1, 1, 1};
    FILE *file = tmpfile();
    ASSERT_TRUE(vif_WriteUnitFile(file, source, header));
    std::string bytes(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    ASSERT_EQ(bytes.size(), (22u + 145u) * 4);
    EXPECT_EQ(unitWord(bytes, 0), 148u);
    EXPECT_EQ(unitWord(bytes, 1), UINT32_MAX);
    EXPECT_EQ(unitWord(bytes, 22 + 136), 8u); // D's count, its data from position 137
    EXPECT_EQ(unitWord(bytes, 22 + 144), 0u);
}

TEST_F(UnitFileTest, AUnitStoresLoadsBackAndReadsEqual) {
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "paged" : "compact");
        // In a compact file header word 0 is exactly the body count in word 19 plus 3; a larger
        // value marks a paged one.
        std::string bytes = storedUnit(paged);
        if (paged)
            EXPECT_GT(unitWord(bytes, 0), unitWord(bytes, 19) + 3);
        else
            EXPECT_EQ(unitWord(bytes, 0), unitWord(bytes, 19) + 3);
        // With X loaded as unit 1 again, Y becomes unit 2, and its outside reference must resolve
        // to this newly loaded entity, not to the address used when Y was written.
        vifRef otherEntity = loadOther();
        int32_t index = vif_LoadUnitImage(bytes, "WORK", "Y");
        ASSERT_EQ(index, 2);
        vifRef record = gVifStore.mUnits[index];
        vifNode root = vif_Word(record, VIF_UNIT_ROOT);
        ASSERT_EQ(vif_Word(root, 0), uint32_t(kUnitDesign));
        EXPECT_EQ(unitGet(root, "has_hdl_kind"), 2u);
        vifNode entity = unitGet(root, "has_unit");
        EXPECT_EQ(unitGet(entity, "has_root"), root);
        EXPECT_EQ(unitGet(entity, "has_tmp"), 0u);
        EXPECT_EQ(unitGet(entity, "has_enclosing_scope"), otherEntity);
        EXPECT_EQ(vif_Word(otherEntity, 0), uint32_t(kUnitEntity));
        EXPECT_STREQ(vif_Text(unitGet(unitGet(entity, "has_id"), "has_simple_name")), "COUNTER");
        vifList decls = unitGet(entity, "has_decl_s");
        EXPECT_EQ(vif_Word(decls, 0), uint32_t(kUnitItemClass));
        int i = 0;
        // Word 0 of a cell must lead back to the list header and word 1 to the next cell. The
        // count after the loop catches a chain that ends early.
        for (vifRef cell = vif_Word(decls, 1); cell != kVifListEnd; cell = vif_Word(cell, 1), i++) {
            EXPECT_EQ(vif_Word(cell, 0), decls);
            vifNode constant = vif_Word(cell, 3);
            EXPECT_EQ(unitGet(constant, "has_enclosing_scope"), entity);
            vifNode value = unitGet(constant, "has_value_exp");
            if (i == 1)
                EXPECT_EQ(vif_ReadDouble(unitGet(value, "has_double")), 0.125);
            else
                EXPECT_EQ(vif_ReadInt64(unitGet(value, "has_int_64")), -(int64_t(1) << 40) - i);
        }
        EXPECT_EQ(i, 3);
        EXPECT_EQ(vif_Word(vif_Word(record, VIF_UNIT_TIME), 0), kUnitTime);
        EXPECT_EQ(vif_Word(record, VIF_UNIT_SOURCE_OFFSET), 41u);
    }
}

TEST_F(UnitFileTest, TheSameUnitGivesTheSameBytesWhereverItLay) {
    for (bool paged : {false, true}) {
        std::string first = storedUnit(paged);
        // Shift every later object of the arena.
        vifRef shift = arena_Allocate(3 << 20);
        // The extra allocation stays in place during this second build, so the objects get other
        // addresses. An address written to the file unconverted would make the strings differ.
        std::string second = storedUnit(paged);
        arena_Free(shift);
        EXPECT_EQ(first, second);
    }
}

TEST_F(UnitFileTest, MoreThan255PagesAreStoredPagedAndLoadBack) {
    // Called to fill mOther, which loadUnits reads.
    loadOther();
    for (int pages : {255, 256}) {
        SCOPED_TRACE(pages);
        // Four pages of the unit itself and one per loaded unit.
        auto loadUnits = [&] {
            vif_InitUnitTables();
            // For 255 pages 251 units are loaded, and for 256 pages 252, each the same image under
            // another name.
            for (int u = 1; u <= pages - 4; u++)
                EXPECT_EQ(vif_LoadUnitImage(mOther, "LIB2", "X" + std::to_string(u)), u);
            return unitGet(vif_Word(gVifStore.mUnits.back(), VIF_UNIT_ROOT), "has_unit");
        };
        vifRef last = loadUnits();
        ASSERT_EQ(gVifStore.mPages.size(), size_t(pages));
        std::string bytes = unitBytes(buildUnit(last));
        // Tests both sides of the limit: 255 pages must still give a compact file, and 256 a paged
        // one.
        EXPECT_EQ(unitWord(bytes, 0) != unitWord(bytes, 19) + 3, pages == 256);
        last = loadUnits();
        int32_t index = vif_LoadUnitImage(bytes, "WORK", "Y");
        // Y follows the 251 or 252 units loaded before it and so gets number 252 or 253.
        ASSERT_EQ(index, pages - 3);
        vifNode entity = unitGet(vif_Word(gVifStore.mUnits[index], VIF_UNIT_ROOT), "has_unit");
        EXPECT_EQ(unitGet(entity, "has_enclosing_scope"), last);
    }
}

TEST_F(UnitFileTest, ACompactReferenceNamesItsUnitAndPosition) {
    std::string bytes = storedUnit(false);
    // The entity of X is the second node of its node section.
    uint32_t otherEntity = 0;
    // The reference is recognised by its top byte, 1 for unit X; if several words match, the last
    // is kept.
    for (size_t w = 22; w < bytes.size() / 4; w++)
        if ((unitWord(bytes, w) >> 24) == 1)
            otherEntity = unitWord(bytes, w);
    // X's node data begins after the first section's header and records and a second five-word
    // header. Positions count from the start of the body, so the 22 header words are left out.
    uint32_t nodeData = 5 + unitWord(mOther, 22 + 4) + 5;
    EXPECT_EQ(otherEntity, (1u << 24) + nodeData + uint32_t(vif_NodeWords(kUnitDesign)));
}

TEST_F(UnitFileTest, ADependencyOutsideTheUnitTableFailsTheLoad) {
    std::string bytes = storedUnit(false);
    vif_InitUnitTables();
    auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
    EXPECT_NE(err.find("Unit LIB2.X needed by WORK.Y is not loaded"), std::string::npos) << err;
}

TEST_F(UnitFileTest, AnAddressOutsideEveryPageFailsTheStore) {
    vif_InitUnitTables();
    vifNode root = buildOther();
    // This memory lies outside the unit's pages, so the writer has no position to store for it and
    // gives up before any byte is written.
    vifRef stray = vif_AllocVolatileCleared(4);
    unitSet(unitGet(root, "has_unit"), "has_enclosing_scope", stray);
    vifRef header[kVifHeaderReferences];
    vif_PrepareHeader(root, kUnitTime, header);
    const int32_t source[3] = {1, 1, 1};
    FILE *file = tmpfile();
    auto [out, err] = captured([&] { EXPECT_FALSE(vif_WriteUnitFile(file, source, header)); });
    EXPECT_EQ(ftell(file), 0);
    fclose(file);
    EXPECT_NE(err.find("Reference outside the unit's pages"), std::string::npos) << err;
}

// A body too short to hold its four section headers is damaged, whatever its header says.
TEST_F(UnitFileTest, AnImageWithoutItsSectionsIsDamaged) {
    // Four section headers of five words need 20 words, so 19 is one short. Header words 0, 19, 20
    // and 21 are filled to agree with the real size, which leaves the missing sections as the
    // reason for the refusal.
    for (uint32_t n : {0u, 19u}) {
        SCOPED_TRACE(n);
        std::string bytes((22 + n) * 4, '\0');
        const uint32_t total = n + 3;
        memcpy(bytes.data(), &total, 4);
        for (size_t word : {19, 20, 21})
            memcpy(bytes.data() + word * 4, &n, 4);
        vif_InitUnitTables();
        auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
        EXPECT_NE(err.find("Unit file of WORK.Y is damaged"), std::string::npos) << err;
    }
}

// A section count near the top of its range, whose end would wrap around to inside the body,
// fails the load instead of reading past it.
TEST_F(UnitFileTest, ASectionCountBeyondTheBodyFailsTheLoad) {
    std::string bytes = storedUnit(false);
    // The count is the last word of the node section's header, hence the 4 words after the
    // records. In 32 bits, a data start of 18 plus this count would give 17.
    const uint32_t nodeCount = 22 + 5 + unitWord(bytes, 22 + 4) + 4;
    const uint32_t huge = UINT32_MAX;
    memcpy(bytes.data() + nodeCount * 4, &huge, 4);
    // X must be present, or the load would fail for the missing dependency and not for the damage.
    loadOther();
    auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
    EXPECT_NE(err.find("holds a reference outside its units"), std::string::npos) << err;
}

// A free run in the node section that would reach past it, the longest a marker can claim
// included, fails the load.
TEST_F(UnitFileTest, AFreeRunBeyondTheNodesFailsTheLoad) {
    std::string stored = storedUnit(false);
    // One word past the node count lies word 0 of the first node, where its kind normally stands.
    const uint32_t firstNode = 22 + 5 + unitWord(stored, 22 + 4) + 5;
    for (uint32_t marker : {0x80000000u, UINT32_MAX - 1000}) {
        SCOPED_TRACE(marker);
        std::string bytes = stored;
        memcpy(bytes.data() + firstNode * 4, &marker, 4);
        loadOther();
        auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
        EXPECT_NE(err.find("holds a reference outside its units"), std::string::npos) << err;
    }
}

// A paged reference that no list places stays as stored and names no node: the load fails
// without reading the arena where it would point.
TEST_F(UnitFileTest, AnUnplacedPagedReferenceFailsTheLoad) {
    std::string bytes = storedUnit(true);
    const uint32_t unplaced = 0x80000061;
    // Header word 6 holds the reference to the root node.
    memcpy(bytes.data() + 6 * 4, &unplaced, 4);
    loadOther();
    auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
    EXPECT_NE(err.find("holds a reference outside its units"), std::string::npos) << err;
}

TEST_F(UnitFileTest, ADamagedReferenceFailsTheLoad) {
    std::string stored = storedUnit(false);
    // The root names a position past the body, a unit not in the list, or a text.
    const uint32_t roots[] = {0x00fffff0, 0x05000010, unitWord(stored, 8)};
    for (uint32_t root : roots) {
        SCOPED_TRACE(root);
        std::string bytes = stored;
        memcpy(bytes.data() + 6 * 4, &root, 4);
        loadOther();
        auto [out, err] = captured([&] { EXPECT_EQ(vif_LoadUnitImage(bytes, "WORK", "Y"), -1); });
        EXPECT_NE(err.find("holds a reference outside its units"), std::string::npos) << err;
    }
}

} // namespace
