// The level-1 MOS plug-in and the common MOS layer under it: the card and what it derives,
// instances with their geometry and series resistors, the square law, symmetry between NMOS and
// PMOS and between drain and source, the load frame with its charge history and bypass, small
// signal, noise, variables, listings, and the drain current against ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/device_driver.h"
#include "support/ngspice.h"

namespace {

using driver::Params;

constexpr double kLevel1Vt = 8.617086918058125e-5 * device::kRoom;
// The 2e-8 is the TOX that basicCard enters, which gives about 1.727e-3 F/m². The two must change
// together, or the COX, CGS and noise expectations drift. Cards built without basicCard fall back
// to a TOX of 1e-7.
constexpr double kLevel1Cox = 3.45314379969e-11 / 2e-8;

// Adds to the caller's card in place, so a test can append further parameters afterwards. The
// threshold keeps the sign it is given: 0.7 for an N-type card, -0.7 for a P-type one. Expected
// currents throughout the tests are worked out from these literals, so changing one value here
// changes many of them.
void basicCard(Params &ioCard, double inVto) {
    // The third argument is the text as entered. It is what the messages quote back: a FOO entered
    // with text "1" is reported as 'FOO=1'.
    ioCard.named("VTO", inVto, "VTO")
        .named("KP", 1e-4, "100U")
        .named("LAMBDA", 0.02, "0.02")
        .named("GAMMA", 0.5, "0.5")
        .named("PHI", 0.7, "0.7")
        .named("TOX", 2e-8, "20N");
}

// With overlaps, junctions and their capacitances.
void fullCard(Params &ioCard, double inVto) {
    // With the areas and perimeters of symmetricLine one junction has 1e-4 * 2e-11 + 1e-10 *
    // 2.4e-5 = 4.4e-15 F at zero bias, large enough for a lost or doubled charge term to show far
    // above the tolerances used below.
    basicCard(ioCard, inVto);
    ioCard.named("CGSO", 1e-9, "1N")
        .named("CGDO", 1e-9, "1N")
        .named("CGBO", 5e-10, "0.5N")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10")
        .named("JS", 1e-4, "1E-4");
}

// The default W/L is 10, which with the card's KP of 1e-4 gives a beta of 1e-3 A/V². The line is
// returned by value, so callers can chain more parameters onto their own copy.
Params level1Line(double inW = 1e-5, double inL = 1e-6) {
    return Params().named("W", inW, "W").named("L", inL, "L");
}

// Drain and source get equal areas and perimeters. The interchange test depends on that equality:
// with different junctions the swapped stamp would rightly differ.
Params symmetricLine() {
    return level1Line()
        .named("AD", 2e-11, "20P")
        .named("AS", 2e-11, "20P")
        .named("PD", 2.4e-5, "24U")
        .named("PS", 2.4e-5, "24U");
}

// Fixture for the whole suite. Tests normally go from a card to a model, to an instance through
// mos(), to a load through loadAt(), and then read results with variable(), head() or cells().
// GoogleTest builds a new fixture for each test, but the kernel_double variables are globals
// outside it, so tests that depend on one of them set or clear it themselves.
class Level1 : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs through an
    // operations table that was not bound.
    void SetUp() override { ASSERT_TRUE(mBench.bound()); }

    // The plug-in's table of entry points. Tests call through it directly where the bench has no
    // helper, for example to start or shift the charge history.
    const T_DeviceModelOperations &ops() const { return mBench.ops(); }

    // The name is fixed to MN and appears in the messages and dumps compared below. Tests that
    // need another name, such as MP for a P-type listing, call mBench.model themselves.
    T_DeviceModel *model(Params inCard, int16_t inPolarity = 1) {
        return mBench.model(inCard, inPolarity, "MN");
    }

    // Builds the basic N-type card and lets the caller add to it before the model is loaded. The
    // callback works on a local card, so nothing carries over from one case to the next.
    T_DeviceModel *nmos(std::function<void(Params &)> inMore = nullptr) {
        Params card;
        basicCard(card, 0.7);
        // The default argument leaves the std::function empty, and calling an empty one throws,
        // hence the test.
        if (inMore)
            inMore(card);
        return model(card);
    }

    // A transistor with drain, gate, source and bulk on nodes 1 to 4.
    T_DeviceInstance *mos(T_DeviceModel *inModel, Params inLine = level1Line(),
                          double inMultiplicity = 1.0, double inTemperature = device::kRoom) {
        // The name M1 ends up in messages and in the names of series resistors and internal nets,
        // such as RD$M1 and D$M1. Because the nodes are 1 to 4, a right-hand side returned by
        // loadAt can be indexed directly by terminal number plus one, as long as no series
        // resistor moves a terminal to an internal net.
        return mBench.device(inModel, inLine, {1, 2, 3, 4}, inMultiplicity, "M1", inTemperature);
    }

    // Reinterprets the generic handle as the layout of the MOS layer. This holds only for
    // instances made by this plug-in, with the MOS head at the start of their memory.
    static T_MosInstanceHead *head(T_DeviceInstance *inInstance) {
        return reinterpret_cast<T_MosInstanceHead *>(inInstance);
    }

    // The vector of terminal voltages D, G, S, B at the device's own nodes.
    std::vector<double> bias(T_DeviceInstance *inInstance, const std::vector<double> &inV) {
        // The size is asked for at the time of the call, since creating an instance with series
        // resistors adds internal nets. Entries that are not terminals stay at 0 V, including
        // index 0, which the inverter tests use as ground.
        std::vector<double> vt(device::unknowns(), 0.0);
        const T_MosInstanceHead &h = *head(inInstance);
        // The nodes come from the instance rather than being taken as 1 to 4: behind a series
        // resistor the drain is the internal net D$M1, and the bias has to be applied at the
        // transistor itself.
        const int32_t nodes[4] = {h.mDrain, h.mGate, h.mSource, h.mBulk};
        // The vector given must hold four values in the order D, G, S, B, because the indexing is
        // unchecked. If two terminals shared a node, the later one would win.
        for (int i = 0; i < 4; i++)
            vt[nodes[i]] = inV[i];
        return vt;
    }

    // Evaluates one operating point and returns the right-hand side, indexed by node number.
    // Afterwards the instance holds the state that variable() and head() read, so a test must read
    // what it needs before loading the same instance again.
    std::vector<double> loadAt(T_DeviceInstance *inInstance, const std::vector<double> &inV,
                               const TRANS_PARAM_BIM &inSettings = device::dcLoad()) {
        // Stamps add up in the kernel double; the inverter test uses this to sum two devices.
        // Without the clearing, cells() would return this load on top of earlier ones.
        kernel_double::clearCells();
        return mBench.load(inInstance, inSettings, bias(inInstance, inV));
    }

    // Gives values for the whole instance where the quantity scales with multiplicity: W, GM and
    // IDS come multiplied by M, while L does not. Tests with M = 2 divide by two to get back to
    // one device.
    double variable(T_DeviceInstance *inInstance, const char *inName) {
        return mBench.variable(inInstance, inName);
    }

    // The 4 x 4 matrix of the device's nodes, as stamped.
    std::vector<double> cells(T_DeviceInstance *inInstance) {
        // The result is row-major in the order D, G, S, B, so the element for row i and column j
        // is at i * 4 + j. It reads the global cells, so it must be called before the next load
        // clears them.
        const T_MosInstanceHead &h = *head(inInstance);
        const int32_t nodes[4] = {h.mDrain, h.mGate, h.mSource, h.mBulk};
        std::vector<double> matrix;
        for (int32_t row : nodes)
            for (int32_t column : nodes)
                matrix.push_back(kernel_double::cell(row, column));
        return matrix;
    }

    // Returns everything reported since the last mReport.clear(). Most comparisons are for exact
    // equality, so tests clear it just before the step whose messages they check.
    std::string report() const { return mReport.text(); }

    // Declared before mBench, so it is constructed first and destroyed last, and the report exists
    // for the bench's whole life.
    driver::Report mReport;
    device::Bench mBench{"M", "1"};
};

// The three pools of the MOS layer live until the last model goes; the next card makes new
// ones. (Records of a freed pool are caught by the sanitizer runs.)
TEST_F(Level1, PoolsGoWithTheLastModel) {
    // This test loads its models straight through the operations table rather than through the
    // bench, so that it controls exactly when the last one is freed.
    Params card;
    basicCard(card, 0.7);
    T_DeviceModel *first = ops().mLoadModel("A", 1, "1", card.array());
    T_DeviceModel *second = ops().mLoadModel("B", 1, "1", card.array());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    T_DeviceInstance *instance = ops().mAllocInstance(first, 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mKind, DEVICE_M);
    // A second model is still loaded, so the pools must survive. The instance was allocated for
    // the first model and is written to after that model is gone.
    ops().mFreeModel(first);
    // Freeing a null model must change nothing. If it counted as a model going away, the pools
    // would be released while the second model still needs them.
    ops().mFreeModel(nullptr);
    instance->mFlags = INSTANCE_INTERNAL; // still the plug-in's memory
    EXPECT_EQ(second->mName[0], 'B');
    ops().mFreeModel(second);
    // Loading again after the pools have gone shows that they are created afresh and not reached
    // through a stale pointer.
    T_DeviceModel *third = ops().mLoadModel("C", 1, "1", card.array());
    ASSERT_NE(third, nullptr);
    ops().mFreeModel(third);
}

