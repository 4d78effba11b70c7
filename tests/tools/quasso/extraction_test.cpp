// The extraction phase: which simulations and nodes the variables need, the result files read,
// and the extraction file written.
#include "quasso_fixture.h"
#include "result_files.h"

#include "tools/quasso/extraction.h"
#include "tools/quasso/measures.h"
#include "tools/quasso/waveforms.h"

namespace {

class QuassoExtractionTest : public QuassoTest {
protected:
    // An information file of transient simulations named run_<n>, VA = 1.
    void information(const std::vector<int> &inNumbers, const char *inOption = "TRAN") {
        std::string text = "* information file described by design.qsx file *\n";
        for (int number : inNumbers) {
            std::string n = std::to_string(number);
            text += "SIMULATION " + n + "\nrun_" + n + " " + inOption + "\nVA\t= 1\n" +
                    "*** END SIMULATION " + n + "\n";
        }
        write("design.inf", text);
    }

    // A ramp from 0 to the simulation's number over 10 time units, and a clock.
    void results(int inNumber) {
        // Simulation 3 gets V(OUT) = 0, 0.3, 0.6 up to 3.0 at times 0 to 10, so each simulation
        // yields values that can be told apart. CLK alternates 0, 1, 0, 1 and rises between
        // samples 0 and 1, 2 and 3, and so on.
        std::vector<T_Row> rows;
        for (int i = 0; i <= 10; i++)
            rows.push_back({double(i), {i * inNumber / 10.0, double(i % 2)}});
        writeMaster("run_" + std::to_string(inNumber) + ".tmf", {"V(OUT)", "CLK"}, rows);
    }

    bool extract(const std::string &inStatements) {
        T_QuassoText &text = command(".EXTRACTION\n" + inStatements + ".RESULTS\n.DATASHEET\n");
        bool passed = false;
        mOutput = reported([&] { passed = QuassoExtractionPhase(text); });
        return passed;
    }

    // The waveforms are cleared before the base class tears down, so signals loaded by one test
    // cannot serve the next.
    void TearDown() override {
        QuassoClearWaves();
        QuassoTest::TearDown();
    }

