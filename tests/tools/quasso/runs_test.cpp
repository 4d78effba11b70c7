// Series of real batch simulations of a small RC circuit through the launcher.
#include "quasso_program.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "waves/master_format.h"

namespace {

// Runs the launcher as a program on small circuits and compares what the simulations and
// measurements yield with values known from circuit theory. writeDesign() fills a scratch
// directory, runQuasso() runs the phases chosen by its switches, and extracted(), lastOutput(),
// riseTo() and outputVerdicts() read the files back. The directory is the only state carried from
// one run to the next: a later run with -r or -l works on files that an earlier run or the test
// itself left there.
const char kNetlist[] = "* RC low pass\nV1 IN 0 PWL(0 0 1n {VA})\nR1 IN OUT {RVAL}\nC1 OUT 0 1n\n";
// The stop time follows the resistance. With C1 = 1n the time constant is RVAL * 1n, so 10*RVAL*1N
// is ten of them: 1e-05 s for 1K and 2e-05 s for 2K.
const char kPattern[] = ".TRAN 10n {10*RVAL*1N}\n.PRINT TRAN V(IN) V(OUT)\n";
// Both simulations take VA from DEFAULT 1 and differ in RVAL. The reference is named once without
// and once with its .nsx ending, and both forms must find rc.nsx. The .EXTRACTION section holds no
// statements, so the test supplies design.ext itself.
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
    // The conditions below run in order and stop at the first failure, so a missing file, an
    // unreadable header or an absent V(OUT) gives false without a row being read.
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    bool read =
        stream != nullptr && master_ReadHeader(stream, "V(OUT)", &count, &column, 0) && column >= 0;
    if (read) {
        std::vector<double> row(static_cast<size_t>(master_RowLength(count, 0)));
        // Reset so that a file with a good header but no complete row also counts as unread.
        read = false;
        // Goes on until a read comes up short. The outputs are overwritten on each pass, which
        // leaves the last complete row in them.
        while (master_ReadDoubles(stream, static_cast<int32_t>(row.size()), 0, row.data()) ==
               static_cast<int32_t>(row.size())) {
            outTime = row[0];
            // Time sits at index 0 of a row, so the signal with index column is one place further
            // on.
            outValue = row[static_cast<size_t>(column) + 1];
            read = true;
        }
    }
    // Closes the file on the failure paths too, where it was opened but its header or column was
    // not usable.
    if (stream != nullptr)
        fclose(stream);
    return read;
}

// The library that starts the launcher, an empty model file, and the RC design.
void writeDesign(const ScratchDir &inDirectory, const std::string &inCommand) {
    writeFile(inDirectory / "library.qsx", std::string(".SIMULATOR\nKORVA\n.COMMAND\n") +
                                               KORVA_LAUNCHER +
                                               "\n.MODEL\nmodels.lib\n.FORMAT\nBINARY\n.SUBCKT\n");
    writeFile(inDirectory / "models.lib", "");
    writeFile(inDirectory / "rc.nsx", kNetlist);
    writeFile(inDirectory / "rc.pat", kPattern);
    // The RC netlist and pattern are written for every caller. A test with other circuits passes
    // its own command text and adds its netlists afterwards.
    writeFile(inDirectory / "design.qsx", inCommand);
}