// Compares current, output conductance and region with the closed-form square law. Source and bulk
// are both at 0 V in the forward cases, so the threshold is exactly VTO and the expected values
// can be written by hand.
TEST_F(Level1, SquareLawInEveryRegion) {
    struct Case {
        const char *mWhat;
        std::vector<double> mV; // D, G, S, B
        double mIds;
        double mGds;
        int16_t mRegion;
    };
    // KP times W/L: 1e-4 * (1e-5 / 1e-6) = 1e-3 A/V².
    const double beta = 1e-4 * 10.0;
    const double vth = 0.7;
    // For the first case vgst is 1.3 V and vds 3 V, so the current is 1e-3 * 1.06 * 1.69 / 2 =
    // 8.957e-4 A.
    auto saturated = [beta](double inVgst, double inVds) {
        return beta * (1.0 + 0.02 * inVds) * inVgst * inVgst / 2.0;
    };
    // The channel-length factor is kept in this region too, which is what lets the two forms meet
    // at vds = vgst. At vds = 0.5 V the result is 1e-3 * 1.01 * 0.5 * 1.05 = 5.3025e-4 A.
    auto linear = [beta](double inVgst, double inVds) {
        return beta * (1.0 + 0.02 * inVds) * inVds * (inVgst - inVds / 2.0);
    };
    // The conductances are the derivatives of these currents by vds. In the linear case the
    // product rule gives two terms, 1.05e-5 + 8.08e-4 = 8.185e-4 S. A point exactly at the edge
    // counts as saturation. Cut-off leaves a conductance of 1e-12 S with no current. In the
    // reversed case the 0 V drain terminal acts as the source, so vgst is again 1.3 V; the current
    // turns negative and the conductance stays positive.
    const Case cases[] = {
        {"saturation",
         {3.0, 2.0, 0.0, 0.0},
         saturated(2.0 - vth, 3.0),
         beta * 0.02 * 1.3 * 1.3 / 2.0,
         MOS_REGION_SAT},
        {"linear",
         {0.5, 2.0, 0.0, 0.0},
         linear(1.3, 0.5),
         beta * 0.02 * 0.5 * (1.3 - 0.25) + beta * 1.01 * (1.3 - 0.5),
         MOS_REGION_LIN},
        {"at the saturation edge",
         {1.3, 2.0, 0.0, 0.0},
         saturated(1.3, 1.3),
         beta * 0.02 * 1.3 * 1.3 / 2.0,
         MOS_REGION_SAT},
        {"below the threshold: cut-off", {1.0, 0.6, 0.0, 0.0}, 0.0, 1e-12, MOS_REGION_SUB},
        {"reversed: the source side carries the current",
         {0.0, 2.0, 3.0, 0.0},
         -saturated(2.0 - vth, 3.0),
         beta * 0.02 * 1.3 * 1.3 / 2.0,
         MOS_REGION_SAT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = mos(nmos());
        ASSERT_NE(instance, nullptr);
        loadAt(instance, c.mV);
        EXPECT_NEAR(variable(instance, "IDS"), c.mIds, 1e-15);
        EXPECT_NEAR(variable(instance, "GDS"), c.mGds, 1e-15);
        EXPECT_EQ(head(instance)->mRegion, c.mRegion);
    }
    // Both forms give one current where they meet.
    T_DeviceInstance *instance = mos(nmos());
    EXPECT_NEAR(linear(1.3, 1.3), saturated(1.3, 1.3), 1e-18);
    // A drain voltage 1e-12 V below the edge forces the linear form. With a conductance near
    // 1.7e-5 S the current moves by less than 1e-16 A, so a jump between the two forms would show
    // against the 1e-12 tolerance.
    loadAt(instance, {1.3 - 1e-12, 2.0, 0.0, 0.0});
    EXPECT_NEAR(variable(instance, "IDS"), saturated(1.3, 1.3), 1e-12);
}

// GMONIDS, the transconductance efficiency gm / |ids|: 2 / vgst in saturation whatever the
// channel-length modulation, 1 / (vgst - vds / 2) in the linear region, 0 without a current.
// It is answered beyond NEXT_INDEX, where a noise wrapper's own variables do not start.
TEST_F(Level1, GmOverIdsIsTheTransconductanceEfficiency) {
    struct Case {
        const char *mWhat;
        std::vector<double> mV; // D, G, S, B
        double mGmOverIds;
    };
    // In the linear region gm is beta * (1 + lambda * vds) * vds, and the current is that times
    // (vgst - vds / 2), so the ratio is 1 / 1.05 at vds = 0.5 V. The cut-off case has zero current
    // and must give 0 rather than a division by zero. The reversed case stays positive because the
    // current enters by magnitude.
    const Case cases[] = {
        {"saturation", {3.0, 2.0, 0.0, 0.0}, 2.0 / 1.3},
        {"linear", {0.5, 2.0, 0.0, 0.0}, 1.0 / (1.3 - 0.25)},
        {"cut-off", {1.0, 0.6, 0.0, 0.0}, 0.0},
        {"reversed", {0.0, 2.0, 3.0, 0.0}, 2.0 / 1.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = mos(nmos());
        loadAt(instance, c.mV);
        EXPECT_NEAR(variable(instance, "GMONIDS"), c.mGmOverIds, 1e-12);
    }
    T_DeviceModel *model = nmos();
    const T_DeviceModelOperations &ops = mBench.ops();
    // The numbered variables take indices 0 to 38, so 39 is the first free one. GMONIDS must lie
    // above it, and the lower-case spelling shows that names are matched without regard to case.
    EXPECT_EQ(ops.mGetInternalVariableIndex(model, "NEXT_INDEX"), 39);
    EXPECT_GT(ops.mGetInternalVariableIndex(model, "gmonids"), 39);
}

// The threshold follows the body bias (linearly continued for a forward bias) and the
// DELVTO of the model and of the line; the junctions stop growing at 1 V.
TEST_F(Level1, ThresholdAndJunctions) {
    // The line enters DELVTO twice on purpose. The entries add up with each other and with the
    // card's: 0.05 + 0.01 + 0.02 = 0.08 V, the shift in every expected threshold below.
    T_DeviceInstance *instance =
        mos(nmos([](Params &p) { p.named("DELVTO", 0.05, "50M").named("IS", 1e-15, "1F"); }),
            level1Line().named("DELVTO", 0.01, "10M").named("DELVTO", 0.02, "20M"));
    ASSERT_NE(instance, nullptr);
    // The threshold with the body term taken out: 0.7 - 0.5 * sqrt(0.7) = 0.2817 V. Adding 0.5 *
    // sqrt(0.7 - vbs) back gives 1.1032 V at vbs = -2 V, before the 0.08 V shift.
    const double vbi = 0.7 - 0.5 * std::sqrt(0.7);
    struct Bias {
        double mVbs;
        double mVth;
    };
    // For a forward bulk the square root is replaced by its tangent at zero bias. At 0.3 V that is
    // 0.8367 - 0.1793 = 0.6574, where the root itself would give sqrt(0.4) = 0.6325, so the test
    // tells the two apart.
    const Bias biases[] = {
        {0.0, 0.7 + 0.08},
        {-2.0, vbi + 0.5 * std::sqrt(2.7) + 0.08},
        {0.3, vbi + 0.5 * (std::sqrt(0.7) - 0.3 / (2.0 * std::sqrt(0.7))) + 0.08},
    };
    for (const Bias &b : biases) {
        loadAt(instance, {2.0, 2.0, 0.0, b.mVbs});
        EXPECT_NEAR(variable(instance, "VTH"), b.mVth, 1e-12) << b.mVbs;
    }
    // The shift is part of VTH, yet the variable named DELVTO reads 0. The test pins that down as
    // the value a caller gets.
    EXPECT_EQ(variable(instance, "DELVTO"), 0.0);

    // Forward junctions: the exponent stops at 1 V, conductance and all.
    loadAt(instance, {0.0, 0.0, 0.0, 1.0});
    double ibs = variable(instance, "IBS");
    double gbs = variable(instance, "GBS");
    // Drain and source are both at 0 V, so both junctions see the full 1 V. The current is tens of
    // amperes here, hence a tolerance relative to its size.
    EXPECT_NEAR(ibs, 1e-15 * (std::exp(1.0 / kLevel1Vt) - 1.0), ibs * 1e-12);
    loadAt(instance, {0.0, 0.0, 0.0, 1.2});
    // Exact equality is intended. Beyond 1 V the same limited voltage is evaluated, so current and
    // conductance must be identical, not just close.
    EXPECT_EQ(variable(instance, "IBS"), ibs);
    EXPECT_EQ(variable(instance, "GBS"), gbs);
    EXPECT_EQ(variable(instance, "IBD"), ibs);
}

// A time-domain load limits the step of a forward junction that moved far beyond its critical
// voltage (about 0.77 V here): from a reverse bias to 2 V forward the junction is evaluated at
// Vt ln(2 / Vt) and carries that point's tangent to 2 V, then each load takes it a logarithm
// further from the last. Steps within two thermal voltages, reverse biases and operating-point
// loads are not limited. A limited load tells the kernel its iterate is no solution yet.
TEST_F(Level1, TimeDomainLoadsLimitForwardJunctionSteps) {
    // The loads of this test build on each other: the instance remembers the junction voltage it
    // last used, and the next time-domain load limits its step from there. Reordering them changes
    // the expected numbers.
    T_DeviceInstance *instance = mos(nmos([](Params &p) { p.named("IS", 1e-15, "1F"); }));
    ASSERT_NE(instance, nullptr);
    const TRANS_PARAM_BIM step = device::transientLoad(1e-9);
    auto diode = [](double inV) { return 1e-15 * (std::exp(inV / kLevel1Vt) - 1.0); };
    // The derivative of the diode law. GBS should equal this slope at the voltage where the
    // junction was really evaluated, so reading GBS reveals the limited voltage.
    auto slope = [](double inV) { return 1e-15 * std::exp(inV / kLevel1Vt) / kLevel1Vt; };

    loadAt(instance, {0.0, 0.0, 0.0, -1.0}, step);
    // The flag is a global that a limited load sets, so it is cleared by hand just before the load
    // under test. The same is done before the step expected to leave it at 0.
    KORVA_IterateLimited = 0;
    loadAt(instance, {0.0, 0.0, 0.0, 2.0}, step);
    EXPECT_EQ(KORVA_IterateLimited, 1);
    // With a thermal voltage of about 0.0259 V this is 0.0259 * ln(77.3), roughly 0.112 V, far
    // below the 2 V that was applied.
    double limited = kLevel1Vt * std::log(2.0 / kLevel1Vt);
    // The reported current is the tangent at the limited point extended to the applied 2 V. The
    // kernel thus gets a current consistent with its own iterate and the conductance it is given.
    double tangent = diode(limited) + slope(limited) * (2.0 - limited);
    EXPECT_NEAR(variable(instance, "GBS"), slope(limited), slope(limited) * 1e-12);
    EXPECT_NEAR(variable(instance, "IBS"), tangent, tangent * 1e-12);
    EXPECT_NEAR(variable(instance, "IBD"), tangent, tangent * 1e-12);

    loadAt(instance, {0.0, 0.0, 0.0, 2.0}, step);
    // The second load at the same 2 V starts from the 0.112 V of the first: 0.112 + 0.0259 * ln(1
    // + 1.888 / 0.0259) is about 0.224 V. Repeated loads therefore approach the applied voltage
    // gradually.
    double next = limited + kLevel1Vt * std::log(1.0 + (2.0 - limited) / kLevel1Vt);
    EXPECT_NEAR(variable(instance, "GBS"), slope(next), slope(next) * 1e-12);

    // Converged: a step within two thermal voltages is taken whole.
    loadAt(instance, {0.0, 0.0, 0.0, 0.7}, step);
    KORVA_IterateLimited = 0;
    // A step of 0.04 V is less than two thermal voltages, about 0.052 V. The load at 0.7 V before
    // it only brings the remembered voltage close, and whether that one was limited does not
    // matter because the flag is cleared after it.
    loadAt(instance, {0.0, 0.0, 0.0, 0.74}, step);
    EXPECT_EQ(KORVA_IterateLimited, 0);
    EXPECT_NEAR(variable(instance, "IBS"), diode(0.74), diode(0.74) * 1e-12);
    loadAt(instance, {0.0, 0.0, 0.0, -3.0}, step);
    // A large step in the reverse direction is taken whole. The current is practically -1e-15 A,
    // so the tolerance has to be tiny to mean anything.
    EXPECT_NEAR(variable(instance, "IBS"), diode(-3.0), 1e-27);

    // The same 2 V in an operating-point load is not limited by the step. It runs into the fixed 1
    // V stop instead, so the result is the diode current at 1 V.
    loadAt(instance, {0.0, 0.0, 0.0, 2.0});
    EXPECT_NEAR(variable(instance, "IBS"), diode(1.0), diode(1.0) * 1e-12);
}

// A P-type device at the negated voltages is the mirror of the N-type one: every current
// changes sign, every stamped conductance and capacitance stays.
TEST_F(Level1, PmosMirrorsNmos) {
    Params nCard;
    fullCard(nCard, 0.7);
    Params pCard;
    fullCard(pCard, -0.7);
    T_DeviceInstance *n = mos(model(nCard, 1), symmetricLine());
    T_DeviceInstance *p = mos(mBench.model(pCard, -1, "MP"), symmetricLine());
    ASSERT_NE(n, nullptr);
    ASSERT_NE(p, nullptr);
    // The four points cover saturation with body bias, the linear region, a reversed channel with
    // the source terminal above the drain, and cut-off with a slightly forward bulk.
    const std::vector<double> biases[] = {
        {3.0, 2.0, 0.2, -0.5}, {0.5, 2.5, 0.1, -1.0}, {0.2, 2.5, 3.0, -1.0}, {1.0, 0.4, 0.0, 0.3}};
    for (const TRANS_PARAM_BIM &settings : {device::dcLoad(), device::transientLoad(1e-9)}) {
        for (const std::vector<double> &v : biases) {
            std::vector<double> negated = {-v[0], -v[1], -v[2], -v[3]};
            std::vector<double> ires;
            std::vector<double> matrix;
            // The N-type device has to come first, since its results are the reference for the
            // other. Both sit on nodes 1 to 4, so their stamps share cells; cells() is read right
            // after each load, before the next one clears them.
            for (T_DeviceInstance *instance : {n, p}) {
                const std::vector<double> &at = instance == n ? v : negated;
                std::vector<double> vt = bias(instance, at);
                // Makes the charges at this bias the history. The transient load that follows then
                // has the capacitances in its conductances but no charge current left over from
                // the previous bias.
                if (settings.mTimeDomain)
                    ops().mAssignTemporalParameters(instance, 0, vt.data());
                std::vector<double> rightHandSide = loadAt(instance, at, settings);
                if (instance == n) {
                    ires = rightHandSide;
                    matrix = cells(instance);
                    continue;
                }
                for (int32_t node = 1; node <= 4; node++)
                    EXPECT_NEAR(rightHandSide[node], -ires[node], 1e-15) << node;
                std::vector<double> mirrored = cells(instance);
                // The matrix is compared without a change of sign: a conductance is current over
                // voltage, and both are negated. The small absolute term covers entries that are
                // zero.
                for (size_t i = 0; i < matrix.size(); i++)
                    EXPECT_NEAR(mirrored[i], matrix[i], 1e-12 * std::fabs(matrix[i]) + 1e-20) << i;
            }
        }
    }
}

// Interchanging the drain and source voltages of a symmetric device interchanges its drain
// and source currents and the rows and columns of its stamp.
TEST_F(Level1, DrainAndSourceAreInterchangeable) {
    Params card;
    fullCard(card, 0.7);
    T_DeviceInstance *instance = mos(model(card), symmetricLine());
    ASSERT_NE(instance, nullptr);
    // Maps a terminal to its counterpart: drain to source, source to drain, gate and bulk to
    // themselves. The mapping is its own inverse, so it serves for rows and columns alike.
    const int swap[4] = {2, 1, 0, 3};
    // No reversed bias is listed because the second pass produces it by swapping the voltages.
    const std::vector<double> biases[] = {
        {3.0, 2.0, 0.2, -0.5}, {0.5, 2.5, 0.1, -1.0}, {1.0, 0.4, 0.0, 0.3}};
    for (const TRANS_PARAM_BIM &settings : {device::dcLoad(), device::transientLoad(1e-9)}) {
        for (const std::vector<double> &v : biases) {
            std::vector<double> swapped = {v[2], v[1], v[0], v[3]};
            std::vector<double> ires[2];
            std::vector<double> matrix[2];
            for (int pass = 0; pass < 2; pass++) {
                const std::vector<double> &at = pass == 0 ? v : swapped;
                std::vector<double> vt = bias(instance, at);
                // Both passes use the same instance, so the history must be started again at the
                // swapped bias. Otherwise the second pass would include the charge moved by the
                // swap itself.
                if (settings.mTimeDomain)
                    ops().mAssignTemporalParameters(instance, 0, vt.data());
                ires[pass] = loadAt(instance, at, settings);
                matrix[pass] = cells(instance);
            }
            for (int i = 0; i < 4; i++) {
                // For i = 0 this compares the source current of the swapped pass, at index 3, with
                // the drain current of the first, at index 1. The plus one turns a terminal index
                // into a node number, which holds because this card makes no series resistors.
                EXPECT_NEAR(ires[1][swap[i] + 1], ires[0][i + 1],
                            1e-12 * std::fabs(ires[0][i + 1]) + 1e-18)
                    << i;
                for (int j = 0; j < 4; j++) {
                    double original = matrix[0][i * 4 + j];
                    EXPECT_NEAR(matrix[1][swap[i] * 4 + swap[j]], original,
                                1e-12 * std::fabs(original) + 1e-20)
                        << i << "," << j;
                }
            }
        }
    }
}

// The load of one device times M, with the right-hand side made of the terminal currents, the
// minimum conductances outside the device's own currents unless asked for, and no gate current
// in DC.
TEST_F(Level1, TerminalCurrentsAndMinimumConductances) {
    T_DeviceInstance *instance =
        mos(nmos([](Params &p) { p.named("IS", 1e-15, "1F"); }), level1Line(), 2.0);
    ASSERT_NE(instance, nullptr);
    TRANS_PARAM_BIM settings = device::dcLoad();
    // The two minimum conductances get different values, so that one used in place of the other
    // would show in the sums below.
    settings.mGdsmos = 1e-9;
    settings.mGbdsmos = 1e-10;
    std::vector<double> v = {3.0, 2.0, 0.5, -0.5};
    // Runs the same bias with the minimum conductances left out of the device's own currents and
    // then included. The right-hand side must be the same in both runs; only mTerminalCurrents may
    // change.
    for (int16_t inDevice : {0, 1}) {
        settings.mGminInDeviceCurrent = inDevice;
        std::vector<double> ires = loadAt(instance, v, settings);
        double ids = variable(instance, "IDS");
        double ibd = variable(instance, "IBD");
        double ibs = variable(instance, "IBS");
        // The expected currents are conductance times vds = 2.5 V, vbd = -3.5 V and vbs = -1 V.
        // They carry no factor of 2 although the instance has M = 2: minimum conductances are not
        // scaled by multiplicity, while IDS, IBD and IBS already are.
        double igds = 1e-9 * 2.5;
        double igbd = 1e-10 * -3.5;
        double igbs = 1e-10 * -1.0;
        // Junction currents count from the bulk into the diffusion, so IBD lowers the current into
        // the drain. The drain-to-source terms come back with the opposite sign at the source,
        // which makes the four nodes sum to zero.
        EXPECT_NEAR(ires[1], ids - ibd + igds - igbd, 1e-18);
        EXPECT_EQ(ires[2], 0.0);
        EXPECT_NEAR(ires[3], -ids - ibs - igds - igbs, 1e-18);
        EXPECT_NEAR(ires[1] + ires[2] + ires[3] + ires[4], 0.0, 1e-18);
        const double(&terminals)[4][2] = head(instance)->mTerminalCurrents;
        // The first index is the terminal in the order D, G, S, B, the second picks the real or
        // the imaginary part. With the setting off, the drain entry is the bare channel and
        // junction current, without the 2.5e-9 A and 3.5e-10 A of the minimum conductances.
        EXPECT_NEAR(terminals[0][0], inDevice ? ires[1] : ids - ibd, 1e-18);
        EXPECT_NEAR(terminals[0][0] + terminals[1][0] + terminals[2][0] + terminals[3][0], 0.0,
                    1e-18);
        // Power is each branch voltage times its branch current. The minimum conductances add
        // nothing to it, whichever way the setting is.
        EXPECT_NEAR(variable(instance, "POWER"), 2.5 * ids + -1.0 * ibs + -3.5 * ibd, 1e-15);
    }
}

// A transient run starts from its initial solution with no charge moving, and every accepted
// point becomes the history: steps that stay at the point of the last accepted one move no
// charge, with either method, also after the Meyer charges moved in between.
TEST_F(Level1, ChargeHistoryStartsAndMovesWithAcceptedPoints) {
    Params card;
    fullCard(card, 0.7);
    T_DeviceInstance *instance = mos(model(card), symmetricLine());
    ASSERT_NE(instance, nullptr);
    // The first point is in saturation and the second in the linear region, so the Meyer charges
    // change along with the junction charges when the device moves.
    const std::vector<double> first = {2.0, 1.5, 0.0, -0.5};
    const std::vector<double> second = {0.5, 2.5, 0.1, -0.5};
    for (int16_t method : {METHOD_BACKWARD_EULER, METHOD_TRAP}) {
        SCOPED_TRACE(method);
        TRANS_PARAM_BIM step = device::transientLoad(1e-9);
        step.method = method;
        loadAt(instance, first);
        std::vector<double> dc = loadAt(instance, first);
        std::vector<double> vt = bias(instance, first);
        // Takes the charges of the operating point as the starting history. A lost start would be
        // obvious: 4.4e-15 F charged by 1 V in 1e-9 s is 4.4e-6 A, against a tolerance of 1e-15.
        ops().mAssignTemporalParameters(instance, 0, vt.data());
        std::vector<double> still = loadAt(instance, first, step);
        for (int node = 1; node <= 4; node++)
            EXPECT_NEAR(still[node], dc[node], 1e-15) << node;

        // Move, accept, and stay: once the move's charge current has died away nothing moves.
        loadAt(instance, second, step);
        // Turns the point just loaded into the accepted one. Without it the next load would still
        // measure its charge difference from the first bias.
        ops().mShiftTemporalParameters(instance);
        std::vector<double> settled = loadAt(instance, second, device::dcLoad());
        // The trapezoidal rule also carries the charge current of the last accepted step, so right
        // after a move it gives a current even at an unchanged bias. Backward Euler depends on the
        // charge difference alone, which is zero here if the history was shifted correctly.
        step.method = METHOD_BACKWARD_EULER;
        std::vector<double> stay = loadAt(instance, second, step);
        for (int node = 1; node <= 4; node++)
            EXPECT_NEAR(stay[node], settled[node], 1e-15) << node;
    }
}

// With DVLIN a transient step that moved the terminals little is not evaluated: the device is
// held on its linearisation about the last evaluated point. Never in DC loads; ITERMIN 0 sets
// no limit to the blends.
TEST_F(Level1, BypassHoldsSmallMovesInTransientSteps) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        TRANS_PARAM_BIM mSettings;
        bool mHeld;
    };
    TRANS_PARAM_BIM dc = device::dcLoad();
    TRANS_PARAM_BIM step = device::transientLoad(1e-9);
    TRANS_PARAM_BIM swift = step;
    // The hold can also be enabled from the load settings instead of the card. This copy turns it
    // on there, with the same 0.1 limit that the other cases enter as DVLIN.
    swift.mSwift = 1;
    swift.mDvlin = 0.1;
    auto dvlin = [](Params &p) { p.named("DVLIN", 0.1, "0.1"); };
    const Case cases[] = {
        {"DVLIN", dvlin, step, true},
        {"DVLIN, ITERMIN 0",
         [](Params &p) { p.named("DVLIN", 0.1, "0.1").named("ITERMIN", 0.0, "0"); }, step, true},
        {"no DVLIN", [](Params &) {}, step, false},
        {"the Swift threshold", [](Params &) {}, swift, true},
        {"COEFLIN 1 never holds",
         [](Params &p) { p.named("DVLIN", 0.1, "0.1").named("COEFLIN", 1.0, "1"); }, step, false},
        {"DC loads", dvlin, dc, false},
    };
    const std::vector<double> base = {2.0, 1.5, 0.0, 0.0};
    // The drain moves by 1 mV, well inside the limit of 0.1, and the other terminals stay where
    // they were.
    const std::vector<double> moved = {2.001, 1.5, 0.0, 0.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = mos(nmos(c.mCard));
        ASSERT_NE(instance, nullptr);
        std::vector<double> vt = bias(instance, base);
        // Evaluates the device at the base point and starts the history there. IDS can be read
        // straight afterwards, and this is the point a held device is linearised about.
        ops().mAssignTemporalParameters(instance, 0, vt.data());
        double atBase = variable(instance, "IDS");
        std::vector<double> ires = loadAt(instance, moved, c.mSettings);
        double ids = variable(instance, "IDS");
        if (c.mHeld) {
            // Exact equality proves that the device was not evaluated again, since even a 1 mV
            // move would change the current in its later digits.
            EXPECT_EQ(ids, atBase);
            // The right-hand side follows the linearisation about the base.
            double gds = variable(instance, "GDS");
            // With vgst = 0.8 V the conductance is about 6.4e-6 S, so the 1 mV move adds about
            // 6.4e-9 A. That is far above the tolerance: a held device that merely repeated its
            // old current would fail.
            EXPECT_NEAR(ires[1], atBase + gds * 0.001, 1e-12);
        } else {
            EXPECT_NE(ids, atBase);
            EXPECT_TRUE(std::isfinite(ires[1]));
        }
    }
}

