// AC and noise analyses run by the batch launcher: the small-signal and noise master files
// against analytic values and ngspice, the sensitivity and noise reports, and the SPICE3
// exports read back by ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/op_file.h"
#include "launcher/run.h"
#include "support/ngspice.h"
#include "support/scratch.h"
#include "waves/waves.h"

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.141592653589793;
// 4k as the noise analysis takes it, and the default temperature.
constexpr double kFourK = 5.5224904e-23;
constexpr double kKelvin = 27.0 + 273.15;

// A master file as rows of (x, values), with the imaginary parts of complex files.
struct T_Waves {
    std::vector<std::string> mNames;
    std::vector<double> mX;
    std::vector<std::vector<Complex>> mRows;

    int32_t column(const std::string &inName) const {
        for (size_t i = 0; i < mNames.size(); i++)
            if (mNames[i] == inName)
                return static_cast<int32_t>(i);
        ADD_FAILURE() << "no column " << inName;
        return 0;
    }
};

int16_t onHeader(int32_t inCount, const char *const *inNames, int32_t, int16_t, void *ioUser,
                 char *, int32_t) {
    auto *waves = static_cast<T_Waves *>(ioUser);
    waves->mNames.assign(inNames, inNames + inCount);
    return 1;
}

int16_t onPoint(int32_t inCount, int32_t, double inX, const double *inValues,
                const double *inImaginary, void *ioUser, char *, int32_t) {
    auto *waves = static_cast<T_Waves *>(ioUser);
    waves->mX.push_back(inX);
    std::vector<Complex> row;
    for (int32_t i = 0; i < inCount; i++)
        row.emplace_back(inValues[i], inImaginary != nullptr ? inImaginary[i] : 0.0);
    waves->mRows.push_back(row);
    return 1;
}

int16_t onEnd(int32_t, int32_t, void *, char *, int32_t) {
    return 1;
}

T_Waves readWaves(const std::string &inPath) {
    T_Waves waves;
    char error[512] = "";
    EXPECT_TRUE(
        WAVES_ReadFile(inPath.c_str(), onHeader, onPoint, onEnd, &waves, error, sizeof error))
        << inPath << ": " << error;
    return waves;
}

// 1 kHz corner: C = 1/(2 pi 1 kOhm 1 kHz).
const char *const kRcLowPass = "* RC low-pass with its corner at 1 kHz\n"
                               "V1 IN 0 DC 0 AC 1\n"
                               "R1 IN OUT 1k\n"
                               "C1 OUT 0 159.15494309189535n\n";

