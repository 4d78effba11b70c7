// An RC step response recorded as a transient analysis records it: .OPTIONS and .PRINT set up
// what is saved and exported, each accepted point appends its row, the end exports. The rows
// read back through the master-file readers, the converted SPICE3 export and ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/core/loaded_circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/results/convert.h"
#include "kernel/results/export.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/mastertrace.h"
#include "kernel/results/output.h"
#include "kernel/results/tracestream.h"
#include "kernel/solver/settings.h"
#include "korva/plugin.h"
#include "support/ngspice.h"
#include "support/scratch.h"
#include "support/session.h"
#include "waves/master_format.h"

namespace {

constexpr int32_t kRcTransientTran = ANALYSIS_TRAN;
constexpr double kR = 1e3;
constexpr double kC = 1e-9;
constexpr double kTau = kR * kC;

// The rows of a master file and the column of a name, through the kernel's readers.
std::vector<std::vector<double>> readRows(const std::string &inPath, const char *inName,
                                          int32_t *outColumn) {
    std::vector<std::vector<double>> rows;
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    if (stream == nullptr || !master_ReadHeader(stream, inName, &count, outColumn, 0)) {
        ADD_FAILURE() << inPath << " has no valid header";
        if (stream != nullptr)
            fclose(stream);
        return rows;
    }
    std::vector<double> row(static_cast<size_t>(count) + 1);
    while (master_ReadDoubles(stream, count + 1, 0, row.data()) == count + 1)
        rows.push_back(row);
    fclose(stream);
    return rows;
}

class RcTransient : public LoadedCircuit {
protected:
    void SetUp() override {
        LoadedCircuit::SetUp();
        settings_Reset(1);
        writeFile(mDir / "rc.cir", "V1 IN 0 PULSE(0 1)\nR1 IN OUT 1k\nC1 OUT 0 1n\n"
                                   ".TRAN 0.1u 5u\n.PRINT TRAN V(OUT) I(V1) V(IN,OUT)\n"
                                   ".OPTIONS RAWBIN ICD=0.5u\n");
        setLoadedCircuit((mDir / "rc.cir").c_str());
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "IN");
        node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "OUT");
        addDevice("V1", 0);
        addDevice("R1", 0);
        addDevice("C1", 0);
        gCircuit.mTransient.mDuration = 5e-6;
        gCircuit.mTransient.mDisplayStep = 1e-7;
        gCircuit.mTransient.mRunDuration = 5e-6;
    }

    void TearDown() override {
        setLoadedCircuit(nullptr);
        gRunState = {};
        LoadedCircuit::TearDown();
    }

    ScratchDir mDir;
};

TEST_F(RcTransient, RowsReadBackAsWritten) {
    // The directives, as their handlers pass them on.
    T_ParamValue rawbin = {PARAM_NAME, nullptr, "RAWBIN", 0.0};
    T_ParamValue icd = {PARAM_REAL, "ICD", "0.5u", 0.5e-6};
    ASSERT_EQ(output_ReadExportOption(&rawbin), 1);
    ASSERT_EQ(output_ReadExportOption(&icd), 1);
    for (const char *name : {"V(OUT)", "I(V1)", "V(IN,OUT)"})
        ASSERT_NE(output_ResolveName(&gResultLists, kRcTransientTran, nullptr, name, 1), nullptr)
            << name;

    // The run: unknowns IN, OUT and the branch current of V1, one row per 0.1 us.
    std::vector<std::vector<double>> expected;
    double solution[4] = {};
    gRunState.mSolution = solution;
    gRunState.mUnknownCount = 4;
    trace_OpenStreams(kRcTransientTran, 0);
    ASSERT_EQ(output_OpenMasterFile(kRcTransientTran, 0), 1);
    for (int step = 0; step <= 50; step++) {
        double t = step * 1e-7;
        double out = 1.0 - exp(-t / kTau);
        solution[1] = 1.0;
        solution[2] = out;
        solution[3] = -(1.0 - out) / kR;
        trace_AppendRealPoint(kRcTransientTran, t);
        expected.push_back({t, out, solution[3], 1.0 - out});
    }
    trace_CloseStreams(kRcTransientTran);
    output_CloseMasterFile(kRcTransientTran);
    ASSERT_EQ(output_ExportAfterAnalysis(kRcTransientTran, 6), 1);

    int32_t column = -1;
    std::string master = mDir / "rc.tmf";
    EXPECT_EQ(readRows(master, "i(v1)", &column), expected);
    EXPECT_EQ(column, 1);

    // The SPICE3 export converted back to the master format holds the same rows.
    std::string raw = mDir / "rc.raw";
    std::string converted = mDir / "back.tmf";
    int32_t kind = 0;
    ASSERT_EQ(waveform_ConvertSpiceRaw(raw.c_str(), converted.c_str(), &kind), 1);
    EXPECT_EQ(kind, kRcTransientTran);
    EXPECT_EQ(readRows(converted, "V(OUT)", &column), expected);

    // The ICD table, resampled at 0.5 us, holds the step response at each grid time.
    FILE *table = fopen((mDir / "rctr.icd").c_str(), "r");
    ASSERT_NE(table, nullptr);
    char line[256];
    int rows = 0;
    while (fgets(line, sizeof line, table) != nullptr) {
        double t = 0;
        double out = 0;
        if (sscanf(line, "%le %le", &t, &out) == 2 && strchr(line, ' ') != nullptr) {
            EXPECT_NEAR(out, 1.0 - exp(-t / kTau), 1e-6) << line;
            rows++;
        }
    }
    fclose(table);
    EXPECT_EQ(rows, 11);

    if (!ngspice::present())
        return;
    auto printed = ngspice::printRows(raw, "print V(OUT) I(V1)");
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t r = 0; r < printed.size(); r++) {
        EXPECT_NEAR(printed[r][0], expected[r][1], 1e-14) << r;
        EXPECT_NEAR(printed[r][1], expected[r][2], 1e-17) << r;
    }
}

} // namespace