// Checks what a card derives from parameters left out, and the messages it gives for doubtful
// ones. Values are read back through the text of the model dump.
TEST_F(Level1, CardDerivations) {
    struct Case {
        const char *mWhat;
        int16_t mPolarity;
        std::function<void(Params &)> mCard;
        double mPhi;
        double mVto; // normalised
        double mGamma;
        double mNsub;
        const char *mMessages;
    };
    // No card here gives TOX, so the oxide thickness is the default of 1e-7, not the 2e-8 of
    // basicCard.
    const double cox = 3.45314379969e-11 / 1e-7;
    // The doping is expected in the converted unit: a card entry of 1e16 becomes 1e22, a factor of
    // 1e6. For 1e22 the result is about 1.6685.
    auto gammaOf = [cox](double inNsub) {
        return std::sqrt(3.3195592080504964e-29 * inNsub) / cox;
    };
    // The sign cancels out: multiplying by it twice gives the same normalised threshold for both
    // polarities, about 1.18 V at a doping of 1e22. The P-type case must therefore match the
    // N-type one.
    auto vtoOf = [](double inPhi, double inGamma, double inSign) {
        double vfb = -inSign * (0.5575438711092567 + inPhi / 2.0);
        return inSign * (vfb + inSign * (inGamma * std::sqrt(inPhi) + inPhi));
    };
    // About 0.0517 * 13.44 = 0.695 V. The first case has the same doping of 1e22 by default but
    // keeps PHI at 0.6, because PHI is derived from NSUB only when the card gives NSUB.
    double phi16 = 0.05172837276910292 * std::log(1e22 / 1.45e16);
    // In the low-doping case 1e9 converts to 1e15, below 1.45e16, and is raised to that density.
    // The logarithm for PHI is then zero, and PHI stops at its lower bound of 0.1. Each doubtful
    // parameter leads to a message, yet the model is still created.
    const Case cases[] = {
        {"LEVEL and VERSION only", 1,
         [](Params &p) { p.named("LEVEL", 1.0, "1").named("VERSION", 2.0, "2"); }, 0.6, 0.0,
         gammaOf(1e22), 1e22, ""},
        {"NSUB gives PHI, GAMMA and VTO", 1, [](Params &p) { p.named("NSUB", 1e16, "1E16"); },
         phi16, vtoOf(phi16, gammaOf(1e22), 1.0), gammaOf(1e22), 1e22, ""},
        {"the same on a P-type card", -1, [](Params &p) { p.named("NSUB", 1e16, "1E16"); }, phi16,
         vtoOf(phi16, gammaOf(1e22), -1.0), gammaOf(1e22), 1e22, ""},
        {"a given GAMMA stays", 1,
         [](Params &p) { p.named("NSUB", 1e16, "1E16").named("GAMMA", 0.4, "0.4"); }, phi16,
         vtoOf(phi16, 0.4, 1.0), 0.4, 1e22, ""},
        {"NSUB below the intrinsic density", 1, [](Params &p) { p.named("NSUB", 1e9, "1E9"); }, 0.1,
         vtoOf(0.1, gammaOf(1.45e16), 1.0), gammaOf(1.45e16), 1.45e16,
         "WARNING: model MN: given nsub is less than 1.45e+16. Nsub is set to 1.45e+16.\n"},
        {"UO too small", 1, [](Params &p) { p.named("UO", 5.0, "5").named("VTO", 1.0, "1"); }, 0.6,
         1.0, gammaOf(1e22), 1e22, "WARNING: UO is too small in .MODELMN\n"},
        {"unknown and unexpected keywords", 1,
         [](Params &p) {
             p.named("FOO", 1.0, "1").add(PARAM_TEXT, "KP", "fast");
             // A parameter marked as consumed was already used elsewhere and must pass silently:
             // the expected text has no line for LEVEL.
             p.add(PARAM_CONSUMED, "LEVEL", "1");
         },
         0.6, 0.0, gammaOf(1e22), 1e22,
         "WARNING: .MODEL MN unsupported parameter 'FOO' ignored\n"
         "WARNING: .MODEL MN unexpected parameter 'KP=fast' ignored\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        mReport.clear();
        Params card;
        c.mCard(card);
        T_DeviceModel *loaded = mBench.model(card, c.mPolarity, "MN");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(report(), c.mMessages);
        // The dump prints temperature-adjusted values, so the model has to be initialised first.
        // Room temperature leaves PHI and VTO at the card's values.
        ops().mInitModel(loaded, device::kRoom);
        mReport.clear();
        ops().mDumpModel(loaded);
        char dc[128];
        // The field width and spacing must match the dump character by character, since the result
        // is searched for as a substring.
        snprintf(dc, sizeof dc, "   PHI(T)  =%13g,  VTO(T)  =%13g,", c.mPhi, c.mVto);
        char process[128];
        snprintf(process, sizeof process, "   TOX     =%13g,  GAMMA   =%13g,  NSUB    =%13g\n",
                 1e-7, c.mGamma, c.mNsub);
        EXPECT_NE(report().find(dc), std::string::npos) << dc << "\n" << report();
        EXPECT_NE(report().find(process), std::string::npos) << process << "\n" << report();
    }
}

// Temperature: at TNOM every law leaves the card's values; TLEV 0 and 1 take the built-in band
// gap whatever the card says.
TEST_F(Level1, TemperatureLaws) {
    // Runs each combination of the two temperature selectors, since each combination may take a
    // different branch.
    for (double tlev : {0.0, 1.0, 2.0}) {
        for (double tlevc : {0.0, 1.0, 2.0, 3.0}) {
            SCOPED_TRACE(std::to_string(tlev) + " " + std::to_string(tlevc));
            T_DeviceModel *loaded = nmos([tlev, tlevc](Params &p) {
                p.named("TLEV", tlev, "T").named("TLEVC", tlevc, "T").named("CJ", 1e-4, "C");
            });
            ops().mInitModel(loaded, device::kRoom);
            mReport.clear();
            ops().mDumpModel(loaded);
            EXPECT_NE(report().find("   PHI(T)  =          0.7,  VTO(T)  =          0.7,  KP(T)   "
                                    "=       0.0001\n"),
                      std::string::npos)
                << report();
            EXPECT_NE(report().find("   CJ(T)   =       0.0001,  CJSW(T) =            0,  PB(T)   "
                                    "=          0.8\n"),
                      std::string::npos)
                << report();
        }
    }
    // Builds a fresh model each time, so that initialising one temperature cannot leak into the
    // next, and returns the dump text alone.
    auto dumpAt = [this](std::function<void(Params &)> inCard, double inT) {
        T_DeviceModel *loaded = nmos(inCard);
        ops().mInitModel(loaded, inT);
        mReport.clear();
        ops().mDumpModel(loaded);
        return report();
    };
    for (double tlev : {0.0, 1.0}) {
        auto plain = [tlev](Params &p) { p.named("TLEV", tlev, "T"); };
        auto gap = [tlev](Params &p) { p.named("TLEV", tlev, "T").named("EG", 1.12, "1.12"); };
        // The complete dumps are compared, so any influence of EG on any printed value would be
        // noticed.
        EXPECT_EQ(dumpAt(plain, 360.0), dumpAt(gap, 360.0)) << tlev;
    }
    // KP follows the mobility law; TLEV 1 moves VTO by TCV.
    std::string text =
        dumpAt([](Params &p) { p.named("TLEV", 1.0, "1").named("TCV", 1e-3, "1M"); }, 350.15);
    char expected[128];
    // The temperature is 50 degrees above the nominal 300.15 K. VTO drops by 1e-3 * 50 to 0.65 V,
    // and KP falls by the factor 1.1666^-1.5 = 0.7936 to about 7.94e-5.
    snprintf(expected, sizeof expected, "VTO(T)  =%13g,  KP(T)   =%13g\n", 0.7 - 1e-3 * 50.0,
             1e-4 * std::pow(350.15 / 300.15, -1.5));
    EXPECT_NE(text.find(expected), std::string::npos) << expected << text;
}

TEST_F(Level1, InstanceLines) {
    T_DeviceModel *bare = nmos();
    mReport.clear();
    // Neither the line nor the card gives W or L here, so no instance may be made and one error
    // names the reason.
    EXPECT_EQ(mos(bare, Params()), nullptr);
    EXPECT_EQ(report(), "ERROR: M1: unable to create M instance (missing w or l)\n");

    // The card's W and L fill in; M and NP both set the multiplicity, the later wins, and the
    // kernel's multiplicity multiplies it.
    T_DeviceModel *sized = nmos([](Params &p) { p.named("W", 4e-6, "4U").named("L", 2e-6, "2U"); });
    mReport.clear();
    // Each rejected entry is of a different kind and gets its own wording. Because the bad W and L
    // are ignored, the card's values still apply, and the warnings come in the order of the line.
    T_DeviceInstance *instance = mos(sized,
                                     Params()
                                         .named("M", 2.0, "2")
                                         .named("NP", 3.0, "3")
                                         .named("FOO", 1.0, "1")
                                         .add(PARAM_NAME, "W", "WIDE")
                                         .add(PARAM_TEXT, "L", "long")
                                         .add(PARAM_FORMULA, "AD", "TIME()")
                                         .value(5.0, "5"),
                                     2.0);
    ASSERT_NE(instance, nullptr);
    // NP = 3 replaces M = 2, and the kernel's multiplicity of 2 then gives 6, not 12.
    EXPECT_EQ(head(instance)->mM, 6.0);
    EXPECT_EQ(variable(instance, "W"), 6.0 * 4e-6);
    EXPECT_EQ(variable(instance, "L"), 2e-6);
    EXPECT_EQ(report(),
              "WARNING: M1: unexpected instance parameter 'FOO=1' ignored\n"
              "WARNING: M1: unexpected instance parameter 'W=WIDE' ignored (unexpected identifier "
              "value)\n"
              "WARNING: M1: unexpected instance parameter 'L=\"long\"' ignored (unexpected string "
              "value)\n"
              "WARNING: M1: unexpected instance parameter 'AD=TIME()' ignored (unexpected dynamic "
              "formula value)\n"
              "WARNING: M1: unexpected instance parameter '5' ignored\n");
}

// Width and length sweeps write the entered values, and the next initialisation takes them.
TEST_F(Level1, WidthAndLengthSweepsTakeEffect) {
    T_DeviceInstance *instance = mos(nmos());
    ASSERT_NE(instance, nullptr);
    loadAt(instance, {3.0, 2.0, 0.0, 0.0});
    double ids = variable(instance, "IDS");
    // Writes the entered width directly, as a sweep does. The load works from derived values, so
    // the change has no effect until the instance is initialised again.
    head(instance)->mWGiven = 2e-5;
    mBench.initialise(instance, device::kRoom);
    loadAt(instance, {3.0, 2.0, 0.0, 0.0});
    EXPECT_NEAR(variable(instance, "IDS"), 2.0 * ids, ids * 1e-12);
    // The width stays doubled, so doubling the length brings W/L back to 10 and the current back
    // to its first value.
    head(instance)->mLGiven = 2e-6;
    mBench.initialise(instance, device::kRoom);
    loadAt(instance, {3.0, 2.0, 0.0, 0.0});
    EXPECT_NEAR(variable(instance, "IDS"), ids, ids * 1e-12);
    EXPECT_EQ(variable(instance, "L"), 2e-6);
}

// Each case lists the resistors that must be created, in order, and their resistance for the whole
// instance. The instance has a multiplicity of 2, so every expected value is half that of one
// device: RD = 10 gives 5.
TEST_F(Level1, SeriesResistors) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<void(Params &)> mLine;
        std::vector<std::string> mResistors;
        double mRd; // per instance of M = 2
        double mRs;
    };
    auto none = [](Params &) {};
    // With NRD = 2 the card's RD counts per square: 10 * 2 / 2 = 10. Contact resistance alone is
    // enough to create a resistor, while a resistance of exactly zero creates neither a resistor
    // nor an internal net.
    const Case cases[] = {
        {"RD and RS",
         [](Params &p) { p.named("RD", 10.0, "10").named("RS", 4.0, "4"); },
         none,
         {"RD$M1", "RS$M1"},
         5.0,
         2.0},
        {"NRD squares of RD",
         [](Params &p) { p.named("RD", 10.0, "10"); },
         [](Params &p) { p.named("NRD", 2.0, "2"); },
         {"RD$M1"},
         10.0,
         0.0},
        {"contact resistance alone",
         none,
         [](Params &p) { p.named("RSC", 6.0, "6"); },
         {"RS$M1"},
         0.0,
         3.0},
        {"no resistance, no resistor",
         [](Params &p) { p.named("RD", 0.0, "0"); },
         none,
         {},
         0.0,
         0.0},
        {"ACM 1: diffusion and sheet",
         [](Params &p) {
             // Under this method RD is scaled by length over width: 1e-4 * 1e-7 / 1e-5 = 1e-6 ohm.
             // The sheet part, 20 ohm for one square, is added before halving.
             p.named("ACM", 1.0, "1").named("RD", 1e-4, "1E-4").named("LD", 1e-7, "0.1U");
             p.named("RSH", 20.0, "20").named("NRD", 1.0, "1");
         },
         none,
         {"RD$M1"},
         (1e-7 * 1e-4 / (1e-5 - 0.0) + 20.0) / 2.0,
         0.0},
        {"ACM 1 with UPDATE and LDIF: the diffused form",
         [](Params &p) {
             p.named("ACM", 1.0, "1").named("UPDATE", 1.0, "1").named("RD", 1e-4, "1E-4");
             p.named("LDIF", 1e-7, "0.1U");
         },
         none,
         {"RD$M1"},
         (1e-7 * 1e-4 / 1e-5) / 2.0,
         0.0},
        {"ACM 1 with UPDATE, no LDIF: sheet and RD",
         [](Params &p) {
             // LD is given but must not enter: RD counts directly as 10 ohm. Scaling it by LD over
             // W, as the first ACM 1 case does, would give a value a hundred times smaller.
             p.named("ACM", 1.0, "1").named("UPDATE", 1.0, "1").named("RD", 10.0, "10");
             p.named("LD", 1e-7, "0.1U");
         },
         none,
         {"RD$M1"},
         10.0 / 2.0,
         0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The list is global and collects the resistors of every instance, so it is emptied before
        // each case to hold just this one's.
        kernel_double::gResistors.clear();
        Params card;
        basicCard(card, 0.7);
        c.mCard(card);
        Params entered = level1Line();
        c.mLine(entered);
        T_DeviceInstance *instance = mos(model(card), entered, 2.0);
        ASSERT_NE(instance, nullptr);
        std::vector<std::string> names;
        for (const kernel_double::Resistor &resistor : kernel_double::gResistors)
            names.push_back(resistor.mName);
        EXPECT_EQ(names, c.mResistors);
        const T_MosInstanceHead &h = *head(instance);
        if (h.mRdDevice != nullptr) {
            EXPECT_STREQ(KORVA_GetNetName(h.mDrain), "D$M1");
            // The resistor runs from the external drain net 1 to the internal net, and the
            // transistor's drain has moved to that internal net.
            EXPECT_EQ(h.mRdDevice->mHead.mNode1, 1);
            EXPECT_EQ(h.mRdDevice->mHead.mNode2, h.mDrain);
            // The stored conductance already covers the whole instance, so its inverse is compared
            // with the halved resistance.
            EXPECT_NEAR(1.0 / h.mRdDevice->mConductanceT, c.mRd, c.mRd * 1e-12);
            // RD_NET reports the external net whether or not there is a resistor, so a reader of
            // the variable need not know about the internal one.
            EXPECT_EQ(variable(instance, "RD_NET"), 1.0);
        } else {
            EXPECT_EQ(h.mDrain, 1);
            EXPECT_EQ(variable(instance, "RD_NET"), 1.0);
        }
        if (h.mRsDevice != nullptr && c.mRs > 0.0) {
            EXPECT_STREQ(KORVA_GetNetName(h.mSource), "S$M1");
            EXPECT_NEAR(1.0 / h.mRsDevice->mConductanceT, c.mRs, c.mRs * 1e-12);
            EXPECT_EQ(variable(instance, "RS_NET"), 3.0);
        }
    }
}

