/*
 * Feeds short texts to the three line readers through temporary files and compares the delivered
 * lines and the final return code. The functions joined, raw and keepBreaks bind the flags of one
 * reader each and give them a common signature, so that readAll and the case tables can drive any
 * of them. One line buffer is handed from call to call and may be replaced by a larger one on the
 * way. The function that enlarges it is a global pointer, which the out-of-memory test swaps and
 * has to put back.
 */
#include "kernel/netlist/linereader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

using Reader = std::function<int16_t(FILE *, char **, int32_t *)>;

struct Lines {
    std::vector<std::string> mLines;
    // The code that ended the reading. It tells a proper end of the file from a lack of memory,
    // which the lines alone would not show.
    int16_t mLast;
};

// Reads a text through one reader until it reports something other than a line.
Lines readAll(const std::string &inText, const Reader &inReader, int16_t inDelivered) {
    std::string path = tempPath(".txt");
    writeFile(path, inText);
    FILE *file = fopen(path.c_str(), "rb");
    // An ASSERT is not possible here, since it returns without a value and this function has a
    // result.
    EXPECT_NE(file, nullptr);
    // The buffer comes from malloc because a reader may enlarge it with realloc. Pointer and
    // capacity are passed by address and change together, so the free below must use the current
    // pointer.
    int32_t capacity = 1024;
    auto *line = static_cast<char *>(malloc(capacity));
    Lines result{};
    // Each line is copied into a string at once, because the next call reuses the buffer. The loop
    // ends on any other code, so an error cannot keep it running.
    while ((result.mLast = inReader(file, &line, &capacity)) == inDelivered)
        result.mLines.emplace_back(line);
    free(line);
    fclose(file);
    return result;
}

// The two values of -1 stand for no start offset and no end offset: reading goes on from the
// current position to the end of the file.
Reader joined(int16_t inKeepCase, int16_t inDollar) {
    return [=](FILE *f, char **l, int32_t *c) {
        return netlist_ReadLine(f, l, c, inKeepCase, inDollar, -1, -1);
    };
}

Reader raw(int16_t inKeepCase, int16_t inDollar) {
    return [=](FILE *f, char **l, int32_t *c) {
        return netlist_ReadRawLine(f, l, c, inKeepCase, inDollar);
    };
}

Reader keepBreaks(int16_t inKeepCase) {
    return [=](FILE *f, char **l, int32_t *c) {
        return netlist_ReadLineKeepBreaks(f, l, c, inKeepCase, 0);
    };
}

std::vector<std::string> joinedLines(const std::string &inText, int16_t inDollar = 0) {
    // The check of the last code makes each test that uses this helper fail when the reading stops
    // early, even if the lines so far are right.
    Lines lines = readAll(inText, joined(0, inDollar), NETLIST_LINE_READ);
    EXPECT_EQ(lines.mLast, NETLIST_LINE_END);
    return lines.mLines;
}

using Texts = std::vector<std::string>;

