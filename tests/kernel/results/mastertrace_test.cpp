/*
 * Checks how output items become the columns of a master file and how the state of an analysis
 * becomes its rows. Nets and items are set up first, because output_OpenMasterFile writes the
 * header and fixes the columns; the trace functions then take a row from gRunState or the
 * parameter table at each point. After the file is closed, readMaster gives header and rows for
 * comparison. Run state, item lists and open files are global, so the fixture clears them between
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/formula.h"
#include "kernel/core/loaded_circuit.h"
#include "kernel/core/recovery.h"
#include "kernel/core/runstate.h"
#include "kernel/results/master_reader.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/solver/settings.h"
#include "korva/plugin.h"
#include "support/scratch.h"
#include "support/session.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A loaded circuit "rc.cir" with the electrical nets IN and OUT and a quantity Q.
class MasterTrace : public LoadedCircuit {
protected:
    // The path of the loaded circuit decides where master files go: rc.cir gives rc.tmf, rc.dmf
    // and so on in the scratch directory.
    void SetUp() override {
        LoadedCircuit::SetUp();
        settings_Reset(1);
        writeFile(mDir / "rc.cir", "* rc\n");
        setLoadedCircuit((mDir / "rc.cir").c_str());
    }

    void TearDown() override {
        // Closes the files of kinds 2 to 7 even if an assertion ended the test early, so no open
        // stream is carried into the next test.
        for (int32_t kind = 2; kind <= 7; kind++)
            output_CloseMasterFile(kind);
        setLoadedCircuit(nullptr);
        // The run state points into mSolution or into arrays local to a test, which do not outlive
        // it.
        gRunState = {};
        // A test may have linked ViewerTrace objects from its own stack into these lists. The
        // heads are dropped before the base class cleans up, so it does not walk into dead
        // objects.
        for (ViewerTrace *&head : gResultLists.mTraces)
            head = nullptr;
        LoadedCircuit::TearDown();
    }

    // Order matters: with ground at 0 these become unknowns 1, 2 and 3, which is how the solution
    // vectors and the header numbers of the tests are to be read.
    static void addNets() {
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "IN");
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "OUT");
        node_Create(&gCircuit.mAnalogNodes, NODE_AMS_QUANTITY, "Q");
    }

    // Sets the solution of a real analysis (ground first).
    void solve(std::vector<double> inSolution) {
        // The run state keeps a bare pointer, so the member must own the numbers. Moving a new
        // vector in may change the buffer, which is why pointer and count are set again each time.
        mSolution = std::move(inSolution);
        gRunState.mSolution = mSolution.data();
        gRunState.mUnknownCount = static_cast<int32_t>(mSolution.size());
    }

    T_OutputItem *formulaItem(int32_t inKind, const char *inName, const char *inText) {
        // The item is created before its formula is parsed. Parsing may add items for the signals
        // the formula names, and those then come behind it in the list.
        T_OutputItem *item = output_CreateFormulaItem(&gResultLists, inKind, inName, inText, 1);
        char message[1024] = "";
        item->mFormula = formula_Parse(inKind, nullptr, inText, nullptr, message, sizeof message);
        // A parse failure does not stop the test here; the parser's message is printed to explain
        // what fails later.
        EXPECT_NE(item->mFormula, nullptr) << message;
        return item;
    }

    std::string path(const char *inExtension) const {
        return mDir / ("rc" + std::string(inExtension));
    }

    ScratchDir mDir;
    std::vector<double> mSolution;
};

// The unknowns come first with their node numbers, then the kind's other items with number 0.
// V(OUT) is requested by name as well, but it is already a column and does not appear twice.
TEST_F(MasterTrace, PrintAllWritesEveryUnknownOnceThenTheOtherItems) {
    addNets();
    output_SetPrintAll(&gResultLists, 1);
    output_ResolveName(&gResultLists, 5, nullptr, "V(OUT)", 1);
    output_ResolveName(&gResultLists, 5, nullptr, "V(IN,OUT)", 1);
    formulaItem(5, "TWICE", "2*V(OUT)");
    // Belongs to kind 3 and so must not add a column to the file of kind 5.
    output_ResolveName(&gResultLists, 3, nullptr, "V(IN,OUT)", 1);

    ASSERT_EQ(output_OpenMasterFile(5, 0), 1);
    // Gives the row 1, 0.25, 9 for the unknowns, then V(IN,OUT) = 1 - 0.25 = 0.75 and TWICE = 2 *
    // 0.25 = 0.5.
    solve({0.0, 1.0, 0.25, 9.0});
    trace_AppendRealPoint(5, 0.0);
    solve({0.0, 1.0, 0.75, 8.0});
    trace_AppendRealPoint(5, 1e-9);
    trace_AppendRealPoint(3, 1.0); // the DC file is not open
    output_CloseMasterFile(5);

    MasterFile file = readMaster(path(".tmf"));
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.header,
              (Header{{1, "V(IN)"}, {2, "V(OUT)"}, {3, "Q"}, {0, "V(IN,OUT)"}, {0, "TWICE"}}));
    EXPECT_EQ(file.rows,
              (Rows{{0.0, 1.0, 0.25, 9.0, 0.75, 0.5}, {1e-9, 1.0, 0.75, 8.0, 0.25, 1.5}}));
    // Appending to a kind without an open file must not create one either.
    EXPECT_FALSE(std::filesystem::exists(path(".dmf")));
}

// The nets exist but neither print-all nor an item asks for them. The header then holds no names,
// and a row is the single double x.
TEST_F(MasterTrace, NothingSavedGivesRowsOfXAlone) {
    addNets();
    ASSERT_EQ(output_OpenMasterFile(2, 0), 1);
    trace_AppendRealPoint(2, 0.5);
    trace_AppendRealPoint(2, 1.5);
    output_CloseMasterFile(2);
    MasterFile file = readMaster(path(".omf"));
    ASSERT_TRUE(file.valid);
    EXPECT_TRUE(file.header.empty());
    EXPECT_EQ(file.rows, (Rows{{0.5}, {1.5}}));
}

TEST_F(MasterTrace, WithoutAnalogNodesOnlyTheMathKindHasAFile) {
    // A and B are global while W belongs to X1 and gets no column. The header number is the place
    // in the parameter table, so B keeps 2 although it is the second column.
    param_Create(&gCircuit.mParams, nullptr, "A", 1.0, "1", 1);
    param_Create(&gCircuit.mParams, "X1", "W", 5.0, "5", 1);
    param_Create(&gCircuit.mParams, nullptr, "B", 2.0, "2", 1);
    // A file left by an earlier run is no result of this one.
    writeFile(path(".tmf"), std::string(2, '\0'));
    for (int32_t kind = 2; kind <= 6; kind++) {
        // Having nothing to write counts as success: the result is 1 although the file slot stays
        // null.
        ASSERT_EQ(output_OpenMasterFile(kind, 0), 1) << kind;
        EXPECT_EQ(gResultFiles[kind], nullptr) << kind;
    }
    // Points arriving for a kind without a file are dropped and must not bring the removed file
    // back.
    trace_AppendRealPoint(5, 0.0);
    trace_AppendNoisePoint(1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
    EXPECT_FALSE(std::filesystem::exists(path(".tmf")));

    ASSERT_EQ(output_OpenMasterFile(7, 0), 1);
    trace_AppendMathPoint(0.0);
    // Addresses B by its place in the table. The row at x = 1 reads the parameters anew and so
    // shows 3 where the first row has 2.
    param_SetValue(&gCircuit.mParams, 2, 3.0, "3");
    trace_AppendMathPoint(1.0);
    output_CloseMasterFile(7);
    MasterFile file = readMaster(path(".mmf"));
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.header, (Header{{0, "A"}, {2, "B"}}));
    EXPECT_EQ(file.rows, (Rows{{0.0, 1.0, 2.0}, {1.0, 1.0, 3.0}}));
}

// V(OUT,IN) is (0.5 - 0.5j) - 1 = -0.5 - 0.5j, and the constant K has the imaginary part 0. Three
// items give a row of 1 + 2 * 3 = 7 numbers.
TEST_F(MasterTrace, SmallSignalRowsHoldRealPartsThenImaginaryParts) {
    addNets();
    output_ResolveName(&gResultLists, 4, nullptr, "V(IN)", 1);
    output_ResolveName(&gResultLists, 4, nullptr, "V(OUT,IN)", 1);
    formulaItem(4, "K", "3");
    double real[] = {0.0, 1.0, 0.5, 0.0};
    double imag[] = {0.0, 0.0, -0.5, 0.0};
    gRunState.mSmallSignalReal = real;
    gRunState.mSmallSignalImag = imag;
    gRunState.mUnknownCount = 4;
    ASSERT_EQ(output_OpenMasterFile(4, 0), 1);
    trace_AppendComplexPoint(4, 1e3);
    trace_AppendRealPoint(4, 1e3); // not a real kind
    output_CloseMasterFile(4);
    MasterFile file = readMaster(path(".amf"), true);
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.header.size(), 3u);
    EXPECT_EQ(file.rows, (Rows{{1e3, 1.0, -0.5, 3.0, 0.0, -0.5, 0.0}}));
}

TEST_F(MasterTrace, NoiseFileHasItsSixteenNamesAndTheNoiseTraces) {
    addNets();
    ASSERT_EQ(output_OpenMasterFile(6, 0), 1);
    // The last four arguments are powers. Each gives two amplitudes, its root and twice that (16
    // gives 4 and 8), and later the decibels of both.
    trace_AppendNoisePoint(10.0, 4.0, 16.0, 0.0, 9.0, 1e-40);
    output_CloseMasterFile(6);
    MasterFile file = readMaster(path(".nmf"));
    ASSERT_TRUE(file.valid);
    ASSERT_EQ(file.header.size(), 16u);
    EXPECT_EQ(file.header[2].second, "OFLN");
    EXPECT_EQ(file.header[15].second, "DB(ISHN)");
    ASSERT_EQ(file.rows.size(), 1u);
    const std::vector<double> &row = file.rows[0];
    std::vector<double> expected = {10.0, 4.0, 8.0, 0.0, 0.0, 3.0, 6.0, 1e-20, 2e-20};
    // The powers behind the eight amplitudes; doubling an amplitude makes its power four times as
    // large. Values below 1e-30 are raised to it before the logarithm, so a power of 0 gives -300
    // instead of minus infinity.
    for (double power : {16.0, 64.0, 0.0, 0.0, 9.0, 36.0, 1e-40, 4e-40})
        expected.push_back(10.0 * log10(std::max(power, 1e-30)));
    ASSERT_EQ(row.size(), expected.size());
    // The tolerance is relative to the expected value, so an expected 0 must be met exactly.
    for (size_t i = 0; i < row.size(); i++)
        EXPECT_NEAR(row[i], expected[i], 1e-12 * std::abs(expected[i])) << i;
    // Element 11 is the third decibel column, behind x, eight amplitudes and two decibels. Its
    // power is 0.
    EXPECT_EQ(row[11], -300.0);

    // Formula traces of the noise window add their columns; other traces do not.
    ViewerTrace formula = {};
    formula.mOutput = formulaItem(6, "F", "1+1");
    ViewerTrace voltage = {};
    voltage.mOutput = output_ResolveName(&gResultLists, 6, nullptr, "V(OUT)", 0);
    // The voltage trace stands in front of the formula trace, so skipping it must not end the walk
    // through the list.
    voltage.mNext = &formula;
    gResultLists.mTraces[6] = &voltage;
    // Opening with 0 starts the file over. The header and row 0 read below are therefore those of
    // this second point alone.
    ASSERT_EQ(output_OpenMasterFile(6, 0), 1);
    trace_AppendNoisePoint(10.0, 1.0, 1.0, 1.0, 1.0, 1.0);
    output_CloseMasterFile(6);
    file = readMaster(path(".nmf"));
    ASSERT_EQ(file.header.size(), 17u);
    EXPECT_EQ(file.header[16], (std::pair<int32_t, std::string>{0, "F"}));
    EXPECT_EQ(file.rows[0].back(), 2.0);
}

TEST_F(MasterTrace, RunsOfASeriesFollowOneHeader) {
    addNets();
    output_ResolveName(&gResultLists, 3, nullptr, "V(OUT)", 1);
    for (int run = 0; run < 3; run++) {
        // From the second run on, the start has to be recorded before the file is opened for
        // appending. The first run needs neither.
        if (run > 0)
            master_BeginRun(3);
        ASSERT_EQ(output_OpenMasterFile(3, run > 0), 1);
        for (double x : {0.0, 1.0}) {
            // The value of V(OUT) tells the run and the point apart: run 2 at x = 1 gives 21.
            solve({0.0, 0.0, 10.0 * run + x});
            trace_AppendRealPoint(3, x);
        }
        output_CloseMasterFile(3);
    }
    MasterFile file = readMaster(path(".dmf"));
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.header, (Header{{0, "V(OUT)"}}));
    EXPECT_EQ(file.rows, (Rows{{0, 0}, {1, 1}, {0, 10}, {1, 11}, {0, 20}, {1, 21}}));
    EXPECT_EQ(master_GetRunStarts(3), (std::vector<int32_t>{2, 4}));
}

TEST_F(MasterTrace, RowsKeepTheirLengthWhenAnItemGoesAway) {
    addNets();
    T_OutputItem *in = output_ResolveName(&gResultLists, 5, nullptr, "V(IN)", 0);
    output_ResolveName(&gResultLists, 5, nullptr, "V(OUT)", 0);
    ASSERT_EQ(output_OpenMasterFile(5, 0), 1);
    solve({0.0, 1.0, 2.0});
    trace_AppendRealPoint(5, 0.0);
    // The column of V(IN) stays and gives 0 from now on. If it were dropped, the value of V(OUT)
    // would move into its place and the rows would no longer fit the header.
    output_ReleaseItem(&gResultLists, in);
    // An item that comes during the run has no column.
    output_ResolveName(&gResultLists, 5, nullptr, "V(IN,OUT)", 0);
    trace_AppendRealPoint(5, 1.0);
    output_CloseMasterFile(5);
    MasterFile file = readMaster(path(".tmf"));
    EXPECT_EQ(file.rows, (Rows{{0.0, 1.0, 2.0}, {1.0, 0.0, 2.0}}));
}

TEST_F(MasterTrace, NamesWithBlanksKeepTheFileReadable) {
    addNets();
    // Each blank of the name becomes an underscore in the header.
    formulaItem(5, "V(OUT) * 2", "V(OUT)*2");
    ASSERT_EQ(output_OpenMasterFile(5, 0), 1);
    output_CloseMasterFile(5);
    MasterFile file = readMaster(path(".tmf"));
    ASSERT_TRUE(file.valid);
    // The formula's own reference is an item of the kind too.
    EXPECT_EQ(file.header, (Header{{0, "V(OUT)_*_2"}, {0, "V(OUT)"}}));
}

TEST_F(MasterTrace, AFileThatCannotBeOpenedAbandonsTheAnalysis) {
    addNets();
    // A directory under the name of the file makes the open fail whatever rights the user has.
    std::filesystem::create_directory(path(".tmf"));
    CaptureStderr();
    // Stays -1 only if the open does not return: the failure leaves the lambda before the
    // assignment, and recovery_Guard reports it with 0.
    int16_t opened = -1;
    auto open = [&] { opened = output_OpenMasterFile(5, 0); };
    EXPECT_EQ(recovery_Guard(open), 0);
    EXPECT_EQ(opened, -1);
    std::string said = GetCapturedStderr();
    EXPECT_NE(said.find("unable to open master trace file '" + path(".tmf") + "'"),
              std::string::npos)
        << said;
    EXPECT_EQ(gResultFiles[5], nullptr);
}

} // namespace
