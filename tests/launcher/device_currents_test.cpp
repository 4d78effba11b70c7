// Every device current an output name prints, for every device kind, run by the launcher in
// the power-up, the DC sweep, the small-signal, the noise and the transient analysis: each
// equals the current through a series source or the sum of the currents at its node, and the
// transistor and diode currents equal ngspice's device currents, over the sweep and at the
// operating point, where ngspice has the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <string>
#include <vector>

#include "result_file.h"
#include "run.h"
#include "support/ngspice.h"

namespace {

// A current and what Kirchhoff says it is: the sum of the terms, each an output name, negated
// by a leading '-'. No terms: nothing flows.
struct T_Balance {
    const char *mCurrent;
    std::vector<const char *> mTerms;
};

// One of our currents and ngspice's name for it.
struct T_Counterpart {
    const char *mOurs;
    const char *mTheirs;
};

struct T_DeviceCase {
    const char *mName;
    // The devices and sources; every source that drives the device has an AC part and a sine
    // of 1 MHz, so that its charges carry current in the small-signal and transient runs.
    std::string mCircuit;
    const char *mSweep; // the .DC arguments
    std::vector<T_Balance> mBalances;
    std::vector<T_Counterpart> mNgspice;
};

// The measuring frame of a MOS transistor: a source on every terminal, the bulk reverse biased.
const std::string kMosFrame = "VD D 0 DC 2 AC 0.5\nVG G 0 DC 1.5 AC 1 SIN(1.5 0.2 1MEG)\n"
                              "VS S 0 0\nVB B 0 -0.5\nM1 D G S B NM W=10u L=2u\n";
const std::vector<T_Balance> kMosBalances = {{"ID(M1)", {"-I(VD)"}},
                                             {"IG(M1)", {"-I(VG)"}},
                                             {"IS(M1)", {"-I(VS)"}},
                                             {"IB(M1)", {"-I(VB)"}},
                                             {"IE(M1)", {}}};
const std::vector<T_Counterpart> kMosNgspice = {{"ID(M1)", "@m1[id]"}, {"IS(M1)", "@m1[is]"}};

std::string mos(const char *inCard) {
    return kMosFrame + ".MODEL NM NMOS " + inCard + "\n";
}

const std::string kBipolarFrame = "VC C 0 DC 3\nVB B 0 DC 0.7 AC 1 SIN(0.7 0.01 1MEG)\n"
                                  "VE E 0 0\nVS S 0 -1\nQ1 C B E S QN\n";
const std::vector<T_Balance> kBipolarBalances = {
    {"IC(Q1)", {"-I(VC)"}}, {"IB(Q1)", {"-I(VB)"}}, {"IE(Q1)", {"-I(VE)"}}, {"IS(Q1)", {"-I(VS)"}}};

const std::string kJfetFrame = "VD D 0 DC 5\nVG G 0 DC -0.5 AC 1 SIN(-0.5 0.2 1MEG)\nVS S 0 0\n"
                               "J1 D G S JN\n";
const std::vector<T_Balance> kJfetBalances = {
    {"ID(J1)", {"-I(VD)"}}, {"IG(J1)", {"-I(VG)"}}, {"IS(J1)", {"-I(VS)"}}};

const std::string kDiodeFrame = "V1 A 0 DC 0.7 AC 1 SIN(0.7 0.05 1MEG)\nD1 A K DM\nVK K 0 0\n";
const std::vector<T_Balance> kDiodeBalances = {
    {"I(D1)", {"-I(V1)"}}, {"IA(D1)", {"-I(V1)"}}, {"IK(D1)", {"-I(VK)"}}};

const std::string kPassiveSource = "V1 A 0 DC 1 AC 1 SIN(1 0.5 1MEG)\n";

const T_DeviceCase kCases[] = {
    {"Diode",
     kDiodeFrame + ".MODEL DM D IS=1e-14 RS=10 CJO=2p TT=5n\n",
     "V1 0.5 0.75 0.125",
     kDiodeBalances,
     {{"I(D1)", "@d1[id]"}}},
    {"TunnellingDiode",
     "V1 A 0 DC 5 AC 1 SIN(5 0.5 1MEG)\nD1 A K DF\nVK K 0 0\n.MODEL DF D LEVEL=2 AREA=1e-12\n",
     "V1 4 5 0.5",
     kDiodeBalances,
     {}},
    {"DiodeWrapper",
     kDiodeFrame + ".MODEL DM D LEVEL=DNOISE SUBLEVEL=1 GNOISE=1 IS=1e-14 RS=2 CJO=2p\n",
     "V1 0.5 0.75 0.125",
     kDiodeBalances,
     {}},
    {"Bipolar",
     kBipolarFrame + ".MODEL QN NPN IS=1e-16 BF=100 VAF=50 RB=100 RC=10 RE=1 CJE=1p CJC=0.5p "
                     "CJS=0.3p TF=0.3n\n",
     "VB 0.5 0.75 0.125",
     kBipolarBalances,
     {{"IC(Q1)", "@q1[ic]"}, {"IB(Q1)", "@q1[ib]"}, {"IE(Q1)", "@q1[ie]"}}},
    {"BipolarPnp",
     "VC C 0 DC -3\nVB B 0 DC -0.7 AC 1 SIN(-0.7 0.01 1MEG)\nVE E 0 0\nVS S 0 1\nQ1 C B E S QN\n"
     ".MODEL QN PNP IS=1e-16 BF=100 VAF=50 RB=100 RC=10 RE=1 CJE=1p CJC=0.5p CJS=0.3p TF=0.3n\n",
     "VB -0.75 -0.5 0.125",
     kBipolarBalances,
     {{"IC(Q1)", "@q1[ic]"}, {"IB(Q1)", "@q1[ib]"}, {"IE(Q1)", "@q1[ie]"}}},
    {"BipolarSt",
     kBipolarFrame + ".MODEL QN NPN LEVEL=BJTST IS=1e-16 BF=100 VAF=50\n",
     "VB 0.5 0.75 0.125",
     kBipolarBalances,
     {}},
    {"BipolarWrapper",
     kBipolarFrame + ".MODEL QN NPN LEVEL=QNOISE SUBLEVEL=1 SIGMAI=0.01 IS=1e-15 BF=120 BR=2 "
                     "VAF=60 RB=50 RC=10 RE=1 CJE=1p CJC=0.5p CJS=0.3p TF=0.3n\n",
     "VB 0.5 0.75 0.125",
     kBipolarBalances,
     {}},
    {"Jfet",
     kJfetFrame + ".MODEL JN NJF VTO=-2 BETA=1e-4 LAMBDA=0.01 RD=10 RS=10 CGS=1p CGD=0.5p "
                  "IS=1e-14\n",
     "VD 0 5 2.5",
     kJfetBalances,
     {{"ID(J1)", "@j1[id]"}, {"IS(J1)", "@j1[is]"}}},
    {"JfetWrapper",
     kJfetFrame + ".MODEL JN NJF LEVEL=JNOISE SUBLEVEL=1 GNOISE=1 VTO=-2 BETA=1e-4 LAMBDA=0.01 "
                  "CGS=1p CGD=0.5p\n",
     "VD 0 5 2.5",
     kJfetBalances,
     {}},
    {"MosLevel1",
     mos("LEVEL=1 VTO=0.7 KP=20u GAMMA=0.4 PHI=0.6 LAMBDA=0.02 RD=10 RS=10 CGSO=3e-10 "
         "CGDO=3e-10 CGBO=1e-10 CJ=1e-4 CJSW=1e-10"),
     "VD 0 2 1", kMosBalances, kMosNgspice},
    // ngspice gives a p-channel transistor's drain current the sign of an n-channel one's.
    {"MosLevel1Pmos",
     "VD D 0 DC -2 AC 0.5\nVG G 0 DC -1.5 AC 1 SIN(-1.5 0.2 1MEG)\nVS S 0 0\nVB B 0 0.5\n"
     "M1 D G S B PM W=10u L=2u\n.MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=20u GAMMA=0.4 PHI=0.6 "
     "LAMBDA=0.02 CGSO=3e-10 CGDO=3e-10 CJ=1e-4\n",
     "VD -2 0 1",
     kMosBalances,
     {}},
    {"MosLevel2",
     mos("LEVEL=2 VTO=0.7 KP=20u GAMMA=0.4 PHI=0.6 LAMBDA=0.02 TOX=2e-8 CGSO=3e-10 CGDO=3e-10 "
         "CJ=1e-4"),
     "VD 0 2 1", kMosBalances, kMosNgspice},
    // Without the mobility and short-channel terms, which ngspice's level 3 writes otherwise.
    {"MosLevel3",
     mos("LEVEL=3 VTO=0.7 KP=20u GAMMA=0.4 PHI=0.6 TOX=2e-8 THETA=0 ETA=0 KAPPA=0 CGSO=3e-10 "
         "CGDO=3e-10 CJ=1e-4"),
     "VD 0 2 1", kMosBalances, kMosNgspice},
    {"MosU52", mos("LEVEL=U52 VTO=0.7 KP=100u"), "VD 0 2 1", kMosBalances, {}},
    {"MosSt3",
     mos("LEVEL=ST3 VT0=0.7 K0=5e-5 RSH=100 CJS=1e-4 CJP=1e-10 REC=0.1u RECL=0.05u KB1=0.4"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    {"MosMm9",
     mos("LEVEL=MM9 COL=3e-10 CGBO=1e-10 ACM=2 LDIF=2u CJ=1e-4 CJSW=1e-10"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    {"MosEkv",
     mos("LEVEL=EKV CGSO=3e-10 CGBO=1e-10 CJ=1e-4 CJSW=1e-10"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    {"MosAms",
     mos("LEVEL=AMS VTO=0.7 KP=2e-4 VMAX=1e5 UTRA=0.5 CGSO=3e-10 CGBO=1e-10 CJ=1e-4 CJSW=1e-10"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    {"MosAcm",
     mos("LEVEL=ACM TOX=4e-8 CGSO=3e-10 CJ=1e-4 CJSW=1e-10"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    {"MosSwitch", mos("LEVEL=SWITCH VTO=1 RON=1k TRW=0.5"), "VD 0 2 1", kMosBalances, {}},
    // No small-signal part: in AC every current, its sources' included, is 0.
    {"MosRelaxation", mos("LEVEL=RELAX VTO=0.7 KP=20u"), "VD 0 2 1", kMosBalances, {}},
    {"MosWrapper",
     mos("LEVEL=MNOISE SUBLEVEL=1 SIGMAV=5e-8 VTO=0.7 KP=50u LAMBDA=0.02 CGSO=3e-10"),
     "VD 0 2 1",
     kMosBalances,
     {}},
    // A transistor with a fifth node: nothing flows into it.
    {"MosFifthNode",
     "VD D 0 DC 2 AC 0.5\nVG G 0 DC 1.5 AC 1 SIN(1.5 0.2 1MEG)\nVE X 0 1\n"
     "M1 D G 0 0 X NM W=10u L=2u\n.MODEL NM NMOS VTO=0.7 KP=20u\n",
     "VD 0 2 1",
     {{"ID(M1)", {"-I(VD)"}}, {"IE(M1)", {"-I(VE)"}}},
     {}},
    {"Passives",
     kPassiveSource + "R1 A B 1k\nVB B 0 0\nC1 A C 100p\nVC C 0 0\nR2 A L 100\nL1 L M 10u\n"
                      "VM M 0 0\nI1 A 0 DC 1m AC 0.5m SIN(1m 0.2m 1MEG)\n",
     "V1 0 1 0.5",
     {{"I(R1)", {"I(VB)"}},
      {"IR(R1)", {"I(VB)"}},
      {"I(C1)", {"I(VC)"}},
      {"I(L1)", {"I(VM)"}},
      {"I(I1)", {"-I(V1)", "-I(R1)", "-I(C1)", "-I(R2)"}}},
     {}},
    {"PassiveWrappers",
     kPassiveSource + "R1 A B RW 1k\nVB B 0 0\nC1 A C CW 100p\nVC C 0 0\n"
                      ".MODEL RW R LEVEL=RNOISE SUBLEVEL=DEFAULT SIGMAR=0.01 GNOISE=1\n"
                      ".MODEL CW C LEVEL=CNOISE SUBLEVEL=DEFAULT SIGMAC=0.01\n",
     "V1 0 1 0.5",
     {{"I(R1)", {"I(VB)"}}, {"I(C1)", {"I(VC)"}}},
     {}},
    {"ControlledSources",
     "V1 1 0 DC 0.5 AC 1 SIN(0.5 0.1 1MEG)\nE1 2 0 1 0 10\nRE1 2 0 1k\nG1 3 0 1 0 1m\n"
     "RG1 3 0 1k\nR4 1 7 1k\nVSENSE 7 0 0\nH1 8 0 VSENSE 100\nRH1 8 0 1k\nF1 9 0 VSENSE 2\n"
     "RF1 9 0 1k\nE2 10 0 OPAMP 1 11\nR10 10 11 1k\nR11 11 0 1k\n",
     "V1 0 1 0.5",
     {{"I(E1)", {"-I(RE1)"}},
      {"I(G1)", {"-I(RG1)"}},
      {"I(H1)", {"-I(RH1)"}},
      {"I(F1)", {"-I(RF1)"}},
      {"I(E2)", {"-I(R10)"}}},
     {}},
    {"CoupledInductors",
     kPassiveSource + "R1 A P 10\nL1 P 0 10u\nL2 N 0 10u\nR2 N Q 50\nVQ Q 0 0\nK1 L1 L2 0.9\n",
     "V1 0 1 0.5",
     {{"I(L1)", {"I(R1)"}}, {"I(L2)", {"-I(VQ)"}}},
     {}},
    {"Transformer",
     "V1 IN 0 DC 5 AC 1 SIN(5 1 1MEG)\nE1 OUT 0 TRANSFORMER IN 0 10\nR1 OUT Q 1k\nVQ Q 0 0\n",
     "V1 0 5 2.5",
     {{"I(E1)", {"-I(VQ)"}}},
     {}},
    {"ControlledCapacitorAndResistor",
     kPassiveSource + "VC CTL 0 2\nG1 A B VCCAP CTL 0 1p\nVB B 0 0\nG2 A D VCR CTL 0 1k\n"
                      "VD D 0 0\n",
     "V1 0 1 0.5",
     {{"I(G1)", {"I(VB)"}}, {"I(G2)", {"I(VD)"}}},
     {}},
    // The block's output current flows in the branch of its internal source.
    {"Laplace",
     "V1 IN 0 DC 1 AC 1 SIN(1 0.5 1MEG)\nS1 OUT 0 IN 0 A0=1 B0=1 B1=1e-7\nR1 OUT M 1k\n"
     "VM M 0 0\n",
     "V1 0 1 0.5",
     {{"I(V$S1)", {"-I(VM)"}}, {"I(R1)", {"I(VM)"}}},
     {}},
    {"ZLineModule",
     ".LIB \"$KORVA_ROOT/lib/cmodules\"\n" + kPassiveSource +
         "V2 B 0 0\nZ1 IN( A B ) OUT( A/I B/I ) PAR( 1K ) AMOD_RESISTOR\nR1 A C 1k\nVC C 0 0\n",
     "V1 0 1 0.5",
     {{"I(V2)", {"-I(V1)", "-I(R1)"}}, {"I(R1)", {"I(VC)"}}},
     {}},
};

void PrintTo(const T_DeviceCase &inCase, std::ostream *ioStream) {
    *ioStream << inCase.mName;
}

std::string caseName(const testing::TestParamInfo<T_DeviceCase> &inInfo) {
    return inInfo.param.mName;
}

// Every output name of the case's balances, each once.
std::vector<std::string> outputNames(const T_DeviceCase &inCase) {
    std::vector<std::string> names;
    auto add = [&](const char *inName) {
        std::string name = inName[0] == '-' ? inName + 1 : inName;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const T_Balance &balance : inCase.mBalances) {
        add(balance.mCurrent);
        for (const char *term : balance.mTerms)
            add(term);
    }
    return names;
}

// The noise window takes currents through formulas, whose electrical references are V, I and
// the transistor terminals' IB, IC, ID, IE, IG and IS of a plain device name.
bool formulaCurrent(const std::string &inName) {
    std::string function = inName.substr(0, inName.find('('));
    for (const char *known : {"I", "IB", "IC", "ID", "IE", "IG", "IS"})
        if (function == known)
            return inName.find('$') == std::string::npos;
    return false;
}

bool formulaBalance(const T_Balance &inBalance) {
    auto name = [](const char *inTerm) {
        return std::string(inTerm[0] == '-' ? inTerm + 1 : inTerm);
    };
    return formulaCurrent(name(inBalance.mCurrent)) &&
           std::all_of(inBalance.mTerms.begin(), inBalance.mTerms.end(),
                       [&](const char *inTerm) { return formulaCurrent(name(inTerm)); });
}

// The noise traces of the output names: a formula "Nk" for the k-th name that a formula reads,
// none for the others.
std::string noiseTraces(const std::vector<std::string> &inNames) {
    std::string traces;
    for (size_t k = 0; k < inNames.size(); k++)
        if (formulaCurrent(inNames[k]))
            traces += " {N" + std::to_string(k) + "=" + inNames[k] + "}";
    return traces;
}

// The analysis of the noise window needs an output and an input: a source and its load of
// their own, away from the device.
const char *const kNoiseProbe = "VNZ NZ 0 DC 0 AC 1\nRNZ NZ 0 1k\n.NOISE V(NZ) VNZ 10\n";

// Within 1e-6 of the larger value; the picoamperes of the minimum conductances that the
// device currents leave out lie below the floor.
bool agree(std::complex<double> inOne, std::complex<double> inOther) {
    return std::abs(inOne - inOther) <= 1e-6 * std::max(std::abs(inOne), std::abs(inOther)) + 1e-11;
}

class DeviceCurrents : public CircuitTest, public testing::WithParamInterface<T_DeviceCase> {
protected:
    // The columns of a result file by output name: real rows, or complex ones.
    using T_Columns = std::vector<std::vector<std::complex<double>>>;

    // In the noise file a name is the formula that reads it, and a name no formula reads has
    // no column.
    T_Columns columns(const char *inExtension, bool inComplex, bool inNoise) const {
        std::string path = mDirectory + "/circuit." + inExtension;
        std::vector<std::string> names = outputNames(GetParam());
        T_Columns result;
        for (size_t k = 0; k < names.size(); k++) {
            std::vector<std::complex<double>> values;
            if (inNoise && !formulaCurrent(names[k])) {
                result.emplace_back();
                continue;
            }
            std::string name = inNoise ? "N" + std::to_string(k) : names[k];
            if (inComplex) {
                for (const T_ComplexRow &row : readComplexColumn(path, name.c_str()))
                    values.emplace_back(row.real, row.imaginary);
            } else {
                for (const T_Row &row : readColumn(path, name.c_str()))
                    values.emplace_back(row.value);
            }
            result.push_back(values);
        }
        return result;
    }

    std::vector<std::complex<double>> column(const T_Columns &inColumns, const char *inName) const {
        std::vector<std::string> names = outputNames(GetParam());
        size_t index =
            std::find(names.begin(), names.end(), inName[0] == '-' ? inName + 1 : inName) -
            names.begin();
        std::vector<std::complex<double>> values = inColumns.at(index);
        if (inName[0] == '-')
            for (std::complex<double> &value : values)
                value = -value;
        return values;
    }
};

TEST_P(DeviceCurrents, EqualTheCurrentsAroundThemInEveryAnalysis) {
    const T_DeviceCase &c = GetParam();
    std::vector<std::string> names = outputNames(c);
    std::string printed;
    for (const std::string &name : names)
        printed += " " + name;
    std::string netlist =
        write("circuit.cir",
              std::string("* ") + c.mName + "\n" + c.mCircuit + kNoiseProbe + ".DC " + c.mSweep +
                  "\n.AC DEC 2 1k 100MEG\n.TRAN 20n 2u\n.POWERUP 0.1u 1u\n" + ".PRINT POWERUP" +
                  printed + "\n.PRINT DC" + printed + "\n.PRINT AC" + printed + "\n.PRINT TRAN" +
                  printed + "\n.TRACE NOISE" + noiseTraces(names) + "\n.END\n");
    T_Run run = runLauncher(mDirectory, {"-b", "-p", "-d", "-a", "-n", "-t", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const struct {
        const char *mExtension;
        bool mComplex;
        bool mNoise;
    } analyses[] = {{"omf", false, false},
                    {"dmf", false, false},
                    {"amf", true, false},
                    {"nmf", false, true},
                    {"tmf", false, false}};
    for (const auto &analysis : analyses) {
        SCOPED_TRACE(analysis.mExtension);
        T_Columns all = columns(analysis.mExtension, analysis.mComplex, analysis.mNoise);
        for (const T_Balance &balance : c.mBalances) {
            if (analysis.mNoise && !formulaBalance(balance))
                continue;
            SCOPED_TRACE(balance.mCurrent);
            std::vector<std::complex<double>> current = column(all, balance.mCurrent);
            ASSERT_FALSE(current.empty());
            for (size_t row = 0; row < current.size(); row++) {
                std::complex<double> sum = 0.0;
                for (const char *term : balance.mTerms)
                    sum += column(all, term).at(row);
                EXPECT_TRUE(agree(current[row], sum))
                    << "row " << row << ": " << current[row] << " against " << sum;
            }
        }
    }
}

// ngspice's device currents over the DC sweep, at our thermal voltage and converged far below
// its default tolerances.
class NgspiceDeviceCurrents : public DeviceCurrents {};

TEST_P(NgspiceDeviceCurrents, AgreeWithNgspice) {
    const T_DeviceCase &c = GetParam();
    if (!ngspice::present()) {
        GTEST_SKIP() << "ngspice is not installed";
    }
    std::string ours;
    std::string saves;
    std::string prints;
    for (const T_Counterpart &counterpart : c.mNgspice) {
        ours += std::string(" ") + counterpart.mOurs;
        saves += std::string(" ") + counterpart.mTheirs;
        prints += std::string("print ") + counterpart.mTheirs + "\n";
    }
    std::string netlist =
        write("circuit.cir", std::string("* ") + c.mName + "\n" + c.mCircuit + ".DC " + c.mSweep +
                                 "\n.PRINT DC" + ours + "\n.END\n");
    T_Run run = runLauncher(mDirectory, {"-b", "-d", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string output = ngspice::runDeck(
        std::string("* ") + c.mName + "\n" + c.mCircuit + ngspice::matchedTemperature() +
        ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n"
        ".control\nset numdgt=12\nsave" +
        saves + "\ndc " + c.mSweep + "\n" + prints + ".endc\n.end\n");
    std::vector<std::vector<double>> reference = ngspice::rows(output);
    for (size_t k = 0; k < c.mNgspice.size(); k++) {
        SCOPED_TRACE(c.mNgspice[k].mOurs);
        std::vector<T_Row> rows = readColumn(mDirectory + "/circuit.dmf", c.mNgspice[k].mOurs);
        ASSERT_EQ(reference.size(), rows.size() * c.mNgspice.size()) << output;
        for (size_t i = 0; i < rows.size(); i++) {
            const std::vector<double> &theirs = reference[k * rows.size() + i];
            ASSERT_EQ(theirs.size(), 2u) << output;
            EXPECT_EQ(theirs[0], rows[i].time);
            // ngspice runs with a negligible gmin.
            EXPECT_NEAR(rows[i].value, theirs[1], 1e-5 * std::fabs(theirs[1]) + 1e-11)
                << "at " << rows[i].time;
        }
    }
}

// At the operating point, where the noise analysis reads them: ngspice's currents after "op".
TEST_P(NgspiceDeviceCurrents, AgreeWithNgspiceAtTheOperatingPoint) {
    const T_DeviceCase &c = GetParam();
    if (!ngspice::present()) {
        GTEST_SKIP() << "ngspice is not installed";
    }
    std::vector<std::string> ours;
    std::string saves;
    std::string prints;
    for (const T_Counterpart &counterpart : c.mNgspice) {
        ours.push_back(counterpart.mOurs);
        saves += std::string(" ") + counterpart.mTheirs;
        prints += std::string("print ") + counterpart.mTheirs + "\n";
    }
    std::string netlist =
        write("circuit.cir", std::string("* ") + c.mName + "\n" + c.mCircuit + kNoiseProbe +
                                 ".AC DEC 1 1k 10k\n.TRACE NOISE" + noiseTraces(ours) + "\n.END\n");
    T_Run run = runLauncher(mDirectory, {"-b", "-n", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::string output = ngspice::runDeck(std::string("* ") + c.mName + "\n" + c.mCircuit +
                                          ngspice::matchedTemperature() +
                                          ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n"
                                          ".control\nset numdgt=12\nsave" +
                                          saves + "\nop\n" + prints + ".endc\n.end\n");
    for (size_t k = 0; k < ours.size(); k++) {
        SCOPED_TRACE(ours[k]);
        double theirs = ngspice::scalar(output, c.mNgspice[k].mTheirs);
        ASSERT_FALSE(std::isnan(theirs)) << output;
        std::vector<T_Row> rows =
            readColumn(mDirectory + "/circuit.nmf", ("N" + std::to_string(k)).c_str());
        ASSERT_FALSE(rows.empty());
        for (const T_Row &row : rows)
            EXPECT_NEAR(row.value, theirs, 1e-5 * std::fabs(theirs) + 1e-11) << "at " << row.time;
    }
}

// The cases of devices that ngspice has too.
std::vector<T_DeviceCase> ngspiceCases() {
    std::vector<T_DeviceCase> cases;
    std::copy_if(std::begin(kCases), std::end(kCases), std::back_inserter(cases),
                 [](const T_DeviceCase &inCase) { return !inCase.mNgspice.empty(); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceKind, DeviceCurrents, testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(EveryDeviceKind, NgspiceDeviceCurrents, testing::ValuesIn(ngspiceCases()),
                         caseName);

} // namespace
