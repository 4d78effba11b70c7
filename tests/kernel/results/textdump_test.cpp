// Text dumps of a window's traces: the regular-grid table, PWL sources and the point table.
#include <gtest/gtest.h>

#include <string>

#include "kernel/results/output.h"
#include "kernel/results/textdump.h"
#include "kernel/shell/session.h"
#include "kernel/viewer/viewer_fixture.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Gives each test a window of kind 5 and a path to dump to. The traces share one item, because the
// tests depend on a trace having an item and not on what the item holds.
class TextDump : public testing::Test {
protected:
    // An analog trace of the transient window: it has an item, so it is dumped.
    ViewerTrace *trace(const char *inName, int16_t inGraph,
                       std::initializer_list<std::pair<double, double>> inSamples) {
        // The trace is returned so that a test can hide it or take its item away afterwards.
        ViewerTrace *trace = mWindow.trace(TRACE_ANALOG, inGraph, 1, inName);
        trace->mOutput = &mItem;
        ViewerFixture::analog(trace, inSamples);
        return trace;
    }
    // Dumps with a step of 1 ns and three decimals, without the circuit and pattern files, and
    // returns the text. A graph of -1 takes the traces of all graphs. The result is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string table(int16_t inGraph, double inStart, double inStop) {
        EXPECT_EQ(
            trace_ExportTable(nullptr, 5, inGraph, 1e-9, 3, inStart, inStop, 0, 0, mPath.c_str()),
            1);
        return readFile(mPath);
    }

    ViewerFixture mWindow{5};
    T_OutputItem mItem = {};
    // Declared before mPath, whose initializer uses it.
    ScratchDir mDir;
    std::string mPath = mDir / "dump.txt";
};

TEST_F(TextDump, GridTableInterpolatesEveryTraceAtMultiplesOfTheStep) {
    trace("V(IN)", 0, {{0.0, 0.0}, {2e-9, 2.0}, {4e-9, 4.0}});
    trace("V(OUT)", 0, {{0.0, 1.0}, {4e-9, -1.0}});
    // At 1 ns V(IN) lies midway between 0 and 2, giving 1, and V(OUT) has fallen a quarter of the
    // way from 1 to -1, giving 0.5.
    EXPECT_EQ(table(-1, 0.0, 3e-9), "TIME       V(IN)      V(OUT)     \n\n\n"
                                    " 0.000E+00  0.000E+00  1.000E+00 \n"
                                    " 1.000E-09  1.000E+00  5.000E-01 \n"
                                    " 2.000E-09  2.000E+00  0.000E+00 \n"
                                    " 3.000E-09  3.000E+00 -5.000E-01 \n");
}

TEST_F(TextDump, GridStartsAfterAPositiveStartAndAfreshAtEachRun) {
    // The time falls from 4 ns back to 0 at the third sample, which marks the start of a second
    // run.
    trace("V(IN)", 0, {{0.0, 0.0}, {4e-9, 4.0}, {0.0, 10.0}, {4e-9, 14.0}});
    // With a start of 2 ns the first row is at 3 ns, whereas a start of 0 has its own row in the
    // other tests. The grid repeats for the second run, where 3 ns gives 10 + 3 = 13.
    EXPECT_EQ(table(-1, 2e-9, 4e-9), "TIME       V(IN)      \n\n\n"
                                     " 3.000E-09  3.000E+00 \n"
                                     " 4.000E-09  4.000E+00 \n"
                                     " 3.000E-09  1.300E+01 \n"
                                     " 4.000E-09  1.400E+01 \n");
}

TEST_F(TextDump, TheLastTraceGivesTheRowsAndShorterTracesLeaveZeros) {
    trace("V(A)", 0, {{0.0, 5.0}, {1e-9, 6.0}});
    trace("V(B)", 0, {{0.0, 1.0}, {2e-9, 3.0}});
    // The interval reaches 10 ns, but the rows end at 2 ns with the last sample of V(B). V(A)
    // stops at 1 ns and is written as 0 after that.
    EXPECT_EQ(table(-1, 0.0, 1e-8), "TIME       V(A)       V(B)       \n\n\n"
                                    " 0.000E+00  5.000E+00  1.000E+00 \n"
                                    " 1.000E-09  6.000E+00  2.000E+00 \n"
                                    " 2.000E-09  0.000E+00  3.000E+00 \n");
}

