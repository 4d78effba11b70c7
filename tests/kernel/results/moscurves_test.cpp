// Characteristic curves of a MOS instance of a loaded circuit, its model plug-in bound from the
// build tree: the curves in the generic kind against a reference simulator and the threshold's
// body effect, the operating point left as it was, and the Part's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/results/annotations.h"
#include "kernel/results/captions.h"
#include "kernel/results/moscurves.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "korva/plugin.h"
#include "korva/settings.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

constexpr const char *kLevel1Circuit = "* level-1 output curves\n"
                                       "M1 D G 0 0 NM W=10u L=1u\n"
                                       ".MODEL NM NMOS LEVEL=1 VTO=0.7 KP=100u LAMBDA=0.02 "
                                       "GAMMA=0.5 PHI=0.6\n"
                                       ".END\n";

// -I(VD) of the reference simulator, LEVEL=1, `.DC VD 0 5 0.1 VG 1 3 1`, at some of its VD.
struct T_ReferencePoint {
    int mCurve; // VG 1, 2, 3
    double mVds;
    double mIds;
};

constexpr T_ReferencePoint kReference[] = {
    {0, 0.0, 0.0},
    {0, 0.1, 2.505000011e-05},
    {0, 0.2, 4.016000021e-05},
    {0, 0.3, 4.527000031e-05},
    {0, 0.5, 4.545000051e-05},
    {0, 1.0, 4.590000101e-05},
    {0, 2.0, 4.680000201e-05},
    {0, 5.0, 4.950000501e-05},
    {1, 0.1, 1.2525000011e-04},
    {1, 0.3, 3.470700003e-04},
    {1, 0.5, 5.302500005e-04},
    {1, 1.0, 8.160000010e-04},
    {1, 1.5, 8.703500015e-04},
    {1, 3.0, 8.957000030e-04},
    {1, 5.0, 9.295000050e-04},
    {2, 0.1, 2.2545000011e-04},
    {2, 0.5, 1.03525000051e-03},
    {2, 1.0, 1.83600000101e-03},
    {2, 2.0, 2.70400000201e-03},
    {2, 2.5, 2.77725000251e-03},
    {2, 4.0, 2.85660000401e-03},
    {2, 5.0, 2.90950000501e-03},
};

using T_Points = std::vector<std::pair<double, double>>;

class MosCurves : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    void SetUp() override {
#ifdef KORVA_SANITIZED
        // The real plug-ins bring libkorva.so into this program of the static kernel: two
        // copies of the kernel's globals, which the address sanitizer's loader cannot register.
        GTEST_SKIP() << "real plug-ins beside the static kernel";
#endif
        gBatchMode = 1;
        // The levels map of the user's preference file binds the plug-ins of the build tree.
        writeFile(mConfig / "korva.ini", std::string("[M_models]\n1=") + KORVA_PLUGIN_DIR +
                                             "/dm_level1.so\n0=" + KORVA_PLUGIN_DIR +
                                             "/dm_switch.so\nMNOISE=" + KORVA_PLUGIN_DIR +
                                             "/dm_mnoise.so\n");
        mSettings = {};
        mSettings.mVdsStep = 0.1;
        mSettings.mVgsStep = 0.1;
        mSettings.mVsbStep = 0.5;
    }

    void TearDown() override {
        gRunState.mSolution = nullptr;
        gRunState.mUnknownCount = 0;
        viewer_FreeAllGraphs();
        viewer_SetWindowCaption(kTraceGenericKind, "");
        session_CloseCircuit();
        gBatchMode = 0;
    }

    // Loads the circuit and sets up its devices at 27 C; the operating point is the vector
    // given (ground first), or none.
    void load(const char *inCircuit, std::vector<double> inSolution = {}) {
        std::string netlist = mDirectory / "mos.cir";
        writeFile(netlist, inCircuit);
        CaptureStdout();
        ASSERT_EQ(session_LoadCircuit(netlist.c_str()), 1) << GetCapturedStdout();
        GetCapturedStdout();
        circuit_SetTemperature(300.15);
        mSolution = std::move(inSolution);
        if (!mSolution.empty()) {
            gRunState.mSolution = mSolution.data();
            gRunState.mUnknownCount = static_cast<int32_t>(mSolution.size());
        }
    }

    int16_t compute(const char *inInstance = "M1") {
        return mos_ComputeCharacteristics(inInstance, mSettings);
    }

    static ViewerTrace *trace(const char *inName) {
        return viewer_FindTrace(kTraceGenericKind, inName);
    }

    static T_Points points(ViewerTrace *ioTrace) {
        T_Points read;
        T_KernelStream &stream = ioTrace->mSamples;
        EXPECT_EQ(stream_Open(&stream, "rb", stream.mInMemory), 1);
        double pair[2];
        while (stream_Read(pair, sizeof pair[0], 2, &stream) == 2)
            read.emplace_back(pair[0], pair[1]);
        stream_Close(&stream);
        return read;
    }

    // The curves of a family's trace: a new curve starts where the abscissa goes back.
    static std::vector<T_Points> curves(ViewerTrace *ioTrace) {
        std::vector<T_Points> split;
        for (const auto &point : points(ioTrace)) {
            if (split.empty() || point.first < split.back().back().first)
                split.emplace_back();
            split.back().push_back(point);
        }
        return split;
    }

    static std::vector<const ViewerCosmetic *> annotations(int16_t inKind) {
        std::vector<const ViewerCosmetic *> found;
        for (const ViewerCosmetic *a = cosmetic_GetFirst(kTraceGenericKind); a != nullptr;
             a = a->mNextCosmetic)
            if (a->mType == inKind)
                found.push_back(a);
        return found;
    }

    static T_DeviceInstance *instance() {
        return device_GetInstance(DEVICE_M, 0);
    }

    static double variable(const char *inName) {
        T_DeviceInstance *m = instance();
        const T_DeviceModelOperations &ops = device_GetOperations(m);
        return ops.mGetInternalVariableValue(m, ops.mGetInternalVariableIndex(m->mModel, inName),
                                             ANALYSIS_OP);
    }

    T_MosCharSettings mSettings{};
    std::vector<double> mSolution;

