// The example analog modules loaded from lib/cmodules and called through their entries, as
// the kernel calls them, on hand-made inputs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zadllhdr"

namespace {

// One module library and one instance of it, with arrays sized from its prototype.
class AmodInstance {
public:
    // A library that fails to load leaves mLibrary and mCompute null, and one without GetPrototype
    // leaves the arrays empty. Check both pointers before calling compute.
    explicit AmodInstance(const std::string &inName) {
        std::string path = std::string(KORVA_CMODULES_DIR) + "/" + inName + ".amd";
        mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mLibrary == nullptr)
            return;
        // A missing entry yields 0.0 or -1 instead of a call through null; neither matches the
        // expected 5.5 and 0.
        auto version = reinterpret_cast<double (*)()>(dlsym(mLibrary, "GetVersion"));
        auto revision = reinterpret_cast<short (*)()>(dlsym(mLibrary, "GetRevision"));
        mVersion = version != nullptr ? version() : 0.0;
        mRevision = revision != nullptr ? revision() : -1;
        auto prototype = reinterpret_cast<ZA_GET_PROTOTYPE>(dlsym(mLibrary, "GetPrototype"));
        mCompute = reinterpret_cast<ZA_COMPUTE>(dlsym(mLibrary, "Compute"));
        if (prototype == nullptr)
            return;
        // GetPrototype is given no buffer size, so both buffers have to exceed whatever text a
        // module writes.
        std::vector<char> proto(8192, '\0');
        std::vector<char> internals(8192, '\0');
        FUNCMODEL &z = mInstance;
        prototype(proto.data(), &z.nb_inputs, &z.nb_outputs, &z.nb_internals, &z.nb_params,
                  &z.nb_strparams, &z.nb_gdouble, &z.nb_ginteger, &z.nb_gboolean, internals.data());
        mProto = proto.data();
        mInternals = internals.data();
        // There are n rows of n + 1 columns in one flat block. For amod_switch n = 4 + 2 = 6, so
        // the block has 42 doubles and derivative(1, 3) reads element 1 * 7 + 3 = 10.
        int32_t n = z.nb_inputs + z.nb_outputs;
        // The extra element keeps data() pointing at real storage when a count is zero, as for the
        // doubles of amod_iv.
        mParams.assign(z.nb_params + 1, 0.0);
        mDoubles.assign(z.nb_gdouble + 1, 0.0);
        mBooleans.assign(z.nb_gboolean + 1, 0);
        mZsR.assign(z.nb_outputs + 1, 0.0);
        mZsC.assign(z.nb_outputs + 1, 0.0);
        mOut.assign(n + 1, 0.0);
        mDerivatives.assign(static_cast<size_t>(n) * (n + 1), 0.0);
        mImaginary.assign(static_cast<size_t>(n) * (n + 1), 0.0);
        for (int32_t r = 0; r < n; r++) {
            // The row pointers aim into mDerivatives, so that vector must keep its size from here
            // on; compute only refills it.
            mRows.push_back(mDerivatives.data() + r * (n + 1));
            mImaginaryRows.push_back(mImaginary.data() + r * (n + 1));
        }
        mRows.push_back(nullptr);
        mImaginaryRows.push_back(nullptr);
        // Input k is the kernel's node k + 1.
        for (int32_t k = 0; k < z.nb_inputs; k++)
            mInputNodes.push_back(k + 1);
        // The instance holds raw pointers into these vectors. Assigning a whole vector may move
        // its storage, so a test that does so must set the matching pointer again. A copied
        // AmodInstance would still point into the original and close the same library twice.
        z.mInputs = mInputNodes.data();
        z.param = mParams.data();
        z.g_dbl = mDoubles.data();
        z.g_boo = mBooleans.data();
        z.zs_r = mZsR.data();
        z.zs_c = mZsC.data();
        z.firstcall = 1;
    }
    ~AmodInstance() {
        if (mLibrary != nullptr)
            dlclose(mLibrary);
    }

