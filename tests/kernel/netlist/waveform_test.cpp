/*
 * Checks how a block of stimulus lines is turned into timed edges on logic signals. Each block is
 * written to a file and read by waveform_ReadBlock, which advances a current time, expands loops
 * and stores the edges in a clock record per signal. edges() then prints such a record as text, so
 * a test compares whole waveforms in one string. Blocks read within one test share the signals,
 * which is why later blocks use fresh names. Faults are checked through the return value and the
 * messages.
 */
#include "kernel/netlist/waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/common/circuit_files.h"
#include "kernel/common/no_line_memory.h"
#include "kernel/logic/clock.h"
#include "korva/z3av.h"

namespace {

class Waveforms : public CircuitFilesTest {
protected:
    // Reads a block from a file; the messages, and the rest of the file in outRest.
    std::string readBlock(const std::string &inText, int16_t inRead,
                          std::string *outRest = nullptr) {
        std::string path = file("block.pat", inText);
        FILE *input = fopen(path.c_str(), "rb");
        int16_t read = -1;
        auto [out, err] = captured([&] { read = waveform_ReadBlock(input, 0); });
        EXPECT_EQ(read, inRead) << inText << "\n" << out << err;
        // The remainder is read through the same FILE, so it begins exactly where the block reader
        // stopped.
        if (outRest != nullptr) {
            outRest->clear();
            for (int c; (c = fgetc(input)) != EOF;)
                *outRest += static_cast<char>(c);
        }
        fclose(input);
        return out + err;
    }

