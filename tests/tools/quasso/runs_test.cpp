// Series of real batch simulations of a small RC circuit through the launcher.
#include "quasso_program.h"

#include <cmath>
#include <cstdio>

#include "waves/master_format.h"

namespace {

const char kNetlist[] = "* RC low pass\nV1 IN 0 PWL(0 0 1n {VA})\nR1 IN OUT {RVAL}\nC1 OUT 0 1n\n";
const char kPattern[] = ".TRAN 10n {10*RVAL*1N}\n.PRINT TRAN V(IN) V(OUT)\n";
const char kCommand[] = "* the RC with two resistances\n"
                        ".DEFAULT 1\nPARAMETER\nVA = 1\n"
                        ".SIMULATION 1\nDEFAULT 1\nFROMREF rc TOSIMUL rc_1 OPTION TRAN\n"
                        "PARAMETER\nRVAL = 1K\n"
                        ".SIMULATION 2\nDEFAULT 1\nFROMREF rc.nsx TOSIMUL rc_2 OPTION -bt\n"
                        "PARAMETER\nRVAL = 2K\n"
                        ".EXTRACTION\n"
                        ".RESULTS\n"
                        "TAU = LINEAR(TR, RVAL, 1, 2)\n"
                        "M = MAX(TR_1, TR_2)\n"
                        "FOR INDEX = 1 TO 2 DO\n  T[INDEX] = TR[INDEX] / RVAL[INDEX]\nDONE\n"
                        ".DATASHEET\n"
                        "* rise over resistance\n"
                        "TAU_A = {TAU_A}, TAU_B = {TAU_B}, M = {M}\n"
                        "sum = {EXPAND(1;2;TR[INDEX];+)}\n"
                        "FOR INDEX = 1 TO 2 DO\nT[INDEX] = {T[INDEX]}\nDONE\n";

// The last V(OUT) of a simulation's master file and its time.
bool lastOutput(const std::string &inPath, double &outTime, double &outValue) {
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    bool read =
        stream != nullptr && master_ReadHeader(stream, "V(OUT)", &count, &column, 0) && column >= 0;
    if (read) {
        std::vector<double> row(static_cast<size_t>(master_RowLength(count, 0)));
        read = false;
        while (master_ReadDoubles(stream, static_cast<int32_t>(row.size()), 0, row.data()) ==
               static_cast<int32_t>(row.size())) {
            outTime = row[0];
            outValue = row[static_cast<size_t>(column) + 1];
            read = true;
        }
    }
    if (stream != nullptr)
        fclose(stream);
    return read;
}

TEST(QuassoRuns, SimulationsRunAndResultsMakeTheDatasheet) {
    ScratchDir directory;
    writeFile(directory / "library.qsx", std::string(".SIMULATOR\nKORVA\n.COMMAND\n") +
                                             KORVA_LAUNCHER +
                                             "\n.MODEL\nmodels.lib\n.FORMAT\nBINARY\n.SUBCKT\n");
    writeFile(directory / "models.lib", "");
    writeFile(directory / "rc.nsx", kNetlist);
    writeFile(directory / "rc.pat", kPattern);
    writeFile(directory / "design.qsx", kCommand);

    T_ProgramRun run = runQuasso(directory, {"-c", "-s", "design"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(contains(run.out,
                         "\n------------------------------------------------------------------\n"
                         " no errors or warnings\n"));
    EXPECT_EQ(readFile(directory / "rc_1.nsx"),
              "* RC low pass\nV1 IN 0 PWL(0 0 1n 1)\nR1 IN OUT 1000\nC1 OUT 0 1n\n");
    EXPECT_EQ(readFile(directory / "rc_1.pat"), ".TRAN 10n 1e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    EXPECT_EQ(readFile(directory / "rc_2.pat"), ".TRAN 10n 2e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    EXPECT_EQ(readFile(directory / "design.inf"),
              "* information file described by design.qsx file *\n"
              "SIMULATION 1\nrc_1 TRAN\nVA\t= 1\nRVAL\t= 1000\n*** END SIMULATION 1\n"
              "SIMULATION 2\nrc_2 -bt\nVA\t= 1\nRVAL\t= 2000\n*** END SIMULATION 2\n");
    // Each run charged its capacitor over ten time constants.
    for (const char *name : {"rc_1", "rc_2"}) {
        double time = 0.0;
        double value = 0.0;
        ASSERT_TRUE(lastOutput(directory / (std::string(name) + ".tmf"), time, value)) << name;
        double tau = name[3] == '1' ? 1e-6 : 2e-6;
        EXPECT_NEAR(time, 10 * tau, 1e-12) << name;
        EXPECT_NEAR(value, 1.0 - std::exp(-(time - 1e-9) / tau), 1e-3) << name;
        EXPECT_TRUE(contains(readFile(directory / (std::string(name) + ".log")),
                             "Transient analysis completed."));
    }

    writeFile(directory / "design.ext",
              "***************** extraction file for design.qsx *****************\n"
              "TR_1                = 2.20000000E-06\n"
              "TR_2                = 4.40000000E-06\n");
    run = runQuasso(directory, {"-r", "design"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(directory / "design.dst"),
              "TAU_A = 0, TAU_B = 2.2e-09, M = 4.4e-06\nsum = 6.6e-06\n"
              "T_1 = 2.2e-09\nT_2 = 2.2e-09\n");
}

} // namespace