// A series resistor the kernel cannot make fails the instance, whichever side it is on.
TEST_F(Level1, RefusedSeriesResistorFailsTheInstance) {
    // Both names are tried because the paths differ: when the source resistor is refused, the
    // drain one comes before it in the order of creation. Each must end in a null instance and a
    // single message.
    for (const char *refused : {"RD$M1", "RS$M1"}) {
        SCOPED_TRACE(refused);
        kernel_double::gFailingResistor = refused;
        mReport.clear();
        EXPECT_EQ(mos(nmos([](Params &p) { p.named("RD", 10.0, "10").named("RS", 4.0, "4"); })),
                  nullptr);
        EXPECT_EQ(report(), std::string("ERROR: unable to create series R instance '") + refused +
                                "' (out of memory)\n");
    }
}

// Junction areas, perimeters and saturation currents by ACM.
TEST_F(Level1, JunctionGeometry) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<void(Params &)> mLine;
        double mAd;
        double mAs;
        double mPd;
        double mPs;
    };
    auto none = [](Params &) {};
    // The entered width. The cards here give no width correction, so it is also the effective
    // width, except where WMLT scales it.
    const double w = 1e-5;
    // ACM 0 scales the entered area by WMLT squared and the perimeter by WMLT: 1e-12 becomes 4e-12
    // and 1e-6 becomes 2e-6. ACM 2 derives HDIF = 1e-6 from LDIF = 2e-6, so the missing drain area
    // is 2 * 1e-6 * 1e-5 = 2e-11, while the entered source area stays. Under ACM 3 a shared
    // diffusion has half the area, and its perimeter is 2e-6 instead of 1.4e-5.
    const Case cases[] = {
        {"ACM 0: as entered, times WMLT", [](Params &p) { p.named("WMLT", 2.0, "2"); },
         [](Params &p) { p.named("AD", 1e-12, "1P").named("PD", 1e-6, "1U"); }, 4e-12, 0.0, 2e-6,
         0.0},
        {"ACM 1: from the effective width", [](Params &p) { p.named("ACM", 1.0, "1"); }, none, w, w,
         w, w},
        {"ACM 2: HDIF, half of LDIF",
         [](Params &p) { p.named("ACM", 2.0, "2").named("LDIF", 2e-6, "2U"); },
         [](Params &p) { p.named("AS", 3e-12, "3P"); }, 2.0 * 1e-6 * w, 3e-12, 4e-6 + 2.0 * w,
         4e-6 + 2.0 * w},
        {"ACM 3, GEO 1: the drain shares its diffusion",
         [](Params &p) { p.named("ACM", 3.0, "3").named("HDIF", 1e-6, "1U"); },
         [](Params &p) { p.named("GEO", 1.0, "1"); }, 1e-6 * w, 2.0 * 1e-6 * w, 2e-6, 4e-6 + w},
        {"ACM 3, GEO 2.9 on the card is 2",
         [](Params &p) {
             // The fraction is cut off, not rounded: 2.9 selects geometry 2, where the source is
             // the shared side, and not 3.
             p.named("ACM", 3.0, "3").named("HDIF", 1e-6, "1U").named("GEO", 2.9, "2.9");
         },
         none, 2.0 * 1e-6 * w, 1e-6 * w, 4e-6 + w, 2e-6},
        {"ACM 4", [](Params &p) { p.named("ACM", 4.0, "4").named("HDIF", 1e-6, "1U"); },
         [](Params &p) { p.named("AD", 1e-12, "1P"); }, 1e-12, 2.0 * 1e-6 * w, 2.0 * (2e-6 + w),
         2.0 * (2e-6 + w)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = mos(nmos(c.mCard), [&c] {
            Params entered = level1Line();
            c.mLine(entered);
            return entered;
        }());
        ASSERT_NE(instance, nullptr);
        const T_MosInstanceHead &h = *head(instance);
        EXPECT_NEAR(h.mAd, c.mAd, 1e-24);
        EXPECT_NEAR(h.mAs, c.mAs, 1e-24);
        EXPECT_NEAR(h.mPd, c.mPd, 1e-18);
        EXPECT_NEAR(h.mPs, c.mPs, 1e-18);
    }

    // ACM 4 takes the current densities even when they are 0; the other methods then fall back
    // on IS.
    for (double acm : {4.0, 0.0}) {
        T_DeviceInstance *instance =
            mos(nmos([acm](Params &p) { p.named("ACM", acm, "A").named("IS", 1e-15, "1F"); }),
                level1Line().named("AD", 1e-12, "1P"));
        ASSERT_NE(instance, nullptr);
        loadAt(instance, {0.0, 0.0, 0.0, 0.5});
        // The card gives IS but no current density. ACM 4 then has no junction current at all,
        // while ACM 0 uses IS and gives roughly 2.5e-7 A at 0.5 V.
        double expected = acm == 4.0 ? 0.0 : 1e-15 * (std::exp(0.5 / kLevel1Vt) - 1.0);
        EXPECT_NEAR(variable(instance, "IBD"), expected, 1e-20) << acm;
    }
}

