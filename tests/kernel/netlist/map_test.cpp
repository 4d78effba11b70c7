/*
 * Runs the .MAP directive, which makes instances whose names match a pattern use a subcircuit read
 * from another file, and the .ILV directive, which bounds the strengths of signals. Directive text
 * goes through the reader helpers, which capture its output and check its result, and the tests
 * then look at the stored entries by index. Indices follow the order of adding, so reordering the
 * add calls of a test changes the numbers it expects. The mappings and strength groups outlive a
 * single call, which is why they are reset between tests and sometimes within one.
 */
#include "kernel/netlist/map.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/common/circuit_files.h"
#include "kernel/common/no_line_memory.h"
#include "kernel/logic/clock.h"
#include "kernel/netlist/subckt.h"
#include "kernel/solver/ic.h"
#include "korva/hierarchy.h"
#include "korva/z3av.h"

namespace {

class Mappings : public CircuitFilesTest {
protected:
    // Reads a .MAP line; the output of both channels.
    std::string readMap(const std::string &inLine, int16_t inRead) {
        // Starts at a value that no test expects, so a call that left it unset could not pass the
        // check below.
        int16_t read = -1;
        auto [out, err] = captured([&] { read = directive_Map(inLine.c_str()); });
        EXPECT_EQ(read, inRead) << inLine << "\n" << out << err;
        return out + err;
    }

    std::string readIlv(const std::string &inLine, int16_t inRead) {
        int16_t read = -1;
        auto [out, err] = captured([&] { read = directive_Ilv(inLine.c_str()); });
        EXPECT_EQ(read, inRead) << inLine << "\n" << out << err;
        return out + err;
    }

    // Adds mappings without library files behind them.
    void add(const char *inPattern, const char *inType) {
        // The pattern doubles as the model file name, so map_GetModelFile later returns the
        // pattern and shows which mapping holds an index.
        captured([&] { ASSERT_EQ(map_Add(inPattern, inPattern, inType), 1); });
    }

