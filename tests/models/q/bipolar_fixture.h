// A fixture for the two bipolar plug-ins: transistors on nodes 1, 2 and 3 (collector, base,
// emitter) with the substrate at ground, model dumps, and the check of the capacitor
// companions in the time domain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "models/junction_fixture.h"

namespace driver {

constexpr std::array<int32_t, 4> kBipolarNodes = {1, 2, 3, 0};

// A card added to a base card, the polarity and the voltages of collector, base and emitter.
struct BipolarBiasCase {
    const char *mWhat;
    std::function<void(Params &)> mCard;
    int16_t mPolarity;
    double mC, mB, mE;
};

class BipolarTest : public JunctionTest {
protected:
    explicit BipolarTest(const char *inLevel) : JunctionTest("Q", inLevel) {}

    T_DeviceInstance *transistor(Params inCard, Params inLine = Params(), int16_t inPolarity = 1) {
        return create(model(inCard, inPolarity), inLine, kBipolarNodes);
    }

    std::string dump(T_DeviceModel *inModel) {
        mReport.clear();
        ops().mDumpModel(inModel);
        return report();
    }

    // For each case, every stamped conductance is the derivative of the load's currents.
    void expectStampsAreDerivatives(const Params &inBaseCard,
                                    const std::vector<BipolarBiasCase> &inCases) {
        for (const BipolarBiasCase &c : inCases) {
            SCOPED_TRACE(c.mWhat);
            Params card = inBaseCard;
            c.mCard(card);
            T_DeviceInstance *q = transistor(card, Params(), c.mPolarity);
            ASSERT_NE(q, nullptr);
            ASSERT_EQ(ops().mSMLink(q), 1);
            Load load(4);
            load.bim.mGminjunc = 1e-12;
            load.vt = {0.0, c.mC, c.mB, c.mE};
            JunctionTest::expectStampsAreDerivatives(q, load, 3);
        }
    }

    // A transistor with a base-emitter capacitance, its base stepped by 0.1 V and then held:
    // with the trapezoidal rule the capacitor's current keeps its magnitude and alternates its
    // sign from point to point; with backward Euler it is gone at the next point.
    void expectCompanionsAlternate(T_DeviceInstance *inTransistor) {
        ASSERT_EQ(ops().mSMLink(inTransistor), 1);
        Load load(4);
        load.vt = {0.0, 0.0, -0.9, 0.0};
        ops().mBim(inTransistor, &load.bim);
        double dc = load.ires[3]; // the emitter's own current at the final voltages
        load.vt[2] = -1.0;
        ops().mAssignTemporalParameters(inTransistor, 0, load.vt.data());
        load.bim.mTimeDomain = 1;
        load.bim.method = METHOD_TRAP;
        load.bim.h_prime = 0.5e-9;
        auto point = [&]() {
            std::copy(load.vt.begin(), load.vt.end(), load.vtReact.begin());
            std::fill(load.ires.begin(), load.ires.end(), 0.0);
            ops().mBim(inTransistor, &load.bim);
            return load.ires[3] - dc; // the emitter sees -i_be
        };
        std::copy(load.vt.begin(), load.vt.end(), load.vtReact.begin());
        load.vt[2] = -0.9;
        std::fill(load.ires.begin(), load.ires.end(), 0.0);
        ops().mBim(inTransistor, &load.bim);
        double first = load.ires[3] - dc;
        EXPECT_LT(first, 0.0);
        for (int n = 0; n < 3; n++) {
            ops().mShiftTemporalParameters(inTransistor);
            EXPECT_NEAR(point(), n % 2 == 0 ? -first : first, std::fabs(first) * 1e-12);
        }
        load.bim.method = METHOD_BACKWARD_EULER;
        ops().mShiftTemporalParameters(inTransistor);
        EXPECT_NEAR(point(), 0.0, std::fabs(first) * 1e-12);
    }
};

} // namespace driver
