// BJTST against ngspice's Gummel-Poon transistor on a card where the two coincide: base
// currents from IS/BF and IS/BR, no avalanche, no quasi-saturation. One device at fixed
// biases: currents, conductances and capacitances.
#include <gtest/gtest.h>

#include <cmath>

#include "models/junction_fixture.h"
#include "models/q/bipolar_reference.h"

namespace {

using driver::Params;

class BjtstReference : public driver::JunctionTest {
protected:
    BjtstReference() : JunctionTest("Q", "BJTST") {}

    void SetUp() override {
        JunctionTest::SetUp();
        if (!ngspice::present())
            GTEST_SKIP() << "ngspice is not installed";
    }
};

TEST_F(BjtstReference, DeviceAtFixedBiases) {
    const driver::ReferenceCard card = {
        {{"IS", 2e-16}, {"BF", 150.0},  {"BR", 3.0},   {"NF", 1.02},   {"NR", 1.05},
         {"VAF", 60.0}, {"VAR", 8.0},   {"IKF", 5e-3}, {"IKR", 1e-3},  {"ISE", 5e-15},
         {"NE", 1.6},   {"ISC", 1e-14}, {"NC", 1.9},   {"CJE", 2e-12}, {"VJE", 0.8},
         {"MJE", 0.35}, {"CJC", 1e-12}, {"VJC", 0.7},  {"MJC", 0.4},   {"TF", 3e-10},
         {"XTF", 2.0},  {"VTF", 4.0},   {"ITF", 2e-2}, {"TR", 5e-9},   {"FC", 0.6}}};
    const driver::BipolarBias biases[] = {
        {"forward active", 1, 3.0, 0.72, 0.0},        {"high injection", 1, 2.0, 0.86, 0.0},
        {"saturation", 1, 0.15, 0.78, 0.0},           {"reverse active", 1, 0.0, 0.7, 2.5},
        {"depletion beyond FC VJ", 1, 0.5, 0.6, 0.0}, {"PNP forward active", -1, -3.0, -0.74, 0.0},
    };
    for (const driver::BipolarBias &bias : biases) {
        SCOPED_TRACE(bias.mWhat);
        T_DeviceInstance *q = create(model(card.params(), bias.mPolarity), Params(),
                                     std::array<int32_t, 4>{1, 2, 3, 0});
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(ops().mSMLink(q), 1);
        driver::Load load(4);
        load.vt = {0.0, bias.mC, bias.mB, bias.mE};
        ops().mBim(q, &load.bim);
        std::vector<double> reference = driver::ngspiceBipolar(card, bias);
        ASSERT_EQ(reference.size(), std::size(driver::kBipolarVariables));
        for (size_t i = 0; i < reference.size(); i++) {
            double ours = variable(q, driver::kBipolarVariables[i]);
            // A junction reversed by more than 5 N vt holds its current at -Isat with the
            // conductance Isat / |v| (up to ISC / 2 V = 5e-15 S here), where ngspice's falls
            // to nothing.
            EXPECT_NEAR(ours, reference[i], std::fabs(reference[i]) * 1e-6 + 1e-14)
                << driver::kBipolarVariables[i] << ": ours " << ours << ", ngspice "
                << reference[i];
        }
    }
}

} // namespace
