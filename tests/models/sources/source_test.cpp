// The DC voltage and current sources and the Z-module source through the kernel's operation
// table: reading the line, branch and current stamps, power-up, small signal, the fields the
// kernel reads in place and the waveform exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "models/sources/source_fixture.h"

namespace {

using driver::Params;
using Source = driver::SourceTest;

// Each case builds a parameter line with its lambda, creates a fresh voltage source from it and
// compares the given values, the working values and the complete report text. A missing, extra or
// reordered warning therefore fails the case.
TEST_F(Source, DcAndSmallSignalPartsOfTheLine) {
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        double mDc;
        double mAcMagnitude;
        double mAcPhase; // degrees
        const char *mReport;
    };
    // The item marks a word the kernel has already taken as the model name. It must be skipped
    // silently wherever it stands, even between two values.
    auto model = [](Params &p) { p.add(PARAM_CONSUMED, nullptr, "DC"); };
    const Case cases[] = {
        {"DC taken as the model name",
         [&](Params &p) {
             model(p);
             p.value(5, "5");
         },
         5, 0, 0, ""},
        {"bare value", [](Params &p) { p.value(5, "5"); }, 5, 0, 0, ""},
        {"named DC", [](Params &p) { p.named("DC", 5, "5"); }, 5, 0, 0, ""},
        {"a later value overrides",
         [&](Params &p) {
             // The last value wins: 5 is stored first, then 6 replaces it. The warning quotes the
             // text of the new item but the number of the old one.
             p.value(5, "5");
             model(p);
             p.value(6, "6");
         },
         6, 0, 0, "WARNING: V1: DC value '6' overrides nominal DC value 5\n"},
        {"the same value again",
         [&](Params &p) {
             // Repeating an equal value overrides nothing, so no override warning is expected
             // here, unlike the case with 5 and 6.
             p.value(5, "5");
             model(p);
             p.value(5, "5");
         },
         5, 0, 0, ""},
        {"AC keyword with magnitude and phase",
         [](Params &p) { p.add(PARAM_NAME, nullptr, "ac").value(1, "1").value(90, "90"); }, 0, 1,
         90, ""},
        {"named AC", [](Params &p) { p.named("AC", 2, "2"); }, 0, 2, 0, ""},
        {"named AC and a phase", [](Params &p) { p.named("AC", 2, "2").value(45, "45"); }, 0, 2, 45,
         ""},
        {"a trailing AC keyword", [](Params &p) { p.value(3, "3").add(PARAM_NAME, nullptr, "AC"); },
         3, 0, 0, ""},
        {"no multiplicity on a voltage source", [](Params &p) { p.named("M", 2, "2"); }, 0, 0, 0,
         "WARNING: V1: unexpected instance parameter 'M=2' ignored\n"},
        {"other items",
         [](Params &p) {
             // Of three bare values the second still overrides the first, but the third is
             // reported and dropped, so the DC value stays 2. The formula is reported by its text,
             // not evaluated, and a waveform keyword has no meaning to the DC plug-in.
             p.value(1, "1")
                 .value(2, "2")
                 .value(3, "3")
                 .add(PARAM_FORMULA, "DC", "TIME()")
                 .add(PARAM_NAME, nullptr, "PULSE");
         },
         2, 0, 0,
         "WARNING: V1: DC value '2' overrides nominal DC value 1\n"
         "WARNING: V1: unexpected instance parameter '3' ignored\n"
         "WARNING: V1: unexpected instance parameter 'DC=TIME()' ignored\n"
         "WARNING: V1: unexpected instance parameter 'PULSE' ignored\n"},
    };
    const driver::Plugin &vdc = plugin("V", "DC");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The fixture has one report for the whole test, so it is emptied here to leave just this
        // case's messages for the comparison below.
        mReport.clear();
        Params line;
        c.mLine(line);
        T_DeviceInstance *instance = create(vdc, "V1", line);
        const T_SourceValues &v = values(instance);
        // The given value comes from the line; the working value is what the loads use. They agree
        // here because create() ends with InitInstance, which refreshes the working one.
        EXPECT_EQ(v.mDcGiven, c.mDc);
        EXPECT_EQ(v.mDc, c.mDc);
        EXPECT_EQ(v.mAcMagnitude, c.mAcMagnitude);
        EXPECT_EQ(v.mAcPhaseGiven, c.mAcPhase);
        // The phase is kept twice: as given in degrees and as a working value in radians, so 90
        // becomes about 1.5708.
        EXPECT_DOUBLE_EQ(v.mAcPhase, c.mAcPhase * std::numbers::pi / 180.0);
        // The flag follows the magnitude, not the keyword: a trailing AC without a number leaves
        // the magnitude 0 and the flag clear.
        EXPECT_EQ((instance->mFlags & INSTANCE_HAS_AC) != 0, c.mAcMagnitude != 0.0);
        EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(instance)->mHead.mWaveform, SOURCE_V_DC);
        EXPECT_EQ(mReport.text(), c.mReport);
    }
}

