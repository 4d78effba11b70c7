// The calibration phase: result files compared with a reference, the verdicts in
// calibration.log.
#include "quasso_fixture.h"
#include "result_files.h"

#include <sys/stat.h>

#include "tools/quasso/calibration.h"

namespace {

// Runs the calibration phase on small result files and checks both its messages and the report it
// leaves. The set-up writes a reference, an identical copy and a file with a constant offset.
// calibrate() wraps a section in a complete command text, runs QuassoCalibrate and keeps what was
// reported in mOutput, which the tests read next to calibration.log. The result of calibrate()
// tells whether the comparison could be carried out, not whether the files agree: it is true for
// reports that contain FAILED. Since mOutput is replaced by the next call, a test must check it
// before calibrating again.
class QuassoCalibrationTest : public QuassoTest {
protected:
    void SetUp() override {
        QuassoTest::SetUp();
        // The reference, a copy, and a file whose voltage is off by 0.1 and current by 1 mA.
        for (const auto &[name, dv, di] :
             {std::tuple{"ref.tmf", 0.0, 0.0}, std::tuple{"same.tmf", 0.0, 0.0},
              std::tuple{"off.tmf", 0.1, 1e-3}}) {
            std::vector<T_Row> rows;
            // Five points, 1 us apart: the voltage rises from 0 to 1 V and the current falls from
            // 0 to -4 mA. The offsets are the same at every point, so for off.tmf a tolerance
            // either covers the whole curve or none of it.
            for (int i = 0; i <= 4; i++)
                rows.push_back({i * 1e-6, {i * 0.25 + dv, -i * 1e-3 + di}});
            writeMaster(name, {"V(OUT)", "I(V1)"}, rows);
        }
    }

    // The declarations go ahead of .CALIBRATION, where the .SIMULATION sections belong, and
    // .EXTRACTION closes the section under test. Both arguments must end with a line feed, or the
    // keyword added after them would join their last line.
    bool calibrate(const std::string &inSection, const std::string &inDeclarations = "") {
        T_QuassoText &text = command("* regression\n" + inDeclarations + ".CALIBRATION\n" +
                                     inSection + ".EXTRACTION\n.RESULTS\n.DATASHEET\n");
        bool passed = false;
        // The verdict is brought out through the captured variable because reported() itself
        // returns the output.
        mOutput = reported([&] { passed = QuassoCalibrate(text); });
        return passed;
    }

    // The verdict lines of the report, without their deviations.
    std::string verdicts(const std::string &inReport) {
        std::string lines;
        std::istringstream stream(inReport);
        std::string line;
        while (std::getline(stream, line)) {
            // The deviations stand after the first colon of an indented line, so cutting there
            // leaves the padded signal name and its verdict. "In file" lines are kept whole, with
            // their colon, and other lines are dropped.
            size_t colon = line.find(':');
            if (line.rfind("In file", 0) == 0)
                lines += line + "\n";
            else if (line.rfind("  ", 0) == 0 && colon != std::string::npos)
                lines += line.substr(0, colon) + "\n";
        }
        return lines;
    }

