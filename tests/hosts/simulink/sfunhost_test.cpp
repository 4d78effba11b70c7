// sfunhost running the block on the installation's kernel, as a user runs it: an RC low-pass fed
// a step, and the start-up failures a user meets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/launch.h"
#include "support/scratch.h"

namespace {

// R times C is 1k times 1n, a time constant of 1 us, and the run lasts five of them. The input
// port drives the source Vdut.in, which stands at 0 V here. Tests below edit this text by
// searching for "0 0" at a line's end and for ".TRAN", so both must stay findable.
const char *const kRcNetlist = "* rc behind the block dut\n"
                               "Vdut.in dut.in 0 0\n"
                               "R1 dut.in dut.out 1k\n"
                               "C1 dut.out 0 1n\n"
                               ".TRAN 10n 5u\n"
                               ".END\n";

// The points the kernel computed, from the last progress line of a run.
double sfunhost_PointsComputed(const std::string &inOutput) {
    // Searching from the end skips the earlier progress lines. Without any progress line the
    // result is -1, which the callers' checks for more than 0 turn into a failure.
    size_t at = inOutput.rfind("Tp:");
    return at == std::string::npos ? -1.0 : std::stod(inOutput.substr(at + 3));
}

// The CSV's column at the time, linear between its rows; NaN outside them.
double sfunhost_ValueAt(const std::string &inCsv, size_t inColumn, double inTime) {
    std::istringstream lines(inCsv);
    std::string line;
    // The first line holds the column names and is dropped.
    std::getline(lines, line);
    // Until a row has been read there is nothing to interpolate from. With NaN here, a time before
    // the first row gives NaN, and any EXPECT_NEAR on it fails.
    double lastTime = NAN;
    double lastValue = NAN;
    while (std::getline(lines, line)) {
        std::vector<double> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(std::stod(field));
        // A row too short for the column ends the search with NaN rather than reading past its
        // fields.
        if (fields.size() <= inColumn)
            return NAN;
        // The first row at or after the time decides. An exact match returns its own value, which
        // also lets the first row answer while lastTime is still NaN. Otherwise the value lies on
        // the line between the two rows: from 0 at time 0 to 1 at time 2, time 0.5 gives 0.25.
        if (fields[0] >= inTime)
            return fields[0] == inTime
                       ? fields[inColumn]
                       : lastValue + (fields[inColumn] - lastValue) * (inTime - lastTime) /
                                         (fields[0] - lastTime);
        lastTime = fields[0];
        lastValue = fields[inColumn];
    }
    return NAN;
}

class Sfunhost : public testing::Test {
protected:
    // The table has a single row, so the input is 1 V from time 0 to the end of the run.
    void SetUp() override {
        writeFile(mScratch / "rc.cir", kRcNetlist);
        writeFile(mScratch / "in.csv", "t,in\n0,1\n");
    }

    // The block model/dut on the netlist with one input and one output port.
    T_Run run(const std::vector<std::string> &inPorts, const std::vector<std::string> &inMore = {},
              const char *inNetlist = "rc.cir") {
        // The four --param words are the netlist and three numbers, the full count the block
        // takes. A test that adds a fifth through inMore gets the error about the count.
        std::vector<std::string> arguments = {"--block", "model/dut",
                                              "--param", mScratch / inNetlist,
                                              "--param", "1",
                                              "--param", "1",
                                              "--param", "0",
                                              "--stop",  "5e-6",
                                              "--csv",   mScratch / "out.csv"};
        for (size_t i = 0; i < inPorts.size(); i++) {
            // The first port text becomes the input and the ones after it outputs, so the order in
            // the list matters.
            arguments.push_back(i == 0 ? "--in" : "--out");
            arguments.push_back(inPorts[i]);
        }
        arguments.insert(arguments.end(), inMore.begin(), inMore.end());
        // Standard output and standard error are kept apart, so a test can compare the error text
        // whole.
        return runLauncher(mScratch.path(), arguments, STREAMS_APART, SFUNHOST);
    }