class SmallSignal : public testing::Test {
protected:
    void SetUp() override {
        mDirectory = mScratch.path();
        // The kernel creates the user's library directory under HOME when none is named.
        setenv("HOME", mDirectory.c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    // Writes the netlist and runs the launcher on it with the analysis option; the exit
    // status, the standard output and error in the failure message.
    int run(const std::string &inName, const std::string &inNetlist, const std::string &inOption) {
        std::string path = mDirectory + "/" + inName + ".cir";
        writeFile(path, inNetlist);
        T_Run result = runLauncher(mDirectory, {"-b", inOption, path});
        mOutput = result.out + result.err;
        return result.status;
    }

    std::string file(const std::string &inName) const { return mDirectory + "/" + inName; }

    ScratchDir mScratch;
    std::string mDirectory;
    std::string mOutput;
};

TEST_F(SmallSignal, RcLowPassIsThreeDecibelsDownAtItsCornerAndFollowsTheTransferEverywhere) {
    ASSERT_EQ(run("rc", std::string(kRcLowPass) + ".AC DEC 10 1 1G\n.PRINT AC V(OUT)\n", "-a"), 0)
        << mOutput;
    T_Waves waves = readWaves(file("rc.amf"));
    ASSERT_EQ(waves.mX.size(), 91u);
    int32_t out = waves.column("V(OUT)");
    EXPECT_NEAR(waves.mX[30], 1e3, 1e-9);
    EXPECT_NEAR(20.0 * log10(std::abs(waves.mRows[30][out])), -3.0103, 5e-5);
    EXPECT_NEAR(std::arg(waves.mRows[30][out]) * 180.0 / kPi, -45.0, 1e-9);
    for (size_t i = 0; i < waves.mX.size(); i++) {
        Complex expected = 1.0 / Complex(1.0, waves.mX[i] / 1e3);
        EXPECT_NEAR(std::abs(waves.mRows[i][out] - expected), 0.0, 1e-12 * std::abs(expected))
            << waves.mX[i];
    }
}

// Runs the circuit in ngspice with the analysis command and reads back what wrdata writes of
// the vectors: per row the scale, then each vector's value (real and imaginary parts of a
// complex one).
std::vector<std::vector<double>> ngspiceData(const std::string &inCircuit,
                                             const std::string &inAnalysis,
                                             const std::string &inVectors) {
    std::string deck = tempPath(".reference.cir");
    std::string data = tempPath(".reference.data");
    writeFile(deck, inCircuit + ".control\nset wr_singlescale\noption numdgt=15\n" + inAnalysis +
                        "\nwrdata " + data + " " + inVectors + "\n.endc\n.end\n");
    std::string output = tempPath(".reference.out");
    ngspice::run(deck, output);
    std::vector<std::vector<double>> rows;
    std::istringstream lines(readFile(data));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<double> row;
        for (double value; words >> value;)
            row.push_back(value);
        if (!row.empty())
            rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty()) << readFile(output);
    return rows;
}

// Compares a column of our small-signal master file with ngspice's values of the same vector,
// point by point, within the relative tolerance.
void expectAcAsNgspice(const T_Waves &inWaves, const std::string &inColumn,
                       const std::vector<std::vector<double>> &inRows, double inTolerance) {
    ASSERT_EQ(inRows.size(), inWaves.mX.size());
    int32_t column = inWaves.column(inColumn);
    for (size_t i = 0; i < inRows.size(); i++) {
        ASSERT_EQ(inRows[i].size(), 3u);
        EXPECT_NEAR(inWaves.mX[i], inRows[i][0], 1e-12 * inRows[i][0]);
        Complex theirs(inRows[i][1], inRows[i][2]);
        EXPECT_LE(std::abs(inWaves.mRows[i][column] - theirs), inTolerance * std::abs(theirs))
            << inWaves.mX[i];
    }
}

TEST_F(SmallSignal, RcLowPassAgreesWithNgspiceAtEveryPoint) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    ASSERT_EQ(run("rc", std::string(kRcLowPass) + ".AC DEC 10 1 1G\n.PRINT AC V(OUT)\n", "-a"), 0)
        << mOutput;
    expectAcAsNgspice(readWaves(file("rc.amf")), "V(OUT)",
                      ngspiceData(kRcLowPass, "ac dec 10 1 1G", "v(out)"), 1e-6);
}

TEST_F(SmallSignal, LinearGridOfFourIntervalsHasFivePoints) {
    ASSERT_EQ(run("lin", std::string(kRcLowPass) + ".AC LIN 4 10 50\n.PRINT AC V(OUT)\n", "-a"), 0)
        << mOutput;
    EXPECT_EQ(readWaves(file("lin.amf")).mX, (std::vector<double>{10.0, 20.0, 30.0, 40.0, 50.0}));
}

// The sensitivity file as sections of keys.
std::map<std::string, std::map<std::string, std::string>> readSections(const std::string &inPath) {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::istringstream lines(readFile(inPath));
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            sections[section];
            continue;
        }
        size_t equals = line.find(" = ");
        std::string key = line.substr(0, equals);
        key.erase(key.find_last_not_of(' ') + 1);
        sections[section][key] = line.substr(equals + 3);
    }
    return sections;
}