    T_Reported mOutput;
};

// Q is limited to simulations 3 and 1, so eight values are expected rather than nine. Within a
// simulation they follow the order of the statements, and Q_1 precedes Q_3 although the SIMUL
// clause names 3 first.
TEST_F(QuassoExtractionTest, EveryVariableIsMeasuredOnEverySimulationItAppliesTo) {
    information({1, 2, 3});
    for (int n : {1, 2, 3})
        results(n);
    ASSERT_TRUE(extract("MAXIMUM = VM NODE = V(OUT)\n"
                        "INTEGR = Q NODE = v(out) SIMUL = 3 1\n"
                        "MINIMUM = VN NODE = V(OUT) AFTER = {RT = 2 NODE = CLK}\n"))
        << mOutput.err;
    // For simulation 1, 0.9 is the ramp at time 9, not the final 1.0, while the integral covers
    // the full ramp: 10 * 1 / 2 = 5. CLK starts its second rise at sample 2, where the ramp is
    // 0.2, and that is the expected minimum.
    EXPECT_EQ(read("design.ext"), "***************** extraction file for design.qsx "
                                  "*****************\n"
                                  "VM_1                = 0.900000000\n"
                                  "Q_1                 = 5.00000000\n"
                                  "VN_1                = 0.200000000\n"
                                  "VM_2                = 1.80000000\n"
                                  "VN_2                = 0.400000000\n"
                                  "VM_3                = 2.70000000\n"
                                  "Q_3                 = 15.0000000\n"
                                  "VN_3                = 0.600000000\n");
    EXPECT_EQ(mOutput.err, "");
    // No design.opt exists in this test, which brings only a warning and does not stop the phase.
    EXPECT_EQ(mOutput.out, "WARNING: unable to open option file 'design.opt'\n"
                           "Extraction file created --> design.ext\n\n");
    // The results phase reads the file back.
    ASSERT_TRUE(QuassoReadExtractedValues());
    EXPECT_EQ(gQuassoExtracted.size(), 8u);
}

TEST_F(QuassoExtractionTest, SimulationsAndNodesAreListedOnceInOrderOfUse) {
    information({1, 2, 3});
    // B has no SIMUL clause and so applies to every simulation of the information file. Nodes
    // named in AFTER and NODEREF count as needed too, just like those in NODE, FROM and TO.
    T_QuassoText &text = command(".EXTRACTION\n"
                                 "MAXIMUM = A NODE = X SIMUL = 3\n"
                                 "MAXIMUM = B NODE = Y AFTER = {FT = 1 NODE = X}\n"
                                 "PD_R_R = C FROM NODE = Z\n TO NODE = X SIMUL = 2\n"
                                 "GAIN = D NODE = W FREQREF = 1 NODEREF = Y SIMUL = 2\n"
                                 ".RESULTS\n");
    std::vector<T_QuassoVariable> variables;
    T_QuassoNeeds needs;
    // A failing ASSERT returns only from this lambda, so the expectations after it still run. The
    // information file is read before the needs are built, because B takes its simulations from
    // there.
    T_Reported output = reported([&] {
        ASSERT_TRUE(QuassoParseExtraction(text, variables));
        ASSERT_TRUE(QuassoReadInfo());
        ASSERT_TRUE(QuassoBuildNeeds(variables, needs));
    });
    // A brings 3, then B adds 1 and 2. C and D name only 2, which is already listed.
    EXPECT_EQ(needs.mSimulations, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(needs.mNodes, (std::vector<std::string>{"X", "Y", "Z", "W"}));
    // The second argument is a position in mSimulations, not a simulation number: position 0 is
    // simulation 3, used by A and B. The nodes keep the order of mNodes, so position 1 gives X
    // before Y although B names Y first.
    EXPECT_EQ(QuassoNodesOfSimulation(needs, 0), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(QuassoNodesOfSimulation(needs, 1), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(QuassoNodesOfSimulation(needs, 2), (std::vector<std::string>{"X", "Y", "Z", "W"}));
}

TEST_F(QuassoExtractionTest, ResultFilesAreNamedAsTheSimulatorWritesThem) {
    std::string blocks;
    // Simulation n takes options[n - 1]. Simulation 4 has no option and simulation 5 has one that
    // selects no analysis, for the failures further down.
    const char *const options[] = {"TRAN", "ac", "-bn", "", "-bx"};
    for (int n = 1; n <= 5; n++) {
        std::string number = std::to_string(n);
        blocks += "SIMULATION " + number + "\namp " + options[n - 1] + "\n*** END SIMULATION " +
                  number + "\n";
    }
    write("design.inf", blocks);
    ASSERT_TRUE(QuassoReadInfo());
    const struct {
        T_QuassoSimulator simulator;
        T_QuassoFormat format;
        int simulation;
        const char *path;
    } cases[] = {
        {SIMULATOR_KORVA, FORMAT_BINARY, 1, "amp.tmf"},
        {SIMULATOR_KORVA, FORMAT_BINARY, 2, "amp.amf"},
        {SIMULATOR_KORVA, FORMAT_BINARY, 3, "amp.nmf"},
        {SIMULATOR_KORVA, FORMAT_ICD, 1, "amptr.icd"},
        {SIMULATOR_KORVA, FORMAT_ICD, 2, "ampac.icd"},
        {SIMULATOR_KORVA, FORMAT_ICD, 3, "ampnz.icd"},
        {SIMULATOR_KORVA, FORMAT_SPI3, 2, "amp.spi3"},
        {SIMULATOR_ELDO, FORMAT_BINARY, 4, "amp.spi3"},
    };
    // With SIMULATOR_KORVA the option chooses the suffix, as in amp.tmf or amptr.icd, except for
    // FORMAT_SPI3, which gives amp.spi3 for "ac". The last case ends in .spi3 even with
    // FORMAT_BINARY, and simulation 4 needs no option there.
    for (const auto &test : cases) {
        gQuassoLibrary.mSimulator = test.simulator;
        gQuassoLibrary.mFormat = test.format;
        std::string path;
        EXPECT_TRUE(QuassoResultFileName(test.simulation, path));
        EXPECT_EQ(path, test.path);
    }
    // Back to a combination whose file names depend on the option. Simulation 4, accepted just
    // above, now fails because nothing tells which suffix to use.
    gQuassoLibrary.mSimulator = SIMULATOR_KORVA;
    gQuassoLibrary.mFormat = FORMAT_BINARY;
    const struct {
        int simulation;
        const char *error;
    } failures[] = {
        {4, "ERROR: information file 'design.inf' is incomplete.\n"},
        {5, "ERROR: information file 'design.inf' is incomplete.\n"},
        {6, "ERROR: simulation 6 does not exist (perhaps an error in SIMUL clause declaration)\n"},
    };
    for (const auto &test : failures) {
        std::string path;
        T_Reported output =
            reported([&] { EXPECT_FALSE(QuassoResultFileName(test.simulation, path)); });
        EXPECT_EQ(output.err, test.error);
    }
    // A default library names no simulator, so even simulation 1, which is complete in the
    // information file, has no file name.
    gQuassoLibrary = T_QuassoLibrary();
    std::string path;
    T_Reported output = reported([&] { EXPECT_FALSE(QuassoResultFileName(1, path)); });
    EXPECT_EQ(output.err, "ERROR: no simulator named in library file 'library.qsx': the result "
                          "files cannot be found\n");
}

TEST_F(QuassoExtractionTest, SimulationsWithoutResultsAreSkipped) {
    information({1, 2, 3});
    results(1);
    results(3);
    // The file exists but its content is not recognized, which is a different error from a file
    // that cannot be opened. Simulation 2 then reports nothing about V(X), since its nodes are
    // never looked up.
    write("run_2.tmf", "not a result file");
    ASSERT_TRUE(extract("MAXIMUM = VM NODE = V(OUT)\nMAXIMUM = VX NODE = V(X)\n"));
    EXPECT_EQ(read("design.ext"), "***************** extraction file for design.qsx "
                                  "*****************\n"
                                  "VM_1                = 0.900000000\n"
                                  "VM_3                = 2.70000000\n");
    EXPECT_EQ(mOutput.err, "ERROR: node 'V(X)' not stored in output simulator file.\n"
                           "ERROR: file 'run_2.tmf' is neither a master trace file nor an ICD "
                           "file\n"
                           "ERROR: node 'V(X)' not stored in output simulator file.\n");
    // The same simulations are now expected in .spi3 files, none of which were written. The phase
    // still succeeds and leaves only the heading, so the values of the previous extraction are
    // gone.
    gQuassoLibrary.mSimulator = SIMULATOR_ELDO;
    ASSERT_TRUE(extract("MAXIMUM = VM NODE = V(OUT)\n"));
    EXPECT_EQ(mOutput.err, "ERROR: unable to open file 'run_1.spi3'\n"
                           "ERROR: unable to open file 'run_2.spi3'\n"
                           "ERROR: unable to open file 'run_3.spi3'\n");
    EXPECT_EQ(read("design.ext"), "***************** extraction file for design.qsx "
                                  "*****************\n");
}

TEST_F(QuassoExtractionTest, SimulationsTheInformationFileLacksEndThePhase) {
    information({1, 2});
    results(1);
    // The old content shows whether the output file was touched. Simulation 1 has results, but the
    // unknown simulation 4 ends the phase before anything is written.
    write("design.ext", "old values\n");
    EXPECT_FALSE(extract("MAXIMUM = VM NODE = V(OUT) SIMUL = 4 1\n"));
    EXPECT_EQ(mOutput.err, "ERROR: simulation 4 does not exist (perhaps an error in SIMUL clause "
                           "declaration)\n");
    EXPECT_EQ(read("design.ext"), "old values\n");
    // The first statement is complete over its two lines. The RISETIME statement stops after its
    // name, and that is enough to refuse the whole section.
    EXPECT_FALSE(extract("MAXIMUM = VM NODE = V(OUT)\n  SIMUL = 1\nRISETIME = TR\n"));
    // A section with no statement and no .RESULTS line after it fails as well.
    T_QuassoText &open = command(".EXTRACTION\n");
    reported([&] { EXPECT_FALSE(QuassoExtractionPhase(open)); });

    // 501 simulation numbers over three lists.
    std::string lists[3];
    // Each list gets 167 numbers: 1 to 167, 168 to 334 and 335 to 501. No single list passes 500,
    // so the limit must be counted over all statements together.
    for (int n = 1; n <= 501; n++)
        lists[(n - 1) / 167] += " " + std::to_string(n);
    EXPECT_FALSE(extract("MAXIMUM = A NODE = V(OUT) SIMUL =" + lists[0] +
                         "\nMAXIMUM = B NODE = V(OUT) SIMUL =" + lists[1] +
                         "\nMAXIMUM = C NODE = V(OUT) SIMUL =" + lists[2] + "\n"));
    EXPECT_EQ(mOutput.err, "ERROR: definition of too many simulations in extraction phasis "
                           "(maximum is 500)\n");
    EXPECT_NE(mOutput.out.find("Line 4, File design.qsx\n"), std::string::npos);
}

} // namespace