private:
    ScratchDir mConfig;
    ScopedEnv mConfigEnv{"KORVA_CONFIG_DIR", mConfig.path()};
    ScratchDir mDirectory;
};

TEST_F(MosCurves, OutputCurvesAgreeWithTheReferenceSimulator) {
    load(kLevel1Circuit);
    mSettings.mIds = 1;
    mSettings.mVdsStop = 5.0;
    snprintf(mSettings.mVgsValues, sizeof mSettings.mVgsValues, "1;2;3");
    ASSERT_EQ(compute(), 1);
    ViewerTrace *ids = trace("IDS(VDS)@VGS");
    ASSERT_NE(ids, nullptr);
    EXPECT_STREQ(ids->mUnit, "A");
    std::vector<T_Points> family = curves(ids);
    ASSERT_EQ(family.size(), 3u);
    for (const T_Points &curve : family) {
        ASSERT_EQ(curve.size(), 51u);
        EXPECT_NEAR(curve.back().first, 5.0, 1e-12);
    }
    for (const T_ReferencePoint &reference : kReference) {
        auto index = static_cast<size_t>(std::lround(reference.mVds / 0.1));
        const auto &point = family[static_cast<size_t>(reference.mCurve)][index];
        EXPECT_NEAR(point.first, reference.mVds, 1e-12);
        EXPECT_NEAR(point.second, reference.mIds, 1e-6 * reference.mIds + 1e-13)
            << "VGS " << reference.mCurve + 1 << ", VDS " << reference.mVds;
    }
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 1);
}

// The settings' voltages are those of the n-channel frame: a p-channel device of the same
// card draws the same curves, and its caption shows its own (negative) bias, taken against the
// higher of drain and source.
TEST_F(MosCurves, APChannelDeviceDrawsTheMirroredCurves) {
    load("* p-channel\nM1 D G S S PM W=10u L=1u\n"
         ".MODEL PM PMOS LEVEL=1 VTO=-0.7 KP=100u LAMBDA=0.02 GAMMA=0.5 PHI=0.6\n.END\n",
         {0.0, 3.0, 1.0, 5.0});
    mSettings.mIds = 1;
    mSettings.mVdsStop = 5.0;
    snprintf(mSettings.mVgsValues, sizeof mSettings.mVgsValues, "1;2;3");
    ASSERT_EQ(compute(), 1);
    std::vector<T_Points> family = curves(trace("IDS(VDS)@VGS"));
    ASSERT_EQ(family.size(), 3u);
    for (const T_ReferencePoint &reference : kReference) {
        auto index = static_cast<size_t>(std::lround(reference.mVds / 0.1));
        EXPECT_NEAR(family[static_cast<size_t>(reference.mCurve)][index].second, reference.mIds,
                    1e-6 * reference.mIds + 1e-13);
    }
    EXPECT_STREQ(viewer_GetWindowCaption(kTraceGenericKind),
                 "Instance: M1, Model PM, W=10u, L=1u, VGS=-4V, VDS=-2V, VBS=0, Temperature: 27");
}