    // The edges of a signal's stimulus as "value@time" words, times in ns.
    static std::string edges(const char *inSignal) {
        int32_t signal = KORVA_GetLogicNodeIndex("%s", inSignal);
        const T_Clock *record = clock_FindBySignal(signal);
        // A signal that never got an assignment has no record, which tests use to show that a line
        // had no effect.
        if (record == nullptr)
            return "none";
        std::string text;
        for (const T_ClockEdge *edge = record->mEdges; edge != nullptr; edge = edge->mNext) {
            // The strength level is the index into this string: 2 prints as 0, 3 as 1 and 4 as Z.
            const char levels[] = "UX01ZWLH";
            char word[64];
            // Times are rounded to whole picoseconds to remove floating-point noise from summed
            // steps: 1e-8 s becomes 10000 ps and prints as 10.
            snprintf(word, sizeof word, "%s%c(%d,%d)@%g", text.empty() ? "" : " ",
                     levels[edge->mValue._Z3AV_STRENGTHLEVEL], edge->mValue._Z3AV_STRENGTHMIN,
                     edge->mValue._Z3AV_STRENGTHMAX, std::round(edge->mTime * 1e12) / 1e3);
            text += word;
        }
        return text;
    }
};

// A line that repeats the current value adds no edge but still moves the time: 10n, +5n and +5n
// put the falling edge at 20.
TEST_F(Waveforms, AnAssignmentAddsAnEdgeWhenTheValueChanges) {
    readBlock("10n A = 1\n"
              "+5n A = 1\n"
              "+5n A = 0\n"
              "* a comment\n"
              "30N A,B = Z ; B = X\n"
              "FINISH\n",
              1);
    EXPECT_EQ(edges("A"), "1(8,8)@10 0(-8,-8)@20 Z(-1,1)@30");
    // The last assignment of a line comes first.
    EXPECT_EQ(edges("B"), "X(-8,8)@30 Z(-1,1)@30");
}

// The leftmost digit goes to the first index written. "E[0:3] = bin 1010" sets E[0] to 1 and E[3]
// to 0, so reading from 3 down gives 0101. A single Z or X fills the whole bus, and DEC -1 sets
// all eight bits in two's complement.
TEST_F(Waveforms, VectorValuesSetTheBitsOfBusesFromTheFirstIndexOn) {
    struct Case {
        const char *mLine;
        const char *mBus;
        int32_t mHigh;
        int32_t mLow;
        const char *mBits; // from mHigh down to mLow
    };
    const Case cases[] = {
        {"0 D[3:0] = BIN 1010", "D", 3, 0, "1010"},
        {"0 E[0:3] = bin 1010", "E", 3, 0, "0101"},
        {"0 F[7:0] = HEX 1F", "F", 7, 0, "00011111"},
        {"0 G[7:0] = DEC -1", "G", 7, 0, "11111111"},
        {"0 H[31:0] = HEX Z", "H", 31, 0, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
        {"0 J[2:0] = %X", "J", 2, 0, "XXX"},
        {"0 K[1:0] = #2", "K", 1, 0, "10"},
        {"0 L[0:31] = HEX 80000000", "L", 1, 0, "01"},
    };
    for (const Case &c : cases) {
        readBlock(std::string(c.mLine) + "\n", 1);
        std::string value;
        for (int32_t i = c.mHigh; i >= c.mLow; i--) {
            std::string bit = std::string(c.mBus) + "[" + std::to_string(i) + "]";
            std::string all = edges(bit.c_str());
            // The first character of the edge text is the level of the first edge. A bit without
            // stimulus shows as '-', which matches no expected value.
            value += all == "none" ? '-' : all[0];
        }
        EXPECT_EQ(value, c.mBits) << c.mLine;
    }
    // The top bit of 80000000 lands on L[0], because that index is written first.
    EXPECT_EQ(edges("L[0]"), "1(8,8)@0");
}

// A pass takes 20 ns, so three passes end at 60 and the line after the loop falls at 65. B rises
// at 20 in the first pass and gets no further edges from the later ones, as its value no longer
// changes.
TEST_F(Waveforms, ALoopRepeatsItsRelativeLines) {
    readBlock("0 A = 0 ; B = 0\n"
              "LOOP 3\n"
              "+10n A = 1\n"
              "+10n A = 0 B = 1\n"
              "ENDLOOP\n"
              "+5n B = 0\n",
              1);
    EXPECT_EQ(edges("A"), "0(-8,-8)@0 1(8,8)@10 0(-8,-8)@20 1(8,8)@30 0(-8,-8)@40 1(8,8)@50 "
                          "0(-8,-8)@60");
    EXPECT_EQ(edges("B"), "0(-8,-8)@0 1(8,8)@20 0(-8,-8)@65");
    // A count of zero skips the body, and ENDLOOP is accepted in lower case.
    readBlock("LOOP 0\n+10n C = 1\nendloop\n", 1);
    EXPECT_EQ(edges("C"), "none");
    // Nothing to repeat is done at once, however large the count.
    readBlock("LOOP 9223372036854775807\nENDLOOP\n0 E = 1\n", 1);
    EXPECT_EQ(edges("E"), "1(8,8)@0");
    // So is a pass that leaves the time where it was, or one that only moves it.
    readBlock("LOOP 9223372036854775807\n+0 F = 1\nENDLOOP\n+1n F = 0\n", 1);
    EXPECT_EQ(edges("F"), "1(8,8)@0 0(-8,-8)@1");
    // The body names no signal, so its passes merely add time: 99999 ns from the loop and 1 ns
    // from the last line give 100000.
    readBlock("LOOP 99999\n+1n = 1\nENDLOOP\n+1n G = 1\n", 1);
    EXPECT_EQ(edges("G"), "1(8,8)@100000");

    // A long stimulus keeps every edge in order.
    readBlock("LOOP 40\n+1n D = 1\n+1n D = 0\nENDLOOP\n", 1);
    std::string expected;
    for (int32_t i = 1; i <= 80; i++)
        expected +=
            (i > 1 ? " " : "") + std::string(i % 2 ? "1(8,8)@" : "0(-8,-8)@") + std::to_string(i);
    EXPECT_EQ(edges("D"), expected);
}

// FINISH discards the line it stands on, so A gets no edge at 100 ns. The file is left at the next
// line for whoever reads on.
TEST_F(Waveforms, AFinishLineEndsTheBlockUnread) {
    std::string rest;
    readBlock("10n A = 0\n100n A = 1 FINISH\n.TRAN 1n 200n\n", 1, &rest);
    EXPECT_EQ(edges("A"), "0(-8,-8)@10");
    EXPECT_EQ(rest, ".TRAN 1n 200n\n");
}

// A fault ends the block with result 0. Some limits show in the cases: a bus needs two different
// indexes and at most 32 bits, so [3:3] and [32:0] fail; a binary value needs one digit per bit;
// and bit 2 of 1021 is counted from the left, starting at 0.
TEST_F(Waveforms, FaultyLinesStopTheBlock) {
    struct Case {
        const char *mLine;
        const char *mError;
    };
    const Case cases[] = {
        {"10n A 1", ".WAVEFORM: missing equal sign (=)\n"},
        {"+x A = 1", ".WAVEFORM: relative time specification is incorrect ("},
        {"ten A = 1", ".WAVEFORM: stimulus time specification is incorrect ("},
        {"`line L=F", ".WAVEFORM: missing stimulus time\n"},
        {"0 A = 2", ".WAVEFORM: invalid logic level specification (2)\n"},
        {"0 D[3:0] = BIN 1021", ".WAVEFORM: invalid binary value (bit 2 of %1021)\n"},
        {"0 D[3:0] = HEX 1G", ".WAVEFORM: invalid hexadecimal value ($1G)\n"},
        {"0 D[3:0] = DEC 1.5", ".WAVEFORM: invalid decimal value (#1.5)\n"},
        {"0 D[3:0] = 1010", ".WAVEFORM: BIN, DEC or HEX keyword expected to specify vectored "
                            "value...\n"},
        {"0 D = BIN 10", ".WAVEFORM: missing ':' separator in bus specification (D)\n"},
        {"0 D[3:0 = BIN 10", ".WAVEFORM: invalid bus specification (D[3:0)\n"},
        {"0 D[3:3] = BIN 1", ".WAVEFORM: invalid bus indexing (D[3:3])\n"},
        {"0 D[32:0] = HEX 0", ".WAVEFORM: maximum bus length is 32 (D[32:0])\n"},
        {"0 D[3:0] = BIN 101", ".WAVEFORM: invalid binary string length (D[3:0])\n"},
        {"LOOP", ".WAVEFORM ... LOOP: missing loop length\n"},
        {"LOOP 2X", ".WAVEFORM ... LOOP: missing loop length\n"},
        {"LOOP 2\n10n A = 1\nENDLOOP", ".WAVEFORM ... LOOP: missing relative notation (+) "
                                       "mandatory inside loops\n10N A = 1\n"},
    };
    for (const Case &c : cases) {
        // The good line behind the fault serves as a probe: if reading went on, OK would have an
        // edge.
        std::string output = readBlock(std::string(c.mLine) + "\n0 OK = 1\n", 0);
        EXPECT_NE(output.find(std::string("ERROR: ") + c.mError), std::string::npos)
            << c.mLine << "\n"
            << output;
    }
    EXPECT_EQ(edges("OK"), "none") << "nothing after the error is read";
}

TEST_F(Waveforms, RunningOutOfMemoryIsNoEndOfTheBlock) {
    NoLineMemory noMemory;
    // The long card is met once by the plain reader and once while a loop's lines are being
    // collected; the two places have messages of their own.
    const std::string cases[] = {
        "0 A = 1\n" + overlongCard() + "FINISH\n",
        "LOOP 2\n+1n A = 1\n" + overlongCard() + "ENDLOOP\n",
    };
    const char *const errors[] = {
        "ERROR: .WAVEFORM: unable to create line (out of memory)\n",
        "ERROR: .WAVEFORM ... LOOP: unable to store definition (out of memory)\n",
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        std::string output = readBlock(cases[i], 0);
        EXPECT_NE(output.find(errors[i]), std::string::npos) << output;
    }
}

TEST_F(Waveforms, ALoopHoldsAtMostTwoHundredLines) {
    std::string block = "LOOP 1\n";
    for (int32_t i = 0; i < 201; i++)
        block += "+1n A = " + std::to_string(i % 2) + "\n";
    std::string output = readBlock(block + "ENDLOOP\n", 0);
    EXPECT_NE(output.find(".WAVEFORM ... LOOP: loop length is too large (maximum is 200 lines)\n"
                          "+1N A = 0\n"),
              std::string::npos)
        << output;
}

// The name is first taken by a VHDL signal, so the block cannot get it as a signal of its own and
// has to fail.
TEST_F(Waveforms, ASignalOfAnotherLanguageCannotBeStimulated) {
    ASSERT_GE(
        Z3AV_InstantiateSignal("VH", nullptr, nullptr, nullptr, nullptr, nullptr, -1, 0, LANG_VHDL),
        0);
    std::string output = readBlock("0 VH = 1\n", 0);
    EXPECT_NE(output.find(".WAVEFORM: unable to get signal 'VH' (signal not instantiated)\n"
                          "0 VH = 1\n"),
              std::string::npos)
        << output;
}

} // namespace