    void TearDown() override {
        // The tests compare ilv_GetCount with exact numbers, so groups left over from one test
        // would break the next.
        ilv_FreeAll();
        CircuitFilesTest::TearDown();
    }
};

TEST_F(Mappings, PatternsMatchNamesWithWildcards) {
    add("X1?", "AMP");
    add("x2*", "AMP");
    add("X3", "AMP");
    struct Case {
        const char *mInstance;
        const char *mType;
        int32_t mMapping;
    };
    // The indices follow the add calls: X1? is 0, x2* is 1 and X3 is 2. A ? takes exactly one
    // character, so X12 fits X1? but X1 and X123 do not, while * also takes none, so X2 fits x2*.
    // Case is ignored in instance names but counts in types, and a null on either side finds
    // nothing.
    const Case cases[] = {
        {"X12", "AMP", 0},  {"X1", "AMP", -1},    {"X123", "AMP", -1},  {"X2", "AMP", 1},
        {"X234", "AMP", 1}, {"x3", "AMP", 2},     {"X34", "AMP", -1},   {"X12", "amp", -1},
        {"X12", "BUF", -1}, {nullptr, "AMP", -1}, {"X12", nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(map_Find(c.mInstance, c.mType), c.mMapping)
            << (c.mInstance != nullptr ? c.mInstance : "null") << " " << (c.mType ? c.mType : "");
}

TEST_F(Mappings, ALaterMappingReplacesAnEarlierOneItsPatternMatches) {
    add("X*", "AMP");
    // The X* already stored matches the name X1, so this add takes over index 0 instead of opening
    // index 1.
    add("X1", "AMP");
    EXPECT_EQ(map_Find("X1", "AMP"), 0);
    EXPECT_STREQ(map_GetModelFile(0), "X1");
    EXPECT_EQ(map_GetModelFile(1), nullptr);

    map_Reset();
    add("X1", "AMP");
    // In this order the stored X1 does not match the text X*, so both mappings stay, at 0 and 1.
    add("X*", "AMP");
    EXPECT_EQ(map_Find("X1", "AMP"), 1) << "the latest mapping first";
    EXPECT_EQ(map_Find("X9", "AMP"), 1);
    EXPECT_STREQ(map_GetModelFile(0), "X1");
}

TEST_F(Mappings, MappedInstancesUseTheDefinitionOfTheMappedFile) {
    std::string fast = file("lib/fast.ckt", "* fast amplifier\n"
                                            ".SUBCKT AMP_FAST IN OUT\n"
                                            "R1 IN OUT 10\n"
                                            ".ENDS\n");
    // The type is given in lower case and is found below as AMP, although map_Find tells the two
    // spellings apart.
    std::string output = readMap(".MAP INSTANCE=X1* MODEL=lib/fast.ckt TYPE=amp", 1);
    EXPECT_NE(output.find("Processing (mapped) library file: lib/fast.ckt\n"), std::string::npos)
        << output;
    // A mapped definition is looked up by the file name written in the directive, not by its
    // .SUBCKT name.
    T_SubcktDefinition *mapped = subckt_FindMappedDefinition("lib/fast.ckt");
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->mMapped, 1);
    EXPECT_EQ(subckt_FindDefinition("AMP_FAST"), nullptr) << "mapped definitions stand apart";

    char name[KORVA_NAME_SIZE] = "";
    // X12 fits X1*, so the lookup returns the position of the mapped definition and replaces the
    // text in name by that definition's own name.
    EXPECT_EQ(KORVA_GetSubcktIndexFromHierName("X12", "AMP", name), mapped->mPosition);
    EXPECT_STREQ(name, "AMP_FAST");
    // X2 fits no mapping and no plain AMP is defined, hence -1; the name buffer may be null.
    EXPECT_EQ(KORVA_GetSubcktIndexFromHierName("X2", "AMP", nullptr), -1);

    testing::internal::CaptureStdout();
    // The lookup of X12 above counts as a use of the mapping, so the listing carries no warning.
    map_PrintMappings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Instance/model mappings:\n    X1* instance(s) use(s) model: lib/fast.ckt\n\n");
}

TEST_F(Mappings, AMappingThatNoInstanceUsedIsWarned) {
    file("fast.ckt", ".SUBCKT AMP_FAST IN OUT\n.ENDS\n");
    // The keywords may come in any order, here with TYPE first.
    readMap(".MAP TYPE=AMP INSTANCE=XU MODEL=fast.ckt", 1);
    auto [out, err] = captured([] { map_PrintMappings(); });
    EXPECT_EQ(out, "Instance/model mappings:\n"
                   "    XU instance(s) use(s) model: fast.ckt\n"
                   "WARNING: This mapping does not actually occur. No instance/model/type matching "
                   "was found.\nCheck the .MAP directives.\n"
                   "\n");
}

TEST_F(Mappings, AMappedDefinitionThatIsGoneIsAnError) {
    // The mapping exists but no definition was read for it, so the lookup finds the one and fails
    // on the other.
    add("X1", "AMP");
    char name[KORVA_NAME_SIZE] = "kept";
    int32_t position = 0;
    auto [out, err] =
        captured([&] { position = KORVA_GetSubcktIndexFromHierName("X1", "AMP", name); });
    EXPECT_EQ(position, -1);
    EXPECT_STREQ(name, "kept");
    EXPECT_NE(err.find("instance 'X1' should use mapped model 'X1' (instead of 'AMP') but the "
                       "definition of this model was not found.\n"),
              std::string::npos)
        << err;
}

TEST_F(Mappings, FaultyMapLines) {
    const char *const syntax = "ERROR: Invalid .MAP directive. Expected syntax is:\n"
                               ".MAP INSTANCE=<instance> MODEL=<model_filename> TYPE=<type>\n";
    // A line with a missing or empty field returns 0 and prints the syntax.
    EXPECT_EQ(readMap(".MAP INSTANCE=X1 MODEL=fast.ckt", 0), syntax);
    EXPECT_EQ(readMap(".MAP INSTANCE=X1 MODEL=fast.ckt TYPE=", 0), syntax);
    // A well-formed line returns 1 even when its file cannot be opened; it is only warned about,
    // and no mapping is added.
    EXPECT_EQ(readMap(".MAP INSTANCE=X1 MODEL=missing.ckt TYPE=AMP", 1),
              "WARNING: Invalid .MAP directive: unable to open model file: missing.ckt\n");
    EXPECT_EQ(map_Find("X1", "AMP"), -1);

    file("notsub.ckt", ".MODEL Q1 NPN\n");
    std::string output = readMap(".MAP INSTANCE=X1 MODEL=notsub.ckt TYPE=AMP", 1);
    EXPECT_NE(output.find(".SUBCKT keyword expected as first word in the file: notsub.ckt\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("unable to register subcircuit 'notsub.ckt' as a mapped subcircuit\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(map_Find("X1", "AMP"), 0) << "the mapping stays";

    file("wide.ckt", overlongCard());
    // Declared only now, so that the files above are read normally; the overlong card then ends in
    // the out-of-memory message.
    NoLineMemory noMemory;
    output = readMap(".MAP INSTANCE=X2 MODEL=wide.ckt TYPE=AMP", 1);
    EXPECT_NE(output.find("There is not enough memory available to continue.\nwide.ckt\n"),
              std::string::npos)
        << output;
}

TEST_F(Mappings, IlvGroupsBoundTheStrengthsOfLogicNodes) {
    int32_t a = clock_GetStimulusSignal("a");
    int32_t b = clock_GetStimulusSignal("b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // One line may hold several groups, blanks around = and the comma are optional, and bounds may
    // be negative.
    EXPECT_EQ(readIlv(".ILV a = 2 , 5 b=-7,7", 1), "");
    ASSERT_EQ(ilv_GetCount(), 2);
    const T_StrengthCheck expected[] = {{a, kStrengthInterval, 2, 5},
                                        {b, kStrengthInterval, -7, 7}};
    for (int32_t i = 0; i < 2; i++) {
        const T_StrengthCheck *entry = ilv_GetEntry(i);
        EXPECT_EQ(entry->mSignal, expected[i].mSignal);
        EXPECT_EQ(entry->mKind, expected[i].mKind);
        EXPECT_EQ(entry->mMinimum, expected[i].mMinimum);
        EXPECT_EQ(entry->mMaximum, expected[i].mMaximum);
    }
}

TEST_F(Mappings, FaultyIlvGroups) {
    ASSERT_GE(clock_GetStimulusSignal("a"), 0);
    // The first group is complete and is stored; the second has a semicolon where the comma
    // belongs, so the directive returns 0.
    const std::string line = ".ILV a = 2 , 5 a = 3 ; 4";
    EXPECT_EQ(readIlv(line, 0), "ERROR: bad .ILV directive...\n" + line + "\n");
    EXPECT_EQ(ilv_GetCount(), 1) << "the groups before the bad one stay";
    EXPECT_EQ(readIlv(".ILV a = 2", 0), "ERROR: bad .ILV directive...\n.ILV a = 2\n");

    struct Case {
        const char *mLine;
        const char *mWarning;
    };
    // These groups have the right shape but unusable contents: each is skipped with a warning, the
    // directive still returns 1, and the count stays at 1. Strengths are whole numbers, so 1.5 is
    // refused.
    const Case cases[] = {
        {".ILV nowhere = 1 , 2", "directive references unknown node. Ignored.\n"},
        {".ILV a = 1.5 , 2", "directive specifies invalid minimum strength. Ignored.\n"},
        {".ILV a = 1 , x", "directive specifies invalid maximum strength. Ignored.\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readIlv(c.mLine, 1), std::string("WARNING: ") + c.mWarning + c.mLine + "\n");
    EXPECT_EQ(ilv_GetCount(), 1);
}

} // namespace