    // Compute at a time with the inputs now and at the previous point; the derivative rows
    // start at the given fill value.
    void compute(ANALYSISTYPE inMode, double inTime, const std::vector<double> &inInputs,
                 const std::vector<double> &inPrevious = {}, double inFill = 0.0) {
        // The module gets the inputs twice: packed from 0 in xin, and by node number in vt and
        // vtm1, whose element 0 is a placeholder. For two inputs {1, 0} with previous values {0,
        // 5}, vt is {0, 1, 0, 0} and vtm1 is {0, 0, 5, 0}. Values left out count as zero.
        std::vector<double> xin = inInputs;
        xin.resize(mInstance.nb_inputs + 1, 0.0);
        std::vector<double> vt(1, 0.0);
        vt.insert(vt.end(), xin.begin(), xin.end());
        std::vector<double> vtm1(1, 0.0);
        vtm1.insert(vtm1.end(), inPrevious.begin(), inPrevious.end());
        vtm1.resize(vt.size(), 0.0);
        // Only the real derivatives are reset. A cell the module does not write keeps the fill
        // value, which is how tests detect an untouched derivative; mOut and mImaginary carry over
        // from the call before.
        std::fill(mDerivatives.begin(), mDerivatives.end(), inFill);
        // Both 1e-3 arguments stay the same whatever inTime is. The differentiator test relies on
        // this when it divides by 1e-3.
        mCompute(&mInstance, inMode, inTime, 0.0, 1e-3, 1e-3, 0.0, xin.data(), mOut.data(),
                 vt.data(), vtm1.data(), vtm1.data(), nullptr, nullptr, nullptr, mRows.data(),
                 mImaginaryRows.data(), nullptr, nullptr, 300.15);
        // Later calls on this instance continue from the state kept in its arrays, so a test that
        // needs a fresh start builds a new instance.
        mInstance.firstcall = 0;
    }

    double out(int32_t inRow) const { return mOut[inRow]; }
    double derivative(int32_t inRow, int32_t inColumn) const { return mRows[inRow][inColumn]; }

    void *mLibrary = nullptr;
    double mVersion = 0.0;
    // The default differs from the expected revision 0, so a missing GetRevision is noticed.
    short mRevision = -1;
    std::string mProto;
    std::string mInternals;
    ZA_COMPUTE mCompute = nullptr;
    FUNCMODEL mInstance = {};
    std::vector<double> mParams;
    std::vector<double> mDoubles;
    std::vector<int16_t> mBooleans;
    std::vector<double> mZsR;
    std::vector<double> mZsC;

private:
    std::vector<int32_t> mInputNodes;
    std::vector<double> mOut;
    std::vector<double> mDerivatives;
    std::vector<double> mImaginary;
    std::vector<double *> mRows;
    std::vector<double *> mImaginaryRows;
};