// v(+) - v(-) = s in the branch row, the branch current in the node rows; a grounded source
// sets its other node first, so that its branch row holds at once.
TEST_F(Source, VoltageSourceBranch) {
    const driver::Plugin &vdc = plugin("V", "DC");
    struct Case {
        int32_t mPlus;
        int32_t mMinus;
        double mPlusVoltage; // after the load
        double mMinusVoltage;
        double mBranchResidual;
    };
    // The load starts from v1 = 0.25 and v2 = 0.5. With a grounded terminal the other node is set
    // first, giving 5 - 0 - 5 = 0 or 0 - (-5) - 5 = 0. Between two free nodes no voltage is
    // touched, and the residual is 0.25 - 0.5 - 5 = -5.25.
    const Case cases[] = {
        {1, 0, 5.0, 0.0, 0.0},
        {0, 2, 0.0, -5.0, 0.0},
        {1, 2, 0.25, 0.5, 0.25 - 0.5 - 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPlus << " " << c.mMinus);
        kernel_double::clearCells();
        T_DeviceInstance *instance = create(vdc, "V1", Params().value(5, "5"), c.mPlus, c.mMinus);
        ASSERT_EQ(vdc.ops().mSMLink(instance), 1);
        driver::Load load(4);
        // The index is the node number, with 0 for ground. Entry 3 is the branch unknown that the
        // fixture assigns to voltage sources, so the source carries 1 mA.
        load.vt = {0.0, 0.25, 0.5, 1e-3};
        vdc.ops().mBim(instance, &load.bim);
        // A node the source is not connected to must keep its starting voltage, which is why a
        // grounded terminal switches the expectation to 0.25 or 0.5.
        EXPECT_DOUBLE_EQ(load.vt[1], c.mPlus == 0 ? 0.25 : c.mPlusVoltage);
        EXPECT_DOUBLE_EQ(load.vt[2], c.mMinus == 0 ? 0.5 : c.mMinusVoltage);
        EXPECT_DOUBLE_EQ(load.ires[3], c.mBranchResidual);
        if (c.mPlus != 0) {
            EXPECT_DOUBLE_EQ(load.ires[c.mPlus], 1e-3);
        }
        if (c.mMinus != 0) {
            EXPECT_DOUBLE_EQ(load.ires[c.mMinus], -1e-3);
        }
        EXPECT_EQ(reinterpret_cast<T_VoltageSourceHead *>(instance)->mCurrent, 1e-3);
        // The matrix entries are expected for a grounded terminal too, in row and column 0, so
        // these four checks need no test for ground.
        EXPECT_EQ(kernel_double::cell(c.mPlus, 3), 1.0);
        EXPECT_EQ(kernel_double::cell(c.mMinus, 3), -1.0);
        EXPECT_EQ(kernel_double::cell(3, c.mPlus), 1.0);
        EXPECT_EQ(kernel_double::cell(3, c.mMinus), -1.0);
    }
}

TEST_F(Source, CurrentSourceInjectsItsValueTimesItsMultiplicity) {
    const driver::Plugin &idc = plugin("I", "DC");
    struct Case {
        const char *mWhat;
        std::function<void(Params &)> mLine;
        double mMultiplicity;
        double mCurrent;
    };
    // The parameter M and the multiplicity passed at creation multiply: 1 mA times 2 times 3 gives
    // 6 mA. The name matches in either case of the letter.
    const Case cases[] = {
        {"plain", [](Params &p) { p.value(1e-3, "1M"); }, 1.0, 1e-3},
        {"M", [](Params &p) { p.value(1e-3, "1M").named("M", 2, "2"); }, 1.0, 2e-3},
        {"M in a sub-circuit of multiplicity 3",
         [](Params &p) { p.value(1e-3, "1M").named("m", 2, "2"); }, 3.0, 6e-3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Params line;
        c.mLine(line);
        T_DeviceInstance *instance = create(idc, "I1", line, 1, 2, c.mMultiplicity);
        // Three entries suffice, ground and two nodes, because a current source has no branch
        // unknown. It is also loaded without a preceding SMLink call.
        driver::Load load(3);
        idc.ops().mBim(instance, &load.bim);
        EXPECT_DOUBLE_EQ(load.ires[1], c.mCurrent);
        EXPECT_DOUBLE_EQ(load.ires[2], -c.mCurrent);
        EXPECT_DOUBLE_EQ(reinterpret_cast<T_CurrentSourceHead *>(instance)->mCurrent, c.mCurrent);
        EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(instance)->mHead.mWaveform, SOURCE_I_DC);
    }
    EXPECT_EQ(mReport.text(), "");
}

