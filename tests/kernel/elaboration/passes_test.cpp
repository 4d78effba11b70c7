/*
 * Runs the netlist passes one at a time over short texts and checks what they leave behind: fork
 * files, messages, and entries in the global circuit and result lists. The fixture first names a
 * scratch netlist as the loaded circuit, because output paths and messages follow from that name.
 * Its helpers write a text into the output directory, call the split or a pass, and hand back the
 * captured messages. Since the globals outlive a test, one that opens an archive or links its own
 * traces there takes them out again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "kernel/common/device_fixture.h"
#include "kernel/core/circuit.h"
#include "kernel/core/nametable.h"
#include "kernel/core/runstate.h"
#include "kernel/core/session.h"
#include "kernel/elaboration/passes.h"
#include "kernel/results/archive.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "support/session.h"

namespace {

// Passes over files of a circuit named as loaded, so that its output directory exists.
class Passes : public DeviceTest {
protected:
    // The base fixture comes first, then the netlist file, then its name as the loaded circuit.
    // The directory is made by hand because the passes are called without the load that would
    // precede them.
    void SetUp() override {
        DeviceTest::SetUp();
        mNetlist = mDirectory.path() + "/top.cir";
        writeFile(mNetlist, "* the circuit\n");
        setLoadedCircuit(mNetlist.c_str());
        mkdir((mDirectory.path() + "/top-korva").c_str(), 0777);
    }
    void TearDown() override {
        setLoadedCircuit(nullptr);
        DeviceTest::TearDown();
    }

    // The path must match the one the kernel derives from top.cir, or the tests would look for the
    // forks in the wrong place.
    std::string output(const char *inSuffix) const {
        return mDirectory.path() + "/top-korva/top" + inSuffix;
    }

    // A split keeps forks that are not older than its netlist, so a second split in the same test
    // needs them gone. Removing a missing file merely fails, and the result is ignored.
    void removeForks() {
        for (const char *suffix : {".spi", ".v", ".vhd"})
            remove(output(suffix).c_str());
    }

    // Splits a preprocessed netlist; the flags of the forks as "SPICE VERILOG VHDL" 0/1.
    std::string split(const std::string &inText, bool *outDone, std::string *outMessages) {
        std::string path = output(".ns_");
        writeFile(path, inText);
        // Starting at -1 makes a flag that the split never sets show up as "-1" in the returned
        // text instead of passing for 0.
        int16_t flags[3] = {-1, -1, -1};
        auto [out, err] = captured([&] {
            *outDone = netlist_SplitLanguageForks(path.c_str(), 0, &flags[0], &flags[1], &flags[2]);
        });
        *outMessages = err + out;
        return std::to_string(flags[0]) + std::to_string(flags[1]) + std::to_string(flags[2]);
    }

    // Runs one pass over a file of text; its messages.
    std::string pass(int16_t (*inPass)(const char *, int16_t), const std::string &inText,
                     bool inDone = true) {
        std::string path = output(".pa_");
        writeFile(path, inText);
        int16_t done = 0;
        auto [out, err] = captured([&] { done = inPass(path.c_str(), 0); });
        // An EXPECT and not an ASSERT, so the messages are still returned when the pass ends
        // otherwise than expected.
        EXPECT_EQ(done != 0, inDone) << err << out;
        return err + out;
    }

    ScratchDir mDirectory;
    std::string mNetlist;
};

TEST_F(Passes, ForksSplitByLanguageSwitches) {
    bool done = false;
    std::string messages;
    // Inside the .SUBCKT body the switch is ordinary text: it is copied to the SPICE fork and no
    // Verilog fork is made.
    EXPECT_EQ(
        split("* only SPICE\nR1 A B 1K\n.SUBCKT S A\n>>> VERILOG\n.ENDS\n.END\n", &done, &messages),
        "100");
    EXPECT_TRUE(done) << messages;
    // Each line that does not follow the one before comes after a marker of its position.
    std::string source = "\"" + mNetlist + "\"\n";
    EXPECT_EQ(readFile(output(".spi")),
              "`line 2 " + source + "R1 A B 1K\n.SUBCKT S A\n>>> VERILOG\n.ENDS\n.END\n");
    EXPECT_FALSE(pathExists(output(".v")));
    EXPECT_FALSE(pathExists(output(".vhd")));

    removeForks();
    EXPECT_EQ(split("R1 A B 1K\n>>> VERILOG\nmodule m; // Kept as written\n\tassign x = y;  \n"
                    ">>> SPICE\nC1 A 0 1P\n>>> VHDL\nentity E is\nend;\n",
                    &done, &messages),
              "111");
    EXPECT_TRUE(done) << messages;
    EXPECT_EQ(readFile(output(".spi")),
              "`line 1 " + source + "R1 A B 1K\n`line 6 " + source + "C1 A 0 1P\n");
    // Verilog text is copied with its comment, tab and trailing blanks, and without markers.
    EXPECT_EQ(readFile(output(".v")), "module m; // Kept as written\n\tassign x = y;  \n");
    EXPECT_EQ(readFile(output(".vhd")), "entity E is\nend;\n");
}

TEST_F(Passes, LanguageSwitchesAreComparedWholeAndWithCase) {
    for (const char *text :
         {"R1 A B 1K\n>>> verilog\n", "R1 A B 1K\n>>> VHDL\nend;\n>>> VHDL \n"}) {
        // Starts as true so that false can come from the split alone. The forks are removed as
        // well, since kept ones would stand in for reading the new text.
        bool done = true;
        std::string messages;
        removeForks();
        split(text, &done, &messages);
        EXPECT_FALSE(done) << text;
        // rfind from position 0 finds the text at the very start or not at all, so nothing may be
        // printed before the error.
        EXPECT_EQ(messages.rfind("ERROR: unable to interpret the language switch in the "
                                 "following line\n>>> ",
                                 0),
                  0u)
            << messages;
    }
}

TEST_F(Passes, ForksNotOlderThanTheNetlistAreKept) {
    bool done = false;
    std::string messages;
    split("R1 A B 1K\n", &done, &messages);
    // A time 100 seconds ahead keeps the fork newer than the .ns_ file that the second split
    // writes, however coarse the file times are.
    time_t later = time(nullptr) + 100;
    struct utimbuf times = {later, later};
    ASSERT_EQ(utime(output(".spi").c_str(), &times), 0);
    // The flags describe the fork on disk and not the new text: its VHDL part is not split off,
    // and the SPICE fork still holds R1.
    EXPECT_EQ(split("R2 A B 1K\n>>> VHDL\nend;\n", &done, &messages), "100");
    EXPECT_EQ(readFile(output(".spi")), "`line 1 \"" + mNetlist + "\"\nR1 A B 1K\n");
}

TEST_F(Passes, TheFirstPassReadsDefinitionsAndGlobalsAfterTheEnd) {
    std::string messages =
        pass(netlist_FirstPass, ".GLOBAL VDD\n.PARAM EARLY=1\n.ARCHIVE\n.END\n.ARCHIVE\n"
                                ".PARAM LATE=2\n.GLOBAL VSS\n.SUBCKT LATE A\nR1 A 0 1K\n.ENDS\n");
    // The directives of the second sweep are read after .END, those of the first are not.
    EXPECT_EQ(messages, "Created archive '" + mDirectory.path() + "/top.zip'\n");
    // The pass leaves the archive open in the global options. Closing it and clearing both fields
    // keeps a stale handle from the tests that follow.
    archive_Close(gCircuit.mOptions.mArchive);
    gCircuit.mOptions.mArchive = nullptr;
    gCircuit.mOptions.mArchiveOpen = 0;
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "VDD"), 1);
    EXPECT_EQ(globalnet_Contains(&gCircuit.mAnalogNodes, "VSS"), 1);
    EXPECT_NE(subckt_FindDefinition("LATE"), nullptr);
    EXPECT_GE(param_GetIndex(&gCircuit.mParams, nullptr, "EARLY", 0), 0);
    // -1 means not found: .PARAM is read up to .END, while .GLOBAL and .SUBCKT are found beyond it
    // too.
    EXPECT_EQ(param_GetIndex(&gCircuit.mParams, nullptr, "LATE", 0), -1);
}

TEST_F(Passes, ConnectionsOfTheModelPassBelongToTheTopLevel) {
    pass(netlist_ReadModelDirectives, ".SUBCKT S A\n.CONNECT A B\n.ENDS\n.CONNECT N M\n");
    // The .CONNECT outside the body becomes a voltage source between N and M. The one inside S
    // must not show up here.
    EXPECT_EQ(describeLines(topLevel()), std::vector<std::string>{"V$CONNECT(N,M) 14: N M | "});
}

TEST_F(Passes, TheTopLevelPassSkipsBodiesMarkersAndStimuli) {
    addModel(DEVICE_R, "default");
    // Each of the other resistors stands where the pass must not read: R9 in a body, R8 between
    // .WAVEFORM and FINISH, R7 after .END.
    pass(netlist_ReadTopLevel, "`line 3 \"x.v\"\n.SUBCKT S A\nR9 A 0 1K\n.ENDS\n"
                               ".WAVEFORM\nR8 A B 1\nFINISH\nR1 A B 1K\n.END\nR7 A B 1K\n");
    EXPECT_EQ(describeLines(topLevel()), std::vector<std::string>{"R1 13: A B | 1K#1"});
}

TEST_F(Passes, TheSecondPassReadsTheRemainingDirectives) {
    // Only A exists, so .HIST A B warns about B alone. The .HIST C after .END would warn too if it
    // were read.
    node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "A");
    std::string messages =
        pass(netlist_ReadDirectives, ".MODEL RM R\n.PRINT TRAN V(A)\n.HIST A B\n.END\n.HIST C\n");
    // .HIST reaches the grammar by the prefix .H.
    EXPECT_EQ(messages, "WARNING: unknown net B in .HIST directive ignored\n");
    ASSERT_NE(gResultLists.mItems[5], nullptr);
    EXPECT_STREQ(gResultLists.mItems[5]->mText, "V(A)");
}

TEST_F(Passes, SideFilesOfInitialConditionsAreReadOncePerLoad) {
    writeFile(mDirectory.path() + "/top.ic", ".IC V(A)=1\nR1 A B 1\n");
    ASSERT_NE(node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "A"), -1);
    const std::string warning = "WARNING: " + mDirectory.path() +
                                "/top.ic: unexpected line 'R1 A "
                                "B 1' ignored\n";
    // Counting up stands for a new load. The second pass runs under the same count and must stay
    // silent; after the next step the side file is read, and warned about, again.
    gLoadCounter++;
    EXPECT_EQ(pass(netlist_ReadDirectives, ".END\n"), warning);
    EXPECT_EQ(pass(netlist_ReadDirectives, ".END\n"), "");
    gLoadCounter++;
    EXPECT_EQ(pass(netlist_ReadDirectives, ".END\n"), warning);
}

} // namespace

namespace {

// One trace must be both a formula and flagged as reference. At first the two properties sit on
// different traces of the chain, which gives 0; turning the flagged one into a formula gives 1.
// The empty transient list gives 0.
TEST(TraceLists, RedrawWhenAFormulaTraceHasReferenceSamples) {
    T_OutputItem formula = {};
    formula.mKind = OUTPUT_FORMULA;
    T_OutputItem voltage = {};
    voltage.mKind = OUTPUT_VOLTAGE;
    ViewerTrace plain = {};
    plain.mOutput = &formula;
    ViewerTrace referenced = {};
    referenced.mOutput = &voltage;
    referenced.mFlags = TRACE_REFERENCE;
    plain.mNext = &referenced;
    gResultLists.mTraces[kAnalysisAc] = &plain;
    EXPECT_EQ(trace_ListNeedsRedraw(kAnalysisAc), 0);
    referenced.mOutput = &formula;
    EXPECT_EQ(trace_ListNeedsRedraw(kAnalysisAc), 1);
    EXPECT_EQ(trace_ListNeedsRedraw(kAnalysisTransient), 0);
    // The traces live on this function's stack, so the global list must let go of them before it
    // returns.
    gResultLists.mTraces[kAnalysisAc] = nullptr;
}

} // namespace