TEST(Amod, EveryModuleDeclaresItsPrototype) {
    struct Case {
        const char *name;
        const char *proto;
        int16_t inputs, outputs, params, doubles, booleans;
    };
    const Case cases[] = {
        {"amod_switch", "JJ", 4, 2, 4, 4, 0},    {"amod_iv", "J", 1, 1, 13, 0, 0},
        {"amod_comparator", "V", 4, 1, 1, 0, 0}, {"amod_cna8", "V", 8, 1, 1, 0, 0},
        {"amod_rand", "V", 1, 1, 3, 4, 0},       {"amod_tfz", "V", 2, 1, 8, 7, 1},
        {"amod_intg", "V", 1, 1, 2, 4, 0},       {"amod_aop", "V", 7, 1, 2, 4, 0},
        {"amod_deri", "V", 1, 1, 2, 0, 0},       {"amod_can8", "VVVVVVVV", 1, 8, 1, 0, 0},
        {"amod_vco", "V", 1, 1, 6, 0, 0},        {"amod_ckcp", "V", 2, 1, 1, 1, 0},
        {"amod_resistor", "JJ", 2, 2, 1, 0, 0},  {"amod_follower", "V", 1, 1, 1, 0, 0},
        {"amod_apbc", "V", 3, 1, 1, 0, 0}};
    // A failed ASSERT ends the whole test at that module, since nothing after it could be read;
    // the EXPECT checks let the loop go on.
    for (const Case &c : cases) {
        AmodInstance m(c.name);
        ASSERT_NE(m.mLibrary, nullptr) << c.name << ": " << dlerror();
        ASSERT_NE(m.mCompute, nullptr) << c.name;
        EXPECT_EQ(m.mVersion, 5.5) << c.name;
        EXPECT_EQ(m.mRevision, 0) << c.name;
        EXPECT_EQ(m.mProto, c.proto) << c.name;
        EXPECT_EQ(m.mInternals, " HNSF") << c.name;
        const FUNCMODEL &z = m.mInstance;
        // Comparing whole vectors prints all eight counts on a mismatch. The literal zeros require
        // that no module declares internals, string parameters or integer state.
        EXPECT_EQ(
            std::vector<int16_t>({z.nb_inputs, z.nb_outputs, z.nb_internals, z.nb_params,
                                  z.nb_strparams, z.nb_gdouble, z.nb_ginteger, z.nb_gboolean}),
            std::vector<int16_t>({c.inputs, c.outputs, 0, c.params, 0, c.doubles, 0, c.booleans}))
            << c.name;
    }
}

TEST(Amod, SwitchResistanceBetweenItsThresholds) {
    struct Case {
        double control;
        double resistance;
    };
    // Halfway between the thresholds 1.0 and 0.0 the resistance is the geometric mean, sqrt(1e3 *
    // 1e6), about 31.6 kilohms, and not the arithmetic 500.5. A control of 2.0 stays at the 1e3
    // limit.
    const Case cases[] = {{0.5, std::sqrt(1e3 * 1e6)}, {1.0, 1e3}, {2.0, 1e3}, {0.0, 1e6}};
    for (const Case &c : cases) {
        AmodInstance m("amod_switch");
        m.mParams = {1e3, 1e6, 1.0, 0.0, 0.0};
        m.mInstance.param = m.mParams.data();
        // 1 V across P-N: w = N - P = -1 V.
        m.compute(ANALYSIS_TRAN, 0.0, {c.control, 0.0, 1.0, 0.0});
        // A conductance of 1e-12 lies in parallel with the switch. At 1e6 ohms it is a millionth
        // of g, well above the 1e-9 tolerance, so it cannot be dropped here.
        double g = 1.0 / c.resistance + 1e-12;
        EXPECT_NEAR(m.out(0), -g, g * 1e-9) << c.control;
        EXPECT_NEAR(m.out(1), g, g * 1e-9) << c.control;
        EXPECT_EQ(m.derivative(0, 2), -m.derivative(0, 3)) << c.control;
    }
}

TEST(Amod, TableCurrentLeavesTheDerivativeOutsideWithoutExtrapolation) {
    AmodInstance m("amod_iv");
    // Points (0,0) (1,1) (2,4) (3,9) (4,16) (5,25).
    for (int i = 0; i < 6; i++) {
        // Each point takes two parameters, u then current, which fills 0 to 11; parameter 12 is
        // the extrapolation flag.
        m.mParams[2 * i] = i;
        m.mParams[2 * i + 1] = i * i;
    }
    struct Case {
        double u;
        double extend;
        double current;
        double slope; // the fill value when untouched
    };
    // At 2.5 the segment from (2,4) to (3,9) gives 4 + 0.5 * 5 = 6.5. Outside the table the
    // current holds the end value, or with the flag set follows the end segment: 25 + 9 = 34 at 6.
    // Exactly on a point the slope is that of the segment to its right, 3 at u = 1.
    const Case cases[] = {{2.5, 0, 6.5, 5.0},   {-1.0, 0, 0.0, -7.0}, {6.0, 0, 25.0, -7.0},
                          {-1.0, 1, -1.0, 1.0}, {6.0, 1, 34.0, 9.0},  {1.0, 0, 1.0, 3.0}};
    for (const Case &c : cases) {
        m.mParams[12] = c.extend;
        m.compute(ANALYSIS_TRAN, 1.0, {c.u}, {}, -7.0);
        EXPECT_DOUBLE_EQ(m.out(0), c.current) << c.u;
        EXPECT_DOUBLE_EQ(m.derivative(0, 0), c.slope) << c.u;
    }
}

