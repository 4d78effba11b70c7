/*
 * Checks how sub-circuit definitions are read, stored, looked up and used to name nets and
 * devices. Most tests hand text to the fixture's read(), which writes a library file, reads the
 * header line and passes it with the still open file to subckt_ReadDefinitions. The tests then
 * inspect the entry that comes back, or the messages caught on the way. Definitions sit in one
 * global store whose names must be unique and whose first entry is the top level, so tests that
 * reuse a name free the old entry first. subckt_FreeAll drops the top level too, which is why
 * subckt_CreateTopLevel follows it before further reads.
 */
#include "kernel/netlist/subckt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/common/describe.h"
#include "kernel/common/no_line_memory.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/shell/session.h"
#include "support/compiler.h"
#include "support/scratch.h"
#include "support/session.h"

namespace {

// Puts "(none)" in place of a null pointer, because a std::string must not be built from one.
// Parameters declared without a default have such a null entry in mParamDefaults.
std::vector<std::string> names(const char **inNames, int32_t inCount) {
    std::vector<std::string> result;
    for (int32_t i = 0; i < inCount; i++)
        result.emplace_back(inNames[i] != nullptr ? inNames[i] : "(none)");
    return result;
}

class SubcktStore : public CircuitTest {
protected:
    // Reads one definition: the header is the file's first line, the body follows.
    T_SubcktDefinition *read(const std::string &inText, std::string *outOutput = nullptr,
                             int16_t inSkipNameCheck = 1, std::string *outNextLine = nullptr) {
        // The path is kept in a member because the mixed-definition test later needs it to find
        // the module file and to change the source's time.
        mPath = tempPath(".lib");
        writeFile(mPath, inText);
        FILE *file = fopen(mPath.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        int32_t capacity = 1024;
        // The buffer comes from malloc because the reader is handed the addresses of both pointer
        // and capacity and can allocate by itself, as the mixed test shows by starting from null
        // and 0.
        auto *line = static_cast<char *>(malloc(capacity));
        T_SubcktDefinition *entry = nullptr;
        auto [out, err] = captured([&] {
            EXPECT_EQ(netlist_ReadLine(file, &line, &capacity, 0, 0, -1, -1), NETLIST_LINE_READ);
            // The header is copied out of the line buffer, since that buffer is used again below
            // for the line after the definition.
            std::string header = line;
            entry = subckt_ReadDefinitions(header.c_str(), file, nullptr, mPath.c_str(), nullptr,
                                           inSkipNameCheck, nullptr, 0);
            // Reading one more line shows where the definition reader left the file: it must stand
            // directly behind .ENDS.
            if (outNextLine != nullptr &&
                netlist_ReadLine(file, &line, &capacity, 0, 0, -1, -1) == NETLIST_LINE_READ)
                *outNextLine = line;
        });
        // Error output comes first, so a test can compare a message from the start of the string
        // even if something was also printed to standard output.
        if (outOutput != nullptr)
            *outOutput = err + out;
        free(line);
        fclose(file);
        // The entry is null if the definition was refused. Otherwise it stays in the store until
        // subckt_FreeEntry or subckt_FreeAll, so the caller must not read the same name again
        // before that.
        return entry;
    }

    std::string mPath;
};

// Parameters may follow PARAMS:, PARAM:, a backslash, or simply begin at the first name with an
// equal sign. In "IN OUT G=2 R=1K" the pins therefore end at OUT, and G and R are parameters.
TEST_F(SubcktStore, HeadersGivePinsAndParameters) {
    struct Case {
        const char *mHeader;
        std::vector<std::string> mPins;
        std::vector<std::string> mParams;
        std::vector<std::string> mDefaults;
        int32_t mDefaultsGiven;
    };
    const Case cases[] = {
        {".SUBCKT AMP IN OUT", {"IN", "OUT"}, {}, {}, 1},
        {".SUBCKT AMP IN OUT PARAMS: G=2", {"IN", "OUT"}, {"G"}, {"2"}, 1},
        {".SUBCKT AMP IN OUT PARAM: G=2, R='1K*G'", {"IN", "OUT"}, {"G", "R"}, {"2", "'1K*G'"}, 1},
        {".SUBCKT AMP IN OUT G=2 R=1K", {"IN", "OUT"}, {"G", "R"}, {"2", "1K"}, 1},
        {".SUBCKT AMP IN OUT \\ G R", {"IN", "OUT"}, {"G", "R"}, {"(none)", "(none)"}, 0},
    };
    for (const Case &c : cases) {
        T_SubcktDefinition *entry = read(std::string(c.mHeader) + "\n.ENDS\n");
        ASSERT_NE(entry, nullptr) << c.mHeader;
        EXPECT_STREQ(entry->mName, "AMP");
        EXPECT_EQ(names(entry->mPinNames, entry->mPinCount), c.mPins) << c.mHeader;
        EXPECT_EQ(names(entry->mParamNames, entry->mParamCount), c.mParams) << c.mHeader;
        EXPECT_EQ(names(entry->mParamDefaults, entry->mParamCount), c.mDefaults) << c.mHeader;
        EXPECT_EQ(entry->mDefaultsGiven, c.mDefaultsGiven) << c.mHeader;
        // Every case defines AMP, and a name already in the store is refused, so the entry has to
        // go before the next read.
        subckt_FreeEntry(entry);
    }
}

// Pin names are compared without regard to case: "A b a" is reported as a double A, with the line
// in upper case. A bare R after PARAMS: is a format error, although bare names are accepted after
// a backslash.
TEST_F(SubcktStore, RefusesBadDefinitionsWithTheirMessage) {
    struct Case {
        const char *mText;
        const char *mOutput;
    };
    const Case cases[] = {
        {".SUBCKT AMP A B A\n.ENDS\n",
         "ERROR: double declaration of I/O A in sub-circuit definition\n.SUBCKT AMP A B A\n"},
        {".SUBCKT AMP A b a PARAMS: G=1\n.ENDS\n",
         "ERROR: double declaration of I/O A in sub-circuit definition\n"
         ".SUBCKT AMP A B A PARAMS: G=1\n"},
        {".SUBCKT AMP A B PARAMS: G = 2 R\n.ENDS\n",
         "ERROR: unable to read sub-circuit definition (bad format in parameter assignment)\n"},
        {".SUBCKT AMP A B PARAMS:\n.ENDS\n",
         "ERROR: unable to read sub-circuit definition (missing parameter)\n"},
        {".SUBCKT AMP A B \\\n.ENDS\n",
         "ERROR: unable to read sub-circuit definition (missing parameter)\n"},
        {".SUBCKT AMP A B\nR1 A B 1\n", "ERROR: no .ENDS statement found for .SUBCKT AMP "
                                        "definition...\n"},
        {".SUBCKT AMP A B\n.SUBCKT INNER C\n.ENDS\n",
         "ERROR: SUBCKT definition not supported in SUBCKT 'AMP' definition\n.SUBCKT INNER C\n"},
        {".SUBCKT AMP A B\n>>> VHDL\n.ENDS\n",
         "ERROR: VHDL switch not supported in SUBCKT 'AMP' definition\n>>> VHDL\n"},
        {".SUBCKT AMP A B\nB1 A 0 1\nR1 A\n.ENDS\n",
         "ERROR: unable to parse device (syntax error)\n       in file '"},
    };
    for (const Case &c : cases) {
        std::string output;
        EXPECT_EQ(read(c.mText, &output), nullptr) << c.mText;
        // A search is used instead of a full comparison because the syntax error message goes on
        // with the path of a temporary file.
        EXPECT_NE(output.find(c.mOutput), std::string::npos) << c.mText << "\n" << output;
        // Each case starts from a store that holds just the top level, so nothing of one AMP can
        // make the next one fail as a duplicate.
        subckt_FreeAll();
        subckt_CreateTopLevel();
    }
}

// A card too long for the available memory stops the reading before .ENDS is seen. The reader must
// report the memory failure and not mistake it for the end of the file, which would give the "no
// .ENDS" message.
TEST_F(SubcktStore, RunningOutOfMemoryIsNoEndOfTheBody) {
    std::string output;
    {
        // The block limits the shortage to the read; the checks on the output run after it.
        NoLineMemory noMemory;
        EXPECT_EQ(read(".SUBCKT AMP A B\n" + overlongCard() + ".ENDS\n", &output), nullptr);
    }
    EXPECT_NE(output.find("ERROR: unable to load sub-circuit (out of memory)\n.SUBCKT AMP A B\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("no .ENDS"), std::string::npos) << output;
}

// Lines are sorted by kind: R, C and .CONNECT become device lines, .MODEL lines go to a list of
// their own, .PARAM fills the body parameters, and X cards as well as unknown lines are kept as
// text.
TEST_F(SubcktStore, StoresTheBodyByKind) {
    std::string next;
    T_SubcktDefinition *entry = read(".SUBCKT AMP IN OUT\n"
                                     "R1 IN OUT 1K\n"
                                     ".MODEL RM R TC1=1\n"
                                     "X1 IN OUT INNER PARAMS: A=1,B='2*3'\n"
                                     "X2 IN OUT INNER C=1\n"
                                     ".PARAM K=2\n"
                                     "C1 OUT 0\n+ 1P\n"
                                     ".CONNECT IN N1\n"
                                     "WHATEVER LINE\n"
                                     ".ENDS AMP\n"
                                     "R9 A B 1\n",
                                     nullptr, 1, &next);
    ASSERT_NE(entry, nullptr);
    // The continuation "+ 1P" has been joined to C1, and .CONNECT IN N1 has become a device line
    // named after its two nets. The order is that of the file.
    EXPECT_EQ(describeLines(entry),
              (std::vector<std::string>{"R1 13: IN OUT | 1K#1", "C1 1: OUT 0 | 1P#1",
                                        "V$CONNECT(IN,N1) 14: IN N1 | "}));
    EXPECT_EQ(texts(entry->mModelLines, entry->mModelLineCount),
              std::vector<std::string>{".MODEL RM R TC1=1"});
    // The kept text is normalized: the comma between parameters is gone and equal signs have
    // spaces around them, so "A=1,B='2*3'" turns into "A = 1 B = '2*3'". The quoted formula stays
    // as written.
    EXPECT_EQ(texts(entry->mOtherLines, entry->mOtherLineCount),
              (std::vector<std::string>{"X1 IN OUT INNER PARAMS: A = 1 B = '2*3'",
                                        "X2 IN OUT INNER C = 1", "WHATEVER LINE"}));
    EXPECT_EQ(describeValues(entry->mBodyParams), "K=2#1");
    EXPECT_EQ(next, "R9 A B 1");
}

TEST_F(SubcktStore, DuplicateAndCircuitNamesAreRefused) {
    ASSERT_NE(read(".SUBCKT AMP A\n.ENDS\n"), nullptr);
    std::string output;
    // The first AMP is still stored, and "amp" collides with it because names are matched without
    // regard to case.
    EXPECT_EQ(read(".SUBCKT amp B\n.ENDS\n", &output), nullptr);
    EXPECT_EQ(output, "ERROR: duplicate SUBCKT name 'AMP' already used by another sub-circuit\n"
                      ".SUBCKT AMP B");
    // The circuit's name is the file name without folder and extension, here "filter", and it too
    // is compared without regard to case.
    snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "/work/amps/filter.cir");
    EXPECT_EQ(read(".SUBCKT FILTER A\n.ENDS\n", &output, 0), nullptr);
    EXPECT_EQ(output, "ERROR: name 'FILTER' is not allowed for a .SUBCKT because it is the name "
                      "of the circuit.\n.SUBCKT FILTER A\n");
    // With the name check skipped, the same definition is accepted, which also shows that the
    // refused one left no FILTER behind in the store.
    EXPECT_NE(read(".SUBCKT FILTER A\n.ENDS\n", &output, 1), nullptr);
    // The session is global and outlives this test, so the circuit name must not stay set for the
    // next one.
    gSession.mNetlist[0] = '\0';
}

TEST_F(SubcktStore, MixedDefinitionsWriteTheirVerilogPart) {
    useCompilerStandIn(tempPath(".log"));
    // The compiler writes its units and index files into the circuit's output directory.
    std::string circuit = tempPath("");
    writeFile(circuit + ".cir", "* mixed\n");
    // Removing the directory first makes sure that no files of an earlier run are left in it.
    std::filesystem::remove_all(circuit + "-korva");
    mkdir((circuit + "-korva").c_str(), 0777);
    setLoadedCircuit((circuit + ".cir").c_str());
    std::string output;
    // The name is refused only because the body has a Verilog part; it is compared in lower case
    // or without regard to case, since "buf" is reported as 'BUF'.
    EXPECT_EQ(read(".SUBCKT buf A Y\n>>> VERILOG\nassign Y = A;\n.ENDS\n", &output), nullptr);
    EXPECT_EQ(output, "ERROR: name 'BUF' not allowed for mixed .SUBCKT because it is the name of "
                      "a Verilog primitive\n");

    // Ten pins are enough to make the port list wrap. The SPICE lines stand on both sides of the
    // Verilog part, so the reader has to switch back after >>> SPICE to find C1.
    const std::string body = ".SUBCKT MIX A B C D E F G H I J PARAMS: W=2\n"
                             "R1 A B 1K\n"
                             ">>> VERILOG\n"
                             "  assign B = A;\n"
                             "  assign C = A;\n"
                             ">>> SPICE\n"
                             "C1 B 0 1P\n"
                             ".ENDS\n";
    T_SubcktDefinition *entry = read(body, &output);
    ASSERT_NE(entry, nullptr) << output;
    EXPECT_EQ(entry->mHasVerilog, 1);
    // R1 and C1 are the two device lines; the assign statements went to the module file instead.
    EXPECT_EQ(describeLines(entry).size(), 2u);
    std::string modulePath = entry->mModulePath;
    EXPECT_EQ(modulePath, mPath.substr(0, mPath.rfind('/')) + "/MIX.v");
    // Names are written as escaped Verilog identifiers, which begin with a backslash and end at
    // white space, so the blank after each name is part of the syntax. Each pin becomes an inout
    // port and W=2 a module parameter.
    EXPECT_EQ(readFile(modulePath),
              "`line 2 \"" + modulePath + "\"\n// Verilog part of SPICE sub-circuit MIX from '" +
                  mPath +
                  "'\nmodule \\MIX (\\A , \n\\B , \\C , \\D , \\E , \\F , \\G , \\H , \\I , \n\\J "
                  ");\nparameter \\W = 2 ;\ninout \\A ;\ninout \\B ;\ninout \\C ;\ninout \\D ;\n"
                  "inout \\E ;\ninout \\F ;\ninout \\G ;\ninout \\H ;\ninout \\I ;\ninout \\J ;\n"
                  "assign B = A;\n  assign C = A;\n\nendmodule\n");

    // A module file newer than its source is kept as it is.
    writeFile(modulePath, "kept\n");
    // Setting the source's time to zero makes the module file just written the newer of the two.
    struct utimbuf times = {0, 0};
    ASSERT_EQ(utime(mPath.c_str(), &times), 0);
    // MIX must leave the store, or the second read would fail as a duplicate.
    subckt_FreeAll();
    subckt_CreateTopLevel();
    std::string path = mPath;
    // The steps of read() are spelled out here because read() would write the source again, giving
    // it a fresh time and undoing the utime call.
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int32_t capacity = 0;
    char *line = nullptr;
    ASSERT_EQ(netlist_ReadLine(file, &line, &capacity, 0, 0, -1, -1), NETLIST_LINE_READ);
    std::string header = line;
    captured([&] {
        EXPECT_NE(subckt_ReadDefinitions(header.c_str(), file, nullptr, path.c_str(), nullptr, 1,
                                         nullptr, 0),
                  nullptr);
    });
    free(line);
    fclose(file);
    EXPECT_EQ(readFile(modulePath), "kept\n");
    unlink(modulePath.c_str());
    setLoadedCircuit(nullptr);
}

TEST_F(SubcktStore, TopLevelIsAlwaysFirst) {
    subckt_FreeAll();
    // Asking for the top level does not create it: the call fails with a message until
    // subckt_CreateTopLevel has run.
    auto [out, err] = captured([] { EXPECT_EQ(subckt_GetTopLevel(), nullptr); });
    EXPECT_EQ(err, "ERROR: unable to get top-level sub-circuit instance (not yet created)\n");
    T_SubcktDefinition *top = subckt_CreateTopLevel();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->mPosition, 0);
    EXPECT_EQ(top->mMultiplicity, 1.0);
    EXPECT_EQ(subckt_GetTopLevel(), top);
    // The top level grows its lines as they come.
    for (int i = 0; i < 25; i++)
        ASSERT_NE(subckt_AddDeviceLine(top, 2), nullptr);
    EXPECT_EQ(top->mDeviceLineCount, 25);
}

// The part of a net name before the slash is looked up among the pins and replaced by the net
// connected outside. Whole names count: "AB/C" uses pin AB, not A, and "ABC/D" matches neither.
// Net 0 stays as it is, and other names get the instance path in front.
TEST_F(SubcktStore, NetNamesSeenFromAnInstance) {
    T_SubcktDefinition *entry = subckt_AllocEntry();
    const char *pins[] = {netlist_HashString(0, "A"), netlist_HashString(0, "AB")};
    const char *nets[] = {"N1", "N2"};
    entry->mPinNames = pins;
    entry->mActualNets = nets;
    entry->mPinCount = 2;
    entry->mInstancePath = KORVA_HashString(gCircuit.mInstancePaths, nullptr, "X1.X2");
    struct Case {
        const char *mNet;
        const char *mName;
    };
    const Case cases[] = {
        {"A/B", "N1/B"},          {"A", "N1"}, {"AB", "N2"},
        {"AB/C", "N2/C"},         {"0", "0"},  {"LOCAL", "X1.X2.LOCAL"},
        {"ABC/D", "X1.X2.ABC/D"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(hier_BuildNetName(entry, c.mNet), c.mName) << c.mNet;
    // Without a pin A, A/B is local to the instance.
    entry->mPinNames = pins + 1;
    // Both arrays move on by one together, since a pin and its outer net share an index.
    entry->mActualNets = nets + 1;
    entry->mPinCount = 1;
    EXPECT_STREQ(hier_BuildNetName(entry, "A/B"), "X1.X2.A/B");
    // The instance is found by its path. Without a path the name comes back unchanged, and an
    // unknown path gives null.
    EXPECT_STREQ(KORVA_GetHierarchicalNetName("X1.X2", "AB"), "N2");
    EXPECT_STREQ(KORVA_GetHierarchicalNetName(nullptr, "AB"), "AB");
    EXPECT_EQ(KORVA_GetHierarchicalNetName("X9", "AB"), nullptr);

    // A path of 200 characters, the dot and a net of 55 make 256, which still fits; a net of 56
    // makes 257 and is refused.
    std::string path(200, 'P');
    entry->mInstancePath = KORVA_HashString(gCircuit.mInstancePaths, nullptr, "%s", path.c_str());
    EXPECT_NE(hier_BuildNetName(entry, std::string(55, 'N').c_str()), nullptr);
    auto [out, err] = captured(
        [&] { EXPECT_EQ(hier_BuildNetName(entry, std::string(56, 'N').c_str()), nullptr); });
    EXPECT_EQ(err, "ERROR: hierarchical net name '" + path + "." + std::string(56, 'N') +
                       "' too long\n");
    // The arrays are locals of this test while the entry lives on, so its pointers to them are
    // cleared.
    entry->mPinNames = nullptr;
    entry->mActualNets = nullptr;
}

// The order is the reverse of that for nets, where the instance path leads. Names are turned to
// upper case, and a null path leaves the device name alone.
TEST_F(SubcktStore, DeviceKeysPutTheDeviceFirst) {
    EXPECT_STREQ(KORVA_HashDeviceName("X1.X2", "R1"), "R1.X1.X2");
    EXPECT_STREQ(KORVA_HashDeviceName(nullptr, "r1"), "R1");
}

TEST_F(SubcktStore, DefinitionsAndPinsAreFound) {
    T_SubcktDefinition *entry = read(".SUBCKT AMP IN OUT\n.ENDS\n");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(subckt_FindDefinition("amp"), entry);
    EXPECT_EQ(subckt_FindDefinition("OTHER"), nullptr);
    EXPECT_EQ(KORVA_GetSubcktIndexFromHierName("X1", "AMP", nullptr), entry->mPosition);
    EXPECT_EQ(KORVA_GetSubcktIndexFromHierName("X1", "OTHER", nullptr), -1);
    // Ports count from 0, so OUT is at 1, and -1 stands for a name that is no pin.
    EXPECT_EQ(KORVA_GetSubcktPortPosition(entry->mPosition, "out"), 1);
    EXPECT_EQ(KORVA_GetSubcktPortPosition(entry->mPosition, "VDD"), -1);
    // A mapped entry is hidden from the search by name even though it is still stored.
    entry->mMapped = 1;
    EXPECT_EQ(subckt_FindDefinition("AMP"), nullptr);
}

// A line of kind DEVICE_X on the top level is handled by neither walk. Both must return 0 and name
// the problem instead of passing over the line.
TEST_F(SubcktStore, DeviceWalkStopsAtAnUnhandledKind) {
    T_DeviceLine *line = subckt_AddDeviceLine(topLevel(), 0);
    line->mKind = DEVICE_X;
    line->mName = "X1";
    auto [out, err] = captured([&] { EXPECT_EQ(subckt_CreateDevices(topLevel()), 0); });
    EXPECT_EQ(err, "ERROR: top-level: unhandled device type\n");
    // The names out and err already exist from the structured binding above, so std::tie assigns
    // the new output to them.
    std::tie(out, err) = captured([&] { EXPECT_EQ(subckt_ElaborateDevices(topLevel()), 0); });
    EXPECT_EQ(err, "ERROR: top-level: unhandled instance type\n");
}

} // namespace
