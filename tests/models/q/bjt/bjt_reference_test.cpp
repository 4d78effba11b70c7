// The BJT against ngspice's Gummel-Poon transistor on the same cards: one device held at
// fixed biases, and a common-emitter stage solved at its operating point and in small signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "models/junction_fixture.h"
#include "models/nodal_solver.h"
#include "models/q/bipolar_reference.h"
#include "support/ngspice.h"

namespace {

using driver::Params;

using Card = driver::ReferenceCard;
using ngspice::matchedTemperature;

const Card kFullCard = {
    {{"IS", 2e-16}, {"BF", 150.0},  {"BR", 3.0},   {"NF", 1.02},   {"NR", 1.05},
     {"VAF", 60.0}, {"VAR", 8.0},   {"IKF", 5e-3}, {"IKR", 1e-3},  {"ISE", 5e-15},
     {"NE", 1.6},   {"ISC", 1e-14}, {"NC", 1.9},   {"CJE", 2e-12}, {"VJE", 0.8},
     {"MJE", 0.35}, {"CJC", 1e-12}, {"VJC", 0.7},  {"MJC", 0.4},   {"TF", 3e-10},
     {"XTF", 2.0},  {"VTF", 4.0},   {"ITF", 2e-2}, {"TR", 5e-9},   {"FC", 0.6}}};

double relative(double inValue, double inReference) {
    return std::fabs(inValue - inReference) / std::fmax(std::fabs(inReference), 1e-300);
}

class BjtReference : public driver::JunctionTest {
protected:
    BjtReference() : JunctionTest("Q", "default") {}

    void SetUp() override {
        JunctionTest::SetUp();
        if (!ngspice::present())
            GTEST_SKIP() << "ngspice is not installed";
    }
};

// Currents, small-signal conductances and capacitances of one device at fixed terminal
// voltages, in every region.
TEST_F(BjtReference, DeviceAtFixedBiases) {
    const driver::BipolarBias biases[] = {
        {"forward active", 1, 3.0, 0.72, 0.0},        {"high injection", 1, 2.0, 0.86, 0.0},
        {"saturation", 1, 0.15, 0.78, 0.0},           {"reverse active", 1, 0.0, 0.7, 2.5},
        {"low current", 1, 5.0, 0.45, 0.0},           {"depletion beyond FC VJ", 1, 0.5, 0.6, 0.0},
        {"PNP forward active", -1, -3.0, -0.74, 0.0},
    };
    for (const driver::BipolarBias &bias : biases) {
        SCOPED_TRACE(bias.mWhat);
        T_DeviceInstance *q = create(model(kFullCard.params(), bias.mPolarity), Params(),
                                     std::array<int32_t, 4>{1, 2, 3, 0});
        ASSERT_NE(q, nullptr);
        std::vector<double> v = {0.0, bias.mC, bias.mB, bias.mE};
        ops().mCurrent(q, v.data());
        std::vector<double> reference = driver::ngspiceBipolar(kFullCard, bias);
        ASSERT_EQ(reference.size(), std::size(driver::kBipolarVariables));
        for (size_t i = 0; i < reference.size(); i++) {
            double ours = variable(q, driver::kBipolarVariables[i]);
            // Where a diode is off ours is exactly 0 and ngspice's a few 1e-19.
            EXPECT_NEAR(ours, reference[i], std::fabs(reference[i]) * 1e-6 + 1e-17)
                << driver::kBipolarVariables[i] << ": ours " << ours << ", ngspice "
                << reference[i];
        }
    }
}

// A common-emitter stage: 10k from a 1 V source into the base, 2k from 5 V to the collector,
// 100 ohm from the emitter to ground, with the transistor's own RB, RE and RC.
const Card kStageCard = {{{"IS", 1e-15},
                          {"BF", 120.0},
                          {"RB", 50.0},
                          {"RE", 2.0},
                          {"RC", 10.0},
                          {"CJE", 1e-12},
                          {"CJC", 0.5e-12},
                          {"TF", 0.3e-9}}};
enum StageNode { VCC = 1, IN, B, C, E };
constexpr const char *kStageDeck = "* common emitter\nvcc vcc 0 5\nrbx in b 10k\nrcx vcc c 2k\n"
                                   "rex e 0 100\nq1 c b e qm\n.model qm npn";

class BjtStage : public BjtReference {
protected:
    // The nodes of a solver for the stage: those of the circuit so far and the transistor's
    // three internal nets, which the kernel numbers after them when they are new.
    static int32_t solverNodes() { return device::unknowns() + 3; }

