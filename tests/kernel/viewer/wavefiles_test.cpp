// Waveform files of the generic window: kinds by name, conversions that never touch the
// source's directory, and the signal lists of logic histories and VHDL dumps.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/viewer/wavefiles.h"
#include "support/scratch.h"

namespace {

// Names with a leading dot are skipped, which drops "." and ".." but also hides dot files from the
// checks. A directory that can't be opened gives the same empty list as an empty one. The order is
// whatever readdir returns, so compare whole lists only where at most one name is expected.
std::vector<std::string> filesIn(const std::string &inDirectory) {
    std::vector<std::string> names;
    if (DIR *directory = opendir(inDirectory.c_str())) {
        while (dirent *entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(directory);
    }
    return names;
}

// The point index stands only before the first variable's value; the second variable follows on
// its own line. In the complex form each value is a real,imaginary pair. The Flags word goes with
// the kind expected below: 5 for real, 4 for complex.
std::string rawFile(bool inComplex) {
    std::string text = "Title: rc\nDate: today\nPlotname: x\nFlags: ";
    text += inComplex ? "complex\n" : "real\n";
    // Both counts have to agree with the variable lines and value blocks that follow.
    text += "No. Variables: 2\nNo. Points: 2\nVariables:\n\t0\ttime\ttime\n\t1\tv(out)\tvoltage\n"
            "Values:\n";
    text += inComplex ? " 0\t1.0,0.0\n\t0.5,0.5\n 1\t2.0,0.0\n\t0.25,0.25\n"
                      : " 0\t0.0\n\t0.0\n 1\t1e-3\n\t0.5\n";
    return text;
}

// Writes the four bytes in the host's byte order, with no padding between successive values.
void writeBinary(std::ofstream &ioFile, int32_t inValue) {
    ioFile.write(reinterpret_cast<const char *>(&inValue), sizeof inValue);
}

} // namespace

TEST(WaveformFiles, KindIsTheFirstMarkAnywhereInTheName) {
    const struct {
        const char *mName;
        int32_t mKind;
    } kCases[] = {{"run.tmf", 5},   {"report.tmf.bak", 5}, {"x.amf", 4}, {"x.dmf", 3},
                  {"x.omf", 2},     {"x.nmf", 6},          {"x.MMF", 0}, {"x.mmf", 0},
                  {"a.amf.tmf", 5}, {"run.raw", 0}};
    for (const auto &test : kCases)
        EXPECT_EQ(viewer_KindFromFileName(test.mName), test.mKind) << test.mName;
}

TEST(WaveformFiles, DroppedNamesChooseTheirDialog) {
    const struct {
        const char *mName;
        int32_t mDialog;
    } kCases[] = {{"a.RAW", 1}, {"a.spi3", 1}, {"a.dat", 1}, {"a.icd", 1}, {"a.tmf", 1},
                  {"h.bhf", 2}, {"a.cir", 0},  {"a.txt", 0}, {"", 0}};
    for (const auto &test : kCases)
        EXPECT_EQ(viewer_DroppedFileDialog(test.mName), test.mDialog) << test.mName;
}

// A raw file is converted in $TMPDIR under the extension of its kind; the source's directory
// gets nothing, and releasing removes the conversion.
TEST(WaveformFiles, RawFilesConvertIntoTheTemporaryDirectory) {
    ScratchDir source;
    ScratchDir temporary;
    // Has to be in place before the first conversion, as the checks look for the converted file in
    // this directory.
    ScopedEnv tmpdir("TMPDIR", temporary.path());
    for (bool complex : {false, true}) {
        writeFile(source / "run.raw", rawFile(complex));
        T_PreparedWaveform file;
        ASSERT_EQ(waveform_PrepareForReading((source / "run.raw").c_str(),
                                             T_WaveformUse::kAnalogTrace, file),
                  1);
        EXPECT_EQ(file.mKind, complex ? 4 : 5);
        EXPECT_TRUE(file.mTemporary);
        std::string path = file.mPath;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The added slash keeps a sibling directory whose name merely begins the same from
        // matching.
        EXPECT_EQ(path.rfind(temporary.path() + "/", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), complex ? ".amf" : ".tmf");
        EXPECT_EQ(filesIn(temporary.path()).size(), 1u);
        // The signals are read before the release, which deletes the converted file. Only v(out)
        // is listed; the time variable is left out.
        std::vector<std::string> names;
        ASSERT_TRUE(waveform_ListSignals(file.mPath, names));
        EXPECT_EQ(names, std::vector<std::string>{"v(out)"});
        waveform_ReleasePrepared(file);
        EXPECT_TRUE(filesIn(temporary.path()).empty());
        EXPECT_EQ(filesIn(source.path()), std::vector<std::string>{"run.raw"});
    }
}

// A master file is read as it is; the formula dialog refuses a small-signal one, the histogram
// reads ICD text directly, and a file no converter reads leaves nothing behind.
TEST(WaveformFiles, UsesDifferOnMasterAndUnreadableFiles) {
    ScratchDir temporary;
    ScopedEnv tmpdir("TMPDIR", temporary.path());
    T_PreparedWaveform file;
    // The test creates no such file: a master file is accepted by its name and its path handed
    // back unchanged.
    EXPECT_EQ(waveform_PrepareForReading("/nowhere/run.tmf", T_WaveformUse::kFormula, file), 1);
    EXPECT_STREQ(file.mPath, "/nowhere/run.tmf");
    EXPECT_FALSE(file.mTemporary);
    EXPECT_EQ(waveform_PrepareForReading("/nowhere/run.amf", T_WaveformUse::kFormula, file), 0);
    EXPECT_EQ(waveform_PrepareForReading("/nowhere/run.amf", T_WaveformUse::kAnalogTrace, file), 1);
    EXPECT_EQ(waveform_PrepareForReading("/nowhere/x.icd", T_WaveformUse::kHistogram, file), 1);
    EXPECT_STREQ(file.mPath, "/nowhere/x.icd");
    // Unlike the names above, this one needs a conversion, so the absent source makes the call
    // fail.
    EXPECT_EQ(waveform_PrepareForReading("/nowhere/x.dat", T_WaveformUse::kAnalogTrace, file), 0);
    EXPECT_TRUE(filesIn(temporary.path()).empty());
}

TEST(WaveformFiles, HistoryHeadersListTheirNamesUntilABadRecord) {
    ScratchDir directory;
    const std::string path = directory / "h.bhf";
    {
        // The inner scope closes the file, flushing its buffer before the reader opens it.
        std::ofstream file(path, std::ios::binary);
        writeBinary(file, 3);
        for (const char *name : {"A", "TOP.B"}) {
            writeBinary(file, 7);
            // The length counts the terminating NUL, which is written too: 2 for "A", 6 for
            // "TOP.B".
            writeBinary(file, static_cast<int32_t>(strlen(name) + 1));
            file.write(name, static_cast<std::streamsize>(strlen(name) + 1));
        }
        writeBinary(file, 9);
        // The third record announces 100000 bytes and the file ends there. The two names already
        // read are kept.
        writeBinary(file, 100000);
    }
    EXPECT_EQ(history_ListBhfSignals(path.c_str()), (std::vector<std::string>{"A", "TOP.B"}));
    {
        // Opening for output truncates, so only the zero remains in the file.
        std::ofstream file(path, std::ios::binary);
        writeBinary(file, 0);
    }
    EXPECT_TRUE(history_ListBhfSignals(path.c_str()).empty());
    EXPECT_TRUE(history_ListBhfSignals((directory / "missing.bhf").c_str()).empty());
}

TEST(WaveformFiles, VhdlDumpsPairTheirTypeAndTimeLines) {
    ScratchDir directory;
    const std::string path = directory / "d.vhdl.out";
    // Types pair with signals by position after ranges are expanded: L goes to clk, the two Vs to
    // bus[1] and bus[0], X to state. X yields empty parentheses, and names come back in upper
    // case.
    writeFile(path, "\nType L V V X\nTime clk bus[1:0] state\n0 1 01 A\n");
    std::vector<std::string> entries;
    EXPECT_TRUE(vhdlout_ListSignals(path.c_str(), entries));
    EXPECT_EQ(entries, (std::vector<std::string>{"CLK  (logic)", "BUS[1]  (vector)",
                                                 "BUS[0]  (vector)", "STATE  ()"}));
    // Two types face three names here. The call fails and also clears the four entries left over
    // from the first dump.
    writeFile(path, "TYPE T L\nTIME CLK B STATE\n");
    EXPECT_FALSE(vhdlout_ListSignals(path.c_str(), entries));
    EXPECT_TRUE(entries.empty());
}