    T_Reported mOutput;
};

TEST_F(QuassoCalibrationTest, EachFileIsComparedWithinItsTolerances) {
    // The spellings differ on purpose: with and without an equals sign, indented, in lower case,
    // and with a comment, an empty line and TYPE between them. The exact output expected below
    // shows that none of them draws a warning.
    ASSERT_TRUE(calibrate("REFNAME ref.tmf\nFILENAME = same.tmf\n  filename off.tmf\n"
                          "; a comment\n\nTYPE TRAN\n"));
    EXPECT_EQ(mOutput.out, "Report file created --> calibration.log\n\n");
    EXPECT_EQ(verdicts(read("calibration.log")),
              "In file same.tmf:\n  V(OUT)                         passed\n"
              "  I(V1)                          passed\n"
              "In file off.tmf:\n  V(OUT)                         FAILED\n"
              "  I(V1)                          FAILED\n");
    // Voltages and currents each have their own tolerance.
    ASSERT_TRUE(calibrate("REFNAME ref.tmf\nFILENAME off.tmf\nPRECISIONV 0.2\n"
                          "TOLERANCE 1\nPRECISIONI=1e-4\n"));
    // An unknown keyword only warns; PRECISIONI on the line after it still takes effect.
    EXPECT_EQ(mOutput.out, "WARNING: Unrecognized keyword : 'TOLERANCE'\n"
                           "Report file created --> calibration.log\n\n");
    // The voltage is off by 0.1, within 0.2, and passes; the current is off by 1e-3, beyond 1e-4,
    // and fails. With 2e-3 in the next run the current passes too.
    EXPECT_EQ(verdicts(read("calibration.log")),
              "In file off.tmf:\n  V(OUT)                         passed\n"
              "  I(V1)                          FAILED\n");
    ASSERT_TRUE(calibrate("REFNAME ref.tmf\nFILENAME off.tmf\nPRECISIONV 0.2\nPRECISIONI 2e-3\n"));
    EXPECT_EQ(verdicts(read("calibration.log")),
              "In file off.tmf:\n  V(OUT)                         passed\n"
              "  I(V1)                          passed\n");
}

TEST_F(QuassoCalibrationTest, WithoutFileNamesTheDeclaredSimulationsAreCompared) {
    // The files do not exist, so the warnings reveal the names that were derived. The option picks
    // the extension: TRAN gives .tmf, ac gives .amf and -bn gives .nmf. It replaces the .nsx of
    // sim_1.nsx, while the dot in the directory dir.v2 is left alone. The FROMREF line behind an
    // asterisk adds no file.
    const char *declarations = ".SIMULATION 1\nFROMREF rc TOSIMUL sim_1.nsx OPTION TRAN\n"
                               "* FROMREF rc TOSIMUL old OPTION TRAN\n"
                               ".SIMULATION 2\n fromref rc TOSIMUL dir.v2/sim_2 OPTION ac\n"
                               ".SIMULATION 3\nFROMREF rc TOSIMUL sim_3 OPTION -bn\n";
    // Simulation files that cannot be read only cause warnings: the call still succeeds and the
    // report is still created.
    ASSERT_TRUE(calibrate("REFNAME ref.tmf\n", declarations));
    EXPECT_EQ(mOutput.out, "WARNING:  unable to read the file 'sim_1.tmf'.\n"
                           "WARNING: unable to open file 'sim_1.tmf' (No such file or "
                           "directory)\n"
                           "WARNING:  unable to read the file 'dir.v2/sim_2.amf'.\n"
                           "WARNING: unable to open file 'dir.v2/sim_2.amf' (No such file or "
                           "directory)\n"
                           "WARNING:  unable to read the file 'sim_3.nmf'.\n"
                           "WARNING: unable to open file 'sim_3.nmf' (No such file or "
                           "directory)\n"
                           "Report file created --> calibration.log\n\n");
    EXPECT_EQ(read("calibration.log"), "");
}

TEST_F(QuassoCalibrationTest, SectionsThatNameNoComparisonAreRefused) {
    // In order: files but no reference, a reference with nothing to compare, and a simulation
    // whose FROMREF clause names no output file.
    const struct {
        const char *section;
        const char *declarations;
        const char *reason;
    } cases[] = {
        {"FILENAME same.tmf\n", "", "No reference file found. Cannot perform comparison of files."},
        {"REFNAME ref.tmf\n", "", "no files found to be compared with the ref"},
        {"REFNAME ref.tmf\n", ".SIMULATION 1\nFROMREF rc\n",
         "unable to get the simulation output file list."},
    };
    for (const auto &test : cases) {
        EXPECT_FALSE(calibrate(test.section, test.declarations)) << test.section;
        EXPECT_EQ(mOutput.err, std::string("ERROR: Unable to read the CALIBRATION section of the "
                                           "file design.qsx: \n ") +
                                   test.reason + "\n");
    }
    // calibrate() would add the .CALIBRATION line itself, so this text is built directly.
    T_QuassoText &text = command(".EXTRACTION\n.RESULTS\n");
    mOutput = reported([&] { EXPECT_FALSE(QuassoCalibrate(text)); });
    EXPECT_EQ(mOutput.err, "ERROR: no .CALIBRATION in designer file 'design.qsx'\n");
    EXPECT_EQ(mOutput.out, "WARNING: Could not find the section .CALIBRATION in the file "
                           "design.qsx\n");
}

TEST_F(QuassoCalibrationTest, AnUnreadableReferenceEndsTheComparison) {
    write("bad.tmf", "no result file");
    // An earlier report must not survive a failed comparison, where it could be taken for the
    // result of this run.
    write("calibration.log", "an earlier report\n");
    EXPECT_FALSE(calibrate("REFNAME bad.tmf\nFILENAME same.tmf\n"));
    EXPECT_EQ(mOutput.out, "WARNING: unable to read the reference file 'bad.tmf'\n"
                           "WARNING: Unable to finish the comparison of the files :\n "
                           "Invalid header in file 'bad.tmf'\n");
    EXPECT_FALSE(exists("calibration.log"));
}

TEST_F(QuassoCalibrationTest, AReportThatCannotBeWrittenGoesToTheErrorStream) {
    // A directory of that name makes opening the report for writing fail.
    ASSERT_EQ(mkdir("calibration.log", 0755), 0);
    EXPECT_FALSE(calibrate("REFNAME ref.tmf\nFILENAME same.tmf\n"));
    // The error stream holds the report as well as the message, so both are searched for rather
    // than compared whole.
    EXPECT_NE(mOutput.err.find("ERROR: unable to write file 'calibration.log'"), std::string::npos);
    EXPECT_EQ(mOutput.out, "WARNING: unable to open the report file for calibration!\n");
    EXPECT_NE(mOutput.err.find("\nIn file same.tmf:\n  V(OUT)"), std::string::npos);
}

} // namespace