// The kernel supplies ((1 - cos(pi t / T))^2) / 4 during power-up; the sources scale by it.
TEST_F(Source, PowerUpRampsTheValue) {
    const driver::Plugin &vdc = plugin("V", "DC");
    const driver::Plugin &idc = plugin("I", "DC");
    T_DeviceInstance *v = create(vdc, "V1", Params().value(5, "5"));
    // The current source sits on node 2 so that both sources can share one load without mixing:
    // the voltage is read at node 1 and the current at node 2.
    T_DeviceInstance *i = create(idc, "I1", Params().value(2e-3, "2M"), 2, 0);
    ASSERT_EQ(vdc.ops().mSMLink(v), 1);
    // This is the ramp at a quarter of the power-up time: (1 - 0.7071)^2 / 4, about 0.0214, so the
    // 5 V source starts near 0.107 V.
    double ramp = std::pow(1.0 - std::cos(std::numbers::pi / 4.0), 2.0) / 4.0;
    for (auto [analysis, factor] :
         {std::pair{ANALYSIS_POWERUP, ramp}, std::pair{ANALYSIS_POWERUP, 1.0},
          std::pair{ANALYSIS_TRAN, ramp}, std::pair{ANALYSIS_DC, ramp}}) {
        driver::Load load(4);
        load.bim.mAnalysis = analysis;
        // The ramp is handed over for power-up alone. The transient and DC rows run with 1.0
        // whatever factor they list, and expect the full value.
        load.bim.mPowerupRamp = analysis == ANALYSIS_POWERUP ? factor : 1.0;
        load.bim.mTimeDomain = analysis == ANALYSIS_TRAN;
        vdc.ops().mBim(v, &load.bim);
        idc.ops().mBim(i, &load.bim);
        double scale = analysis == ANALYSIS_POWERUP ? factor : 1.0;
        EXPECT_DOUBLE_EQ(load.vt[1], 5.0 * scale) << analysis;
        EXPECT_DOUBLE_EQ(load.ires[2], 2e-3 * scale) << analysis;
    }
}