    // The stage on the solver, at its operating point; the transistor.
    T_DeviceInstance *stage(const Card &inCard, driver::NodalSolver &ioSolver) {
        size_t first = mSeries->made().size();
        T_DeviceInstance *q =
            create(model(inCard.params()), Params(), std::array<int32_t, 4>{C, B, E, 0});
        EXPECT_NE(q, nullptr);
        if (q == nullptr || ops().mSMLink(q) != 1)
            return nullptr;
        ioSolver.add(ops(), q);
        const struct {
            const char *mName;
            int32_t mA, mB;
            double mOhms;
        } resistors[] = {{"RBX", IN, B, 10e3}, {"RCX", VCC, C, 2e3}, {"REX", E, 0, 100.0}};
        for (const auto &r : resistors)
            if (mSeries->create(r.mName, r.mA, r.mB, r.mOhms) == nullptr)
                return nullptr;
        for (size_t i = first; i < mSeries->made().size(); i++) {
            T_DeviceInstance *resistor = mSeries->made()[i].mInstance;
            if (mSeries->ops().mSMLink(resistor) != 1)
                return nullptr;
            ioSolver.add(mSeries->ops(), resistor);
        }
        ioSolver.hold(VCC, 5.0);
        ioSolver.hold(IN, 1.0, 1.0);
        EXPECT_TRUE(ioSolver.operatingPoint());
        return q;
    }
};

// The operating point and the gain agree closely; with an Early voltage ngspice also lets the
// transit charge follow the base-collector voltage (a transcapacitance), which these
// capacitances do not have, so the gains part with the frequency: 5e-5 at 10 kHz, 5e-4 at
// 100 kHz.
TEST_F(BjtStage, OperatingPointAndGain) {
    struct Case {
        const char *mWhat;
        Card mCard;
        double mFrequencies[2];
        double mGainTolerance;
    };
    Card withEarly = kStageCard;
    withEarly.mValues.push_back({"VAF", 60.0});
    const Case cases[] = {{"without an Early voltage", kStageCard, {1e6, 1e8}, 1e-6},
                          {"with an Early voltage", withEarly, {1e4, 1e5}, 1e-3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        driver::NodalSolver solver(solverNodes());
        T_DeviceInstance *q = stage(c.mCard, solver);
        ASSERT_NE(q, nullptr);

        char analyses[256];
        snprintf(analyses, sizeof analyses,
                 "ac lin 1 %g %g\nprint v(c)\nac lin 1 %g %g\nprint v(c)\n", c.mFrequencies[0],
                 c.mFrequencies[0], c.mFrequencies[1], c.mFrequencies[1]);
        auto printed = ngspice::printed(ngspice::runDeck(
            std::string(kStageDeck) + c.mCard.text() + "\nvin in 0 dc 1 ac 1\n" +
            matchedTemperature() +
            ".control\nset numdgt=15\nop\nprint v(b) v(c) v(e) @q1[ic] @q1[ib] @q1[gm]\n" +
            analyses + ".endc\n.end\n"));
        ASSERT_EQ(printed.size(), 8u);
        const double ours[] = {solver.voltage(B), solver.voltage(C), solver.voltage(E),
                               variable(q, "IC"), variable(q, "IB"), variable(q, "GM")};
        for (size_t i = 0; i < std::size(ours); i++)
            EXPECT_LT(relative(ours[i], printed[i].mValues.at(0)), 1e-6)
                << printed[i].mName << ": ours " << ours[i] << ", ngspice "
                << printed[i].mValues[0];
        for (size_t f = 0; f < 2; f++) {
            SCOPED_TRACE(c.mFrequencies[f]);
            std::complex<double> gain = solver.smallSignal(2.0 * M_PI * c.mFrequencies[f])[C];
            std::complex<double> reference(printed[6 + f].mValues.at(0),
                                           printed[6 + f].mValues.at(1));
            EXPECT_LT(std::abs(gain - reference) / std::abs(reference), c.mGainTolerance)
                << "ours " << gain << ", ngspice " << reference;
        }
    }
}

// A 50 mV step at the input, rising in 1 ns at 10 ns: the collector swings about 0.5 V, fast at
// first through the transit time and the emitter capacitance, then slowly as the collector
// capacitance charges through the gain. Every sampled collector voltage lies within 1 % of the
// swing from ngspice's, integrated by the trapezoidal rule on both sides.
TEST_F(BjtStage, StepResponse) {
    Card card = kStageCard;
    card.mValues.push_back({"VAF", 60.0});
    driver::NodalSolver solver(solverNodes());
    T_DeviceInstance *q = stage(card, solver);
    ASSERT_NE(q, nullptr);
    const double kStart = 10e-9, kRise = 1e-9, kStep = 0.05;
    const double samples[] = {12e-9, 15e-9, 30e-9, 60e-9, 120e-9, 250e-9, 500e-9};
    std::string measures;
    for (size_t i = 0; i < std::size(samples); i++)
        measures += "meas tran t" + std::to_string(i) +
                    " find v(c) at=" + std::to_string(samples[i] * 1e9) + "n\nprint t" +
                    std::to_string(i) + "\n";
    auto printed = ngspice::printed(ngspice::runDeck(
        std::string(kStageDeck) + card.text() + "\nvin in 0 pulse(1 1.05 10n 1n 1n 1 2)\n" +
        matchedTemperature() + ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 method=trap\n" +
        ".control\nset numdgt=15\ntran 0.05n 600n 0 0.05n\nprint v(c)[0]\n" + measures +
        ".endc\n.end\n"));
    ASSERT_EQ(printed.size(), std::size(samples) + 1);
    double before = printed[0].mValues.at(0);
    double swing = printed.back().mValues.at(0) - before;
    EXPECT_LT(relative(solver.voltage(C), before), 1e-6);

    std::vector<double> ours;
    size_t next = 0;
    auto input = [&](int32_t inNode, double inTime) {
        if (inNode != IN)
            return solver.voltage(inNode);
        return 1.0 + kStep * std::clamp((inTime - kStart) / kRise, 0.0, 1.0);
    };
    ASSERT_TRUE(solver.transient(
        0.05e-9, samples[std::size(samples) - 1], METHOD_TRAP, input, [&](double inTime) {
            if (next < std::size(samples) && inTime >= samples[next] * (1.0 - 1e-9)) {
                ours.push_back(solver.voltage(C));
                next++;
            }
        }));
    ASSERT_EQ(ours.size(), std::size(samples));
    for (size_t i = 0; i < ours.size(); i++)
        EXPECT_LT(std::fabs(ours[i] - printed[i + 1].mValues.at(0)), std::fabs(swing) * 1e-2)
            << "at " << samples[i] << ": ours " << ours[i] << ", ngspice "
            << printed[i + 1].mValues[0];
}

// Away from TNOM the temperature laws of TLEV 0 and TLEVC 0 are SPICE's when EG is the
// silicon gap at 300.15 K's narrowing base (1.16): saturation currents, gain, junction
// potentials and capacitances at 75 C. Here the two Boltzmann constants differ, so the
// tolerance is that of the fifth digit in the exponents.
TEST_F(BjtReference, TemperatureLaws) {
    const Card card = {{{"IS", 1e-16},
                        {"BF", 100.0},
                        {"XTB", 1.5},
                        {"XTI", 3.5},
                        {"EG", 1.16},
                        {"ISE", 1e-14},
                        {"NE", 1.5},
                        {"CJE", 2e-12},
                        {"VJE", 0.8},
                        {"MJE", 0.35}}};
    T_DeviceInstance *q =
        create(model(card.params()), Params(), std::array<int32_t, 4>{1, 2, 3, 0});
    ASSERT_EQ(ops().mSMLink(q), 1);
    applyTemperature(273.15 + 75.0);
    driver::Load load(4);
    load.vt = {0.0, 3.0, 0.6, 0.0};
    ops().mBim(q, &load.bim);
    auto printed = ngspice::printed(
        ngspice::runDeck("* hot\nvc c 0 3\nvb b 0 0.6\nq1 c b 0 qm\n.model qm npn" + card.text() +
                         "\n.options temp=75 tnom=27 gmin=1e-30\n.control\nset "
                         "numdgt=15\nop\nprint @q1[ic] @q1[ib] @q1[cpi]\n.endc\n.end\n"));
    ASSERT_EQ(printed.size(), 3u);
    const double ours[] = {variable(q, "IC"), variable(q, "IB"), variable(q, "CBE")};
    for (size_t i = 0; i < 3; i++)
        EXPECT_LT(relative(ours[i], printed[i].mValues.at(0)), 2e-3)
            << printed[i].mName << ": ours " << ours[i] << ", ngspice " << printed[i].mValues[0];
}

} // namespace
