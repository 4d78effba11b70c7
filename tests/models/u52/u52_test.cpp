// The U52, switch and relaxation MOS plug-ins on the common MOS layer: their channel laws at
// chosen biases against the equations worked by hand, NMOS against PMOS, U52's absolute
// charges, the switch's conductance window and the relaxation model's query.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/device_driver.h"
#include "models/mos_fixture.h"

namespace {

using driver::Params;

constexpr double kCoxPerArea = 3.45314379969e-11 / 2e-8;

// VTO +-0.7, KP 100u, TOX 20n (LAMBDA at its default of 0.01, no body effect).
Params squareLawCard(double inVto) {
    return Params().named("VTO", inVto, "VTO").named("KP", 1e-4, "100U").named("TOX", 2e-8, "20N");
}

// W 10u, L 1u, no junction areas.
Params u52Line() {
    return Params().named("W", 1e-5, "10U").named("L", 1e-6, "1U");
}

class MosPlugin : public testing::Test {
protected:
    double load(device::Bench &ioBench, T_DeviceInstance *inInstance,
                const std::vector<double> &inV,
                const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        kernel_double::clearCells();
        ioBench.load(inInstance, inSettings, mos_test::at(inV));
        return ioBench.variable(inInstance, "IDS");
    }
};

// IDS = KP W/L (VGS - VTO)^2 / 2 (1 + 0.01 VDS) in saturation, the linear form below, and the
// PMOS card at mirrored voltages the negated current (its threshold is in the n-type frame).
TEST_F(MosPlugin, U52SquareLawAndItsMirror) {
    struct Case {
        const char *mWhat;
        std::vector<double> mV;
        double mIds;
    };
    const double beta = 1e-4 * 10.0;
    const Case cases[] = {
        {"saturation", {3.0, 2.0, 0.0, 0.0}, beta * 1.3 * 1.3 / 2.0 * 1.03},
        {"linear", {0.5, 2.0, 0.0, 0.0}, beta * 0.5 * (1.3 - 0.25) * 1.005},
        {"reversed", {0.0, 2.0, 3.0, 0.0}, -beta * 1.3 * 1.3 / 2.0 * 1.03},
        {"off", {3.0, 0.6, 0.0, 0.0}, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        for (int16_t p : {1, -1}) {
            device::Bench bench("M", "U52");
            ASSERT_TRUE(bench.bound());
            T_DeviceInstance *m =
                bench.device(bench.model(squareLawCard(p * 0.7), p), u52Line(), {1, 2, 3, 4});
            ASSERT_NE(m, nullptr);
            std::vector<double> v = c.mV;
            for (double &x : v)
                x *= p;
            EXPECT_NEAR(load(bench, m, v), p * c.mIds, 1e-15) << "polarity " << p;
            if (c.mIds == 0.0) {
                EXPECT_EQ(bench.variable(m, "GDS"), 1e-12);
            }
        }
    }
}

// The four charges sum to zero in every region; CGG is two thirds of Cox W L in saturation and
// Cox W L in accumulation.
TEST_F(MosPlugin, U52ChargesBalance) {
    struct Case {
        const char *mWhat;
        std::vector<double> mV;
        double mCgg; // in units of Cox W L, or negative when not checked
    };
    const Case cases[] = {
        {"saturation", {3.0, 2.0, 0.0, -0.5}, 2.0 / 3.0}, {"linear", {0.3, 2.5, 0.0, -0.5}, -1.0},
        {"reversed linear", {0.0, 2.5, 0.3, -0.5}, -1.0}, {"depletion", {1.0, 0.3, 0.0, 0.0}, -1.0},
        {"accumulation", {1.0, -2.0, 0.0, 0.0}, 1.0},
    };
    const double coxWL = kCoxPerArea * 1e-5 * 1e-6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        device::Bench bench("M", "U52");
        Params card = squareLawCard(0.7);
        card.named("GAMMA", 0.5, "0.5").named("PHI", 0.7, "0.7").named("CGSO", 1e-9, "1N");
        T_DeviceInstance *m = bench.device(bench.model(card), u52Line(), {1, 2, 3, 4});
        ASSERT_NE(m, nullptr);
        load(bench, m, c.mV, device::transientLoad(1e-9));
        double sum = 0.0;
        for (const char *q : {"QG", "QD", "QS", "QB"})
            sum += bench.variable(m, q);
        EXPECT_NEAR(sum, 0.0, 1e-25);
        EXPECT_NE(bench.variable(m, "QG"), 0.0);
        if (c.mCgg > 0.0) {
            EXPECT_NEAR(bench.variable(m, "CGG"), c.mCgg * coxWL, 1e-9 * coxWL);
        }
    }
}

// RON 1k, TRW 0.5 on W/L 10: GOFF below VTO, half of GON W/L in the middle of the window, all
// of it above; the PMOS switch conducts with its gate 1 V below the higher channel end.
TEST_F(MosPlugin, SwitchConductanceWindow) {
    struct Case {
        const char *mWhat;
        int16_t mPolarity;
        std::vector<double> mV;
        double mG;
    };
    const double gon = 1e-3 * 10.0;
    const Case cases[] = {
        {"below VTO", 1, {0.2, 0.5, 0.0, 0.0}, 1e-12},
        {"middle of the window", 1, {0.2, 1.25, 0.0, 0.0}, 1e-12 + gon / 2.0},
        {"above the window", 1, {0.2, 3.0, 0.0, 0.0}, 1e-12 + gon},
        {"reversed above the window", 1, {0.0, 3.0, 0.2, 0.0}, 1e-12 + gon},
        {"PMOS gate 1 V below the higher end", -1, {2.8, 1.5, 3.0, 3.0}, 1e-12 + gon},
        {"PMOS gate at the higher end", -1, {2.8, 3.0, 3.0, 3.0}, 1e-12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        device::Bench bench("M", "SWITCH");
        ASSERT_TRUE(bench.bound());
        Params card = Params()
                          .named("VTO", c.mPolarity * 1.0, "VTO")
                          .named("RON", 1e3, "1K")
                          .named("TRW", 0.5, "0.5");
        T_DeviceInstance *m = bench.device(bench.model(card, c.mPolarity), u52Line(), {1, 2, 3, 4});
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(load(bench, m, c.mV), c.mG * (c.mV[0] - c.mV[2]), 1e-15);
        EXPECT_NEAR(bench.variable(m, "GDS"), c.mG, 1e-15);
    }
}

// Cards: the switch refuses the level keywords it fixes, U52 stores UO in m^2/Vs and both raise
// a tiny NSUB.
TEST_F(MosPlugin, CardsWarn) {
    driver::Report report;
    device::Bench sw("M", "SWITCH");
    ASSERT_NE(sw.model(Params().named("KP", 1e-4, "1E-4").named("LAMBDA", 0.1, "0.1")), nullptr);
    EXPECT_NE(report.text().find("unsupported parameter 'KP' ignored"), std::string::npos);
    EXPECT_NE(report.text().find("unsupported parameter 'LAMBDA' ignored"), std::string::npos);
    report.clear();
    device::Bench u("M", "U52");
    T_DeviceInstance *m =
        u.device(u.model(Params().named("UO", 600.0, "600")), u52Line(), {1, 2, 3, 4});
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(u.variable(m, "BETA"), 600.0 * 3.45314379969e-11 / 1e-7 * 10.0, 1e-9);
    EXPECT_EQ(report.text().find("UO"), std::string::npos) << report.text();
    ASSERT_NE(u.model(Params().named("NSUB", 1e9, "1E9")), nullptr);
    EXPECT_NE(report.text().find("given nsub is less than 1.45e+16. Nsub is set to 1.45e+16."),
              std::string::npos)
        << report.text();
}

// The relaxation model: square law without body effect (the body bias changes nothing), no
// gate row, and M_IsRelaxModel found by name gives the channel and capacitance values.
TEST_F(MosPlugin, RelaxSquareLawAndQuery) {
    struct Case {
        const char *mWhat;
        std::vector<double> mV;
        double mIds;
        double mGds;
        double mGm;
    };
    const double beta = 1e-4 * 10.0;
    const double lambda = 0.01;
    const Case cases[] = {
        {"saturation",
         {3.0, 2.0, 0.0, -2.0},
         beta * 1.3 * 1.3 / 2.0 * 1.03,
         beta * 1.3 * 1.3 / 2.0 * lambda,
         beta * 1.3 * 1.03},
        {"linear",
         {0.5, 2.0, 0.0, 0.0},
         beta * 1.05 * 0.5 * 1.005,
         1.005 * beta * 0.8 + beta * 1.05 * 0.5 * lambda,
         beta * 0.5 * 1.005},
        {"no vds", {1.0, 2.0, 1.0, 0.0}, 0.0, beta * 0.3, 0.0},
        {"off", {3.0, 0.7, 0.0, 0.0}, 0.0, 0.0, 0.0},
        {"reversed",
         {0.0, 2.0, 3.0, 0.0},
         -beta * 1.3 * 1.3 / 2.0 * 1.03,
         beta * 1.3 * 1.3 / 2.0 * lambda,
         beta * 1.3 * 1.03},
    };
    void *library = KORVA_LoadLibrary(driver::levelLibrary("M", "RELAX").c_str());
    ASSERT_NE(library, nullptr);
    using T_Query =
        int16_t (*)(T_DeviceInstance *, double *, double *, double *, double *, double *, double *);
    auto query = reinterpret_cast<T_Query>(KORVA_GetProcAddress(library, "M_IsRelaxModel"));
    ASSERT_NE(query, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        device::Bench bench("M", "RELAX");
        ASSERT_TRUE(bench.bound());
        Params card = squareLawCard(0.7);
        card.named("CJ", 1e-4, "1E-4").named("CGBO", 2e-10, "0.2N").named("VDD", 5.0, "5");
        T_DeviceInstance *m = bench.device(
            bench.model(card), u52Line().named("AD", 2e-11, "20P").named("AS", 1e-11, "10P"),
            {1, 2, 3, 4});
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(load(bench, m, c.mV), c.mIds, 1e-15);
        for (int column = 1; column <= 4; column++)
            EXPECT_EQ(kernel_double::cell(2, column), 0.0);
        double ids = 0.0;
        double gds = 0.0;
        double gm = 0.0;
        double cbd = 0.0;
        double cbs = 0.0;
        double cgb = 0.0;
        EXPECT_EQ(query(m, &ids, &gds, &gm, &cbd, &cbs, &cgb), 1);
        EXPECT_NEAR(ids, c.mIds, 1e-15);
        EXPECT_NEAR(gds, c.mGds, 1e-15);
        EXPECT_NEAR(gm, c.mGm, 1e-15);
        double k = 1.1 / std::sqrt(1.0 + 2.5 / 0.8);
        EXPECT_NEAR(cbd, 1e-4 * 2e-11 * k, 1e-27);
        EXPECT_NEAR(cbs, 1e-4 * 1e-11 * k, 1e-27);
        EXPECT_NEAR(cgb, 2e-10 * 1e-6, 1e-27);
        EXPECT_EQ(query(m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    }
    KORVA_FreeLibrary(library);
}

// An instance takes W and L from the card and is refused without either.
TEST_F(MosPlugin, RelaxInstanceNeedsWidthAndLength) {
    driver::Report report;
    device::Bench bench("M", "RELAX");
    T_DeviceModel *model = bench.model(squareLawCard(0.7).named("W", 2e-6, "2U"));
    EXPECT_EQ(bench.device(model, Params(), {1, 2, 3, 4}), nullptr);
    EXPECT_NE(report.text().find("unable to create M instance (missing w or l)"),
              std::string::npos);
    T_DeviceInstance *m = bench.device(model, Params().named("L", 1e-6, "1U"), {1, 2, 3, 4});
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(bench.variable(m, "W"), 2e-6, 1e-18);
}

// Every TLEV gives the card's threshold (times the polarity) at the nominal temperature: no
// GAMMA sqrt(PHI) comes off it, NMOS and PMOS alike, with the default NSUB.
TEST_F(MosPlugin, RelaxThresholdOfEveryTlevAtNominalTemperature) {
    const double ids = 1e-4 * 10.0 * 1.3 * 1.3 / 2.0 * 1.03;
    for (double tlev : {0.0, 1.0, 2.0, 3.0}) {
        for (int16_t p : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "TLEV " << tlev << " polarity " << p);
            device::Bench bench("M", "RELAX");
            Params card = squareLawCard(p * 0.7).named("TLEV", tlev, "TLEV");
            T_DeviceInstance *m = bench.device(bench.model(card, p), u52Line(), {1, 2, 3, 4});
            ASSERT_NE(m, nullptr);
            EXPECT_NEAR(load(bench, m, {p * 3.0, p * 2.0, 0.0, 0.0}), p * ids, 1e-15);
        }
    }
}

// BYPASS compares with the last evaluation, not the last load: two held drifts that add up
// beyond it evaluate again.
TEST_F(MosPlugin, RelaxBypassComparesWithTheLastEvaluation) {
    device::Bench bench("M", "RELAX");
    T_DeviceInstance *m = bench.device(bench.model(squareLawCard(0.7).named("BYPASS", 0.1, "0.1")),
                                       u52Line(), {1, 2, 3, 4});
    ASSERT_NE(m, nullptr);
    TRANS_PARAM_BIM step = device::transientLoad(1e-9);
    step.mTime = 1e-9;
    auto ids = [](double inVgst) { return 1e-4 * 10.0 * inVgst * inVgst / 2.0 * 1.03; };
    EXPECT_NEAR(load(bench, m, {3.0, 2.0, 0.0, 0.0}, step), ids(1.3), 1e-15);
    EXPECT_NEAR(load(bench, m, {3.0, 2.06, 0.0, 0.0}, step), ids(1.3), 1e-15);
    EXPECT_NEAR(load(bench, m, {3.0, 2.12, 0.0, 0.0}, step), ids(1.42), 1e-15);
}

// The listings name the model and region and the dumps their model; the switch reports its
// fixed saturation voltage and no beta.
TEST_F(MosPlugin, ListingsAndDumps) {
    struct Case {
        const char *mLevel;
        const char *mHeader;
        const char *mLine;
        const char *mDump;
    };
    const Case cases[] = {
        {"U52", "M1 (MN, type NMOS, level U52, region LIN, multiplicity = 1):",
         "  Cgbo =  0.00000e+00,  Cgso =  1.00000e-14,  Cgdo =  1.00000e-14",
         "Model: MN, U52, Type: NMOS"},
        {"SWITCH", "M1 (MN, type NMOS, model 0 (switch), region SAT, multiplicity = 1):",
         "  Ids  =  2.00000e-02,  Vdsat =  1.00000e-01,  Vth  =  7.00000e-01",
         "Model: MN, SWITCH, Type: NMOS"},
        {"RELAX", "", "", "Model: MN, 'Relax', Type: NMOS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLevel);
        driver::Report report;
        device::Bench bench("M", c.mLevel);
        Params card = squareLawCard(0.7);
        if (std::string(c.mLevel) == "SWITCH")
            card = Params().named("VTO", 0.7, "0.7");
        card.named("CGSO", 1e-9, "1N");
        T_DeviceModel *model = bench.model(card, 1, "MN");
        T_DeviceInstance *m = bench.device(model, u52Line(), {1, 2, 3, 4}, 1.0, "M1");
        ASSERT_NE(m, nullptr);
        std::vector<double> vt = mos_test::at({2.0, 3.0, 0.0, 0.0});
        kernel_double::clearCells();
        bench.load(m, device::dcLoad(), vt);
        report.clear();
        bench.ops().mOutputOpInfo(m, vt.data(), 3);
        bench.ops().mDumpModel(model);
        std::string text = report.text();
        EXPECT_NE(text.find(c.mHeader), std::string::npos) << text;
        EXPECT_NE(text.find(c.mLine), std::string::npos) << text;
        EXPECT_NE(text.find(c.mDump), std::string::npos) << text;
    }
}

} // namespace
