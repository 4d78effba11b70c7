/*
 * Reads a sample netlist from disk, compares the resulting device lines and definitions with their
 * expected descriptions, then reads the same text with CR LF line ends and expects the same
 * result. The second pass starts from a freshly created top level, so nothing of the first can
 * hide a difference.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/common/circuit_fixture.h"
#include "kernel/common/describe.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "support/scratch.h"

namespace {

using SampleNetlist = CircuitTest;

// Reads a netlist the way the loader does: definitions by the sub-circuit reader, every other
// entry by the parser.
std::vector<std::string> readNetlist(const std::string &inPath) {
    // Binary mode hands the line ends to the reader unchanged, which the CR LF pass depends on.
    FILE *file = fopen(inPath.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    // The buffer and its size are passed by address so that the reader can replace them for a
    // longer line; the pointer freed at the end is the current one.
    int32_t capacity = 1024;
    auto *line = static_cast<char *>(malloc(capacity));
    std::vector<std::string> refused;
    while (netlist_ReadLine(file, &line, &capacity, 0, 0, -1, -1) == NETLIST_LINE_READ) {
        std::string entry = line;
        // The sub-circuit reader also gets the open file, because the body of the definition
        // follows there; the loop carries on behind it.
        bool accepted = strncmp(line, ".SUBCKT", 7) == 0
                            ? subckt_ReadDefinitions(entry.c_str(), file, nullptr, inPath.c_str(),
                                                     nullptr, 1, nullptr, 0) != nullptr
                            : netlist_ParseEntry(inPath.c_str(), nullptr, nullptr, entry.c_str());
        if (!accepted)
            refused.push_back(entry);
    }
    free(line);
    fclose(file);
    return refused;
}

TEST_F(SampleNetlist, ReadsTheSameWithEitherLineEnd) {
    std::string source =
        std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/kernel/netlist/fixtures/sample.cir";
    std::vector<std::string> refused;
    captured([&] { refused = readNetlist(source); });
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(refused.empty()) << refused.front();
    const std::vector<std::string> expected = {
        "VDD 14: VDD 0 | DC#3, 1.8#1",
        "VIN 14: IN 0 | SIN#3, 0.9#1, 10M#1, 1MEG#1",
        "X1 18: IN MID VDD STAGE | GAIN=4#1",
        "R1 13: MID OUT | 4.7K#1, TC=1M#1, 2U#1, 3U#1, 4N#1, M=2#1",
        "C1 1: OUT 0 | 1UF#1",
        "Q1 12: C B E QMOD | 2#1",
    };
    EXPECT_EQ(describeLines(topLevel()), expected);
    T_SubcktDefinition *stage = subckt_FindDefinition("STAGE");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(describeLines(stage),
              (std::vector<std::string>{"RL 13: VDD OUT | RL#6", "CL 1: OUT 0 | 1P#1",
                                        "M1 11: OUT IN 0 0 | NCH#3, W=1U#1, L=0.18U#1"}));
    // This instance is kept as text instead of becoming a device line.
    EXPECT_EQ(texts(stage->mOtherLines, stage->mOtherLineCount),
              std::vector<std::string>{"XBIAS VDD OUT BIAS PARAMS: I = 1U V = 0.5"});
    EXPECT_EQ(describeValues(stage->mBodyParams), "K=2#1");

    // The same netlist with CR LF line ends.
    std::vector<std::string> lfTop = describeLines(topLevel());
    // Descriptions are copied out now, because subckt_FreeAll ends the life of stage and of the
    // top level.
    std::vector<std::string> lfStage = describeLines(stage);
    subckt_FreeAll();
    subckt_CreateTopLevel();
    std::string twin = tempPath(".cir");
    writeFile(twin, withCrLf(readFile(source)));
    captured([&] { refused = readNetlist(twin); });
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(describeLines(topLevel()), lfTop);
    ASSERT_NE(subckt_FindDefinition("STAGE"), nullptr);
    EXPECT_EQ(describeLines(subckt_FindDefinition("STAGE")), lfStage);
}

} // namespace