TEST(QuassoRuns, SimulationsRunAndResultsMakeTheDatasheet) {
    ScratchDir directory;
    writeDesign(directory, kCommand);

    // These switches cover the substitution and the simulations. The results wait for the -r run
    // further down, once design.ext exists.
    T_ProgramRun run = runQuasso(directory, {"-c", "-s", "design"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(contains(run.out,
                         "\n------------------------------------------------------------------\n"
                         " no errors or warnings\n"));
    // Expressions in braces are replaced by plain numbers: {RVAL} with 1K becomes 1000, and
    // {10*RVAL*1N} becomes 1e-05 in the pattern file.
    EXPECT_EQ(readFile(directory / "rc_1.nsx"),
              "* RC low pass\nV1 IN 0 PWL(0 0 1n 1)\nR1 IN OUT 1000\nC1 OUT 0 1n\n");
    EXPECT_EQ(readFile(directory / "rc_1.pat"), ".TRAN 10n 1e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    EXPECT_EQ(readFile(directory / "rc_2.pat"), ".TRAN 10n 2e-05\n.PRINT TRAN V(IN) V(OUT)\n");
    // The parameter taken from DEFAULT 1 comes before the simulation's own. The later -r run needs
    // the RVAL values for LINEAR and the loop.
    EXPECT_EQ(readFile(directory / "design.inf"),
              "* information file described by design.qsx file *\n"
              "SIMULATION 1\nrc_1 TRAN\nVA\t= 1\nRVAL\t= 1000\n*** END SIMULATION 1\n"
              "SIMULATION 2\nrc_2 -bt\nVA\t= 1\nRVAL\t= 2000\n*** END SIMULATION 2\n");
    // Each run charged its capacitor over ten time constants.
    for (const char *name : {"rc_1", "rc_2"}) {
        double time = 0.0;
        double value = 0.0;
        ASSERT_TRUE(lastOutput(directory / (std::string(name) + ".tmf"), time, value)) << name;
        // name[3] is the digit of rc_1 or rc_2. The time constants are 1000 * 1n = 1e-6 and 2000 *
        // 1n = 2e-6 seconds.
        double tau = name[3] == '1' ? 1e-6 : 2e-6;
        EXPECT_NEAR(time, 10 * tau, 1e-12) << name;
        // Time is counted from the end of the source's 1 ns ramp. After ten time constants
        // exp(-10) is about 4.5e-5, so the output lies near 0.99995, well inside the tolerance.
        EXPECT_NEAR(value, 1.0 - std::exp(-(time - 1e-9) / tau), 1e-3) << name;
        EXPECT_TRUE(contains(readFile(directory / (std::string(name) + ".log")),
                             "Transient analysis completed."));
    }

    // Round figures written by hand make the datasheet text below exact, which measured values
    // would not.
    writeFile(directory / "design.ext",
              "***************** extraction file for design.qsx *****************\n"
              "TR_1                = 2.20000000E-06\n"
              "TR_2                = 4.40000000E-06\n");
    run = runQuasso(directory, {"-r", "design"});
    EXPECT_EQ(run.status, 0) << run.err;
    // T_1 = 2.2e-6 / 1000 and T_2 = 4.4e-6 / 2000 are both 2.2e-9, the slope that LINEAR reports
    // as TAU_B. The comment line of the .DATASHEET section does not appear.
    EXPECT_EQ(readFile(directory / "design.dst"),
              "TAU_A = 0, TAU_B = 2.2e-09, M = 4.4e-06\nsum = 6.6e-06\n"
              "T_1 = 2.2e-09\nT_2 = 2.2e-09\n");
}

// The values of an extraction file by name.
std::map<std::string, double> extracted(const std::string &inPath) {
    std::map<std::string, double> values;
    std::istringstream text(readFile(inPath));
    std::string line;
    while (std::getline(text, line)) {
        size_t equals = line.find('=');
        // Passes over the banner, which starts with *, and lines that assign nothing.
        if (line.empty() || line[0] == '*' || equals == std::string::npos)
            continue;
        // Names are padded with blanks up to the equals sign, so the first blank ends the name:
        // "TR_1      = 2.2E-06" gives TR_1.
        std::string name = line.substr(0, line.find(' '));
        values[name] = std::stod(line.substr(equals + 1));
    }
    return values;
}

// Where V(OUT) of a master file first reaches the level, interpolated between its rows.
double riseTo(const std::string &inPath, double inLevel) {
    FILE *stream = fopen(inPath.c_str(), "rb");
    int32_t count = 0;
    int32_t column = -1;
    // A negative time means that the level was not reached. It is also what keeps the reading loop
    // going.
    double crossing = -1.0;
    if (stream != nullptr && master_ReadHeader(stream, "V(OUT)", &count, &column, 0) &&
        column >= 0) {
        std::vector<double> row(static_cast<size_t>(master_RowLength(count, 0)));
        // The first row is joined to the point (0, 0), since there is no earlier row to
        // interpolate from.
        double time = 0.0;
        double value = 0.0;
        while (crossing < 0.0 &&
               master_ReadDoubles(stream, static_cast<int32_t>(row.size()), 0, row.data()) ==
                   static_cast<int32_t>(row.size())) {
            double next = row[static_cast<size_t>(column) + 1];
            // The strict comparison on the right makes next larger than value, so the division
            // cannot be by zero. For level 0.1 between rows (1u, 0.05) and (2u, 0.15) the crossing
            // is 1u + 0.05 * 1u / 0.1 = 1.5u.
            if (value <= inLevel && inLevel < next)
                crossing = time + (inLevel - value) * (row[0] - time) / (next - value);
            // The current row becomes the lower end of the next interval, so this must come after
            // the crossing test.
            time = row[0];
            value = next;
        }
    }
    if (stream != nullptr)
        fclose(stream);
    return crossing;
}

// The same two simulations as in kCommand, now with real measurements. The statements have no
// SIMUL clause, so they apply to both runs and give TR_1 and TR_2, which LINEAR needs. The
// calibration compares both master files with rc_1.tmf.
const char kMeasures[] = "* the RC with two resistances\n"
                         ".DEFAULT 1\nPARAMETER\nVA = 1\n"
                         ".SIMULATION 1\nDEFAULT 1\nFROMREF rc TOSIMUL rc_1 OPTION TRAN\n"
                         "PARAMETER\nRVAL = 1K\n"
                         ".SIMULATION 2\nDEFAULT 1\nFROMREF rc.nsx TOSIMUL rc_2 OPTION -bt\n"
                         "PARAMETER\nRVAL = 2K\n"
                         ".CALIBRATION\nREFNAME rc_1.tmf\nFILENAME rc_1.tmf\nFILENAME rc_2.tmf\n"
                         ".EXTRACTION\n"
                         "RISETIME = TR NODE = V(OUT)\n"
                         "PD_R_R = TD FROM NODE = V(IN)\n  TO NODE = V(OUT)\n"
                         "INTEGR = Q NODE = V(OUT)\n"
                         ".RESULTS\n"
                         "TAU = LINEAR(TR, RVAL, 1, 2)\n"
                         ".DATASHEET\n"
                         "TAU_B = {TAU_B}\n";

// The verdict of V(OUT) for each compared file of the report.
std::string outputVerdicts(const std::string &inReport) {
    std::string verdicts;
    std::istringstream text(inReport);
    std::string line;
    while (std::getline(text, line)) {
        // The prefix is 8 characters long, so substr(8) leaves the file name and its colon. The
        // verdict from the V(OUT) line that follows completes the entry.
        if (line.rfind("In file ", 0) == 0)
            verdicts += line.substr(8) + " ";
        else if (line.rfind("  V(OUT) ", 0) == 0)
            verdicts += line.find(" passed:") != std::string::npos ? "passed\n" : "failed\n";
    }
    return verdicts;
}

TEST(QuassoRuns, RiseTimesDelaysAndIntegralsOfRealSimulations) {
    ScratchDir directory;
    writeDesign(directory, kMeasures);
    // One run takes the design through every phase, each reading what the ones before it wrote.
    T_ProgramRun run = runQuasso(directory, {"-c", "-s", "-e", "-l", "-r", "design"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, double> values = extracted(directory / "design.ext");
    EXPECT_TRUE(contains(readFile(directory / "design.ext"), "\nTR_1                = 2.19"));
    // The rise time is the one of the file's own rows.
    double rise = riseTo(directory / "rc_1.tmf", 0.9) - riseTo(directory / "rc_1.tmf", 0.1);
    EXPECT_NEAR(values["TR_1"], rise, 1e-9 * rise);
    EXPECT_NEAR(values["TR_1"], 2.197e-6, 0.01 * 2.197e-6);
    EXPECT_NEAR(values["TR_2"], 4.394e-6, 0.01 * 4.394e-6);
    // From half of the input to half of the output takes about ln 2 time constants, some 693 ns
    // for rc_1.
    EXPECT_NEAR(values["TD_1"], 693.4e-9, 0.01 * 693.4e-9);
    // The integral of 1 - exp(-t/tau) over ten time constants is close to 10 tau - tau, which is
    // 9e-6 for tau = 1e-6.
    EXPECT_NEAR(values["Q_1"], 9.0e-6, 0.001 * 9.0e-6);
    std::string datasheet = readFile(directory / "design.dst");
    ASSERT_EQ(datasheet.rfind("TAU_B = ", 0), 0u) << datasheet;
    // Skips the 8 characters of "TAU_B = ". The slope is (4.394e-6 - 2.197e-6) / 1000 = 2.197e-9.
    EXPECT_NEAR(std::stod(datasheet.substr(8)), 2.197e-9, 0.01 * 2.197e-9);
    // rc_2 charges twice as slowly as the reference.
    EXPECT_EQ(outputVerdicts(readFile(directory / "calibration.log")),
              "rc_1.tmf: passed\nrc_2.tmf: failed\n");
    std::string loose = kMeasures;
    // The clause goes ahead of the first FILENAME, so it is read before either file is named. The
    // two charging curves are at most 0.25 V apart, at 2 ln 2 time constants of rc_1, so a
    // precision of 0.5 lets both files pass.
    loose.insert(loose.find("FILENAME rc_1"), "PRECISIONV 0.5\n");
    writeFile(directory / "design.qsx", loose);
    // Only the comparison runs again, on the master files left by the first run.
    run = runQuasso(directory, {"-l", "design"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(outputVerdicts(readFile(directory / "calibration.log")),
              "rc_1.tmf: passed\nrc_2.tmf: passed\n");
}

// A low pass in small signal and a ringing step: values that ngspice gives for the same
// circuits (0.5266 and 196.0 us for the step).
TEST(QuassoRuns, FrequencyAndLevelMeasurementsOfRealSimulations) {
    ScratchDir directory;
    // SIMUL ties each measurement to the one circuit it suits, so the results carry _1 for the low
    // pass and _2 for the ringing step.
    writeDesign(directory,
                ".DEFAULT 1\nPARAMETER\nVA = 1\n"
                ".SIMULATION 1\nDEFAULT 1\nFROMREF lowpass TOSIMUL lowpass_1 OPTION AC\n"
                ".SIMULATION 2\nDEFAULT 1\nFROMREF ring TOSIMUL ring_2 OPTION TRAN\n"
                ".EXTRACTION\n"
                "FREQUENCY = F3 NODE = VDB(OUT) GAINREF = -3 SIMUL = 1\n"
                "GAIN = G1 NODE = VDB(OUT) FREQREF = 1K SIMUL = 1\n"
                "PHASIS = P1 NODE = VP(OUT) FREQREF = 1K SIMUL = 1\n"
                "OVERSHOOT = OS NODE = V(OUT) THRESHOLD = 1 SIMUL = 2\n"
                "SETTLINGTIME = TS NODE = V(OUT) DELTAVALUE = 0.04 THRESHOLD = 1 SIMUL = 2\n"
                ".RESULTS\n.DATASHEET\n");
    // The corner lies at 1 / (2 pi * 1k * 159.155n) = 1000 Hz. There the gain is -3.0103 dB and
    // the phase -45 degrees, the values checked for G1 and P1.
    writeFile(directory / "lowpass.nsx",
              "* RC low pass\nV1 IN 0 DC 0 AC 1\nR1 IN OUT 1k\nC1 OUT 0 159.155n\n");
    writeFile(directory / "lowpass.pat", ".AC DEC 20 10 100K\n.PRINT AC V(OUT)\n");
    // The resonance is 1 / sqrt(100u * 1u) = 1e5 rad/s and the damping ratio 4/2 * sqrt(1u / 100u)
    // = 0.2, which gives an overshoot of exp(-pi * 0.2 / sqrt(0.96)) = 0.5266.
    writeFile(directory / "ring.nsx", "* series RLC\nV1 IN 0 PWL(0 0 1n {VA})\nR1 IN A 4\n"
                                      "L1 A OUT 100u\nC1 OUT 0 1u\n");
    writeFile(directory / "ring.pat", ".TRAN 0.1u 400u\n.H 0.1u 1f 0.1u\n.PRINT TRAN V(OUT)\n");
    T_ProgramRun run = runQuasso(directory, {"-q", "design"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, double> values = extracted(directory / "design.ext");
    // A gain of exactly -3 dB comes slightly before the corner: sqrt(10^0.3 - 1) = 0.9976 of 1000
    // Hz.
    EXPECT_NEAR(values["F3_1"], 997.6, 0.001 * 997.6);
    EXPECT_NEAR(values["G1_1"], -3.0103, 1e-4);
    EXPECT_NEAR(values["P1_1"], -45.00, 1e-2);
    EXPECT_NEAR(values["OS_2"], 0.5266, 0.002 * 0.5266);
    // The time fits a band 0.04 wide in total, 0.02 on either side of 1. The sixth extreme, near
    // 192 us, still deviates by about 0.0213, and the output re-enters the band shortly after it.
    EXPECT_NEAR(values["TS_2"], 196.0e-6, 0.002 * 196.0e-6);
}

} // namespace