TEST(Amod, ComparatorLimitsBetweenItsRails) {
    struct Case {
        double a, b, upper, lower;
        double out, slope;
    };
    // With gain 10 a difference of 0.1 gives 1.0, while 2.0 would give 20 and stops at the rail of
    // 5. A limited output keeps a slope of 1e-12 instead of zero.
    const Case cases[] = {{1.0, 0.9, 5.0, -5.0, 1.0, 10.0},
                          {2.0, 0.0, 5.0, -5.0, 5.0, 1e-12},
                          {-2.0, 0.0, 5.0, -5.0, -5.0, 1e-12}};
    for (const Case &c : cases) {
        AmodInstance m("amod_comparator");
        m.mParams[0] = 10.0;
        m.compute(ANALYSIS_TRAN, 1.0, {c.a, c.b, c.upper, c.lower});
        EXPECT_NEAR(m.out(0), c.out, 1e-12) << c.a;
        EXPECT_EQ(m.derivative(0, 0), c.slope) << c.a;
        EXPECT_EQ(m.derivative(0, 1), -c.slope) << c.a;
    }
}

TEST(Amod, ConvertersBetweenBusAndVoltage) {
    AmodInstance dac("amod_cna8");
    dac.mParams[0] = 1.28;
    struct Case {
        std::vector<double> inputs;
        double out;
    };
    // One step is 1.28 / 128 = 0.01 and the first input is the lowest bit. The last input alone
    // weighs -128, giving -1.28; all high reads as -1, giving -0.01; bits 0 and 2 make 5, giving
    // 0.05.
    const Case cases[] = {{{0, 0, 0, 0, 0, 0, 0, 5}, -1.28},
                          {{5, 5, 5, 5, 5, 5, 5, 5}, -0.01},
                          {{5, 0, 5, 0, 0, 0, 0, 0}, 0.05}};
    for (const Case &c : cases) {
        dac.compute(ANALYSIS_TRAN, 1.0, c.inputs);
        EXPECT_NEAR(dac.out(0), c.out, 1e-12);
    }
    AmodInstance adc("amod_can8");
    adc.mParams[0] = 1.28;
    adc.compute(ANALYSIS_TRAN, 1.0, {0.05});
    std::vector<double> outputs;
    for (int k = 0; k < 8; k++)
        outputs.push_back(adc.out(k));
    // 0.05 is 5 steps, bits 1 0 1 0 0 0 0 0 from the lowest. The expected levels are the inverse:
    // 0 V for a set bit and 5 V for a clear one.
    EXPECT_EQ(outputs, (std::vector<double>{0, 5, 0, 5, 5, 5, 5, 5}));
}

TEST(Amod, DiscreteTransferSamplesOnAlternateEdges) {
    AmodInstance m("amod_tfz");
    // y = x + y[-1]: an accumulator of the samples.
    m.mParams = {1, 0, 0, 0, 1, -1, 0, 0, 0};
    m.mInstance.param = m.mParams.data();
    m.compute(ANALYSIS_TRAN, 0.0, {1.0, 0.0});
    EXPECT_EQ(m.out(0), 0.0);
    struct Step {
        double clockBefore, clockNow, signal, out;
    };
    // A falling edge first is no sample; then rising, falling, rising.
    const Step steps[] = {{5, 0, 1, 0}, {0, 5, 1, 1}, {5, 5, 2, 1}, {5, 0, 2, 3}, {0, 5, 4, 7}};
    double time = 0.0;
    for (const Step &s : steps) {
        time += 1e-3;
        m.compute(ANALYSIS_TRAN, time, {s.signal, s.clockNow}, {0.0, s.clockBefore});
        EXPECT_EQ(m.out(0), s.out) << time;
    }
}