TEST_F(TextDump, OnlyVisibleTracesWithAnItemOfTheGraphAreDumped) {
    trace("V(A)", 0, {{0.0, 1.0}, {1e-9, 1.0}});
    trace("V(HIDDEN)", 1, {{0.0, 2.0}, {1e-9, 2.0}})->mFlags |= TRACE_HIDDEN;
    trace("V(NOITEM)", 1, {{0.0, 3.0}, {1e-9, 3.0}})->mOutput = nullptr;
    trace("A_NAME_LONGER_THAN_A_COLUMN", 1, {{0.0, 4.0}, {1e-9, 4.0}});
    // Of the four traces one is left: V(A) belongs to graph 0, one is hidden and one has no item.
    // The long name is written whole, and equal start and stop give a single row.
    EXPECT_EQ(table(1, 0.0, 0.0), "TIME       A_NAME_LONGER_THAN_A_COLUMN \n\n\n"
                                  " 0.000E+00  4.000E+00 \n");
    // Graph 2 has no traces, so the dump fails, and the file that already stood at the path is
    // gone afterwards.
    writeFile(mPath, "old dump");
    EXPECT_EQ(trace_ExportTable(nullptr, 5, 2, 1e-9, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    EXPECT_FALSE(pathExists(mPath));
    EXPECT_EQ(trace_ExportPointTable(nullptr, 5, 2, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    EXPECT_FALSE(pathExists(mPath));
}

TEST_F(TextDump, HeadersNameTheAbscissaOfTheKind) {
    for (auto [kind, header] : {std::pair{2, "TIME"}, {3, "XYDC"}, {4, "XXXX"}, {6, "FREQ"}}) {
        ViewerFixture window(kind);
        window.trace(TRACE_ANALOG, 0, 1, "V(A)")->mOutput = &mItem;
        // The list of the kind starts with the trace just created, so its head is the trace to
        // fill.
        ViewerFixture::analog(gResultLists.mTraces[kind], {{1.0, 1.0}, {2.0, 1.0}});
        // The samples start at 1, so the grid point 0 gives no row. One decimal makes the columns
        // 9 characters wide, where three decimals make them 11.
        ASSERT_EQ(trace_ExportTable(nullptr, kind, -1, 1.0, 1, 0.0, 1.0, 0, 0, mPath.c_str()), 1);
        EXPECT_EQ(readFile(mPath),
                  std::string(header) + "     V(A)     \n\n\n 1.0E+00  1.0E+00 \n");
    }
}

TEST_F(TextDump, PwlSourcesAreNamedAfterTheTracesNode) {
    trace("V(out)", 0, {{0.0, 0.0}, {2e-9, 1.0}});
    trace("OUT2", 0, {{0.0, 2.0}, {1e-9, 2.0}});
    // V(out) gives the node name out with its case kept, and OUT2, which has no V( ), is used
    // whole. Sources end with their own samples: OUT2 stops at 1 ns and is not padded with zeros
    // as in the table.
    ASSERT_EQ(trace_ExportPwlSources(nullptr, 5, -1, 1e-9, 2, 0.0, 2e-9, 0, 0, mPath.c_str()), 1);
    EXPECT_EQ(readFile(mPath), "\n\n*------------------------------\nV$out  out  0  PWL\n"
                               "*------------------------------\n"
                               "+  0.00E+00  0.00E+00 \n"
                               "+  1.00E-09  5.00E-01 \n"
                               "+  2.00E-09  1.00E+00 \n"
                               "\n\n*------------------------------\nV$OUT2  OUT2  0  PWL\n"
                               "*------------------------------\n"
                               "+  0.00E+00  2.00E+00 \n"
                               "+  1.00E-09  2.00E+00 \n");
}

TEST_F(TextDump, AGridWithoutAPositiveStepIsRefused) {
    trace("V(A)", 0, {{0.0, 1.0}, {1e-9, 1.0}});
    // Neither a zero nor a negative step can advance the grid; both are refused before a file
    // appears.
    EXPECT_EQ(trace_ExportTable(nullptr, 5, -1, 0.0, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    EXPECT_EQ(trace_ExportPwlSources(nullptr, 5, -1, -1e-9, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    EXPECT_FALSE(pathExists(mPath));
}

TEST_F(TextDump, PointTableListsTheStoredSamplesWithinTheInterval) {
    trace("V(A)", 0, {{0.0, 1.0}, {1.5e-9, 2.0}, {2e-9, 3.0}, {9e-9, 4.0}});
    trace("V(B)", 0, {{0.0, 5.0}, {0.5e-9, 6.0}, {1e-9, 7.0}, {3e-9, 8.0}});
    // The rows take their times from V(B), the last trace: 0.5, 1 and 3 ns. V(A) is not
    // interpolated but paired in order, so its samples at 1.5 and 2 ns, 2 and 3, fill the first
    // two rows. Its next sample at 9 ns lies outside the interval, and the third row gets 0.
    ASSERT_EQ(trace_ExportPointTable(nullptr, 5, -1, 3, 0.5e-9, 3e-9, 0, 0, mPath.c_str()), 1);
    EXPECT_EQ(readFile(mPath), "FREQ       V(A)       V(B)       \n\n\n"
                               " 5.000E-10  2.000E+00  6.000E+00 \n"
                               " 1.000E-09  3.000E+00  7.000E+00 \n"
                               " 3.000E-09  0.000E+00  8.000E+00 \n");
}

TEST_F(TextDump, CircuitAndPatternFilesFollowTheTable) {
    trace("V(A)", 0, {{0.0, 1.0}, {1e-9, 1.0}});
    // The session is global, so a copy is kept to put back after the call.
    const T_Session saved = gSession;
    const std::string netlist = mDir / "amp.nsx";
    const std::string pattern = mDir / "amp.pat";
    writeFile(netlist, "R1 A 0 1k\n");
    writeFile(pattern, ".TRAN 1n 10n\n");
    gSession.mLoaded = 1;
    gSession.mSeparatePattern = 1;
    snprintf(gSession.mNetlist, sizeof gSession.mNetlist, "%s", netlist.c_str());
    snprintf(gSession.mPattern, sizeof gSession.mPattern, "%s", pattern.c_str());
    // The two 1s ask for the circuit file and the pattern file. Start and stop are both 0 to keep
    // the table to one row.
    const int16_t written =
        trace_ExportTable(nullptr, 5, -1, 1e-9, 3, 0.0, 0.0, 1, 1, mPath.c_str());
    // Restored before the assertion, which would otherwise leave the test with the changed session
    // still in place.
    gSession = saved;
    ASSERT_EQ(written, 1);
    const std::string stars(79, '*');
    // The netlist comes before the pattern, each under a frame of 79 stars that names its path.
    EXPECT_EQ(readFile(mPath), "TIME       V(A)       \n\n\n"
                               " 0.000E+00  1.000E+00 \n"
                               "\n\n" +
                                   stars + "\n* " + netlist + "\n" + stars +
                                   "\n\n\nR1 A 0 1k\n"
                                   "\n\n" +
                                   stars + "\n* " + pattern + "\n" + stars + "\n\n.TRAN 1n 10n\n");
}

} // namespace

namespace {

// Each form of dump that cannot be written fails naming its file, and leaves the path as it was.
TEST_F(TextDump, ADumpThatCannotBeWrittenFailsNamingItsFile) {
    trace("V(A)", 0, {{0.0, 1.0}, {1e-9, 1.0}});
    // A directory at the path keeps a file from being opened there for writing. The trace and the
    // step are valid, so nothing else stands in the way of the dump.
    mkdir(mPath.c_str(), 0777);
    const std::string named = "unable to write file '" + mPath + "'";
    std::string said;
    // A fresh capture for each call keeps one call's message from satisfying the check of the
    // next.
    CaptureStderr();
    EXPECT_EQ(trace_ExportTable(nullptr, 5, -1, 1e-9, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    said = GetCapturedStderr();
    EXPECT_NE(said.find(named), std::string::npos) << said;
    CaptureStderr();
    EXPECT_EQ(trace_ExportPwlSources(nullptr, 5, -1, 1e-9, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    said = GetCapturedStderr();
    EXPECT_NE(said.find(named), std::string::npos) << said;
    CaptureStderr();
    EXPECT_EQ(trace_ExportPointTable(nullptr, 5, -1, 3, 0.0, 1e-9, 0, 0, mPath.c_str()), 0);
    said = GetCapturedStderr();
    EXPECT_NE(said.find(named), std::string::npos) << said;
}

} // namespace