TEST_F(Source, SmallSignalExcitationAndCurrents) {
    const driver::Plugin &vdc = plugin("V", "DC");
    const driver::Plugin &idc = plugin("I", "DC");
    // Magnitude 2 at 90 degrees is purely imaginary, and 1 mA at 180 degrees with M = 2 is -2 mA,
    // so a mix-up of real part, imaginary part or sign shows in the checks.
    T_DeviceInstance *v =
        create(vdc, "V1", Params().add(PARAM_NAME, nullptr, "AC").value(2, "2").value(90, "90"));
    T_DeviceInstance *i = create(
        idc, "I1", Params().named("AC", 1e-3, "1M").value(180, "180").named("M", 2, "2"), 1, 2);
    ASSERT_EQ(vdc.ops().mSMLink(v), 1);
    for (ANALYSISTYPE analysis : {ANALYSIS_AC, ANALYSIS_NOISE}) {
        SCOPED_TRACE(analysis);
        kernel_double::clearCells();
        driver::Load load(4);
        load.bim.mAnalysis = analysis;
        vdc.ops().mLoadForAC(v, &load.bim);
        idc.ops().mLoadForAC(i, &load.bim);
        EXPECT_EQ(kernel_double::cell(1, 3), 1.0);
        EXPECT_EQ(kernel_double::cell(3, 0), -1.0);
        // A noise analysis keeps the branch entries in the matrix but has no excitation, so the
        // expected right-hand sides drop to zero while the cell checks stay the same.
        double on = analysis == ANALYSIS_AC ? 1.0 : 0.0;
        // The cosine of 90 degrees is not exactly zero in floating point, so the real part is
        // compared with a tolerance; the same holds for the sine of 180 degrees below.
        EXPECT_NEAR(load.ires[3], 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(load.jires[3], 2.0 * on);
        // The sign is opposite to the DC load: the phasor is -2 mA, yet node 1 receives +2 mA,
        // because the excitation stands on the right-hand side.
        EXPECT_DOUBLE_EQ(load.ires[1], 2e-3 * on);
        EXPECT_DOUBLE_EQ(load.ires[2], -2e-3 * on);
        EXPECT_NEAR(load.jires[1], 0.0, 1e-18);
    }
    // After the solution the same two vectors carry the real and imaginary unknowns. The voltage
    // source reads its current from branch entry 3, while the current source recomputes it from
    // its own magnitude, phase and multiplicity.
    driver::Load solved(4);
    solved.ires[3] = 0.5;
    solved.jires[3] = -0.25;
    vdc.ops().mCurrentAC(v, &solved.bim);
    idc.ops().mCurrentAC(i, &solved.bim);
    auto *vHead = reinterpret_cast<T_VSourceInstance *>(v);
    EXPECT_EQ(vHead->mHead.mCurrent, 0.5);
    EXPECT_EQ(vHead->mCurrentImag, -0.25);
    auto *iHead = reinterpret_cast<T_CurrentSourceHead *>(i);
    EXPECT_DOUBLE_EQ(iHead->mCurrent, -2e-3);
    EXPECT_NEAR(iHead->mCurrentImag, 0.0, 1e-18);
}

// The kernel's source-value services and the dialogs change the value as given; the loads
// follow from the next InitInstance on.
TEST_F(Source, GivenValuesReachTheLoadsAtTheNextInit) {
    const driver::Plugin &vdc = plugin("V", "DC");
    T_DeviceInstance *v = create(vdc, "V1", Params().value(5, "5"));
    ASSERT_EQ(vdc.ops().mSMLink(v), 1);
    values(v).mDcGiven = 7.0;
    driver::Load load(4);
    vdc.ops().mBim(v, &load.bim);
    // The load still delivers 5 because it reads the working copy, which writing the given value
    // does not change.
    EXPECT_EQ(load.vt[1], 5.0);
    vdc.ops().mInitInstance(v, 300.15);
    vdc.ops().mBim(v, &load.bim);
    EXPECT_EQ(load.vt[1], 7.0);
}

TEST_F(Source, WaveformExchangeOfTheDcForm) {
    const driver::Plugin &vdc = plugin("V", "DC");
    const driver::Plugin &idc = plugin("I", "DC");
    T_DeviceInstance *v = create(vdc, "V1", Params().value(5, "5"));
    T_DeviceInstance *i = create(idc, "I1", Params().value(1e-3, "1M"), 1, 2);
    values(v).mDc = 9.0; // a working copy that differs: Get hands out the value as given
    // The header states the record's size and waveform, and both must fit the instance before any
    // value is exchanged.
    T_SourceDataDc data{{sizeof(T_SourceDataDc), SOURCE_V_DC}, 0.0};
    ASSERT_EQ(vdc.ops().mSourceDataGet(v, &data.mHead), 1);
    EXPECT_EQ(data.mDc, 5.0);

    char message[64] = "untouched";
    data.mDc = 12.0;
    // With the fourth-from-last role of a trial run, the argument 1 accepts the record without
    // storing it; 0 stores it.
    EXPECT_EQ(vdc.ops().mSourceDataSet(v, &data.mHead, 1, message, sizeof message), 1);
    EXPECT_EQ(values(v).mDcGiven, 5.0);
    EXPECT_EQ(vdc.ops().mSourceDataSet(v, &data.mHead, 0, message, sizeof message), 1);
    EXPECT_EQ(values(v).mDcGiven, 12.0);
    // Set changes the given value alone. The working copy keeps the 9 written above until
    // InitInstance copies 12 over it.
    EXPECT_EQ(values(v).mDc, 9.0);
    vdc.ops().mInitInstance(v, 300.15);
    EXPECT_EQ(values(v).mDc, 12.0);
    EXPECT_STREQ(message, "untouched");

    // Records of another form, another kind or no record at all are refused silently.
    T_SourceDataDc currentForm{{sizeof(T_SourceDataDc), SOURCE_I_DC}, 3.0};
    T_SourceDataPulse pulse{};
    pulse.mHead = {sizeof(T_SourceDataPulse), SOURCE_V_DC};
    T_SourceData expForm{sizeof(T_SourceData), SOURCE_V_EXP};
    // The first record has the right size but the current source's waveform, the second the right
    // waveform but a pulse record's size, and the third is a bare header of another waveform.
    for (T_SourceData *refused :
         {&currentForm.mHead, &pulse.mHead, &expForm, static_cast<T_SourceData *>(nullptr)}) {
        EXPECT_EQ(vdc.ops().mSourceDataGet(v, refused), 0);
        EXPECT_EQ(vdc.ops().mSourceDataSet(v, refused, 0, message, sizeof message), 0);
    }
    EXPECT_EQ(vdc.ops().mSourceDataGet(nullptr, &data.mHead), 0);
    EXPECT_EQ(values(v).mDcGiven, 12.0);
    EXPECT_STREQ(message, "untouched");

    // The record the voltage source has just refused is accepted here, so the refusal depended on
    // the kind of source.
    ASSERT_EQ(idc.ops().mSourceDataGet(i, &currentForm.mHead), 1);
    EXPECT_EQ(currentForm.mDc, 1e-3);
    currentForm.mDc = 4e-3;
    EXPECT_EQ(idc.ops().mSourceDataSet(i, &currentForm.mHead, 0, message, sizeof message), 1);
    EXPECT_EQ(values(i).mDcGiven, 4e-3);
    EXPECT_EQ(idc.ops().mSourceDataGet(i, &data.mHead), 0);
}

TEST_F(Source, WithoutALineASourceKeepsItsDefaults) {
    const driver::Plugin &vdc = plugin("V", "DC");
    const driver::Plugin &idc = plugin("I", "DC");
    // The last argument makes the fixture pass a null parameter array instead of an empty one.
    // InitInstance still runs, and the multiplicity still arrives because it is a separate
    // argument.
    T_DeviceInstance *v = create(vdc, "V$X", Params(), 1, 0, 1.0, false);
    T_DeviceInstance *i = create(idc, "I$X", Params(), 1, 0, 2.0, false);
    EXPECT_EQ(values(v).mDc, 0.0);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(v)->mHead.mWaveform, SOURCE_V_DC);
    EXPECT_EQ(reinterpret_cast<T_ISourceInstance *>(i)->mMultiplicity, 2.0);
}