TEST_F(MosCurves, ThresholdFollowsTheBodyEffect) {
    load(kLevel1Circuit);
    mSettings.mVth = 1;
    mSettings.mVsbStop = 3.0;
    ASSERT_EQ(compute(), 1);
    ViewerTrace *vth = trace("VTH(VSB)");
    ASSERT_NE(vth, nullptr);
    T_Points curve = points(vth);
    ASSERT_EQ(curve.size(), 7u);
    for (const auto &[vsb, value] : curve)
        EXPECT_NEAR(value, 0.7 + 0.5 * (std::sqrt(0.6 + vsb) - std::sqrt(0.6)), 1e-9) << vsb;
}

// The solution vector has three entries: the terminals' four go to a vector of their own.
TEST_F(MosCurves, OperatingPointIsLeftAsItWas) {
    load(kLevel1Circuit, {0.0, 2.0, 1.5});
    T_DeviceInstance *m = instance();
    const T_DeviceModelOperations &ops = device_GetOperations(m);
    ops.mCurrent(m, gRunState.mSolution);
    const char *const names[] = {"IDS", "GM", "GDS", "VTH", "GMONIDS"};
    std::vector<double> before;
    for (const char *name : names)
        before.push_back(variable(name));
    auto *head = reinterpret_cast<T_MosInstanceHead *>(m);
    int32_t terminals[4] = {head->mDrain, head->mGate, head->mSource, head->mBulk};
    std::vector<double> solution = mSolution;

    mSettings = {1, 1, 0.0, 3.0, 0.5, "1;2", 1, 1, 1, 0.0, 3.0, 0.5, "1;3", 1, 0.0, 2.0, 0.5, 1, 1};
    ASSERT_EQ(compute(), 1);

    EXPECT_EQ(mSolution, solution);
    EXPECT_EQ(gRunState.mSolution, mSolution.data());
    int32_t after[4] = {head->mDrain, head->mGate, head->mSource, head->mBulk};
    EXPECT_EQ(memcmp(after, terminals, sizeof after), 0);
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_EQ(variable(names[i]), before[i]) << names[i];
    // Every family with its operating-point curve in the same graph, and a marker on each.
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 6);
    for (const char *name : {"IDS(VDS)@VGS(.OP)", "LOG_GDS(VDS)@VGS(.OP)", "LOG_IDS(VGS)@VDS(.OP)",
                             "GM(VGS)@VDS(.OP)", "GM/IDS(VGS)@VDS(.OP)", "VTH(VSB)@(.OP)"}) {
        ViewerTrace *op = trace(name);
        ASSERT_NE(op, nullptr) << name;
        EXPECT_EQ(curves(op).size(), 1u) << name;
    }
    EXPECT_EQ(trace("GM(VGS)@VDS")->mGraph, trace("GM(VGS)@VDS(.OP)")->mGraph);
    std::vector<const ViewerCosmetic *> markers = annotations(COSMETIC_MARKER);
    ASSERT_EQ(markers.size(), 6u);
    // The output curve's marker sits at the operating point: VDS 2, IDS of the device there.
    EXPECT_EQ(markers[0]->mOwnerGraph, trace("IDS(VDS)@VGS")->mGraph);
    EXPECT_DOUBLE_EQ(markers[0]->mX1, 2.0);
    EXPECT_DOUBLE_EQ(markers[0]->mY1, before[0]);
    EXPECT_STREQ(viewer_GetWindowCaption(kTraceGenericKind),
                 "Instance: M1, Model NM, W=10u, L=1u, VGS=1.5V, VDS=2V, VBS=0, Temperature: 27");
}

TEST_F(MosCurves, StopBelowStartDrawsAnEmptyCurve) {
    load(kLevel1Circuit);
    mSettings.mIds = 1;
    mSettings.mVdsStart = 3.0;
    mSettings.mVdsStop = 1.0;
    snprintf(mSettings.mVgsValues, sizeof mSettings.mVgsValues, "2");
    ASSERT_EQ(compute(), 1);
    ViewerTrace *ids = trace("IDS(VDS)@VGS");
    ASSERT_NE(ids, nullptr);
    EXPECT_TRUE(points(ids).empty());
}

TEST_F(MosCurves, EachValueOfTheListIsALabelledCurve) {
    load(kLevel1Circuit);
    mSettings.mIds = 1;
    mSettings.mVdsStop = 1.0;
    mSettings.mShowParametricValues = 1;
    snprintf(mSettings.mVgsValues, sizeof mSettings.mVgsValues, "0;1; 2 ;x");
    ASSERT_EQ(compute(), 1);
    std::vector<T_Points> family = curves(trace("IDS(VDS)@VGS"));
    ASSERT_EQ(family.size(), 3u);
    std::vector<const ViewerCosmetic *> labels = annotations(COSMETIC_TEXT);
    ASSERT_EQ(labels.size(), 3u);
    const char *const texts[] = {"VGS=0V", "VGS=1V", "VGS=2V"};
    for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_STREQ(labels[i]->mText, texts[i]);
        EXPECT_EQ(labels[i]->mX1, family[i].back().first);
        EXPECT_EQ(labels[i]->mY1, family[i].back().second);
    }
}

