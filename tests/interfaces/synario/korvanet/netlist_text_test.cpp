/*
 * Checks the writer that breaks long netlist lines, and the parsing and merging of bus indexes.
 * Output tests write to a memory stream through gNetlistText, which carries column, continuation,
 * line end, section and error count from one call to the next, so the order of calls shapes the
 * text. The bus parsers read their bracket style from the same global, which therefore has to be
 * set before parsing and reset afterwards.
 */
#include "netlist_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "netlist_names.h"

namespace {

class NetlistTextOutput : public testing::Test {
protected:
    void SetUp() override {
        mFile = open_memstream(&mBuffer, &mSize);
        OpenNetlistText(mFile);
    }
    // Closing comes before freeing because the stream still uses the buffer until then; the buffer
    // itself belongs to the caller. Resetting the global drops its pointer to the closed file.
    void TearDown() override {
        if (mFile != nullptr)
            fclose(mFile);
        free(mBuffer);
        gNetlistText = T_NetlistText();
    }
    std::string text() {
        // A memory stream brings mBuffer and mSize up to date only on a flush or close.
        fflush(mFile);
        return std::string(mBuffer, mSize);
    }

    FILE *mFile = nullptr;
    char *mBuffer = nullptr;
    size_t mSize = 0;
};

TEST_F(NetlistTextOutput, PieceReachingColumn70BreaksBehindTheContinuation) {
    SetContinuation(kContinueSpice);
    WritePiece("%s", std::string(60, 'a').c_str());
    // 60 characters plus these 10 reach 70, so the piece moves whole to a new line.
    WritePiece(" %s", "123456789");
    // The column restarts at the continuation (without its newline) and the piece.
    EXPECT_EQ(gNetlistText.mColumn, 12u);
    // 12 + 57 = 69 still fits; the single c then makes 70 and breaks.
    WritePiece("%s", std::string(57, 'b').c_str());
    WritePiece("c");
    EndLine();
    EXPECT_EQ(text(), std::string(60, 'a') + "\n+  123456789" + std::string(57, 'b') + "\n+ c\n");
    EXPECT_EQ(gNetlistText.mColumn, 0u);
}

// The 86 characters exceed the limit, but at column 0 a break would only leave an empty line. The
// next piece does break, and its own blank follows the one in the continuation.
TEST_F(NetlistTextOutput, LongPieceAtTheStartOfALineStaysOnIt) {
    SetContinuation(kContinueHeader);
    std::string comment = "// Design: " + std::string(75, 'x');
    WritePiece("%s", comment.c_str());
    WritePiece("%s", " tail");
    EndLine();
    EXPECT_EQ(text(), comment + "\n//  tail\n");
}

// The first EndLine writes the comment mark for the following line, so b still stands behind it.
// After the frame is restored, the second EndLine writes a bare newline.
TEST_F(NetlistTextOutput, FramesRestoreContinuationAndLineEnd) {
    T_TextFrame frame = SaveTextFrame();
    SetContinuation(kContinueVhdlComment);
    SetLineEnd(kContinueVhdlComment);
    WritePiece("a");
    EndLine();
    RestoreTextFrame(frame);
    WritePiece("b");
    EndLine();
    EXPECT_EQ(text(), "a\n-- b\n");
}

TEST_F(NetlistTextOutput, ErrorBlocksInterruptTheLineAndCount) {
    WritePiece("\tnmos ");
    ReportError("unable to generate instance '%s'", "U7");
    WritePiece("next");
    EXPECT_EQ(text(), "\tnmos \n* " + std::string(70, '-') +
                          "\n* ERROR: unable to generate instance 'U7'\nnext");
    EXPECT_EQ(gNetlistText.mErrorCount, 1);
    // The column counts only "next", as the error block ends with a line of its own.
    EXPECT_EQ(gNetlistText.mColumn, 4u);
}

TEST_F(NetlistTextOutput, SwitchLinesOnlyWhenTheSectionChanges) {
    EnterSection(SECTION_VERILOG);
    EnterSection(SECTION_VERILOG);
    EnterSection(SECTION_SPICE);
    EXPECT_EQ(gNetlistText.mContinuation, kContinueSpice);
    // Unlike EnterSection, this writes its line even though the section is already SPICE, hence
    // the second ">>> SPICE".
    SwitchSection(SECTION_SPICE);
    EXPECT_EQ(text(), ">>> VERILOG\n>>> SPICE\n>>> SPICE\n");
    EXPECT_EQ(gNetlistText.mSection, SECTION_SPICE);
}

TEST_F(NetlistTextOutput, FailedWriteIsKept) {
    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Every write to this device fails with ENOSPC. Without buffering the failure shows at the
    // write itself; otherwise it could stay hidden until the file is closed.
    setvbuf(full, nullptr, _IONBF, 0);
    OpenNetlistText(full);
    WritePiece("text");
    EndLine();
    EXPECT_EQ(gNetlistText.mWriteError, ENOSPC);
    fclose(full);
}

// Square brackets win over a parenthesis standing before them, and text without any bracket gives
// no style.
TEST(BusNames, BracketStyleFromTheEnvironmentsText) {
    struct Case {
        const char *mText;
        T_BracketStyle mStyle;
    } cases[] = {
        {"<>", BRACKETS_ANGLE},  {"([", BRACKETS_SQUARE}, {"(", BRACKETS_PARENTHESES},
        {"{<", BRACKETS_BRACES}, {"", BRACKETS_NONE},     {"Y", BRACKETS_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BracketStyleFromText(c.mText), c.mStyle) << c.mText;
}

// A range also counts as a bit, its first index: DATA[0:7] gives 0. Blanks after the bracket,
// negative ends and trailing text are accepted, and A[3 passes as a bit though not as a range. A
// name must stand before the bracket, and brackets of another style are ordinary characters.
TEST(BusNames, BitsAndRangesInEachStyle) {
    struct Case {
        T_BracketStyle mStyle;
        const char *mName;
        bool mRange;
        const char *mBase;
        int mFirst;
        int mLast;
        bool mBit;
        int mIndex;
    } cases[] = {
        {BRACKETS_SQUARE, "D[3]", false, "D[3]", -1, -1, true, 3},
        {BRACKETS_SQUARE, "DATA[0:7]", true, "DATA", 0, 7, true, 0},
        {BRACKETS_SQUARE, "A[ 7:-1]x", true, "A", 7, -1, true, 7},
        {BRACKETS_SQUARE, "A[3", false, "A[3", -1, -1, true, 3},
        {BRACKETS_SQUARE, "[3]", false, "[3]", -1, -1, false, -1},
        {BRACKETS_SQUARE, "A[x]", false, "A[x]", -1, -1, false, -1},
        {BRACKETS_SQUARE, "D(3)", false, "D(3)", -1, -1, false, -1},
        {BRACKETS_PARENTHESES, "D(3)", false, "D(3)", -1, -1, true, 3},
        {BRACKETS_PARENTHESES, "D[3]", false, "D[3]", -1, -1, false, -1},
        {BRACKETS_BRACES, "Q{2:1}", true, "Q", 2, 1, true, 2},
        {BRACKETS_ANGLE, "Q<5>", false, "Q<5>", -1, -1, true, 5},
        {BRACKETS_NONE, "D[3]", false, "D[3]", -1, -1, false, -1},
    };
    for (const Case &c : cases) {
        gNetlistText.mBracketStyle = c.mStyle;
        std::string base;
        // Starting from 0 shows that a failed parse really sets both ends to -1.
        int first = 0;
        int last = 0;
        EXPECT_EQ(ParseBusRange(c.mName, base, first, last), c.mRange) << c.mName;
        EXPECT_EQ(base, c.mBase) << c.mName;
        EXPECT_EQ(first, c.mFirst) << c.mName;
        EXPECT_EQ(last, c.mLast) << c.mName;
        int index = 0;
        EXPECT_EQ(ParseBusBit(c.mName, base, index), c.mBit) << c.mName;
        EXPECT_EQ(index, c.mIndex) << c.mName;
    }
    gNetlistText = T_NetlistText();
}

// The second different bit fixes the direction, and later bits only widen the range. For 3, 5, 1,
// 9 it rises from 3:5 to 1:5 and then 1:9; for 5, 3, 7, 0 it falls from 5:3 to 7:3 and then 7:0.
// Gaps do not matter.
TEST(BusNames, RangesGrowByTheBitsMet) {
    struct Case {
        std::vector<int> mBits;
        int mFirst;
        int mLast;
    } cases[] = {
        {{2, 0, 1}, 2, 0},    {{0, 2}, 0, 2}, {{3, 5, 1, 9}, 1, 9},
        {{5, 3, 7, 0}, 7, 0}, {{4, 4}, 4, 4},
    };
    for (const Case &c : cases) {
        T_PortEntry entry{"A", c.mBits[0], c.mBits[0], 0, 0};
        for (size_t i = 1; i < c.mBits.size(); i++)
            ExtendRange(entry, c.mBits[i]);
        EXPECT_EQ(entry.mFirst, c.mFirst);
        EXPECT_EQ(entry.mLast, c.mLast);
    }
}

// An empty range, -1:-1, takes the index as both ends, and a single bit accepts any second one, so
// 4:4 with 9 gives 4:9. After that only a direct neighbour of either end counts: 0:3 takes 4 but
// not 6, and the falling 5:2 takes 1 or 6, while 3 already lies inside.
TEST(BusNames, ContiguousRangesGrowOnlyByANeighbour) {
    struct Case {
        int mFirst;
        int mLast;
        int mIndex;
        int mNewFirst;
        int mNewLast;
    } cases[] = {
        {-1, -1, 4, 4, 4}, {4, 4, 9, 4, 9}, {0, 3, 4, 0, 4}, {1, 3, 0, 0, 3},
        {0, 3, 6, 0, 3},   {5, 2, 1, 5, 1}, {5, 2, 6, 6, 2}, {5, 2, 3, 5, 2},
    };
    for (const Case &c : cases) {
        int first = c.mFirst;
        int last = c.mLast;
        ExtendContiguous(c.mIndex, first, last);
        EXPECT_EQ(first, c.mNewFirst) << c.mFirst << ":" << c.mLast << " + " << c.mIndex;
        EXPECT_EQ(last, c.mNewLast) << c.mFirst << ":" << c.mLast << " + " << c.mIndex;
    }
}

} // namespace