// A Z-module source exists for its branch unknown alone: its owner loads the branch.
TEST_F(Source, ZModuleSourceContributesNothing) {
    const driver::Plugin &zmodule = plugin("V", "ZMODULE");
    // The bare value is stored as the DC value, but this source reads no AC part, so the keyword
    // and its number are reported as two separate items.
    T_DeviceInstance *instance = create(
        zmodule, "V$Z1", Params().value(1.5, "1.5").add(PARAM_NAME, nullptr, "AC").value(1, "1"));
    EXPECT_EQ(mReport.text(), "WARNING: V$Z1: unexpected instance parameter 'AC' ignored\n"
                              "WARNING: V$Z1: unexpected instance parameter '1' ignored\n");
    auto *source = reinterpret_cast<T_VSourceInstance *>(instance);
    EXPECT_EQ(source->mHead.mWaveform, SOURCE_V_ZMODULE);
    EXPECT_EQ(source->mValues.mDcGiven, 1.5);
    EXPECT_EQ(instance->mFlags & INSTANCE_HAS_AC, 0);
    kernel_double::clearCells();
    EXPECT_EQ(zmodule.ops().mSMLink(instance), 1);
    driver::Load load(4);
    // The unknowns start at nonzero values so that any write would show: a DC source of 1.5 V
    // would move node 1 away from 0.3.
    load.vt = {0.0, 0.3, 0.0, 0.1};
    // One load serves both passes and all three operations, so a contribution from any of them
    // would remain visible in the vectors compared afterwards.
    for (ANALYSISTYPE analysis : {ANALYSIS_OP, ANALYSIS_AC}) {
        load.bim.mAnalysis = analysis;
        zmodule.ops().mBim(instance, &load.bim);
        zmodule.ops().mLoadForAC(instance, &load.bim);
        zmodule.ops().mCurrentAC(instance, &load.bim);
    }
    EXPECT_EQ(load.vt, (std::vector<double>{0.0, 0.3, 0.0, 0.1}));
    EXPECT_EQ(load.ires, std::vector<double>(4, 0.0));
    EXPECT_EQ(load.jires, std::vector<double>(4, 0.0));
    EXPECT_EQ(kernel_double::cell(1, 3), 0.0);
    EXPECT_EQ(kernel_double::cell(3, 1), 0.0);
    // The branch unknown is 0.1, which a DC voltage source would have stored as its current; here
    // the field keeps its zero.
    EXPECT_EQ(source->mHead.mCurrent, 0.0);
}

} // namespace
