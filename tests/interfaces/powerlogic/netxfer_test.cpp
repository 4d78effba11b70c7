// netxfer's cross-references, names and pattern-file updates, without PowerLogic.
#include <gtest/gtest.h>

#include "netxfer.h"
#include "scratch.h"

namespace {

// Feeds the text to the reader through an in-memory stream, so no scratch file is needed. The
// const_cast is harmless because the stream is opened with "r" and is not written to. The reader's
// own result is not looked at here; the tests judge by the table alone.
std::vector<T_PinCrossReference> readTable(const std::string &inText) {
    FILE *file = fmemopen(const_cast<char *>(inText.data()), inText.size(), "r");
    std::vector<T_PinCrossReference> table;
    netxfer_ReadCrossReference(file, table);
    fclose(file);
    return table;
}

TEST(NetxferCrossReference, ReadsRecordsSkipsCommentsAndFindsWithoutCase) {
    // Of these records four are kept: NOGATE has no gate number and BADGATE has a letter in its
    // place, so those two lines are dropped without spoiling the rest. The second record mixes
    // colon, comma, semicolon, tab and blank as separators.
    auto table = readTable("* comment\n"
                           "\n"
                           "OPAMP 1 3 2 6 7 4\n"
                           "opamp:2,5;6\t7 8 4\n"
                           "NOGATE\n"
                           "BADGATE x 1 2\n"
                           "Opamp 1 9 9\n"
                           "ABC 1 1\n");
    ASSERT_EQ(table.size(), 4u);
    // ABC is the last record in the text yet is expected first, so the table comes back ordered by
    // name and not in file order.
    EXPECT_EQ(table[0].mName, "ABC");
    const T_PinCrossReference *first = FindCrossReference(table, "OpAmp", 1);
    ASSERT_NE(first, nullptr);
    // "Opamp 1 9 9" names the same part and gate again. The earlier record must win, so the pins 9
    // 9 may not show up here.
    EXPECT_EQ(first->mPins, (std::vector<int16_t>{3, 2, 6, 7, 4}));
    const T_PinCrossReference *second = FindCrossReference(table, "OPAMP", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mPins, (std::vector<int16_t>{5, 6, 7, 8, 4}));
    EXPECT_EQ(FindCrossReference(table, "OPAMP", 3), nullptr);
    EXPECT_EQ(FindCrossReference({}, "OPAMP", 1), nullptr);
}

TEST(NetxferCrossReference, MalformedFileGivesEmptyTable) {
    // A bad pin is treated more strictly than a bad gate number: the x voids the whole table,
    // including the sound ABC record after it.
    EXPECT_TRUE(readTable("OPAMP 1 3 x\nABC 1 1\n").empty());
    // Builds one record for gate 1 with 129 pins, which is more than the reader accepts.
    std::string tooMany = "BIG 1";
    for (int i = 0; i < 129; i++)
        tooMany += " 1";
    EXPECT_TRUE(readTable(tooMany + "\n").empty());
}

TEST(NetxferCrossReference, XrfAttributeGivesTheGatesPins) {
    struct T_Case {
        const char *mValue;
        int mGate;
        bool mFound;
        std::vector<int16_t> mPins;
    } cases[] = {
        {"1:[3,2,6,7,4] 2:[5,6,7,8,4]", 1, true, {3, 2, 6, 7, 4}},
        {"1:[3,2,6,7,4] 2:[5,6,7,8,4]", 2, true, {5, 6, 7, 8, 4}},
        {"1:[3,2,6,7,4] 2:[5,6,7,8,4]", 3, false, {}},
        {"", 1, false, {}},
        {"x:[1,2]", 1, false, {}},
        {"1:[1,y]", 1, false, {}},
    };
    // The pins must stay empty whenever the parse fails. In "1:[1,y]" the first pin is readable,
    // but it may not be left behind in the result.
    for (const T_Case &c : cases) {
        std::vector<int16_t> pins;
        EXPECT_EQ(ParseXrfAttribute(c.mValue, c.mGate, pins), c.mFound) << c.mValue;
        EXPECT_EQ(pins, c.mPins) << c.mValue;
    }
}

TEST(NetxferNames, GateNumbersAndFileNames) {
    // The letter after the dash gives the gate, A or a being 1 and B or b being 2. Without a dash,
    // or with nothing after it, the gate is 1.
    EXPECT_EQ(GateNumberOf("U1-A"), 1);
    EXPECT_EQ(GateNumberOf("U1-b"), 2);
    EXPECT_EQ(GateNumberOf("U7"), 1);
    EXPECT_EQ(GateNumberOf("U7-"), 1);
    EXPECT_EQ(powerlogic_DesignFile("/d/divider.sch", ".nsx"), "/d/divider.nsx");
    // The dot in the folder a.b is no extension, so the new ending is appended to the file name
    // instead of cutting the path at that dot.
    EXPECT_EQ(powerlogic_DesignFile("/d/a.b/divider", ".pat"), "/d/a.b/divider.pat");
    EXPECT_EQ(powerlogic_DesignFile("divider", ".cfg"), "divider.cfg");
}

TEST(NetxferNames, InstanceAndNetNamesAreMappedAndRecorded) {
    // One run is shared by all the calls below because it carries the numbering and the recorded
    // mappings from call to call.
    T_NetxferRun run;
    EXPECT_EQ(netxfer_InstanceName(run, "R5", 'R'), "R5");
    EXPECT_EQ(netxfer_InstanceName(run, "r5", 'R'), "Rr5");
    EXPECT_EQ(netxfer_InstanceName(run, "1A", 'R'), "RI_1A");
    EXPECT_EQ(netxfer_InstanceName(run, "U1-A", 'X'), "XU1_A");
    // Nothing usable is left of "-", so the name is made from a running number. The same input
    // therefore gives XI_0 and then XI_1, and these two lines depend on their order.
    EXPECT_EQ(netxfer_InstanceName(run, "-", 'X'), "XI_0");
    EXPECT_EQ(netxfer_InstanceName(run, "-", 'X'), "XI_1");
    EXPECT_EQ(netxfer_InstanceName(run, "+A:B", 'X'), "XA_B");
    EXPECT_EQ(MapNetName(run, "GND"), "0");
    EXPECT_EQ(MapNetName(run, "+5V"), "N_+5V");
    EXPECT_EQ(MapNetName(run, "gnd"), "gnd");
    std::string value;
    // The map is looked up by the new name and gives back the schematic's name, the reverse of
    // what MapNetName does.
    EXPECT_TRUE(platform_IniFindValue(run.mNameMap, "NetKORVAtoSCH", "0", value));
    EXPECT_EQ(value, "GND");
    EXPECT_TRUE(platform_IniFindValue(run.mNameMap, "NetKORVAtoSCH", "N_+5V", value));
    EXPECT_EQ(value, "+5V");
    // Each mapping is listed once, however often it is met.
    EXPECT_EQ(MapNetName(run, "GND"), "0");
    EXPECT_EQ(std::count(run.mMappings.begin(), run.mMappings.end(), "// Net GND mapped to 0\n"),
              1);
}

TEST(NetxferNames, KindsAreClassifiedInTheirOrder) {
    EXPECT_EQ(netxfer_Classify("R"), ELEMENT_PASSIVE);
    EXPECT_EQ(netxfer_Classify("Vsrc"), ELEMENT_DC_SOURCE);
    EXPECT_EQ(netxfer_Classify("IPULSE"), ELEMENT_PULSE_SOURCE);
    EXPECT_EQ(netxfer_Classify("EVCVS"), ELEMENT_VOLTAGE_CONTROLLED);
    EXPECT_EQ(netxfer_Classify("H"), ELEMENT_CURRENT_CONTROLLED);
    EXPECT_EQ(netxfer_Classify(".clk"), ELEMENT_CLOCK);
    EXPECT_EQ(netxfer_Classify(".Trace"), ELEMENT_TRACE);
    EXPECT_EQ(netxfer_Classify("K"), ELEMENT_COUPLING);
    // RES begins with R but is not a passive, so a kind is not judged by its first letter alone.
    // Its element letter is X for the same reason.
    EXPECT_EQ(netxfer_Classify("RES"), ELEMENT_SUBCIRCUIT);
    EXPECT_EQ(netxfer_KindLetter("RES"), 'X');
    EXPECT_EQ(netxfer_KindLetter("VSIN"), 'V');
}

TEST(NetxferPatternFile, LinesAreReplacedRemovedOrAppended) {
    ScratchDir dir;
    const std::string pattern = dir / "design.pat";
    struct T_Case {
        const char *mBefore;
        const char *mKey;
        const char *mLine;
        const char *mAfter;
    } cases[] = {
        // First match replaced, later ones dropped, other lines kept.
        {"* mine\n.param R1_VALUE=1\n.PARAM R1_VALUE=2\n.END\n", ".PARAM R1_VALUE",
         ".PARAM R1_VALUE=3k", "* mine\n.PARAM R1_VALUE=3k\n.END\n"},
        // Inside a comment block the line stays and the new one is appended.
        {"/*\n.PARAM R1_VALUE=1k\n*/\n", ".PARAM R1_VALUE", ".PARAM R1_VALUE=2k",
         "/*\n.PARAM R1_VALUE=1k\n*/\n.PARAM R1_VALUE=2k\n"},
        // A line holding both /* and */ opens no block.
        {"/* note */\n.PARAM R1_VALUE=1k\n", ".PARAM R1_VALUE", ".PARAM R1_VALUE=2k",
         "/* note */\n.PARAM R1_VALUE=2k\n"},
        // The key ends a word: V1 leaves V10 and R1_VALUE2 alone.
        {"V10       A 0  DC 1\n", "V1", "V1        B 0  DC 2",
         "V10       A 0  DC 1\nV1        B 0  DC 2\n"},
        {".PARAM R1_VALUE2=5\n", ".PARAM R1_VALUE", ".PARAM R1_VALUE=1",
         ".PARAM R1_VALUE2=5\n.PARAM R1_VALUE=1\n"},
        // An empty line only removes.
        {"V1 A 0\nV2 B 0\n", "V1", "", "V2 B 0\n"},
        {"", ".MONTECARLO R1_VALUE ", "", ""},
    };
    // The same path is rewritten for every case, so no case sees what the one before it left. The
    // last case also expects success when there is nothing to remove and nothing to add.
    for (const T_Case &c : cases) {
        writeFile(pattern, c.mBefore);
        EXPECT_TRUE(UpdatePatternLine(pattern, c.mKey, c.mLine));
        EXPECT_EQ(readFile(pattern), c.mAfter) << c.mBefore;
    }
}

TEST(NetxferPatternFile, MissingFileIsCreatedAndReadOnlyFileIsLeftAlone) {
    ScratchDir dir;
    const std::string pattern = dir / "new.pat";
    EXPECT_TRUE(UpdatePatternLine(pattern, "V1", "V1 A 0"));
    EXPECT_EQ(readFile(pattern), "V1 A 0\n");
    chmod(pattern.c_str(), 0444);
    // Root may write to a file with mode 0444, so the refusal is tested only where access confirms
    // that writing is really barred.
    if (access(pattern.c_str(), W_OK) != 0) {
        EXPECT_FALSE(UpdatePatternLine(pattern, "V1", "V1 B 0"));
        EXPECT_EQ(readFile(pattern), "V1 A 0\n");
    }
    // A new file is created when needed, but its folders are not.
    EXPECT_FALSE(UpdatePatternLine(dir / "no/such/dir.pat", "V1", "V1 A 0"));
}

} // namespace
