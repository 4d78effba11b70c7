// The Fowler-Nordheim tunnelling diode: card defaults, the two tunnelling laws, an instance
// held off, the oxide capacitance in small signal and transient, shot noise and the listings.
#include <gtest/gtest.h>

#include <cmath>

#include "models/device_driver.h"

namespace {

using driver::Params;

// Tests build an instance, load it and read variables back. This model has no series resistor, so
// the anode stays on node 1 and the helpers can write that node directly.
class Tunnel : public testing::Test {
protected:
    // A failed binding is fatal and keeps the test body from calling through ops().
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    const T_DeviceModelOperations &ops() const { return mBench.ops(); }

    // A refused card returns null before the bench is asked for an instance, so callers need only
    // one check.
    T_DeviceInstance *tunnel(Params inCard, Params inLine = Params()) {
        T_DeviceModel *model = mBench.model(inCard, 0, "FN", "2");
        if (model == nullptr)
            return nullptr;
        return mBench.device(model, inLine, {1, 2}, 1.0, "D1");
    }

    static T_DiodeInstanceHead *head(T_DeviceInstance *inInstance) {
        return reinterpret_cast<T_DiodeInstanceHead *>(inInstance);
    }

    // Node 2 stays at 0 V, so inV is the voltage across the oxide. The cells are cleared to leave
    // only this load's stamps.
    std::vector<double> loadAt(T_DeviceInstance *inInstance, double inV,
                               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        std::vector<double> vt(device::unknowns(), 0.0);
        vt[1] = inV;
        kernel_double::clearCells();
        return mBench.load(inInstance, inSettings, vt);
    }

    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    driver::Report mReport;
    device::Bench mBench{"D", "2"};
};

// I = AREA JF E^2 exp(-EF TOX / V) forward, the mirror law with JR and ER in reverse; the
// reverse coefficients take the forward ones when the card leaves them out.
TEST_F(Tunnel, TunnellingLaws) {
    struct Case {
        const char *mWhat;
        Params mCard;
        Params mLine;
        double mV;
        double mExpected;
    };
    const double tox = 1e-8;
    // The sign is applied separately because squaring the field loses it. With the defaults at 3 V
    // the field is 3e8, so the current is 1e-10 * 9e16 * exp(-1/3), about 6.4e6 for unit area.
    auto law = [tox](double inArea, double inJ, double inE, double inV) {
        double field = inV / tox;
        return (inV > 0 ? 1.0 : -1.0) * inArea * inJ * field * field *
               std::exp(-inE * tox / std::fabs(inV));
    };
    // Leaving out JR and ER copies the card's JF and EF, not their built-in defaults. W and L with
    // XW give 3 um * 4 um = 1.2e-11, which replaces the model's AREA of 5, and M then doubles the
    // current. The word OFF is accepted in lower case.
    const Case cases[] = {
        {"defaults, forward", Params(), Params(), 3.0, law(1.0, 1e-10, 1e8, 3.0)},
        {"reverse takes the forward law",
         Params().named("JF", 2e-10, "2E-10").named("EF", 5e7, "5E7"), Params(), -2.0,
         law(1.0, 2e-10, 5e7, -2.0)},
        {"reverse law of its own", Params().named("JR", 3e-10, "3E-10").named("ER", 2e8, "2E8"),
         Params(), -2.0, law(1.0, 3e-10, 2e8, -2.0)},
        {"no voltage, no current", Params(), Params(), 0.0, 0.0},
        {"W and L grown by XW, times M", Params().named("XW", 1e-6, "1U").named("AREA", 5.0, "5"),
         Params().named("W", 2e-6, "2U").named("L", 3e-6, "3U").named("M", 2.0, "2"), 1.0,
         2.0 * law(3e-6 * 4e-6, 1e-10, 1e8, 1.0)},
        {"the model's area", Params().named("AREA", 5.0, "5"), Params(), 1.0,
         law(5.0, 1e-10, 1e8, 1.0)},
        {"held off", Params(), Params().add(PARAM_NAME, nullptr, "off"), 3.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = tunnel(c.mCard, c.mLine);
        ASSERT_NE(instance, nullptr);
        loadAt(instance, c.mV);
        // The tolerance is relative, so at 0 V and for the held-off instance the current must be
        // exactly 0.
        EXPECT_NEAR(variable(instance, "ID"), c.mExpected, std::fabs(c.mExpected) * 1e-12);
    }
}

// The oxide capacitance eps AREA / TOX is there at any voltage: in small signal, and as the
// companion of a transient step, which starts with no charge moving.
TEST_F(Tunnel, OxideCapacitance) {
    T_DeviceInstance *instance =
        tunnel(Params().named("TOX", 2e-8, "20N"), Params().named("AREA", 4e-10, "400P"));
    ASSERT_NE(instance, nullptr);
    // With TOX = 20 nm this is about 6.9e-13 F.
    const double c = 3.45314379969e-11 * 4e-10 / 2e-8;
    loadAt(instance, 0.0);
    EXPECT_DOUBLE_EQ(variable(instance, "CD"), c);
    // At 0 V the tunnelling conductance vanishes, and RD then reports 1e20 instead of dividing by
    // zero.
    EXPECT_EQ(variable(instance, "GD"), 0.0);
    EXPECT_EQ(variable(instance, "RD"), 1e20);

    driver::Load ac(device::unknowns());
    ac.bim.omega = 1e6;
    ops().mLoadForAC(instance, &ac.bim);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(1, 1), 1e6 * c);
    EXPECT_DOUBLE_EQ(kernel_double::cellImaginary(1, 2), -1e6 * c);

    std::vector<double> vt(device::unknowns(), 0.0);
    vt[1] = 2.0;
    // The charge history starts at 2.0 V, the voltage the step leaves from.
    ops().mAssignTemporalParameters(instance, 0, vt.data());
    driver::Load step(device::unknowns());
    step.bim.mTimeDomain = 1;
    step.bim.method = METHOD_TRAP;
    step.bim.h_prime = 1e-9;
    step.vt = vt;
    // Copied before vt changes, so vtReact keeps the 2.0 V start while vt moves on to 2.5 V.
    step.vtReact = vt;
    step.vt[1] = 2.5;
    ops().mBim(instance, &step.bim);
    // Despite its name this is the whole transient current, tunnelling plus charge. The DC load
    // that follows gives the tunnelling part alone.
    double dc = variable(instance, "ID");
    loadAt(instance, 2.5);
    double tunnelling = variable(instance, "ID");
    // The difference is C dV / h, about 6.9e-13 * 0.5 / 1e-9 = 3.5e-4 A. A trapezoidal step from a
    // charge current of zero would give twice that, so the first step after setting the history
    // has to act like backward Euler.
    EXPECT_NEAR(dc - tunnelling, c * 0.5 / 1e-9, c * 0.5 / 1e-9 * 1e-12);
}

// Shot noise 2qI of the tunnelling current; no flicker (KF is no keyword here) and no series
// resistor.
TEST_F(Tunnel, ShotNoiseOnly) {
    // Leaves only the card's messages in the report for the comparison below.
    mReport.clear();
    T_DeviceInstance *instance = tunnel(Params().named("KF", 1.0, "1"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(mReport.text(), "WARNING: .MODEL FN unsupported parameter 'KF' ignored\n");
    loadAt(instance, 3.0);
    double current = variable(instance, "ID");
    driver::Load noise(device::unknowns());
    noise.bim.omega = 1.0;
    // Only the anode has a transfer, 2, so the noise density is multiplied by its square, 4.
    noise.ires[1] = 2.0;
    ops().mComputeNoise(instance, &noise.bim);
    double shot = 3.2043836e-19 * current * 4.0;
    EXPECT_NEAR(noise.bim.mNoiseShot, shot, shot * 1e-12);
    EXPECT_NEAR(noise.bim.mNoiseTotal, shot, shot * 1e-12);
    EXPECT_EQ(noise.bim.mNoiseFlicker, 0.0);
    EXPECT_NEAR(variable(instance, "ONOISE"), std::sqrt(shot), std::sqrt(shot) * 1e-12);
    // Without a series resistor the thermal noise and RS read 0; the names are still known.
    EXPECT_EQ(variable(instance, "OTHN"), 0.0);
    EXPECT_EQ(variable(instance, "RS"), 0.0);
    EXPECT_EQ(variable(instance, "ISHN"), 0.0);
    // The gain divides the amplitude, so 0.5 doubles the output value. Before it was set, ISHN
    // read 0.
    kernel_double::gNoiseGain = 0.5;
    EXPECT_NEAR(variable(instance, "ISHN"), 2.0 * std::sqrt(shot), std::sqrt(shot) * 1e-12);
    // The same count as for the junction diode, so both levels number their variables alike.
    EXPECT_EQ(ops().mGetInternalVariableIndex(instance->mModel, "NEXT_INDEX"), 14);
}

TEST_F(Tunnel, Listings) {
    // Only EF is given, and the dump must show ER following it. W and L stand on the card here,
    // for the instance to take over.
    T_DeviceModel *model = mBench.model(Params()
                                            .named("L", 2e-6, "2U")
                                            .named("W", 3e-6, "3U")
                                            .named("XW", 1e-7, "0.1U")
                                            .named("EF", 5e7, "5E7"),
                                        0, "FN", "2");
    ASSERT_NE(model, nullptr);
    mReport.clear();
    ops().mDumpModel(model);
    EXPECT_EQ(
        mReport.text(),
        "Model: FN, Type: D\n\n"
        "   EF      =  5.00000e+07 V/cm,  ER      =  5.00000e+07 V/cm,  L      =  2.00000e-06 m \n"
        "   JF      =  1.00000e-10 A/v\xb2,  JR      =  1.00000e-10 A/V\xb2,  W      =  "
        "3.00000e-06 m \n"
        "   XW      =  1.00000e-07 m \n"
        "\n");
    // The line gives no size, so the area comes from the card: (2 um + 0.1 um)(3 um + 0.1 um) =
    // 6.51e-12.
    T_DeviceInstance *instance =
        mBench.device(model, Params().named("M", 2.0, "2"), {1, 2}, 1.0, "D1");
    ASSERT_NE(instance, nullptr);
    loadAt(instance, 1.0);
    // These voltages are all zero although the load was at 1 V, so the ID expected in the listing
    // is the one the load stored.
    std::vector<double> vt(device::unknowns(), 0.0);
    char values[128];
    // ID includes the multiplicity of 2, while AREA and CAP are printed for one device.
    snprintf(values, sizeof values, "  ID   =%13.5e,  AREA =%13.5e,  CAP    =%13.5e\n",
             variable(instance, "ID"), 2.1e-6 * 3.1e-6, 3.45314379969e-11 * 2.1e-6 * 3.1e-6 / 1e-8);
    // Modes 1 to 3 print the same single line; 0 and 4 leave the header alone.
    for (int16_t mode : {0, 1, 2, 3, 4}) {
        mReport.clear();
        ops().mOutputOpInfo(instance, vt.data(), mode);
        std::string expected = "D1 (FN, multiplicity = 2)\n";
        if (mode >= 1 && mode <= 3)
            expected += values;
        EXPECT_EQ(mReport.text(), expected) << mode;
    }
}

} // namespace
