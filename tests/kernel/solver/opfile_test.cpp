/*
 * Pins down the text of the operating point file and its way back into the solver. The fixture
 * gives three nodes known voltages in gSolver.vt; the tests list them, write them below a header
 * that tells how the run ended, and read a hand-made file into the same vector. Writing moves an
 * existing file aside as a backup, and reading stops at the end tag.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/solver/opfile.h"
#include "kernel/solver/solver_circuit.h"
#include "support/scratch.h"

namespace {

class OperatingPointFile : public SolverCircuit {
protected:
    void SetUp() override {
        SolverCircuit::SetUp();
        // OUT is made before IN, so creation order and name order differ. The vectors are
        // allocated and filled once all three nodes exist.
        mOut = addSpiceNode("OUT");
        mIn = addSpiceNode("IN");
        mInternal = addSpiceNode("R1$INT");
        nametable_GetRecord(&gCircuit.mAnalogNodes, mInternal)->mNameFlags |= NODE_INTERNAL;
        allocateVectors();
        gSolver.vt[mOut] = 3.75;
        gSolver.vt[mIn] = 5.0;
        gSolver.vt[mInternal] = -1.25e-3;
        gCircuit.mOptions.mTemperature.mValue = 27.0;
    }

    void TearDown() override {
        gCircuit.mOperatingPoint = {};
        SolverCircuit::TearDown();
    }

    static std::string listing(void (*inList)(FILE *)) {
        FILE *file = tmpfile();
        inList(file);
        // After inList the file position is the length written, so it has to be taken before the
        // rewind.
        std::string text(static_cast<size_t>(ftell(file)), '\0');
        rewind(file);
        EXPECT_EQ(fread(text.data(), 1, text.size(), file), text.size());
        fclose(file);
        return text;
    }

    int32_t mOut = -1;
    int32_t mIn = -1;
    int32_t mInternal = -1;
};

TEST_F(OperatingPointFile, NodesAreListedInNameOrderWithInternalNodesApart) {
    // IN comes before OUT although it was created later, and the names are padded to the longest
    // one, R1$INT. The other form, asked for with 1, writes .ic lines without padding and without
    // a separate internal section.
    EXPECT_EQ(listing([](FILE *f) { op_ListNodes(f, gSolver.vt, 0); }),
              "Analog nodes:\n\n"
              "    IN      =  5.0000000e+00 V.\n"
              "    OUT     =  3.7500000e+00 V.\n"
              "\nDevice model internal nodes:\n\n"
              "    R1$INT  = -1.2500000e-03 V.\n"
              "\n");
    EXPECT_EQ(listing([](FILE *f) { op_ListNodes(f, gSolver.vt, 1); }),
              "* Analog nodes\n\n"
              ".ic V(IN) =  5.0000000e+00\n"
              ".ic V(OUT) =  3.7500000e+00\n"
              ".ic V(R1$INT) = -1.2500000e-03\n"
              "\n");
}

TEST_F(OperatingPointFile, TheHeaderTellsTheOriginAndTheResult) {
    ScratchDir dir;
    std::string path = dir / "circuit.op";
    struct Case {
        int16_t mResult;
        int16_t mStepping;
        int16_t mTriedAll;
        int16_t mPowerup;
        const char *mLines;
    };
    // Each case holds text that its result must add. mStepping brings in the schedule line, built
    // from mHelpName and the first two mHelpValues, and mTriedAll changes the wording from one
    // named heuristic to none of them.
    const Case cases[] = {
        {OP_CONVERGED, 0, 0, 1, "* Convergence obtained at the end of powerup analysis\n"},
        {OP_STOPPED, 0, 0, 0,
         "* WARNING: operating point analysis was stopped before convergence.\n"
         "*          the following bias point may be far from exact solution.\n"},
        {OP_NOT_CONVERGED, 1, 0, 0,
         " heuristics could not achieve convergence.\n"
         "*        Stepping GMINDC from 0.0001 to 1e-12 did not help convergence.\n"},
        {OP_OUTSIDE_DOMAIN, 1, 1, 0,
         "* ERROR: none of the heuristics could achieve convergence.\n"
         "*        It seems that the solution lies out of specified domain.\n"
         "*        Consider enlarging the search domain (minimum and maximum voltages).\n"},
    };
    gCircuit.mOperatingPoint.mResetState = 1;
    gCircuit.mOperatingPoint.mHelpName = "GMINDC";
    gCircuit.mOperatingPoint.mHelpValues[0] = 1e-4;
    gCircuit.mOperatingPoint.mHelpValues[1] = 1e-12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mResult);
        ASSERT_EQ(op_WriteOperatingPointFile(path.c_str(), c.mResult, c.mStepping, c.mTriedAll,
                                             c.mPowerup, 12),
                  1);
        std::string text = readFile(path);
        // rfind limited to position 0 returns 0 just for a matching prefix. The literal is split
        // after \xb0 because a C directly behind it would be read as another hex digit.
        EXPECT_EQ(text.rfind("* ----------------------------------------------------------------"
                             "------\n* Operating point information at 27 \xb0"
                             "C\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("*\n* Initial state obtained by resetting everything to zero\n*\n"),
                  std::string::npos);
        EXPECT_NE(text.find(c.mLines), std::string::npos) << text;
        EXPECT_NE(text.find("\nEND_USE_OP_TAG\n\n"), std::string::npos);
    }
}

TEST_F(OperatingPointFile, ThePreviousFileBecomesTheBackup) {
    ScratchDir dir;
    std::string path = dir / "circuit.op";
    ASSERT_EQ(op_WriteOperatingPointFile(path.c_str(), OP_STOPPED, 0, 0, 0, 0), 1);
    // The voltage changes between the two writes, so 3.75 in the backup and 1.0 in the new file
    // show which state went where.
    gSolver.vt[mOut] = 1.0;
    ASSERT_EQ(op_WriteOperatingPointFile(path.c_str(), OP_CONVERGED, 0, 0, 1, 0), 1);
    EXPECT_NE(readFile(dir / "circuit.bop").find("OUT     =  3.7500000e+00 V."), std::string::npos);
    EXPECT_NE(readFile(path).find("OUT     =  1.0000000e+00 V."), std::string::npos);
}

TEST_F(OperatingPointFile, TheReaderRestoresNodesUpToTheEndTag) {
    ScratchDir dir;
    std::string path = dir / "state.op";
    // The lines cover what the reader has to cope with: a name that no node has, a commented
    // current line, a lower-case name behind a tab with a trailing comment, and a value after the
    // end tag, which must leave R1$INT at -1.25e-3.
    writeFile(path, "* header\n"
                    "Analog nodes:\n\n"
                    "    OUT  =  2.5e+00 V.\n"
                    "    NOWHERE = 7 V.\n"
                    "*   I1   =  1.0e-03 A,  0 V, 0 W.\n"
                    "\tin = 1.5 V. $ trailing comment\n"
                    "END_USE_OP_TAG\n"
                    "    R1$INT = 9 V.\n");
    EXPECT_EQ(op_ReadOperatingPointFile(path.c_str()), 1);
    EXPECT_EQ(gSolver.vt[mOut], 2.5);
    EXPECT_EQ(gSolver.vt[mIn], 1.5);
    EXPECT_EQ(gSolver.vt[mInternal], -1.25e-3);
    EXPECT_EQ(op_ReadOperatingPointFile((dir / "missing.op").c_str()), 0);
}

} // namespace