TEST(Amod, IntegratorDifferentiatorAndSmallBlocks) {
    AmodInstance intg("amod_intg");
    intg.mParams[0] = 0.5;
    intg.mParams[1] = 1e3;
    intg.compute(ANALYSIS_TRAN, 0.0, {1.0});
    EXPECT_EQ(intg.out(0), 0.5);
    // The elapsed time comes from the two call times: 0.5 + 1e3 * 1.0 * 2e-3 = 2.5. The derivative
    // 1e3 * 2e-3 = 2.0 means the present input counts for the whole step.
    intg.compute(ANALYSIS_TRAN, 2e-3, {1.0});
    EXPECT_NEAR(intg.out(0), 2.5, 1e-12);
    EXPECT_NEAR(intg.derivative(0, 0), 2.0, 1e-12);

    AmodInstance deri("amod_deri");
    deri.mParams[0] = 1.0;
    deri.mParams[1] = 2.0;
    deri.compute(ANALYSIS_TRAN, 1e-3, {3.0}, {1.0});
    // The offset plus gain times slope is 1 + 2 * (3 - 1) / 1e-3 = 4001. In the operating point
    // below, only the offset remains.
    EXPECT_NEAR(deri.out(0), 1.0 + 2.0 * 2.0 / 1e-3, 1e-9);
    deri.compute(ANALYSIS_OP, 0.0, {3.0}, {1.0});
    EXPECT_EQ(deri.out(0), 1.0);

    AmodInstance apbc("amod_apbc");
    apbc.compute(ANALYSIS_TRAN, 0.0, {1.0, 2.0, 3.0});
    // The output is 1 + 2 * 3, so the derivative by each factor is the other factor.
    EXPECT_EQ(apbc.out(0), 7.0);
    EXPECT_EQ(apbc.derivative(0, 1), 3.0);
    EXPECT_EQ(apbc.derivative(0, 2), 2.0);

    AmodInstance resistor("amod_resistor");
    resistor.mParams[0] = 1e3;
    resistor.compute(ANALYSIS_TRAN, 0.0, {1.0, 0.0});
    EXPECT_DOUBLE_EQ(resistor.out(0), -1e-3);
    EXPECT_DOUBLE_EQ(resistor.out(1), 1e-3);
}

TEST(Amod, OscillatorAndRandomSource) {
    AmodInstance vco("amod_vco");
    vco.mParams = {1e3, 100.0, 0.5, 2.0, 0.0, 0.0, 0.0};
    vco.mInstance.param = vco.mParams.data();
    vco.compute(ANALYSIS_TRAN, 1e-4, {3.5});
    // The input 3.5 counts as 1 here: the expected frequency is 1100, not 1350.
    double f = 1e3 + 100.0;
    // The jump in frequency from 0 to f is offset in phase so that the sine stays continuous. Both
    // terms cancel at this time, leaving the output at 0.5. The rounded 6.28318 has to match the
    // module's constant.
    double phase = 6.28318 * (0.0 - f) * 1e-4;
    EXPECT_NEAR(vco.out(0), 0.5 + 2.0 * std::sin(6.28318 * f * 1e-4 + phase), 1e-12);
    // The module writes its last frequency back into parameter 4, so mParams holds state as well
    // as settings.
    EXPECT_EQ(vco.mParams[4], f);

    AmodInstance rand("amod_rand");
    rand.mParams = {1.0, 0.5, 1e-3, 0.0};
    rand.mInstance.param = rand.mParams.data();
    rand.compute(ANALYSIS_TRAN, 0.0, {0.0});
    EXPECT_EQ(rand.out(0), 1.0);
    rand.compute(ANALYSIS_TRAN, 0.5e-3, {0.0});
    EXPECT_EQ(rand.out(0), 1.0);
    rand.compute(ANALYSIS_TRAN, 1.5e-3, {0.0});
    // The target is drawn at random, so the test reads it from the module's state and checks only
    // its range, 1.0 plus or minus 0.5. At 1.5e-3 the output is halfway through the second 1e-3
    // period, hence the factor 0.5.
    double target = rand.mDoubles[3];
    EXPECT_GE(target, 0.5);
    EXPECT_LE(target, 1.5);
    EXPECT_NEAR(rand.out(0), 1.0 + (target - 1.0) * 0.5, 1e-12);
}