    ScratchDir mScratch;
};

// A step of 1 V from time 0 into 1 kOhm and 1 nF: 1 - exp(-t / 1 us) at the output, computed
// in no more points than the batch run of the same circuit with the step as a source's edge.
TEST_F(Sfunhost, AnRcLowPassFollowsTheStepItIsFed) {
    T_Run host = run({"line=in", "line=out"}, {"--table", mScratch / "in.csv"});
    ASSERT_EQ(host.status, 0) << host.out << host.err;
    EXPECT_EQ(host.err, "");
    const std::string csv = readFile(mScratch / "out.csv");
    // The CSV's column is named after the line of the output port.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "t,out");
    // The tolerance is 1 % of the expected value: about 0.632 after one time constant, and 0.993
    // after five in the next check.
    EXPECT_NEAR(sfunhost_ValueAt(csv, 1, 1e-6), 1.0 - std::exp(-1.0), 0.01 * 0.632);
    EXPECT_NEAR(sfunhost_ValueAt(csv, 1, 5e-6), 1.0 - std::exp(-5.0), 0.01 * 0.993);
    EXPECT_NE(host.out.find("- Simulink interface 1.0.1 \n"), std::string::npos) << host.out;
    // The text from the last such message to the end of the output must be this one line, so
    // nothing may be printed after it.
    EXPECT_EQ(host.out.substr(host.out.rfind("KORVA S-Function")),
              "KORVA S-Function: Transient simulation is finished correctly\n");

    std::string batch = kRcNetlist;
    // Swaps the source's constant 0 for an edge from 0 to 1 V within 1 ns. The four characters
    // replaced are "0 0" and the line end, first found on the Vdut.in line.
    batch.replace(batch.find("0 0\n"), 4, "0 PWL(0 0 1n 1)\n");
    writeFile(mScratch / "batch.cir", batch);
    T_Run reference = runLauncher(mScratch.path(), {"-b", "-t", mScratch / "batch.cir"});
    ASSERT_EQ(reference.status, 0) << reference.out;
    const double points = sfunhost_PointsComputed(host.out);
    const double batchPoints = sfunhost_PointsComputed(reference.out);
    // Checked before the comparison because a missing count is -1 and would make the limit below
    // negative.
    ASSERT_GT(batchPoints, 0.0);
    EXPECT_GT(points, 0.0);
    // The host may need up to a fifth more points than the batch run: with 100 points there, 120
    // still pass.
    EXPECT_LE(points, 1.2 * batchPoints);
}

// The README's run, from the folder above the example, with paths relative to it: the kernel
// moves into the circuit's folder, the output still lands where it was named.
TEST_F(Sfunhost, TheReadmeRunNamesItsFilesFromTheWorkingFolder) {
    std::filesystem::create_directories(mScratch / "examples");
    writeFile(mScratch / "examples/rc_block.cir",
              readFile(std::string(getenv("KORVA_SOURCE_DIR")) + "/examples/rc_block.cir"));
    writeFile(mScratch / "step.csv", "t,in\n0,1\n");
    // chdir moves the whole test process, and a child process starts in its parent's folder.
    ASSERT_EQ(chdir(mScratch.path().c_str()), 0);
    T_Run host =
        runLauncher(mScratch.path(), {"--block", "model/dut", "--param", "examples/rc_block.cir",
                                      "--param", "1",         "--param", "1",
                                      "--param", "0",         "--in",    "line=in",
                                      "--out",   "line=out",  "--table", "step.csv",
                                      "--stop",  "5e-6",      "--csv",   "out.csv"},
                    STREAMS_APART, SFUNHOST);
    ASSERT_EQ(host.status, 0) << host.err;
    // Read from the scratch folder itself, not from examples, where the netlist lies.
    EXPECT_NEAR(sfunhost_ValueAt(readFile(mScratch / "out.csv"), 1, 1e-6), 0.632, 0.01 * 0.632);
    EXPECT_EQ(host.out.substr(host.out.rfind("KORVA S-Function")),
              "KORVA S-Function: Transient simulation is finished correctly\n");
}

// Start-up failures stop the run with the block's error and exit status 1.
TEST_F(Sfunhost, StartFailuresNameTheirCause) {
    // R2 brings in a node dut.x that has no voltage source. The port "x" then names a real node
    // but finds no Vdut.x to drive, unlike "nope", which is no signal at all.
    writeFile(
        mScratch / "rcx.cir",
        std::string(kRcNetlist).insert(std::string(kRcNetlist).find(".TRAN"), "R2 dut.x 0 1k\n"));
    // One case for each step at which a port can fail: d[7:0] spans 8 bits against a width of 4,
    // an empty line names nothing, an input lacks its source, and an output lacks its signal.
    const struct {
        std::vector<std::string> mPorts;
        const char *mNetlist;
        std::string mError;
    } cases[] = {
        {{"line=d[7:0],width=4", "line=out"},
         "rc.cir",
         "input port 0 mapping failed. Vector size 8 does not match with port width 4"},
        {{"line=", "line=out"}, "rc.cir", "Unamed input port0. Mapping failed."},
        {{"line=x", "line=out"},
         "rcx.cir",
         "Unable to intialize input port0. Voltage source Vdut.x not found"},
        {{"line=in", "line=nope"},
         "rc.cir",
         "Signal dut.nope not found. Unable to intialize output port0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mError);
        T_Run host = run(c.mPorts, {}, c.mNetlist);
        EXPECT_EQ(host.status, 1);
        // Standard error is compared whole, so the cause is reported once and alone; the notice of
        // the abort goes to standard output.
        EXPECT_EQ(host.err, "Error in block 'model/dut': " + c.mError + "\n");
        EXPECT_NE(host.out.find("KORVA S-Function: Error, transient simulation was aborted\n"),
                  std::string::npos)
            << host.out;
    }
}

TEST_F(Sfunhost, TheBlockChecksItsFlagAndItsPlace) {
    // The extra --param makes five. The host finds this itself, as the "sfunhost:" in front shows;
    // what the block reports begins with "Error in block".
    T_Run host = run({"line=in", "line=out"}, {"--param", "2"});
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(host.err, "sfunhost: block 'model/dut' takes 4 parameters, 5 given\n");

    // Written out in full because run() fixes the fourth parameter at 0, and this case needs a 2
    // there, which is neither 0 nor 1.
    std::vector<std::string> graphic = {"--block", "model/dut", "--param", mScratch / "rc.cir",
                                        "--param", "1",         "--param", "1",
                                        "--param", "2",         "--in",    "line=in",
                                        "--out",   "line=out",  "--csv",   mScratch / "out.csv"};
    host = runLauncher(mScratch.path(), graphic, STREAMS_APART, SFUNHOST);
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(host.err,
              "Error in block 'model/dut': Enable graphic parameter mismatch. Boolean value "
              "expected\n");

    // The copy has the same contents as the library it came from, so the refusal depends on where
    // the file lies.
    std::filesystem::create_directories(mScratch / "blocks");
    std::filesystem::copy_file(SFUN_KORVA_LIBRARY, mScratch / "blocks/sfun_korva.so");
    host = run({"line=in", "line=out"}, {"--library", mScratch / "blocks/sfun_korva.so"});
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(host.err, "Error in block 'model/dut': Enable to find sfun_korva.so\n");
}

// What the host itself cannot use is refused before the block starts.
TEST_F(Sfunhost, TheHostRefusesInputsThePortsCannotHold) {
    writeFile(mScratch / "in.csv", "t,in\n0,1\n1e-6,300\n");
    T_Run host = run({"line=in,type=int8", "line=out"}, {"--table", mScratch / "in.csv"});
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(host.err, "sfunhost: " + (mScratch / "in.csv") +
                            ":3: value 300 does not fit input port 0 (data type 2)\n");
    // The bad value belongs to a later time, yet no output exists: the whole table is checked
    // before the CSV is created.
    EXPECT_FALSE(std::filesystem::exists(mScratch / "out.csv"));
    host = runLauncher(mScratch.path(), {"--help"}, STREAMS_APART, SFUNHOST);
    EXPECT_EQ(host.status, 0);
    EXPECT_EQ(host.out.rfind("usage: sfunhost [options]\n", 0), 0u) << host.out;
}

} // namespace