TEST_F(SmallSignal, SensitivitiesOfTheCornerNameBothDevices) {
    ASSERT_EQ(run("sens", std::string(kRcLowPass) + ".AC DEC 10 1 1G sens=yes\n", "-a"), 0)
        << mOutput;
    std::string text = readFile(file("sens.sac"));
    EXPECT_EQ(text.rfind(";AC sensitivities - file format:\n;\n;[NODE @ FREQUENCY]\n"
                         "; DEVICE = rel_sens(magdb(NODE, DEVICE) rel_sens(phase(NODE), "
                         "DEVICE)\n; ...\n;\n",
                         0),
              0u)
        << text;
    auto sections = readSections(file("sens.sac"));
    // The input node is held by V1: no section of its own.
    EXPECT_EQ(sections.size(), 91u);
    EXPECT_EQ(sections.count("IN @ 1.00000e+03"), 0u);
    ASSERT_EQ(sections.count("OUT @ 1.00000e+03"), 1u) << text;
    auto corner = sections["OUT @ 1.00000e+03"];
    // At the corner S = -j/(1 + j) for R and C alike: the magnitude's relative sensitivity is
    // 20 log10(e) (-1/2) / -3.0103 dB and the phase's -1/2 / -45 degrees.
    for (const char *device : {"R1", "C1"}) {
        std::istringstream values(corner[device]);
        double m = 0.0;
        double p = 0.0;
        values >> m >> p;
        EXPECT_NEAR(m, 1.44, 0.005) << device << " " << corner[device];
        EXPECT_NEAR(p, 1.11e-2, 0.005e-2) << device << " " << corner[device];
    }
    EXPECT_EQ(corner["$MD"], "R1");
    EXPECT_EQ(corner["$MS"], "1.44e+00");
    EXPECT_EQ(corner["$PD"], "R1");
}