// The small-signal stamp is the conductance stamp in the real parts and the capacitances times
// omega in the imaginary parts; the small-signal current is what that admittance gives.
TEST_F(Level1, SmallSignalStampAndCurrent) {
    Params card;
    fullCard(card, 0.7);
    T_DeviceInstance *instance = mos(model(card), symmetricLine(), 2.0);
    ASSERT_NE(instance, nullptr);
    std::vector<double> v = {2.0, 1.5, 0.2, -0.5};
    // The capacitances are wanted but no charging current: a time-domain load computes them, and
    // the step of 1e20 s makes their companion conductance C / h vanish.
    loadAt(instance, v, device::transientLoad(1e20));
    driver::Load ac(device::unknowns());
    ac.bim.omega = 1e8;
    ac.bim.mGdsmos = 1e-9;
    ac.bim.mGbdsmos = 1e-10;
    // The stamp contains the two minimum conductances. They must be counted in the terminal
    // currents as well, or the product of matrix and voltages below would not match.
    ac.bim.mGminInDeviceCurrent = 1;
    // Removes the conductances of the transient load, so the cells hold the small-signal stamp
    // alone.
    kernel_double::clearCells();
    ops().mLoadForAC(instance, &ac.bim);
    const double re[4] = {0.3, -0.2, 0.1, 0.05};
    const double im[4] = {0.01, 0.02, -0.03, 0.0};
    for (int i = 0; i < 4; i++) {
        // For the current call the two vectors are inputs: they carry the real and imaginary parts
        // of the node voltages.
        ac.ires[i + 1] = re[i];
        ac.jires[i + 1] = im[i];
    }
    ops().mCurrentAC(instance, &ac.bim);
    const double(&terminals)[4][2] = head(instance)->mTerminalCurrents;
    for (int row = 0; row < 4; row++) {
        double real = 0.0;
        double imaginary = 0.0;
        for (int column = 0; column < 4; column++) {
            double g = kernel_double::cell(row + 1, column + 1);
            double b = kernel_double::cellImaginary(row + 1, column + 1);
            // One complex product per cell, (g + jb) * (re + j im), summed over the row. The real
            // part takes -b * im, and the imaginary part takes both cross terms.
            real += g * re[column] - b * im[column];
            imaginary += g * im[column] + b * re[column];
        }
        EXPECT_NEAR(terminals[row][0], real, 1e-15) << row;
        EXPECT_NEAR(terminals[row][1], imaginary, 1e-15) << row;
    }
}

