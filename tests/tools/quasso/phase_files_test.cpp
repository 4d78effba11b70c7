// The information, option and extraction files.
#include "quasso_fixture.h"

namespace {

// Checks the files through which the phases hand data on: how their names follow from the command
// file, and how information, option and extraction files are written and read. The readers fill
// the global tables that the fixture empties before each test, so the checks look at those tables
// after a read. Within one test the information file is read again only after gQuassoInfoRead is
// set back.
class QuassoPhaseFilesTest : public QuassoTest {};

TEST_F(QuassoPhaseFilesTest, PhaseFilesAreNamedAfterTheCommandFile) {
    // A .qsx ending is replaced, and a name without it gets the new ending appended. Dots in a
    // directory, in the middle of a name or at its start do not count as an extension to cut.
    const char *const cases[][2] = {
        {"design.qsx", "design.inf"},   {"run.test.qsx", "run.test.inf"},
        {"../ref/rc", "../ref/rc.inf"}, {"dir.v2/cmd.qsx", "dir.v2/cmd.inf"},
        {"./cmd.qsx", "./cmd.inf"},     {".hidden", ".hidden.inf"},
    };
    for (const auto &test : cases) {
        gQuasso.mCommandFile = test[0];
        EXPECT_EQ(QuassoPhaseFileName(".inf"), test[1]) << test[0];
    }
}

TEST_F(QuassoPhaseFilesTest, TheInformationFileReadsBackWhatWasWritten) {
    T_QuassoModule module;
    module.mNumber = 7;
    module.mSimulationFile = "amp_7.nsx";
    module.mOption = "NOISE";
    // The values show the number format: six significant digits are written, so 1.2345678 becomes
    // 1.23457 and comes back as that, while 10e3 is written as 10000.
    module.mParameters = {{"R1", 10e3}, {"C1", 1.5e-12}, {"G", 1.2345678}, {"V", -2.0}};
    FILE *info = fopen("design.inf", "w");
    QuassoWriteInfoHeader(info);
    QuassoWriteInfoBlock(info, module);
    // Closing flushes the buffered text; without it the reads below could find the file
    // incomplete.
    fclose(info);
    EXPECT_EQ(read("design.inf"), "* information file described by design.qsx file *\n"
                                  "SIMULATION 7\namp_7.nsx NOISE\nR1\t= 10000\nC1\t= 1.5e-12\n"
                                  "G\t= 1.23457\nV\t= -2\n*** END SIMULATION 7\n");
    ASSERT_TRUE(QuassoReadInfo());
    ASSERT_EQ(gQuassoInfo.size(), 1u);
    const T_QuassoInfo &entry = gQuassoInfo[0];
    EXPECT_EQ(entry.mNumber, 7);
    EXPECT_EQ(entry.mFile, "amp_7.nsx");
    EXPECT_EQ(entry.mOption, "NOISE");
    ASSERT_EQ(entry.mParameters.size(), 4u);
    EXPECT_EQ(entry.mParameters[0].mValue, 10000.0);
    EXPECT_DOUBLE_EQ(entry.mParameters[1].mValue, 1.5e-12);
    EXPECT_EQ(entry.mParameters[2].mValue, 1.23457);
    // The result points into gQuassoInfo itself and is no copy, so it holds only as long as the
    // table is not changed. An unknown number gives null.
    EXPECT_EQ(QuassoFindInfo(7), &entry);
    EXPECT_EQ(QuassoFindInfo(8), nullptr);
}

TEST_F(QuassoPhaseFilesTest, HandWrittenInformationFilesAreRead) {
    // Covers what a person may type: indentation, blank lines, comments inside a block, lower
    // case, a decimal comma (2,5n is 2.5e-9) and a stray line between blocks, which is skipped.
    write("design.inf", "* made by hand\n\n"
                        "  SIMULATION 1\nrc_1 tran\n  R = 1K\n\n*** comment\nC=2,5n\n"
                        "*** END SIMULATION 1\nnoise line\n"
                        "SIMULATION 2\nrc_2 TOOLONGOPTION\nR\t= 2E+003\n");
    T_Reported output = reported([] { EXPECT_TRUE(QuassoReadInfo()); });
    EXPECT_EQ(output.out, "WARNING: option name 'TOOLONGOPTION' is too long (maximum is 12)\n"
                          "Line 12, File design.inf: rc_2 TOOLONGOPTION\n");
    ASSERT_EQ(gQuassoInfo.size(), 2u);
    EXPECT_EQ(gQuassoInfo[0].mParameters.size(), 2u);
    EXPECT_DOUBLE_EQ(gQuassoInfo[0].mParameters[1].mValue, 2.5e-9);
    // The long option is only a warning: reading goes on with its first 11 characters, and the
    // parameter after it is still stored.
    EXPECT_EQ(gQuassoInfo[1].mOption, "TOOLONGOPTI");
    EXPECT_EQ(gQuassoInfo[1].mParameters[0].mValue, 2000.0);
}

TEST_F(QuassoPhaseFilesTest, FaultyInformationFilesAskForANewRun) {
    // A blank line is an error only where the line with file and option is due; between parameters
    // it is skipped, as the test above shows.
    const char *const cases[][2] = {
        {"", "ERROR: Information file 'design.inf' is empty\n"},
        {"SIMULATION 1.0\n", "ERROR: incorrect type number '1.0'\n"},
        {"SIMULATION x\nrc TRAN\n", "ERROR: error opening simulation file (null pointer)\n"},
        {"SIMULATION 1\n", "ERROR: incomplete information file\n"},
        {"SIMULATION 1\n\n", "ERROR: read empty line in information file\n"},
        {"SIMULATION 1\nrc TRAN\nR = 1Q\n", "ERROR: postfix is wrong\n"},
    };
    for (const auto &test : cases) {
        write("design.inf", test[0]);
        // Marks the file as not yet read, so that each case is read afresh and not answered from
        // the state of the one before.
        gQuassoInfoRead = false;
        T_Reported output = reported([] { EXPECT_FALSE(QuassoReadInfo()); });
        EXPECT_EQ(output.err, test[1]) << test[0];
    }
    // A file that is absent has its own message, different from that of an empty one.
    std::remove("design.inf");
    gQuassoInfoRead = false;
    T_Reported output = reported([] { EXPECT_FALSE(QuassoReadInfo()); });
    EXPECT_EQ(output.err,
              "ERROR: error reading information file 'design.inf' (please rerun quasso)\n");
}

TEST_F(QuassoPhaseFilesTest, OptionFilesGiveTypicalRanges) {
    // Having no option file is no failure: the read succeeds with a warning.
    T_Reported output = reported([] { EXPECT_TRUE(QuassoReadOptions()); });
    EXPECT_EQ(output.out, "WARNING: unable to open option file 'design.opt'\n");
    // The three values are low, typical and high. Names are stored in capitals, a unit may follow
    // the scale letter (4NS is 4e-9), and decibels become a plain ratio: 20DB gives 10^(20/20) =
    // 10.
    write("design.opt", "* ranges\ntr = 1n 2,5N 4NS\nGAIN=10 20DB 30\n");
    ASSERT_TRUE(QuassoReadOptions());
    ASSERT_EQ(gQuassoOptions.size(), 2u);
    EXPECT_EQ(gQuassoOptions[0].mName, "TR");
    EXPECT_DOUBLE_EQ(gQuassoOptions[0].mTypical, 2.5e-9);
    EXPECT_DOUBLE_EQ(gQuassoOptions[0].mHigh, 4e-9);
    EXPECT_DOUBLE_EQ(gQuassoOptions[1].mTypical, 10.0);
    write("design.opt", "TR = 1 2\n");
    output = reported([] { EXPECT_FALSE(QuassoReadOptions()); });
    EXPECT_EQ(output.err, "ERROR: 3 values expected...\n");
    EXPECT_EQ(output.out, "Line 1, File design.opt: TR = 1 2\n");
    write("design.opt", "TR 1 2 3\n");
    output = reported([] { EXPECT_FALSE(QuassoReadOptions()); });
    EXPECT_EQ(output.err, "ERROR: symbol '=' expected...\n");
    // An empty file is treated like an absent one, with a warning of its own and success.
    write("design.opt", "");
    output = reported([] { EXPECT_TRUE(QuassoReadOptions()); });
    EXPECT_EQ(output.out, "WARNING: there is no option file\n");
}

TEST_F(QuassoPhaseFilesTest, TheExtractionFileAlignsItsNames) {
    // Names are padded to 20 columns. The second name is longer, so its "=" follows without a
    // blank and the reader has to split there.
    ASSERT_TRUE(QuassoWriteExtractionFile(
        {{"TR_1", 2.2e-6}, {"A_NAME_OF_25_CHARACTERS_", -1.0}, {"N", 0.0}}));
    EXPECT_EQ(read("design.ext"),
              "***************** extraction file for design.qsx *****************\n"
              "TR_1                = 2.20000000E-06\n"
              "A_NAME_OF_25_CHARACTERS_= -1.00000000\n"
              "N                   = 0.00000000\n");
    ASSERT_TRUE(QuassoReadExtractedValues());
    ASSERT_EQ(gQuassoExtracted.size(), 3u);
    // Exact comparison works because the eight decimals written are enough for 2.2e-6 to come back
    // as the same double.
    EXPECT_EQ(gQuassoExtracted[0].mValue, 2.2e-6);
    EXPECT_EQ(gQuassoExtracted[1].mName, "A_NAME_OF_25_CHARACTERS_");
}

} // namespace
