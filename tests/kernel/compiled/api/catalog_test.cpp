// The catalogue of compiled units through the kernel's exports, with units built as the code
// generators build them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korva/z3av.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

std::string unitDir(const char *inName) {
    return std::string(KORVA_TEST_UNITS_DIR) + "/" + inName;
}

// Whether the process has a file of that name mapped.
bool mapped(const std::string &inFile) {
    // Each line of /proc/self/maps ends with the path of the mapped file, so the slash before and
    // the line feed after make the whole file name match: "mingw.vhl" is not found in
    // "/units/old_mingw.vhl".
    return readFile("/proc/self/maps").find("/" + inFile + "\n") != std::string::npos;
}

// Cataloguing the same directory again succeeds but adds no entry: the unit keeps index 0 and
// index 1 stays unfilled. These fixed indices need a catalogue that is empty when the test begins.
TEST(UnitCatalogue, CataloguesAUnitOnceAndHandsOutItsCallbacks) {
    auto [out, err] = captured([] {
        EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("recorder").c_str(), 8, 1, 0), 1);
        EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("recorder").c_str(), 8, 1, 0), 1);
    });
    EXPECT_EQ(KORVA_FindCatalogModel("work", "recorder", ""), 0);
    T_Z3AVModelCallbacks *callbacks = nullptr;
    EXPECT_EQ(KORVA_GetCatalogModelCallbacks(1, &callbacks), 0) << "a second entry";
    ASSERT_EQ(Z3AV_GetModelCallbacks(Z3AV_FindModel("WORK", "RECORDER", nullptr), &callbacks), 1);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_STREQ(callbacks->mGetPortName(2), "N");
    EXPECT_EQ(callbacks->mGetGenericName, nullptr) << "a VHDL unit needs no generic names";
    // An index of -1, the answer to a failed look-up, must also clear the caller's pointer. It
    // still holds the unit's callbacks from the call above, so a null here shows that it was
    // written.
    EXPECT_EQ(KORVA_GetCatalogModelCallbacks(-1, &callbacks), 0);
    EXPECT_EQ(callbacks, nullptr);
}

TEST(UnitCatalogue, AUnitOfAnotherToolChainIsRefusedAndUnloaded) {
    std::string path = unitDir("mingw") + "/mingw.vhl";
    auto [out, err] = captured(
        [] { EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("mingw").c_str(), 8, 1, 0), 0); });
    EXPECT_NE((out + err).find("cataloguing " + path +
                               " (dll release mingw_5_5_0 mismatch compared to kernel release "
                               "gcc_5_5_0)"),
              std::string::npos)
        << out << err;
    // Refusal must also release the file: once the call is back, no mapping of the unit may remain
    // in the process.
    EXPECT_FALSE(mapped("mingw.vhl"));
    EXPECT_EQ(KORVA_FindCatalogModel(nullptr, "MINGW", nullptr), -1);
}

TEST(UnitCatalogue, LookupsCompareNamesWithoutCaseAndBodiesExactly) {
    auto [out, err] = captured(
        [] { EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("entities").c_str(), 8, 1, 0), 1); });
    // A null or empty library matches here, but WORK does not. A body that no entry has, such as
    // BEHAVIOUR, is a miss and does not fall back to another body of COUNTER, while a null body
    // finds the entry whose body is empty.
    struct T_Case {
        const char *mLibrary;
        const char *mModel;
        const char *mBody;
        const char *mFoundBody; // null: not found
    } cases[] = {
        {nullptr, "COUNTER", "RTL", "rtl"},
        {"lib", "counter", "rtl", "rtl"},
        {"", "Counter", "", ""},
        {nullptr, "counter", nullptr, ""},
        {"WORK", "COUNTER", "", nullptr},
        {nullptr, "COUNTER", "BEHAVIOUR", nullptr},
        {nullptr, "", "", nullptr}, // the package unit has empty names and is never found
        {nullptr, "PACKAGE", "", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const T_Case &c : cases) {
        int32_t index = -2;
        auto [caseOut, caseErr] =
            captured([&] { index = KORVA_FindCatalogModel(c.mLibrary, c.mModel, c.mBody); });
        EXPECT_EQ(caseOut + caseErr, "") << "a miss says nothing";
        if (c.mFoundBody == nullptr) {
            EXPECT_EQ(index, -1) << (c.mModel ? c.mModel : "null") << " " << (c.mBody ?: "");
            continue;
        }
        T_Z3AVModelCallbacks *callbacks = nullptr;
        ASSERT_GE(index, 0) << c.mModel << " " << (c.mBody ? c.mBody : "null");
        EXPECT_EQ(KORVA_GetCatalogModelCallbacks(index, &callbacks), 1);
        // Looking the entry up again by library, name and expected body shows which one was found:
        // for the first row, RTL and then rtl must give one index.
        EXPECT_EQ(KORVA_FindCatalogModel("LIB", "COUNTER", c.mFoundBody), index);
    }
}

TEST(UnitCatalogue, AVerilogUnitMustNameItsGenerics) {
    auto [out, err] = captured(
        [] { EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("verilog").c_str(), 2, 1, 0), 0); });
    EXPECT_NE((out + err).find("(no GetGenericName callback provided)"), std::string::npos)
        << out << err;
    EXPECT_EQ(KORVA_FindCatalogModel(nullptr, "NOGENERIC", nullptr), -1);
}

TEST(UnitCatalogue, TheGlobalEntryHidesACircuitEntryOfTheSameName) {
    ScratchDir global;
    std::filesystem::copy_file(unitDir("recorder") + "/recorder.vhl", global / "copy.vhl");
    auto [out, err] = captured([&] {
        EXPECT_EQ(KORVA_FindAndCatalogModel(unitDir("recorder").c_str(), 8, 1, 0), 1);
        // The third argument is 1 for the circuit's units and 0 for global ones. Both units bear
        // the same names, yet the second is added as entry 1 instead of being dropped as a repeat.
        EXPECT_EQ(KORVA_FindAndCatalogModel(global.path().c_str(), 8, 0, 0), 1);
    });
    EXPECT_EQ(KORVA_FindCatalogModel("WORK", "RECORDER", ""), 1) << "the circuit's is 0";
}

TEST(UnitCatalogue, AMissingPathIsAWarningAndCataloguesNothing) {
    auto [out, err] =
        captured([] { EXPECT_EQ(KORVA_FindAndCatalogModel("/nonexistent/units", 8, 1, 1), 0); });
    EXPECT_NE((out + err).find("unable to find file or directory \"/nonexistent/units\""),
              std::string::npos)
        << out << err;
}

} // namespace