TEST_F(SmallSignal, DividerNoiseIsTheThermalNoiseOfBothResistorsInParallel) {
    ASSERT_EQ(run("divider",
                  "* resistor divider\nV1 IN 0 DC 1\nR1 IN OUT 1k\nR2 OUT 0 3k\n"
                  ".AC DEC 10 1 1k\n.NOISE V(OUT) V1 10\n",
                  "-n"),
              0)
        << mOutput;
    T_Waves waves = readWaves(file("divider.nmf"));
    ASSERT_EQ(waves.mX.size(), 31u);
    double density = kFourK * kKelvin * (1e3 * 3e3 / 4e3);
    double gain = 0.75;
    for (const std::vector<Complex> &row : waves.mRows) {
        EXPECT_NEAR(row[waves.column("ONOISE")].real(), sqrt(density), 1e-12 * sqrt(density));
        EXPECT_NEAR(row[waves.column("OTHN")].real(), sqrt(density), 1e-12 * sqrt(density));
        EXPECT_NEAR(row[waves.column("INOISE")].real(), sqrt(density) / gain,
                    1e-12 * sqrt(density));
        EXPECT_EQ(row[waves.column("OFLN")].real(), 0.0);
        EXPECT_NEAR(row[waves.column("DB(ONOISE)")].real(), 10.0 * log10(density), 1e-9);
    }
    std::string report = readFile(file("divider.nze"));
    char line[256];
    snprintf(line, sizeof line,
             "\n\n**** Integrated output noise in band [1 Hz, 1e+03 Hz] is : %.2e V",
             sqrt(density * 999.0));
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // A block at the 1st, 11th, 21st and 31st frequencies.
    size_t blocks = 0;
    for (size_t at = report.find("*           Frequency = "); at != std::string::npos;
         at = report.find("*           Frequency = ", at + 1))
        blocks++;
    EXPECT_EQ(blocks, 4u);
    EXPECT_NE(report.find("**** Resistors noise contributions in (SQ V)/Hz:\n\nDEVICE      R1"
                          "         R2         \n\nTOTAL     "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nSORTED DEVICES:\n\n   0, "), std::string::npos) << report;
    // Each resistor's row is its thermal noise at the output, in (SQ V)/Hz like every row.
    snprintf(line, sizeof line, "TOTAL      %10.3E %10.3E", kFourK * kKelvin * 750.0 * 750.0 / 1e3,
             kFourK * kKelvin * 750.0 * 750.0 / 3e3);
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// Compares our noise master file with ngspice's output and input noise spectra, point by point.
void expectNoiseAsNgspice(const T_Waves &inWaves, const std::vector<std::vector<double>> &inRows) {
    ASSERT_EQ(inRows.size(), inWaves.mX.size());
    int32_t output = inWaves.column("ONOISE");
    int32_t input = inWaves.column("INOISE");
    for (size_t i = 0; i < inRows.size(); i++) {
        ASSERT_EQ(inRows[i].size(), 3u);
        EXPECT_NEAR(inWaves.mX[i], inRows[i][0], 1e-12 * inRows[i][0]);
        EXPECT_NEAR(inWaves.mRows[i][output].real(), inRows[i][1], 2e-3 * inRows[i][1])
            << inRows[i][0];
        EXPECT_NEAR(inWaves.mRows[i][input].real(), inRows[i][2], 2e-3 * inRows[i][2])
            << inRows[i][0];
    }
}

// The shot, flicker and series-resistance noise of a biased diode with its junction
// capacitance, at the output and referred to the input.
TEST_F(SmallSignal, DiodeNoiseAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit =
        "* diode biased through a resistor\n"
        "V1 IN 0 DC 5 AC 1\n"
        "R1 IN OUT 10k\n"
        "D1 OUT 0 DMOD\n"
        ".MODEL DMOD D IS=1e-14 N=1.1 RS=50 CJO=10p VJ=0.8 M=0.5 KF=1e-14 AF=1.2\n";
    ASSERT_EQ(run("diode", circuit + ".AC DEC 10 1 100MEG\n.NOISE V(OUT) V1 10\n", "-n"), 0)
        << mOutput;
    expectNoiseAsNgspice(readWaves(file("diode.nmf")),
                         ngspiceData(circuit, "noise v(out) v1 dec 10 1 100meg\nsetplot noise1",
                                     "onoise_spectrum inoise_spectrum"));
}

// A common-emitter stage whose transistor has its own series resistors, an Early voltage,
// junction and diffusion charges, and flicker noise.
std::string commonEmitter(const std::string &inCard) {
    return "* common-emitter stage\n"
           "VCC VCC 0 5\n"
           "VIN IN 0 DC 1 AC 1\n"
           "RBX IN B 10K\n"
           "RCX VCC C 2K\n"
           "REX E 0 100\n"
           "Q1 C B E QM\n"
           ".MODEL QM NPN IS=1e-15 BF=120 BR=2 VAF=60 RB=50 RC=10 RE=1 CJE=1p CJC=0.5p TF=0.3n " +
           inCard + "\n";
}

// The diffusion charge divided by qb moves with Vbc as well, through VAF, VAR and IKF, and
// through VTF; both bipolar plug-ins against the same ngspice card.
TEST_F(SmallSignal, CommonEmitterGainAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    for (const char *level : {"", "LEVEL=BJTST "})
        for (const char *card : {"", "VAR=20 IKF=10m XTF=2 VTF=3 ITF=1m"}) {
            SCOPED_TRACE(std::string(level) + card);
            ASSERT_EQ(
                run("ce",
                    commonEmitter(std::string(level) + card) + ".AC DEC 10 1 10G\n.PRINT AC V(C)\n",
                    "-a"),
                0)
                << mOutput;
            expectAcAsNgspice(readWaves(file("ce.amf")), "V(C)",
                              ngspiceData(commonEmitter(card) + ngspice::matchedTemperature(),
                                          "ac dec 10 1 10G", "v(c)"),
                              1e-3);
        }
}

TEST_F(SmallSignal, CommonEmitterNoiseAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string card = "KF=1e-15 AF=1.1";
    for (const char *level : {"", "LEVEL=BJTST "}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(
            run("ce", commonEmitter(level + card) + ".AC DEC 10 1 1G\n.NOISE V(C) VIN 10\n", "-n"),
            0)
            << mOutput;
        expectNoiseAsNgspice(readWaves(file("ce.nmf")),
                             ngspiceData(commonEmitter(card) + ngspice::matchedTemperature(),
                                         "noise v(c) vin dec 10 1 1G\nsetplot noise1",
                                         "onoise_spectrum inoise_spectrum"));
    }
}

// An NPN at 0.7 V with a collector load and nothing else: the supply carries the small-signal
// collector current gm = IC / Vt, and the only shot noise at the output is the collector's,
// 2q IC through the load (the base is held by its source).
TEST_F(SmallSignal, NpnTransconductanceAndCollectorShotNoise) {
    const std::string circuit = "* NPN with a collector load\n"
                                "VB B 0 DC 0.7 AC 1\n"
                                "VCC VCC 0 5\n"
                                "RL VCC C 1k\n"
                                "Q1 C B 0 QN\n"
                                ".MODEL QN NPN IS=1e-16 BF=100\n"
                                ".AC DEC 1 1 1k\n";
    constexpr double kQ = 1.6021918e-19;
    constexpr double kVt = 1.3806226e-23 * kKelvin / kQ;
    const double ic = 1e-16 * std::expm1(0.7 / kVt);
    const double gm = ic / kVt;
    ASSERT_EQ(run("npn", circuit + ".PRINT AC I(VCC) V(C)\n", "-a"), 0) << mOutput;
    T_Waves ac = readWaves(file("npn.amf"));
    for (const std::vector<Complex> &row : ac.mRows) {
        EXPECT_NEAR(std::abs(row[ac.column("I(VCC)")] + gm), 0.0, 1e-5 * gm);
        EXPECT_NEAR(std::abs(row[ac.column("V(C)")] + gm * 1e3), 0.0, 1e-5 * gm * 1e3);
    }
    ASSERT_EQ(run("npn", circuit + ".NOISE V(C) VB 1\n", "-n"), 0) << mOutput;
    T_Waves noise = readWaves(file("npn.nmf"));
    for (const std::vector<Complex> &row : noise.mRows) {
        // The load carries the collector current's noise as a voltage of RL times it.
        double shot = std::pow(row[noise.column("OSHN")].real() / 1e3, 2);
        EXPECT_NEAR(shot, 2.0 * kQ * ic, 1e-5 * 2.0 * kQ * ic);
        double input = std::pow(row[noise.column("ISHN")].real() * gm, 2);
        EXPECT_NEAR(input, 2.0 * kQ * ic, 1e-5 * 2.0 * kQ * ic);
        EXPECT_NEAR(std::pow(row[noise.column("OTHN")].real(), 2), kFourK * kKelvin * 1e3,
                    1e-7 * kFourK * kKelvin * 1e3);
    }
}

// A JFET amplifier with series resistors and flicker noise.
TEST_F(SmallSignal, JfetStageAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    const std::string circuit = "* JFET common-source stage\n"
                                "VDD VDD 0 10\n"
                                "VG IN 0 DC -1 AC 1\n"
                                "RG IN G 1k\n"
                                "RD VDD D 20k\n"
                                "J1 D G 0 JN\n"
                                ".MODEL JN NJF VTO=-2 BETA=1e-4 LAMBDA=0.01 RD=100 RS=50 CGS=2p "
                                "CGD=1p KF=1e-16 AF=1.2\n";
    ASSERT_EQ(run("jfet", circuit + ".AC DEC 10 1 1G\n.PRINT AC V(D)\n", "-a"), 0) << mOutput;
    expectAcAsNgspice(
        readWaves(file("jfet.amf")), "V(D)",
        ngspiceData(circuit + ngspice::matchedTemperature(), "ac dec 10 1 1G", "v(d)"), 1e-3);
    ASSERT_EQ(run("jfet", circuit + ".AC DEC 10 1 1G\n.NOISE V(D) VG 10\n", "-n"), 0) << mOutput;
    expectNoiseAsNgspice(readWaves(file("jfet.nmf")),
                         ngspiceData(circuit + ngspice::matchedTemperature(),
                                     "noise v(d) vg dec 10 1 1G\nsetplot noise1",
                                     "onoise_spectrum inoise_spectrum"));
}

TEST_F(SmallSignal, Spice3ExportsOfBothMasterFilesAreReadByNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    ASSERT_EQ(run("rc",
                  std::string(kRcLowPass) + ".AC DEC 10 1 1k\n.PRINT AC V(OUT)\n"
                                            ".OPTIONS RAWBIN\n",
                  "-a"),
              0)
        << mOutput;
    T_Waves ac = readWaves(file("rc.amf"));
    auto printed = ngspice::printRows(file("rc.raw"), "print real(V(OUT)) imag(V(OUT))");
    ASSERT_EQ(printed.size(), ac.mX.size());
    int32_t out = ac.column("V(OUT)");
    for (size_t i = 0; i < printed.size(); i++) {
        // Printing functions of vectors leaves the scale out.
        ASSERT_EQ(printed[i].size(), 2u);
        EXPECT_NEAR(printed[i][0], ac.mRows[i][out].real(), 1e-12);
        EXPECT_NEAR(printed[i][1], ac.mRows[i][out].imag(), 1e-12);
    }

    ASSERT_EQ(run("divider",
                  "* resistor divider\nV1 IN 0 DC 1\nR1 IN OUT 1k\nR2 OUT 0 3k\n"
                  ".AC DEC 10 1 1k\n.NOISE V(OUT) V1 10\n.OPTIONS SPI3BIN\n",
                  "-n"),
              0)
        << mOutput;
    T_Waves noise = readWaves(file("divider.nmf"));
    printed = ngspice::printRows(file("divider.spi3"), "print ONOISE INOISE");
    ASSERT_EQ(printed.size(), noise.mX.size());
    for (size_t i = 0; i < printed.size(); i++) {
        ASSERT_EQ(printed[i].size(), 2u);
        double onoise = noise.mRows[i][noise.column("ONOISE")].real();
        double inoise = noise.mRows[i][noise.column("INOISE")].real();
        EXPECT_NEAR(printed[i][0], onoise, 1e-14 * onoise);
        EXPECT_NEAR(printed[i][1], inoise, 1e-14 * inoise);
    }
}

// The small-signal gain of a controlled source is the derivative of its law at the bias point:
// 1 + 2 * 0.5 V(1) for E1, -(1m + 2m V(1)) 1k for G2, 8 V(1) for the formula of E3, at V(1) = 1.
// E1's AC current is its branch's, which the load of 1k fixes; G5's that of its formula, 2 mA.
TEST_F(SmallSignal, ControlledSourcesTakeTheSlopeOfTheirLaw) {
    const std::string circuit = "* controlled sources at V(1) = 1\n"
                                "V1 1 0 DC 1 AC 1\n"
                                "E1 2 0 POLY(1) 1 0 0 1 0.5\n"
                                "RE1 2 0 1k\n"
                                "G2 3 0 POLY(1) 1 0 0 1m 1m\n"
                                "RG2 3 0 1k\n"
                                "E3 4 0 VALUE={V(1)*V(1)*4}\n"
                                "RE3 4 0 1k\n"
                                "G5 5 0 CUR={V(1)*V(1)*1m}\n"
                                "RG5 5 0 1k\n";
    ASSERT_EQ(run("controlled", circuit + ".AC LIN 1 1k 1k\n.PRINT AC V(2) V(3) V(4) I(E1) I(G5)\n",
                  "-a"),
              0)
        << mOutput;
    std::string op = readFile(file("controlled.op"));
    EXPECT_NEAR(nodeVoltage(op, "2"), 1.5, 1e-9) << op;
    EXPECT_NEAR(nodeVoltage(op, "3"), -2.0, 1e-9) << op;
    EXPECT_NEAR(nodeVoltage(op, "4"), 4.0, 1e-6) << op;
    T_Waves waves = readWaves(file("controlled.amf"));
    ASSERT_EQ(waves.mRows.size(), 1u);
    const std::vector<Complex> &row = waves.mRows[0];
    EXPECT_NEAR(std::abs(row[waves.column("V(2)")] - 2.0), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(row[waves.column("V(3)")] + 3.0), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(row[waves.column("V(4)")] - 8.0), 0.0, 1e-5);
    EXPECT_NEAR(std::abs(row[waves.column("I(E1)")] + 2e-3), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(row[waves.column("I(G5)")] - 2e-3), 0.0, 1e-8);
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    for (const char *node : {"V(2)", "V(3)", "V(4)"}) {
        std::string vector = node;
        vector[0] = 'v';
        expectAcAsNgspice(waves, node, ngspiceData(circuit, "ac lin 1 1k 1k", vector), 1e-5);
    }
}

} // namespace