// Compares the device's thermal and flicker contributions with hand-written densities for each
// NLEV. The formulas are per device; the factor 2 for the multiplicity is applied in the
// comparisons.
TEST_F(Level1, Noise) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mCard;
        std::function<double(double, double, double, double)> mFlicker; // gm, ids, weff*leff, f
        double mThermalScale;                                           // of (2/3) 4kT gm
    };
    const double leff = 1e-6;
    const double weff = 1e-5;
    const double cox = 3.45314379969e-11 / 2e-8;
    // The cases differ in what they divide by and in where AF goes: NLEV 0 uses the length squared
    // and raises the current to AF, NLEV 1 uses width times length, and NLEV 2 uses gm squared and
    // raises the frequency to AF. With NLEV 3 and no GDSNOI even the thermal part is zero.
    const Case cases[] = {
        {"NLEV 0", [](Params &p) { p.named("KF", 1e-25, "1E-25").named("AF", 1.5, "1.5"); },
         [=](double, double ids, double, double f) {
             return 1e-25 * std::pow(ids, 1.5) / (cox * leff * leff * f);
         },
         1.0},
        {"NLEV 1", [](Params &p) { p.named("KF", 1e-25, "1E-25").named("NLEV", 1.0, "1"); },
         [=](double, double ids, double, double f) {
             return 1e-25 * ids / (cox * weff * leff * f);
         },
         1.0},
        {"NLEV 2",
         [](Params &p) {
             p.named("KF", 1e-25, "1E-25").named("NLEV", 2.0, "2").named("AF", 0.9, "0.9");
         },
         [=](double gm, double, double, double f) {
             return 1e-25 * gm * gm / (cox * weff * leff * std::pow(f, 0.9));
         },
         1.0},
        {"NLEV 3 without GDSNOI", [](Params &p) { p.named("NLEV", 3.0, "3"); },
         [](double, double, double, double) { return 0.0; }, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        T_DeviceInstance *instance = mos(nmos(c.mCard), level1Line(), 2.0);
        ASSERT_NE(instance, nullptr);
        loadAt(instance, {3.0, 2.0, 0.0, 0.0});
        // The variables cover both parallel devices, so they are halved to fit the per-device
        // formulas. This matters for the flicker cases where gm or the current enters with a power
        // other than one.
        double gm = variable(instance, "GM") / 2.0;
        double ids = variable(instance, "IDS") / 2.0;
        driver::Load noise(device::unknowns());
        noise.bim.omega = 2.0 * M_PI * 100.0;
        noise.bim.mFourKT = 4.0 * 1.380622e-23 * device::kRoom;
        // Here the vectors hold the transfer from each node to the output. The channel noise flows
        // between source and drain, so the difference counts: (1.5 + 0.5)² + 1.0² = 5.
        noise.ires[3] = 1.5;
        noise.ires[1] = -0.5;
        noise.jires[3] = 1.0;
        ops().mComputeNoise(instance, &noise.bim);
        double transfer = 4.0 + 1.0;
        double thermal = c.mThermalScale * 2.0 / 3.0 * noise.bim.mFourKT * gm * transfer;
        double flicker = c.mFlicker(gm, ids, weff * leff, 100.0) * transfer;
        // The absolute term of 1e-40 is there for the case whose expected noise is zero, where a
        // relative tolerance would leave no margin.
        EXPECT_NEAR(noise.bim.mNoiseThermal, 2.0 * thermal, thermal * 1e-12 + 1e-40);
        EXPECT_NEAR(noise.bim.mNoiseFlicker, 2.0 * flicker, flicker * 1e-12 + 1e-40);
        EXPECT_NEAR(noise.bim.mNoiseTotal, 2.0 * (thermal + flicker), thermal * 1e-12 + 1e-40);
        double total = std::sqrt(2.0 * (thermal + flicker));
        EXPECT_NEAR(variable(instance, "ONOISE"), total, total * 1e-12);
        // With no gain recorded the input-referred noise must be 0, not a division by zero. Once
        // the gain is 2, it is the output noise divided by 2.
        EXPECT_EQ(variable(instance, "INOISE"), 0.0);
        kernel_double::gNoiseGain = 2.0;
        EXPECT_NEAR(variable(instance, "INOISE"), total / 2.0, total * 1e-12);
        EXPECT_NEAR(variable(instance, "ITHN"), std::sqrt(2.0 * thermal) / 2.0, total * 1e-12);
        // The gain is global. It goes back to 0 because the next case again expects an
        // input-referred noise of 0 first.
        kernel_double::gNoiseGain = 0.0;
    }
}