TEST(Amod, AmplifierSlewsAndLeavesItsRailsOpen) {
    AmodInstance aop("amod_aop");
    aop.mParams[0] = 1e3;
    aop.mParams[1] = 1e6;
    aop.mZsR[0] = 1e3;
    aop.mZsC[0] = 1e-9;
    // Inputs: +, -, drive direction (2 - 3), output, upper and lower supply.
    aop.compute(ANALYSIS_TRAN, 1e-6, {0.5e-3, 0.0, 1.0, 0.0, 1.0, 5.0, 0.0});
    // Gain 1e3 times 0.5e-3 V is 0.5 V, below the slew limit, so the derivative is the full gain.
    EXPECT_NEAR(aop.out(0), 0.5, 1e-12);
    EXPECT_EQ(aop.derivative(0, 0), 1e3);
    EXPECT_EQ(aop.mZsR[0], 1e3);
    // Beyond the slew limit g = r c p1 = 1 V.
    aop.compute(ANALYSIS_TRAN, 2e-6, {1.0, 0.0, 1.0, 0.0, 1.0, 5.0, 0.0});
    EXPECT_NEAR(aop.out(0), 1.0, 1e-12);
    // Near the upper rail and still driven up: the output opens.
    aop.compute(ANALYSIS_TRAN, 3e-6, {1.0, 0.0, 1.0, 0.0, 4.9, 5.0, 0.0}, {}, -7.0);
    // The module opens the output by raising its own series resistance to 1e9 and leaves the
    // derivative at the fill value.
    EXPECT_EQ(aop.mZsR[0], 1e9);
    EXPECT_EQ(aop.derivative(0, 0), -7.0);
    aop.compute(ANALYSIS_AC, 0.0, {0.0, 0.0, 1.0, 0.0, 1.0, 5.0, 0.0});
    EXPECT_EQ(aop.derivative(0, 0), 1e3);
    EXPECT_EQ(aop.derivative(0, 1), -1e3);
}

TEST(Amod, ClockedComparatorTakesTheSignOnRisingEdges) {
    AmodInstance ckcp("amod_ckcp");
    struct Step {
        ANALYSISTYPE mode;
        double input, clockBefore, clockNow, out;
    };
    // Reaching zero is enough for a rising edge: -1 to 0 samples the input -1. In the second step
    // the clock stays at 1, so the earlier sign holds, and in the operating point the output is 0.
    // The steps share one instance, so their order matters.
    const Step steps[] = {{ANALYSIS_TRAN, 1.0, -1.0, 1.0, 1.0},
                          {ANALYSIS_TRAN, -1.0, 1.0, 1.0, 1.0},
                          {ANALYSIS_TRAN, -1.0, -1.0, 0.0, -1.0},
                          {ANALYSIS_OP, 1.0, -1.0, 1.0, 0.0}};
    for (const Step &s : steps) {
        ckcp.compute(s.mode, 1e-3, {s.input, s.clockNow}, {0.0, s.clockBefore});
        EXPECT_EQ(ckcp.out(0), s.out) << s.input << " " << s.clockNow;
    }
}

} // namespace