TEST(JoinedReader, JoinsContinuationsAndDropsComments) {
    struct Case {
        const char *mText;
        Texts mLines;
    };
    // Comments and blank lines do not end a statement; only a line that is no continuation does.
    // In "R1 A B  1K" one blank replaces the break and the plus, and the other is the one that
    // followed the plus. Blanks before a plus are dropped, so "  + TC=1" joins in the same way. A
    // lone CR ends a line too.
    const Case cases[] = {
        {"r1 a b 1k", {"R1 A B 1K"}},
        {"R1 A B\n* comment between\n+ 1K\nC1 A 0 1P\n", {"R1 A B  1K", "C1 A 0 1P"}},
        {"\n\n  * lead comment\n$ dollar comment\n\tV1\tA 0  \n\n", {"V1 A 0"}},
        {"R1 A B\n\n   \n+ 2K\n  + TC=1\n", {"R1 A B  2K  TC=1"}},
        {"R1 A B 1K $ trailing comment\n", {"R1 A B 1K"}},
        {"R1 A B 1K\r* old Mac line ends\r+ TC=2\rC1 A 0 1P", {"R1 A B 1K  TC=2", "C1 A 0 1P"}},
        {"* only comments\n\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinedLines(c.mText), c.mLines) << c.mText;
}

TEST(JoinedReader, DollarRuleDependsOnTheDollarFlag) {
    struct Case {
        const char *mText;
        int16_t mDollar;
        const char *mLine;
    };
    // In A$B the sign stands inside a word and stays under both flags. With flag 0 a $ after a
    // blank starts a comment, so $D is cut. With flag 1 it is cut only when no name follows, as
    // before a blank, a comma or the line end. The last case keeps the blank before the $, which
    // makes three blanks in the joined line.
    const Case cases[] = {
        {"R1 A$B C $D\n", 1, "R1 A$B C $D"},    {"R1 A$B C $ D\n", 1, "R1 A$B C"},
        {"R1 A$B C $,D\n", 1, "R1 A$B C"},      {"R1 A$B C $D\n", 0, "R1 A$B C"},
        {"R1 A B $\n+ 1K\n", 1, "R1 A B   1K"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinedLines(c.mText, c.mDollar), Texts{c.mLine}) << c.mText << c.mDollar;
}

TEST(JoinedReader, KeepsCaseOnRequest) {
    Lines lines = readAll(".inc 'Lib/Models.lib'\n", joined(1, 0), NETLIST_LINE_READ);
    EXPECT_EQ(lines.mLines, Texts{".inc 'Lib/Models.lib'"});
}

TEST(JoinedReader, ReadsCrLfFilesLikeTheirLfTwins) {
    const std::string text = "* circuit\nR1 A B 1K\n\n* note\n+ TC=1\nC1 A 0\n+ 1P $ cap\n.END\n";
    EXPECT_EQ(joinedLines(withCrLf(text)), joinedLines(text));
    Lines lf = readAll(text, raw(0, 0), NETLIST_RAW_READ);
    Lines crlf = readAll(withCrLf(text), raw(0, 0), NETLIST_RAW_READ);
    EXPECT_EQ(crlf.mLines, lf.mLines);
    // This reader delivers blank lines as empty strings, so a CR LF taken for two breaks would
    // show up here as extra entries, while the other two readers would skip them.
    Lines lfKept = readAll(text, keepBreaks(1), NETLIST_LINE_READ);
    Lines crlfKept = readAll(withCrLf(text), keepBreaks(1), NETLIST_LINE_READ);
    EXPECT_EQ(crlfKept.mLines, lfKept.mLines);
}

TEST(JoinedReader, HonoursStartAndEndOffsets) {
    const std::string text = "R1 A B 1K\nR2 B C 2K\nR3 C D 3K\n";
    std::string path = tempPath(".txt");
    writeFile(path, text);
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // With no buffer and a capacity of 0, the reader has to allocate the first block itself; the
    // test frees it at the end.
    int32_t capacity = 0;
    char *line = nullptr;
    int64_t second = static_cast<int64_t>(text.find("R2"));
    int64_t third = static_cast<int64_t>(text.find("R3"));
    // Each line takes 10 bytes, so R2 starts at 10 and R3 at 20. The first call jumps to 10. The
    // second goes on from there, stands at the end offset 20 and reports the end without consuming
    // R3, which the third call, having no limit, then delivers.
    ASSERT_EQ(netlist_ReadLine(file, &line, &capacity, 0, 0, second, third), NETLIST_LINE_READ);
    EXPECT_STREQ(line, "R2 B C 2K");
    EXPECT_EQ(netlist_ReadLine(file, &line, &capacity, 0, 0, -1, third), NETLIST_LINE_END);
    ASSERT_EQ(netlist_ReadLine(file, &line, &capacity, 0, 0, -1, -1), NETLIST_LINE_READ);
    EXPECT_STREQ(line, "R3 C D 3K");
    free(line);
    fclose(file);
}

TEST(JoinedReader, GrowsTheBufferForLongLines) {
    // Each added word carries the length reached so far (X6 comes first), so a piece lost or
    // repeated while the buffer grows would change the comparison.
    std::string longLine = "R1 A B";
    while (longLine.size() < 5000)
        longLine += " X" + std::to_string(longLine.size());
    std::vector<std::string> lines = joinedLines(longLine + "\nR2 A B\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
}

// Each statement is known by the file and line it starts on: comments, blank lines and CR LF
// breaks counted, continuation lines joined to their first line, position markers obeyed
// (also between a statement and its continuation) and never delivered.
TEST(JoinedReader, KnowsWhereEachStatementStarts) {
    struct Case {
        std::string mText;
        std::vector<std::string> mPlaces; // "file:line" of each statement
    } cases[] = {
        {"R1 A B 1\n* c\n\nR2 A\n+ B 2\nR3 A B 3\n", {"t:1", "t:4", "t:6"}},
        {"R1 A B 1\r\n\r\nR2 A B 2\r\n", {"t:1", "t:3"}},
        {"R1 A B 1\r\rR2 A B 2\n", {"t:1", "t:3"}},
        {"R1 A B 1 $ note\nR2 A B 2\n", {"t:1", "t:2"}},
        {"`line 7 \"x.inc\"\nR1 A B 1\n\nR2 A B 2\n`line 3 \"t\"\nR3 A B 3\n",
         {"x.inc:7", "x.inc:9", "t:3"}},
        {"R1 A\n`line 20 \"y\"\n+ B 1\nR2 A B 2\n", {"t:1", "y:21"}},
        {"`linefeed A B 1\n", {"t:1"}},
    };
    for (const Case &c : cases) {
        T_LineOrigin origin;
        // The origin is set up once for each text and then kept across the calls, since the reader
        // counts on from the place where the previous call stopped.
        netlist_BeginOrigin(&origin, "t");
        std::vector<std::string> places;
        Lines lines = readAll(
            c.mText,
            [&](FILE *f, char **l, int32_t *n) {
                int16_t read = netlist_ReadLine(f, l, n, 0, 0, -1, -1, &origin);
                // Only a delivered line has a place; the call that reports the end must not add
                // one.
                if (read == NETLIST_LINE_READ)
                    places.push_back(std::string(origin.mFile) + ":" +
                                     std::to_string(origin.mLine));
                return read;
            },
            NETLIST_LINE_READ);
        EXPECT_EQ(places, c.mPlaces) << c.mText;
        // These lines are read without keeping case, so a leaked marker would appear in upper
        // case. The blank in the search text lets `LINEFEED pass.
        for (const std::string &line : lines.mLines)
            EXPECT_EQ(line.find("`LINE "), std::string::npos) << c.mText;
    }
}

TEST(RawReader, ReturnsContinuationLinesOnTheirOwn) {
    Lines lines = readAll("r1 a b\n* c\n+ 1k $ c\n\n\tc1 a 0\n", raw(0, 0), NETLIST_RAW_READ);
    EXPECT_EQ(lines.mLast, NETLIST_RAW_END);
    // The plus stays, so that a caller can recognise the continuation. Comments, blank lines and
    // leading tabs are dropped as in the joined reader.
    EXPECT_EQ(lines.mLines, (Texts{"R1 A B", "+ 1K", "C1 A 0"}));
}

TEST(KeepBreaksReader, KeepsTheShapeOfTheFile) {
    Lines lines = readAll("* Header\n\n  .tran 1n 10n $ keep\n* gap\n\n+ 0 1p\n.end\n",
                          keepBreaks(0), NETLIST_LINE_READ);
    EXPECT_EQ(lines.mLast, NETLIST_LINE_END);
    // Comment lines, blank lines, indentation and the $ text are kept between statements. Inside a
    // statement, the comment and the blank line before the plus disappear, and the continuation is
    // attached with a line break. The comment line also keeps its case, while the statement is
    // converted.
    EXPECT_EQ(lines.mLines, (Texts{"* Header", "", "  .TRAN 1N 10N $ KEEP\n+ 0 1P", ".END"}));
}

// Fails every growth after the first few, as an exhausted heap would.
int sGrowthsLeft = 0;
// With a count of 1 the first call succeeds and later ones return null. Like a failing realloc, it
// leaves the old block untouched, so the caller still owns it and can free it.
void *failingRealloc(void *ioBlock, size_t inSize) {
    return sGrowthsLeft-- > 0 ? realloc(ioBlock, inSize) : nullptr;
}

TEST(LineReaders, ReportRunningOutOfMemoryApartFromTheEnd) {
    // The line has 3007 characters and the buffer starts at 1024. The single growth allowed below
    // is not enough, so the failure comes with part of the line already read.
    const std::string text = "R1 A B " + std::string(3000, 'X') + "\n";
    struct Case {
        Reader mReader;
        int16_t mDelivered;
        int16_t mNoMemory;
    };
    const Case cases[] = {
        {joined(0, 0), NETLIST_LINE_READ, NETLIST_LINE_NO_MEMORY},
        {raw(0, 0), NETLIST_RAW_READ, NETLIST_RAW_NO_MEMORY},
        {keepBreaks(0), NETLIST_LINE_READ, NETLIST_LINE_NO_MEMORY},
    };
    gLineBufferRealloc = failingRealloc;
    for (const Case &c : cases) {
        // The previous reader has used up the allowance, so it is set again for each case.
        sGrowthsLeft = 1;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        Lines lines = readAll(text, c.mReader, c.mDelivered);
        testing::internal::GetCapturedStdout();
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines.mLast, c.mNoMemory);
        EXPECT_NE(errors.find("There is not enough memory available to continue."),
                  std::string::npos);
    }
    // The pointer is global to the process; left in place, the failing version would break later
    // tests with long lines.
    gLineBufferRealloc = realloc;
}

} // namespace