TEST_F(MosCurves, APlugInWithoutTheVariableDrawsNoCurveAndSaysNothing) {
    load("* switch\nM1 D G 0 0 SW W=10u L=1u\n.MODEL SW NMOS LEVEL=0\n.END\n");
    mSettings.mGmIds = 1;
    mSettings.mVgsStop = 1.0;
    snprintf(mSettings.mVdsValues, sizeof mSettings.mVdsValues, "1");
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(compute(), 1);
    std::string said = GetCapturedStdout() + GetCapturedStderr();
    // The prompt bar's two texts, which batch mode prints, and nothing else.
    EXPECT_EQ(said, "Computing characteristics...\nSelect a command...\n");
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 0);
    EXPECT_EQ(gResultLists.mTraces[kTraceGenericKind], nullptr);
}

// The mismatch wrapper numbers its own variables from the wrapped NEXT_INDEX: the wrapped
// efficiency, numbered beyond it, is not passed on, so that no wrapper variable is read for it.
TEST_F(MosCurves, AWrappedPlugInDrawsWhatTheWrapperPassesOn) {
    load("* wrapped\nM1 D G 0 0 NW W=10u L=1u\n"
         ".MODEL NW NMOS LEVEL=MNOISE SUBLEVEL=1 SIGMAV=5e-8 VTO=0.7 KP=100u\n.END\n");
    mSettings.mGm = 1;
    mSettings.mGmIds = 1;
    mSettings.mVgsStop = 2.0;
    snprintf(mSettings.mVdsValues, sizeof mSettings.mVdsValues, "2");
    ASSERT_EQ(compute(), 1);
    ViewerTrace *gm = trace("GM(VGS)@VDS");
    ASSERT_NE(gm, nullptr);
    // Saturated at VDS 2 up to VGS 2: gm = KP W / L (VGS - VTO) (1 + LAMBDA VDS), LAMBDA at
    // the level's default 0.01.
    for (const auto &[vgs, value] : points(gm))
        EXPECT_NEAR(value, vgs > 0.7 ? 1e-3 * (vgs - 0.7) * 1.02 : 0.0, 1e-12) << vgs;
    EXPECT_EQ(trace("GM/IDS(VGS)"), nullptr);
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 1);
}

TEST_F(MosCurves, ACircuitOfFewerThanThreeUnknownsDrawsNothing) {
    load("* diode-connected\nM1 D D 0 0 NM W=10u L=1u\n.MODEL NM NMOS LEVEL=1\n.END\n", {0.0, 1.0});
    mSettings.mIds = 1;
    mSettings.mDrawOperatingPoint = 1;
    mSettings.mVdsStop = 1.0;
    snprintf(mSettings.mVgsValues, sizeof mSettings.mVgsValues, "1");
    EXPECT_EQ(compute(), 1);
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 0);
    EXPECT_EQ(gResultLists.mTraces[kTraceGenericKind], nullptr);
    EXPECT_EQ(mSolution, (std::vector<double>{0.0, 1.0}));
}

TEST_F(MosCurves, ANameThatIsNoMosInstanceDrawsNothing) {
    load(kLevel1Circuit);
    mSettings.mIds = 1;
    for (const char *name : {"M2", "R1", "", "D"})
        EXPECT_EQ(compute(name), 0) << name;
    EXPECT_EQ(viewer_GetGraphCount(kTraceGenericKind), 0);
    EXPECT_STREQ(viewer_GetWindowCaption(kTraceGenericKind), "");
}

TEST_F(MosCurves, SettingsComeFromTheCircuitPreferencesWithTheirDefaults) {
    load(kLevel1Circuit);
    KORVA_SetCircuitPreferenceLong("MosCharacteristics", "VDS@VGS.LogGds", 0);
    KORVA_SetCircuitPreferenceDouble("MosCharacteristics", "VSB.XMax", 2.5);
    KORVA_SetCircuitPreferenceString("MosCharacteristics", "VDS@VGS.Values", "1;2");
    T_MosCharSettings read{};
    mos_ReadCharacteristicSettings(&read);
    EXPECT_EQ(read.mLogGds, 0);
    EXPECT_EQ(read.mIds, 1);
    EXPECT_EQ(read.mVsbStop, 2.5);
    EXPECT_EQ(read.mVdsStep, 0.05);
    EXPECT_STREQ(read.mVgsValues, "1;2");
    EXPECT_STREQ(read.mVdsValues, "0.0 ; 1.0 ; 1.5 ; 2.0 ; 2.5 ; 3.0");
}

} // namespace