TEST_F(Level1, InternalVariables) {
    T_DeviceModel *loaded = nmos();
    // The position in this list is the index that callers see, so the order is part of the
    // interface. New variables cannot be inserted in the middle without breaking this test.
    const char *const names[] = {
        "TYPE", "RD_NET", "RS_NET", "IDS",  "GM",   "GDS",    "GMBS",   "VDSAT", "VTH", "DELVTO",
        "COX",  "COX_WL", "W",      "L",    "WEFF", "LEFF",   "POWER",  "AD",    "AS",  "PD",
        "PS",   "ITHN",   "IFLN",   "OTHN", "OFLN", "INOISE", "ONOISE", "BETA",  "IBD", "IBS",
        "GBD",  "GBS",    "CGB",    "CGS",  "CGD",  "CBDJ",   "CBSJ",   "QBDJ",  "QBSJ"};
    for (int16_t i = 0; i < 39; i++)
        EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, names[i]), i) << names[i];
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "next_index"), 39);
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "vth"), 8);
    EXPECT_EQ(ops().mGetInternalVariableIndex(loaded, "VON"), -1);

    Params card;
    fullCard(card, -0.7);
    T_DeviceInstance *instance = mos(model(card, -1), symmetricLine(), 2.0);
    ASSERT_NE(instance, nullptr);
    // A time-domain load is needed for the capacitance variables; the huge step keeps charge
    // currents out. Bulk and source are both at 0 V, so the threshold has no body term and the
    // source junction sits at zero bias.
    loadAt(instance, {-2.0, -1.5, 0.0, 0.0}, device::transientLoad(1e20));
    EXPECT_EQ(variable(instance, "TYPE"), -1.0);
    EXPECT_NEAR(variable(instance, "COX"), kLevel1Cox, kLevel1Cox * 1e-12);
    EXPECT_NEAR(variable(instance, "COX_WL"), 2.0 * kLevel1Cox * 1e-11, kLevel1Cox * 1e-22);
    // The saturation voltage carries the sign of the device type: -0.8 V for this P-type
    // transistor.
    EXPECT_NEAR(variable(instance, "VDSAT"), -(1.5 - 0.7), 1e-12);
    EXPECT_NEAR(variable(instance, "BETA"), 2.0 * 1e-4 * 10.0, 1e-15);
    // Two thirds of the oxide capacitance, doubled for the multiplicity: about 2.3e-14 F. The
    // card's overlap of 1e-9 F/m is not part of this variable, and for the same reason CGD is
    // exactly 0 in saturation.
    EXPECT_NEAR(variable(instance, "CGS"), 2.0 * 2.0 / 3.0 * kLevel1Cox * 1e-11, 1e-24);
    EXPECT_EQ(variable(instance, "CGD"), 0.0);
    // At zero bias the junction has its full area and sidewall capacitance: 2 * 4.4e-15 = 8.8e-15
    // F.
    EXPECT_NEAR(variable(instance, "CBSJ"), 2.0 * (1e-4 * 2e-11 + 1e-10 * 2.4e-5), 1e-24);
    EXPECT_EQ(variable(instance, "QBSJ"), 0.0);
    EXPECT_LT(variable(instance, "QBDJ"), 0.0);
    // Asking for the value at the first index past the list must give 0 rather than fail.
    EXPECT_EQ(ops().mGetInternalVariableValue(instance, 39, ANALYSIS_OP), 0.0);
}

// Compares the listing text character by character in its four modes. The expected strings are
// assembled from the same variables the device reports, with the geometry worked out by hand.
TEST_F(Level1, OperatingPointListing) {
    Params card;
    fullCard(card, -0.7);
    T_DeviceInstance *instance =
        mos(mBench.model(card, -1, "MP"), symmetricLine().named("NRD", 1.5, "1.5"), 2.0);
    ASSERT_NE(instance, nullptr);
    std::vector<double> v = {-2.0, -1.5, 0.0, 0.5};
    loadAt(instance, v);
    // The operating-point load comes first, then a time-domain one with a huge step, so that the
    // capacitance lines hold values while the currents stay those of the operating point.
    loadAt(instance, v, device::transientLoad(1e20));
    std::vector<double> vt = bias(instance, v);
    auto listing = [&](int16_t inMode) {
        mReport.clear();
        ops().mOutputOpInfo(instance, vt.data(), inMode);
        return report();
    };
    std::string header = "M1 (MP, type PMOS, model Level 1, region SAT, multiplicity = 2):\n";
    char buffer[512];
    double ids = variable(instance, "IDS");
    // VTH is negated because the variable holds the normalised, positive threshold while the
    // listing shows the P-type sign. The overlap values are per-length card entries times length
    // or width, doubled: 2 * 1e-9 * 1e-5 = 2e-14 F.
    snprintf(buffer, sizeof buffer,
             "  Ids  =%13.5e,  Vdsat=%13.5e,  Vth  =%13.5e\n"
             "  Vds  =%13.5e,  Vgs  =%13.5e,  Vbs  =%13.5e\n"
             "  Gds  =%13.5e,  Gm   =%13.5e,  Gmbs =%13.5e\n"
             "  Cgbo =%13.5e,  Cgso =%13.5e,  Cgdo =%13.5e\n"
             "  Cbd  =%13.5e,  Cbs  =%13.5e\n",
             ids, variable(instance, "VDSAT"), -variable(instance, "VTH"), -2.0, -1.5, 0.5,
             variable(instance, "GDS"), variable(instance, "GM"), variable(instance, "GMBS"),
             2.0 * 5e-10 * 1e-6, 2.0 * 1e-9 * 1e-5, 2.0 * 1e-9 * 1e-5, variable(instance, "CBDJ"),
             variable(instance, "CBSJ"));
    std::string full = buffer;
    // Width, beta, areas and perimeters appear multiplied by 2; the length and the NRD of 1.5 do
    // not. Rd is 0 despite NRD because the card gives no resistance to multiply.
    snprintf(buffer, sizeof buffer,
             "  Weff =%13.5e,  Leff =%13.5e,  Beta =%13.5e\n"
             "  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps=%13.5e\n"
             "  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs=%13.5e\n",
             2e-5, 1e-6, 2e-3, 4e-11, 4.8e-5, 4e-11, 4.8e-5, 1.5, 0.0, 0.0, 0.0);
    std::string geometry = buffer;
    snprintf(buffer, sizeof buffer, "  Ids  =%13.5e,  Vds-Vdsat  =%13.5e\n", ids,
             -2.0 + variable(instance, "VDSAT"));
    std::string brief = buffer;
    // Mode 0 prints the header alone, mode 1 adds the full block, mode 2 the short line instead,
    // and mode 3 puts the geometry before the full block.
    EXPECT_EQ(listing(0), header);
    EXPECT_EQ(listing(1), header + full);
    EXPECT_EQ(listing(3), header + geometry + full);
    EXPECT_EQ(listing(2), header + brief);
}

// Pins down the whole text of a dump, including defaults. VTO is entered as -0.8 and printed as
// 0.8, since the model keeps it normalised, and CGDO, which is not given, takes the 2e-10 of CGSO.
TEST_F(Level1, ModelDump) {
    T_DeviceModel *loaded = mBench.model(Params()
                                             .named("VTO", -0.8, "-0.8")
                                             .named("KP", 5e-5, "50U")
                                             .named("GAMMA", 0.4, "0.4")
                                             .named("PHI", 0.65, "0.65")
                                             .named("RD", 10.0, "10")
                                             .named("CGSO", 2e-10, "0.2N")
                                             .named("LD", 1e-7, "0.1U")
                                             .named("WMIN", 1e-6, "1U")
                                             .named("LMAX", 1e-5, "10U"),
                                         -1, "MP");
    ASSERT_NE(loaded, nullptr);
    ops().mInitModel(loaded, device::kRoom);
    mReport.clear();
    ops().mDumpModel(loaded);
    // The default mobility in converted units, 0.06. The temperature ratio is 1 at room
    // temperature, so the power law leaves it unchanged.
    const double uo = 600e-4 * std::pow(1.0, -1.5);
    char expected[2048];
    snprintf(expected, sizeof expected,
             "Model: MP, Level 1, Type: PMOS\n\n"
             " DC parameters\n"
             "   PHI(T)  =%13g,  VTO(T)  =%13g,  KP(T)   =%13g\n"
             "   RD      =%13g,  RS      =%13g,  RSH     =%13g\n"
             "   RDC     =%13g,  RSC     =%13g,  LDIF    =%13g\n"
             "   IS      =%13g,  JS      =%13g,  NSS     =%13g\n"
             "   UO(T)   =%13g\n"
             " C-V Parameters\n"
             "   CGSO    =%13g,  CGDO    =%13g,  CGBO    =%13g\n"
             "   CJ(T)   =%13g,  CJSW(T) =%13g,  PB(T)   =%13g\n"
             "   MJ      =%13g,  MJSW    =%13g,  FC(T)   =%13g\n"
             " dW and dL Parameters\n"
             "   DL      =%13g,  DW      =%13g,  LD      =%13g\n"
             " Flicker Noise Parameters\n"
             "   AF      =%13g,  KF      =%13g\n"
             " Process Parameters\n"
             "   TOX     =%13g,  GAMMA   =%13g,  NSUB    =%13g\n"
             " Geometry Range Parameters\n"
             "   lmin    =%13g,  lmax    =%13g\n"
             "   wmin    =%13g,  wmax    =%13g\n",
             0.65, 0.8, 5e-5, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1e-14, 0.0, 0.0, uo, 2e-10, 2e-10, 0.0,
             0.0, 0.0, 0.8, 0.5, 0.33, 0.5, 0.0, 0.0, 1e-7, 1.0, 0.0, 1e-7, 0.4, 1e22, 0.0, 1e-5,
             1e-6, 0.0);
    EXPECT_EQ(report(), expected);
}

