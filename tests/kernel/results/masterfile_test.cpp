/*
 * Writes master files through open, append and close, then reads them back with the kernel's own
 * readers to check header, rows and run starts. The open stream and the run starts are kept per
 * kind in global state, so each test that opens a file closes it again before the file is read. A
 * later run of a series needs master_BeginRun before the file is reopened for appending. Copying a
 * result file is tested apart from that state, with attention to what a failed copy leaves on
 * disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "kernel/results/masterfile.h"
#include "support/scratch.h"
#include "waves/master_format.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The header and rows of a master file, read back with the kernel's readers.
struct ReadBack {
    // Stays 0 when the file cannot be opened or its header is refused; rows is then empty.
    int16_t valid = 0;
    int32_t count = 0;
    // Zero-based place of the wanted name among the signals, not the number stored with it: I(V1)
    // is stored with 3 but found at 1.
    int32_t position = -1;
    std::vector<std::vector<double>> rows;
};

// Serves files of real values only, since a row is taken as x and one double per signal.
ReadBack readBack(const std::string &inPath, const char *inWanted, int16_t inSwapped = 0) {
    ReadBack back;
    FILE *stream = fopen(inPath.c_str(), "rb");
    if (stream == nullptr)
        return back;
    back.valid = master_ReadHeader(stream, inWanted, &back.count, &back.position, inSwapped);
    std::vector<double> row(back.count + 1);
    // The header reader leaves the stream at the first row. A read that gives fewer doubles than a
    // full row ends the loop, so an incomplete last row is not kept.
    while (back.valid &&
           master_ReadDoubles(stream, back.count + 1, inSwapped, row.data()) == back.count + 1)
        back.rows.push_back(row);
    fclose(stream);
    return back;
}

TEST(MasterFile, RowsOfSeveralRunsReadBack) {
    std::string path = tempPath(".tmf");
    ASSERT_EQ(master_OpenFile(5, path.c_str(), 0, {{1, "out"}, {3, "I(V1)"}}), 1);
    double first[] = {1.0, -1e-3};
    double second[] = {0.5, 2e-3};
    master_AppendRow(5, 0.0, first, 2);
    master_AppendRow(5, 1e-9, second, 2);
    output_CloseMasterFile(5);
    EXPECT_EQ(gResultFiles[5], nullptr);
    // The kind has no open file now, so this row must vanish: no x of 3.0 is among the rows
    // expected below.
    master_AppendRow(5, 3.0, first, 2);

    // The next run of a series appends behind the first.
    master_BeginRun(5);
    // The names are empty because an appended run relies on the header that the first run wrote.
    ASSERT_EQ(master_OpenFile(5, path.c_str(), 1, {}), 1);
    master_AppendRow(5, 0.0, second, 2);
    output_CloseMasterFile(5);
    // Two rows were written before the second run, so it starts at row 2. The first run's start at
    // 0 is not listed.
    EXPECT_EQ(master_GetRunStarts(5), std::vector<int32_t>{2});

    // The wanted name is in lower case while the file holds I(V1), so the lookup must ignore case.
    ReadBack back = readBack(path, "i(v1)");
    ASSERT_EQ(back.valid, 1);
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.position, 1);
    EXPECT_EQ(back.rows, (std::vector<std::vector<double>>{
                             {0.0, 1.0, -1e-3}, {1e-9, 0.5, 2e-3}, {0.0, 0.5, 2e-3}}));
    // The file is in the machine's own byte order, so reading it as swapped must fail at the
    // header.
    EXPECT_EQ(readBack(path, "out", 1).valid, 0);
}

// The analysis fails without its results, never runs on as though they were written.
TEST(MasterFile, TooManySignalsFailTheKindWithoutAFile) {
    std::string path = tempPath(".tmf");
    // One more than the largest number that the two-byte count of the header can hold.
    std::vector<T_MasterEntry> entries(65536, T_MasterEntry{0, "V(x)"});
    CaptureStderr();
    EXPECT_EQ(master_OpenFile(5, path.c_str(), 0, entries), 0);
    std::string said = GetCapturedStderr();
    EXPECT_NE(said.find("65536 signals saved, at most 65535 fit"), std::string::npos) << said;
    EXPECT_EQ(gResultFiles[5], nullptr);
    EXPECT_EQ(fopen(path.c_str(), "rb"), nullptr);
    double value = 1.0;
    // After the refused open this must do nothing; the analysis may still send its points.
    master_AppendRow(5, 0.0, &value, 1);

    entries.resize(65535);
    // An index too large for its two bytes is stored as 65535. Cutting it to 16 bits would give
    // 4464, the number of some other signal.
    entries[0] = {70000, "V(y)"};
    ASSERT_EQ(master_OpenFile(5, path.c_str(), 0, entries), 1);
    output_CloseMasterFile(5);
    std::string bytes = readFile(path);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xff\xff\xff\xff", 4)) << "count and index";
    EXPECT_EQ(readBack(path, "V(y)").position, 0);
}

// A run's copy follows the result-file rules: complete under its name, or gone with a message;
// an older copy never passes for the new one.
TEST(MasterFile, ACopyIsCompleteOrGone) {
    ScratchDir dir;
    std::string data(10000, 'x');
    // A zero byte in the middle shows that the copy goes by length and does not stop as a text
    // copy would.
    data[4321] = '\0';
    writeFile(dir / "source.bin", data);
    EXPECT_EQ(result_CopyFile((dir / "source.bin").c_str(), (dir / "copy2.bin").c_str()), 1);
    EXPECT_EQ(readFile(dir / "copy2.bin"), data);
    // A copy onto itself keeps the data.
    EXPECT_EQ(result_CopyFile((dir / "source.bin").c_str(), (dir / "source.bin").c_str()), 1);
    EXPECT_EQ(readFile(dir / "source.bin"), data);

    struct T_Case {
        std::string mSource;
        std::string mCopy;
        std::string mMessage;
    };
    // A directory opens as a source but cannot be read.
    mkdir((dir / "folder").c_str(), 0777);
    // The last case aims at copy2.bin, which holds the good copy made above. That makes it the
    // case that shows what a failed copy does to an older one.
    const T_Case cases[] = {
        {dir / "none", dir / "x", "ERROR: unable to open the file '" + dir / "none" + "'\n"},
        {dir / "source.bin", dir / "no/x",
         "ERROR: unable to open file '" + dir / "no/x" + "' to write\n"},
        {dir / "folder", dir / "copy2.bin",
         "ERROR: unable to write file '" + dir / "copy2.bin" + "'\n"},
    };
    for (const T_Case &item : cases) {
        CaptureStderr();
        EXPECT_EQ(result_CopyFile(item.mSource.c_str(), item.mCopy.c_str()), 0) << item.mSource;
        EXPECT_EQ(GetCapturedStderr(), item.mMessage);
    }
    struct stat info;
    // Neither the older copy nor the partial file beside it may be left after the failed copy.
    EXPECT_NE(stat((dir / "copy2.bin").c_str(), &info), 0);
    EXPECT_NE(stat((dir / "copy2.bin.part").c_str(), &info), 0);
}

TEST(MasterFile, UnopenablePathIsAnError) {
    CaptureStderr();
    EXPECT_EQ(master_OpenFile(5, "/nonexistent/dir/a.tmf", 0, {}), 0);
    EXPECT_NE(GetCapturedStderr().find("unable to open master trace file '/nonexistent/dir/a.tmf'"),
              std::string::npos);
}

} // namespace