// ngspice's level-1 transistor follows the same square law: drain currents of N and P devices
// over drain sweeps at several gate and bulk biases, in both orientations (the bulk junctions
// kept below the 1 V where this model stops their exponential).
TEST_F(Level1, DrainCurrentAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    struct Device {
        int16_t mPolarity;
        const char *mType;
        double mSign;
    };
    for (const Device &d : {Device{1, "NMOS", 1.0}, Device{-1, "PMOS", -1.0}}) {
        SCOPED_TRACE(d.mType);
        for (double vgs : {1.0, 2.0, 3.5}) {
            for (double vbs : {0.0, -1.5}) {
                char deck[1024];
                // The sweep starts 0.5 V on the far side of zero, which covers the reversed
                // orientation. The tightened options and 12 printed digits keep the reference's
                // own error well below the comparison tolerance.
                snprintf(deck, sizeof deck,
                         "* level 1 against its reference\n"
                         "VD d 0 0\nVG g 0 %g\nVB b 0 %g\n"
                         "M1 d g 0 b MX W=10u L=1u\n"
                         ".MODEL MX %s LEVEL=1 VTO=%g KP=100u LAMBDA=0.02 GAMMA=0.5 PHI=0.7\n"
                         ".options reltol=1e-6 abstol=1e-15 vntol=1e-9\n"
                         ".control\nset numdgt=12\ndc VD %g %g %g\nprint v(d) i(vd)\n"
                         ".endc\n.end\n",
                         d.mSign * vgs, d.mSign * vbs, d.mType, d.mSign * 0.7, d.mSign * -0.5,
                         d.mSign * 4.0, d.mSign * 0.25);
                std::string output = ngspice::runDeck(deck);
                Params card;
                basicCard(card, d.mSign * 0.7);
                T_DeviceInstance *instance = mos(mBench.model(card, d.mPolarity, "MX"));
                ASSERT_NE(instance, nullptr);
                auto rows = ngspice::rows(output);
                // From -0.5 to 4.0 V in steps of 0.25 V there are 18 intervals and so 19 points. A
                // failed run or a changed print format is caught here, before any row is indexed.
                ASSERT_EQ(rows.size(), 19u);
                for (const auto &row : rows) {
                    double vd = row[1];
                    // SPICE counts a source's current as flowing into its positive terminal, so
                    // the current into the drain has the opposite sign.
                    double id = -row[2];
                    loadAt(instance, {vd, d.mSign * vgs, 0.0, d.mSign * vbs});
                    double ours = variable(instance, "IDS") - variable(instance, "IBD");
                    // The absolute term covers points with almost no current: at a gate voltage of
                    // 1 V and a bulk of -1.5 V the threshold is about 1.02 V, so the forward
                    // channel is off.
                    EXPECT_NEAR(ours, id, 1e-3 * std::fabs(id) + 1e-11)
                        << "Vgs " << vgs << " Vbs " << vbs << " Vd " << vd;
                }
            }
        }
    }
}

// The level-1 CMOS inverter of 5 V: NMOS VTO 0.7 KP 100u W/L 10u/1u, PMOS VTO -0.7 KP 50u
// W/L 20u/1u, both LAMBDA 0.02 (the bulk of each device at its source, so the body effect,
// where the two simulators differ by default, plays no part). Nodes: out 1, in 2, vdd 3.
// Tests read it into plain variables: clang before 16 cannot capture structured bindings.
struct Inverter {
    T_DeviceInstance *mN;
    T_DeviceInstance *mP;
};

// Both devices have the same strength, 1e-4 * 10 and 5e-5 * 20 both being 1e-3 A/V², so the
// pull-up and pull-down mirror each other. The bulk is tied to the source on node 0 for the N
// device and on node 3 for the P device.
Inverter inverter(device::Bench &ioBench) {
    T_DeviceModel *nModel = ioBench.model(
        Params().named("VTO", 0.7, "0.7").named("KP", 1e-4, "100U").named("LAMBDA", 0.02, "0.02"),
        1, "NM");
    T_DeviceModel *pModel = ioBench.model(
        Params().named("VTO", -0.7, "-0.7").named("KP", 5e-5, "50U").named("LAMBDA", 0.02, "0.02"),
        -1, "PM");
    return {ioBench.device(nModel, level1Line(1e-5, 1e-6), {1, 2, 0, 0}, 1.0, "M1"),
            ioBench.device(pModel, level1Line(2e-5, 1e-6), {1, 2, 3, 3}, 1.0, "M2")};
}

// The transfer curve, the output solved by bisection on the current balance, agrees with
// ngspice's within a millivolt.
TEST_F(Level1, InverterTransferAgreesWithNgspice) {
    if (!ngspice::present())
        GTEST_SKIP() << "ngspice is not installed";
    std::string output =
        ngspice::runDeck("* level-1 inverter\n"
                         "VDD vdd 0 5\nVIN in 0 0\n"
                         "M1 out in 0 0 NM W=10u L=1u\nM2 out in vdd vdd PM W=20u L=1u\n"
                         ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02\n"
                         ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=50u LAMBDA=0.02\n"
                         ".options reltol=1e-7 abstol=1e-16 vntol=1e-10\n"
                         ".control\nset numdgt=12\ndc VIN 0 5 0.05\nprint v(out)\n.endc\n.end\n");
    const Inverter devices = inverter(mBench);
    T_DeviceInstance *const n = devices.mN;
    T_DeviceInstance *const p = devices.mP;
    ASSERT_NE(n, nullptr);
    ASSERT_NE(p, nullptr);
    std::vector<double> vt(device::unknowns(), 0.0);
    vt[3] = 5.0;
    // Returns the net current flowing from the output node into the two transistors. It works on
    // the shared voltage vector, so the input voltage must be set before the call.
    auto intoDevices = [&](double inOut) {
        vt[1] = inOut;
        double current = 0.0;
        for (T_DeviceInstance *instance : {n, p}) {
            ops().mCurrent(instance, vt.data());
            current += variable(instance, "IDS") - variable(instance, "IBD");
        }
        return current;
    };
    auto rows = ngspice::rows(output);
    // The input sweep from 0 to 5 V in steps of 0.05 V has 101 points.
    ASSERT_EQ(rows.size(), 101u);
    for (const auto &row : rows) {
        vt[2] = row[0];
        double low = 0.0;
        double high = 5.0;
        // Sixty halvings of a 5 V interval go below the resolution of a double, so the search
        // itself adds no error worth counting.
        for (int i = 0; i < 60; i++) {
            // The net current rises with the output voltage: the N device draws more and the P
            // device delivers less. A positive value thus means the output lies too high, and the
            // upper bound moves down.
            double middle = (low + high) / 2.0;
            (intoDevices(middle) > 0.0 ? high : low) = middle;
        }
        EXPECT_NEAR((low + high) / 2.0, row[1], 1e-3 * 5.0) << "Vin " << row[0];
    }
}

// The inverter into 1 pF, stepped by backward Euler through the load frame with the devices'
// Meyer charges: each edge of the input swings the output from one rail to the other, and
// before the first edge the output does not move.
TEST_F(Level1, InverterSwingsRailToRailIntoOnePicofarad) {
    const Inverter devices = inverter(mBench);
    T_DeviceInstance *const n = devices.mN;
    T_DeviceInstance *const p = devices.mP;
    ASSERT_NE(n, nullptr);
    ASSERT_NE(p, nullptr);
    constexpr double kLoad = 1e-12;
    constexpr double kStep = 1e-11;
    std::vector<double> vt(device::unknowns(), 0.0);
    vt[3] = 5.0;
    // With the input at 0 V the P device pulls the output up, so the supply voltage is a starting
    // guess close to the solution.
    vt[1] = 5.0;
    // Newton on the output node; the capacitor's companion joins a transient record.
    auto solve = [&](const TRANS_PARAM_BIM &inSettings) {
        // The output on entry is the last accepted value. It stays fixed while the iterations move
        // vt[1], as backward Euler needs the voltage at the start of the step.
        double previous = vt[1];
        // The capacitor's equivalent conductance is 1e-12 / 1e-11 = 0.1 S. In an operating-point
        // solve it is zero, since a capacitor carries no steady current.
        double companion = inSettings.mTimeDomain ? kLoad / kStep : 0.0;
        for (int iteration = 0; iteration < 100; iteration++) {
            // The cell for the output node is the sum of both devices' stamps in this iteration.
            // It is the derivative Newton divides by, so nothing may remain from the previous one.
            kernel_double::clearCells();
            double current = companion * (vt[1] - previous);
            for (T_DeviceInstance *instance : {n, p})
                current += mBench.load(instance, inSettings, vt)[1];
            double correction = current / (kernel_double::cell(1, 1) + companion);
            vt[1] -= correction;
            if (std::fabs(correction) < 1e-12)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(solve(device::dcLoad()));
    // The operating point must be solved before this, since these voltages become the starting
    // charges of both devices.
    for (T_DeviceInstance *instance : {n, p})
        ops().mAssignTemporalParameters(instance, 0, vt.data());
    const double rest = vt[1];
    auto run = [&](double inInput, int inSteps) {
        vt[2] = inInput;
        for (int i = 0; i < inSteps; i++) {
            ASSERT_TRUE(solve(device::transientLoad(kStep))) << "step " << i;
            // The history moves on only after the step has converged. Shifting inside the Newton
            // loop would take unfinished iterates for accepted points.
            for (T_DeviceInstance *instance : {n, p})
                ops().mShiftTemporalParameters(instance);
        }
    };
    run(0.0, 10);
    EXPECT_NEAR(vt[1], rest, 1e-9);
    // 500 steps of 1e-11 s make 5 ns. The N device starts with at least 1e-3 * 4.3² / 2 = 9.2 mA,
    // which would take 1 pF through 5 V in about 0.54 ns, so the output has ample time to settle.
    run(5.0, 500);
    EXPECT_NEAR(vt[1], 0.0, 1e-3 * 5.0);
    run(0.0, 500);
    EXPECT_NEAR(vt[1], 5.0, 1e-3 * 5.0);
}

} // namespace
