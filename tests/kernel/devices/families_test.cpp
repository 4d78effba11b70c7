/*
 * Loads short netlists and checks what the device families make of them: nodes, model words,
 * multiplicities, names, couplings, branch numbers and values. The base fixture records the words
 * given to each CreateInstance, so tests can see what a plug-in received as well as what the
 * kernel stored. Loading first creates the instances of the lines and then elaborates them, and
 * the expected errors depend on which stage refuses. Tests that loop over netlists call TearDown
 * and SetUp between cases to begin with an empty circuit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/common/device_fixture.h"
#include "kernel/core/circuit.h"
#include "kernel/devices/families.h"
#include "kernel/devices/sources.h"
#include "kernel/shell/tcl.h"

namespace {

class Families : public DeviceTest {
protected:
    // The interpreter is created once and shared by the tests of the suite, whereas circuit and
    // models are set up anew for each test.
    static void SetUpTestSuite() { ASSERT_EQ(tcl_CreateInterpreter(), 1); }
    static void TearDownTestSuite() { tcl_DeleteInterpreter(); }

    // The base has to set up first, as the models are added to what it prepares. These are the
    // models that lines without a model name fall back on. Tests that call SetUp themselves get
    // them again, but have to repeat the models they added on their own.
    void SetUp() override {
        DeviceTest::SetUp();
        for (int32_t kind : {DEVICE_C, DEVICE_K, DEVICE_L, DEVICE_R, DEVICE_S})
            addModel(kind, "default");
        addModel(DEVICE_V, "DC");
        addModel(DEVICE_I, "DC");
        addModel(DEVICE_E, "VCVS");
    }

    // Reads inCount indices in a row, so callers that pass the address of a single field rely on
    // the node fields lying next to each other. An index without a node record, such as -1, shows
    // as "-".
    static std::string nodeNames(const int32_t *inNodes, int32_t inCount) {
        std::string names;
        for (int32_t i = 0; i < inCount; i++) {
            const T_AnalogNode *node = nametable_GetRecord(&gCircuit.mAnalogNodes, inNodes[i]);
            names += (i > 0 ? " " : "") + std::string(node != nullptr ? node->mName : "-");
        }
        return names;
    }

    // The values a device's CreateInstance received, or "none" when it was not created.
    static std::string valuesOf(const std::string &inKey) {
        // The word "none" keeps a device that was never created apart from one created with an
        // empty list, as S1 is below.
        const Created *call = created(inKey);
        return call != nullptr ? call->mValues : "none";
    }
};

TEST_F(Families, EachLineBecomesAnInstanceOfItsFamily) {
    // These families have no model from SetUp, so their lines have to name one.
    addModel(DEVICE_D, "DM");
    addModel(DEVICE_J, "JM");
    addModel(DEVICE_Q, "QM");
    addModel(DEVICE_M, "MM");
    std::string messages;
    // Q1 and Q2 differ in the substrate node, M1 and M2 in the fifth node. K1 stands before L2 on
    // purpose, to show that a coupling may name an inductor that comes later.
    ASSERT_TRUE(loadNetlist("* one line of each family\n"
                            "C1 A B 1P\n"
                            "R1 A B 1K\n"
                            "L1 A B 1U\n"
                            "V1 A 0 DC 5\n"
                            "I1 A 0 1M\n"
                            "E1 B 0 A 0 2\n"
                            "D1 A B DM 2\n"
                            "J1 D G S JM\n"
                            "Q1 C B E QM\n"
                            "Q2 C B E [SUB] QM 3\n"
                            "M1 D G S 0 MM W=1U L=2U\n"
                            "M2 D G S 0 X5 MM\n"
                            "S1 A B C D\n"
                            "K1 L1 L2 0.9\n"
                            "L2 C D 2U\n"
                            ".END\n",
                            &messages))
        << messages;
    EXPECT_EQ(messages, "");
    auto two = [](T_DeviceInstance *inInstance) {
        return nodeNames(&reinterpret_cast<T_TwoNodeInstance *>(inInstance)->mNode1, 2);
    };
    EXPECT_EQ(two(capacitor_GetInstance(0)), "A B");
    EXPECT_EQ(two(resistor_GetInstance(0)), "A B");
    EXPECT_EQ(two(inductor_GetInstance(0)), "A B");
    EXPECT_EQ(two(diode_GetInstance(0)), "A B");
    // Voltage sources are read through the current source head as well, which works only while
    // both heads keep their two nodes in the same place.
    auto source = [](T_DeviceInstance *inInstance) {
        return nodeNames(&reinterpret_cast<T_CurrentSourceHead *>(inInstance)->mNodePlus, 2);
    };
    EXPECT_EQ(source(vsource_GetInstance(0)), "A 0");
    // E1 follows V1 in the same list: voltage sources of different kinds share one numbering.
    EXPECT_EQ(source(vsource_GetInstance(1)), "B 0");
    EXPECT_EQ(source(isource_GetInstance(0)), "A 0");
    EXPECT_EQ(nodeNames(reinterpret_cast<T_ThreeNodeInstance *>(jfet_GetInstance(0))->mNodes, 3),
              "D G S");
    // Q1 gives no substrate, so its fourth node is ground. Q2 below names one in brackets, which
    // are not part of the node name.
    EXPECT_EQ(nodeNames(reinterpret_cast<T_FourNodeInstance *>(bjt_GetInstance(0))->mNodes, 4),
              "C B E 0");
    EXPECT_EQ(nodeNames(reinterpret_cast<T_FourNodeInstance *>(bjt_GetInstance(1))->mNodes, 4),
              "C B E SUB");
    EXPECT_EQ(nodeNames(&reinterpret_cast<T_MosInstanceHead *>(mos_GetInstance(1))->mDrain, 5),
              "D G S 0 X5");
    // M1 has four nodes, and -1 marks the fifth as absent.
    EXPECT_EQ(reinterpret_cast<T_MosInstanceHead *>(mos_GetInstance(0))->mFifthNode, -1);
    EXPECT_EQ(nodeNames(reinterpret_cast<T_FourNodeInstance *>(sdevice_GetInstance(0))->mNodes, 4),
              "A B C D");
    // A coupling finds its inductors at elaboration, whatever their order on the netlist.
    auto *coupling = reinterpret_cast<T_CouplingInstanceHead *>(coupling_GetInstance(0));
    // Compares addresses, so the coupling has to point at the very instances of the inductor list.
    // Index 1 is L2, which the netlist defines after K1.
    EXPECT_EQ(&coupling->mInductor1->mHead, inductor_GetInstance(0));
    EXPECT_EQ(&coupling->mInductor2->mHead, inductor_GetInstance(1));

    // Model words the kernel used are handed on as consumed (2).
    const std::vector<std::pair<std::string, std::string>> values = {
        {"C1", "1P#1"},
        {"V1", "DC#2, 5#1"},
        {"I1", "1M#1"},
        {"E1", "A#3, 0#1, 2#1"},
        {"D1", "2#1"},
        {"Q2", "QM#2, 3#1"},
        {"M1", "MM#2, W=1U#1, L=2U#1"},
        {"M2", "X5#2, MM#2"},
        {"K1", "0.9#1"},
        {"S1", ""},
    };
    for (const auto &[key, expected] : values)
        EXPECT_EQ(valuesOf(key), expected) << key;
    // Indices count within a family and not over the netlist, so L2 and Q2 are both 1.
    EXPECT_EQ(device_GetIndex(nullptr, "L2"), 1);
    EXPECT_EQ(device_GetIndex(nullptr, "Q2"), 1);
}

TEST_F(Families, ModelWordsOfResistorsSourcesAndTransistors) {
    addModel(DEVICE_R, "RM");
    addModel(DEVICE_V, "PULSE");
    addModel(DEVICE_G, "GM");
    addModel(DEVICE_Q, "QM");
    addModel(DEVICE_V, "LOCAL", "X1");
    // An empty mMessage also means that the netlist has to load. The line "R1 A A 1K" is such a
    // case with "none": a resistor with both ends on one node is left out without an error. For
    // sources, an unknown word directly after the nodes is handed to the plug-in, as in "FOO 1",
    // while the same word after a value is taken for a model name and refused.
    struct Case {
        const char *mLine;
        const char *mValues; // the values CreateInstance received, "none" when refused
        const char *mMessage;
    } cases[] = {
        {"R1 A B 1K", "1K#1", ""},
        {"R1 A B RM", "RM#2", ""},
        {"R1 A B RM 2K", "RM#2, 2K#1", ""},
        {"R1 A B FOO 2K", "none", "ERROR: R1: unknown R model 'FOO'\n"},
        {"R1 A B '1+1' 2K", "none",
         "ERROR: R1: invalid R model name\nERROR: R1: unexpected R instance syntax\n"},
        {"R1 A B 1 2 3", "none", "ERROR: R1: unexpected R instance syntax\n"},
        {"R1 A A 1K", "none", ""},
        {"V1 A 0 5", "5#1", ""},
        {"V1 A 0 5 PULSE 0 1", "5#1, PULSE#2, 0#1, 1#1", ""},
        {"V1 A 0 PULSE 0 1", "PULSE#2, 0#1, 1#1", ""},
        {"V1 A 0 FOO 1", "FOO#3, 1#1", ""},
        {"V1 A 0 5 FOO", "none", "ERROR: V1: V model 'FOO' not found\n"},
        // The waveform word follows the DC and AC values wherever it stands.
        {"V1 A 0 DC 0 AC 1 PULSE 0 1", "DC#3, 0#1, AC#3, 1#1, PULSE#2, 0#1, 1#1", ""},
        {"V1 A 0 DC=0 AC=1 PULSE 0 1", "DC=0#1, AC=1#1, PULSE#2, 0#1, 1#1", ""},
        {"V1 A 0 DC 5 AC 1", "DC#2, 5#1, AC#3, 1#1", ""},
        {"V1 A 0 DC 0 AC 1 FOO", "none", "ERROR: V1: V model 'FOO' not found\n"},
        // Source models are global: a model local to an instance is not one.
        {"V1 A 0 5 LOCAL", "none", "ERROR: V1: V model 'LOCAL' not found\n"},
        {"G1 B 0 GM 1", "GM#2, 1#1", ""},
        {"Q1 C B E QM 2", "2#1", ""},
        {"Q1 C B E S QM", "QM#2", ""},
        {"Q1 C B E S FOO", "none", "ERROR: Q1: unknown Q model 'FOO'\n"},
        {"Q1 C B E FOO", "none", "ERROR: Q1: unknown Q model 'FOO'\n"},
        {"M1 D G S B", "none", "ERROR: M1: unexpected M instance syntax\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mLine);
        // Starts the case with an empty circuit, since nearly all lines reuse the same few names
        // and would otherwise clash. SetUp brings back only the common models, so the ones used by
        // this table are added again below.
        TearDown();
        SetUp();
        addModel(DEVICE_R, "RM");
        addModel(DEVICE_V, "PULSE");
        addModel(DEVICE_G, "GM");
        addModel(DEVICE_Q, "QM");
        addModel(DEVICE_V, "LOCAL", "X1");
        std::string messages;
        bool loaded = loadNetlist(std::string(c.mLine) + "\n", &messages);
        // Takes the first two characters as the device name, so the lines of the table need names
        // such as R1, with one letter and one digit.
        std::string key = std::string(c.mLine).substr(0, 2);
        EXPECT_EQ(valuesOf(key), c.mValues);
        EXPECT_EQ(loaded, c.mMessage[0] == '\0');
        // The expected text has to stand at the start. More may follow it, such as the place in
        // the netlist where the error occurred.
        EXPECT_EQ(messages.find(c.mMessage), 0u) << messages;
    }
}

TEST_F(Families, MultiplicitiesMultiplyDownTheHierarchy) {
    std::string messages;
    // X9 counts 3 times and the X1 inside it 2 times, so the devices of INNER stand for 6. The
    // zero of C1 turns its product into 0, which drops the capacitor with a warning and leaves the
    // load successful.
    ASSERT_TRUE(loadNetlist(".SUBCKT INNER A B\n"
                            "C1 A B 1P M=0\n"
                            "R1 A B 1K\n"
                            ".ENDS\n"
                            ".SUBCKT OUTER A B\n"
                            "X1 A B INNER M=2\n"
                            ".ENDS\n"
                            "X9 1 0 OUTER M=3\n",
                            &messages))
        << messages;
    // M=0 in an instance of multiplicity 6: the capacitor is left out, with the product.
    EXPECT_EQ(messages, "WARNING: C1.X9.X1: multiplicity parameter (M=0) must be greater than 0 "
                        "(C instance ignored)\n");
    EXPECT_EQ(capacitor_GetCount(), 0);
    // Names put the device first and then its scope from the outermost instance inwards: R1 in X1
    // in X9.
    const Created *resistor = created("R1.X9.X1");
    ASSERT_NE(resistor, nullptr);
    EXPECT_EQ(resistor->mScope, "X9.X1");
    EXPECT_EQ(resistor->mMultiplicity, 6.0);
    double m = 0.0;
    // The parameter M of the inner scope holds the whole product, not the 2 written on its own
    // line.
    ASSERT_EQ(
        param_GetValue(&gCircuit.mParams, param_GetIndex(&gCircuit.mParams, "X9.X1", "M", 0), &m),
        1);
    EXPECT_EQ(m, 6.0);
}

TEST_F(Families, DuplicateNamesAreRefusedPerNamespace) {
    // In the second case R1, V1, I1 and C1 share a number without clashing, because the letter is
    // part of the name; only the second C1 is refused. In the third the clash lies inside a
    // sub-circuit and is reported with its scope, V1.X1. In the last it is between two sub-circuit
    // instances.
    struct Case {
        const char *mNetlist;
        const char *mError;
    } cases[] = {
        {"R1 A B 1K\nC1 A B 1P\nR1 B C 2K\n",
         "ERROR: R1: duplicate R instance name already used by an other device\n"
         "ERROR: top-level: unable to create device R1\n"},
        {"R1 A B 1K\nV1 A 0 1\nI1 A 0 1\nC1 A 0 1\nC1 B 0 1\n",
         "ERROR: C1: duplicate C instance name already used by an other device\n"},
        {".SUBCKT SUB A\nV1 A 0 1\nV1 A 0 2\n.ENDS\nX1 N SUB\n",
         "ERROR: V1.X1: duplicate V instance name already used by an other device\n"},
        {".SUBCKT SUB A\n.ENDS\nX1 N SUB\nX1 M SUB\n",
         "ERROR: X1: duplicate SUBCKT instance name already used by an other device\n"},
    };
    for (const Case &c : cases)
        expectRefused(c.mNetlist, c.mError);
    // A device and a sub-circuit instance may share a name.
    TearDown();
    SetUp();
    std::string messages;
    EXPECT_TRUE(loadNetlist(".SUBCKT SUB A\nR1 A 0 1K\n.ENDS\nX1 N SUB\nR1 N 0 1K\n", &messages))
        << messages;
    EXPECT_NE(created("R1"), nullptr);
    // The scope is part of the name, so the R1 inside X1 and the one at the top level are
    // different devices.
    EXPECT_NE(created("R1.X1"), nullptr);
}

TEST_F(Families, CouplingOfAnUnknownInductorFailsAtElaboration) {
    // LX does not exist at all, while R1 exists but is a resistor. Both have to give the same
    // message, so the lookup must be limited to inductors.
    for (const char *other : {"LX", "R1"}) {
        TearDown();
        SetUp();
        std::string messages;
        EXPECT_FALSE(
            loadNetlist(std::string("K1 L1 ") + other + " 0.9\nL1 A B 1U\nR1 A B 1K\n", &messages));
        // Searching backwards from position 0 can only match at the very start, so the error has
        // to be the first thing printed, whatever follows.
        EXPECT_EQ(messages.rfind(std::string("ERROR: K1: coupling connected to unknown inductor "
                                             "device '") +
                                     other +
                                     "'\nERROR: top-level: unable to elaborate instance "
                                     "K1\n",
                                 0),
                  0u)
            << messages;
        // Every line was created before any was elaborated.
        EXPECT_EQ(coupling_GetCount(), 1);
        // The resistor line comes after the failing K1, and its instance exists all the same.
        EXPECT_EQ(resistor_GetCount(), 1);
    }
}

TEST_F(Families, MathErrorInCreateInstanceFailsThatDeviceAndLeavesNoRecoveryPoint) {
    // Selects the device whose CreateInstance raises the math error. It is the middle one of
    // three, so the test can tell what happens before the failure from what happens after it.
    sMathErrorKey = "R2";
    std::string messages;
    EXPECT_FALSE(loadNetlist("R1 A B 1K\nR2 B C 1K\nR3 C 0 1K\n", &messages));
    EXPECT_EQ(messages, "ERROR: R2: unable to elaborate R instance\n"
                        "ERROR: top-level: unable to elaborate instance R2\n"
                        "       in file '" +
                            tempPath(".cir") + "' line 2\n");
    // R1 was elaborated before the error and keeps its record. Elaboration stops at R2, so R3
    // never reaches its plug-in.
    EXPECT_NE(created("R1"), nullptr);
    EXPECT_EQ(created("R3"), nullptr);
    // The failed elaboration popped its point: a jump now has none to land on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The jump ends the process, so it has to run in a child. The threadsafe style starts the test
    // again there, and the failed load happens before the jump in the child too.
    EXPECT_DEATH(KORVA_MathErrorJump(), "math error outside any recovery point");
}

TEST_F(Families, MosInstancesAreCheckedAgainstTheirBin) {
    // The bin in the order least width, greatest width, least length, greatest length: 1u to 2u
    // wide and exactly 1u long. The lengths on both lines therefore sit on both limits at once,
    // which has to count as inside.
    mBin[0] = 1e-6;
    mBin[1] = 2e-6;
    mBin[2] = 1e-6;
    mBin[3] = 1e-6;
    addModel(DEVICE_M, "MB", nullptr, MODEL_BINNED);
    std::string messages;
    // A width just above WMAX is within the tolerance; M2's plug-in draws a width of its own
    // outside the bin the line's width chose.
    ASSERT_TRUE(loadNetlist("M1 D G S B MB W=2.00000000001U L=1U\n"
                            "M2 D G S B MB W=1.5U L=1U WP=3U\n",
                            &messages))
        << messages;
    // M1 exceeds 2u by about five parts in a million million and gives no warning. M2 is placed in
    // the bin by its 1.5u, but ends up 3u wide through WP. That is only a warning, so the netlist
    // still loads.
    EXPECT_EQ(messages, "WARNING: M2: size mismatch using M model 'MB'\n"
                        "      w    = 3u         l    = 1u        \n"
                        "      wmin = 1u         wmax = 2u         lmin = 1u         lmax = 1u  "
                        "      \n");
    // The extremes follow the width actually drawn, 3u for M2, and not the 1.5u of its line.
    EXPECT_EQ(mos_GetMaxWidth(), 3e-6);
    EXPECT_EQ(mos_GetMinLength(), 1e-6);
}

TEST_F(Families, WithoutMosTheGeometryExtremesAreOpen) {
    // The limits start the wrong way round, the least at 1e99 and the greatest at -1e99, so that
    // the first transistor replaces them all. A least value above the greatest one means that
    // there are no transistors.
    EXPECT_EQ(mos_GetMinWidth(), 1e99);
    EXPECT_EQ(mos_GetMaxWidth(), -1e99);
    EXPECT_EQ(mos_GetMinLength(), 1e99);
    EXPECT_EQ(mos_GetMaxLength(), -1e99);
}

TEST_F(Families, BranchUnknownsFollowTheNodesSourcesFirst) {
    addModel(DEVICE_H, "CCVS");
    ASSERT_TRUE(loadNetlist("V1 A 0 1\nL1 A B 1U\nE1 B 0 A 0 2\nL2 B C 1U\nV2 C 0 1\n"
                            "S1 A B C 0\n"));
    // A, B and C. Ground is not counted.
    int32_t nodes = gCircuit.mNodeCount;
    ASSERT_EQ(nodes, 3);
    // The order of these calls gives the numbering: a link call takes the next free unknowns, so
    // the inductors have to come after the sources. Kind H has no instance here, and linking it
    // still succeeds.
    EXPECT_EQ(vsource_LinkKind(DEVICE_V), 1);
    EXPECT_EQ(vsource_LinkKind(DEVICE_E), 1);
    EXPECT_EQ(vsource_LinkKind(DEVICE_H), 1);
    EXPECT_EQ(inductor_LinkAll(), 1);
    EXPECT_EQ(sdevice_LinkAll(), 1);
    auto branch = [](int32_t inIndex) {
        return reinterpret_cast<T_VoltageSourceHead *>(vsource_GetInstance(inIndex))->mBranch;
    };
    // With three nodes the sources get 4, 5 and 6, and the inductors 7 and 8.
    EXPECT_EQ(branch(0), nodes + 1);
    EXPECT_EQ(branch(1), nodes + 2);
    EXPECT_EQ(branch(2), nodes + 3);
    EXPECT_EQ(reinterpret_cast<T_InductorInstanceHead *>(inductor_GetInstance(0))->mBranch,
              nodes + 4);
    EXPECT_EQ(reinterpret_cast<T_InductorInstanceHead *>(inductor_GetInstance(1))->mBranch,
              nodes + 5);
    // The switch does not continue the count after the inductors: its number is the same as that
    // of the first source.
    EXPECT_EQ(reinterpret_cast<T_SwitchInstanceHead *>(sdevice_GetInstance(0))->mBranch, nodes + 1);
}

TEST_F(Families, VoltageRangeOfTheGroundedSources) {
    // In the first case V1 puts A at 5, V2 has its plus node on ground and puts B at -3, and V3
    // lies between two nodes, so its 50 does not count. Without a grounded source the range is
    // -100 to 100. The last case gives the same range, since a single source at 0 would leave a
    // range of no width.
    struct Case {
        const char *mNetlist;
        std::vector<double> mValues;
        double mLowest;
        double mHighest;
    } cases[] = {
        {"V1 A 0 1\nV2 0 B 1\nV3 A B 1\n", {5.0, 3.0, 50.0}, -3.0, 5.0},
        {"V1 A B 1\n", {7.0}, -100.0, 100.0},
        {"V1 A 0 1\n", {0.0}, -100.0, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mNetlist);
        TearDown();
        SetUp();
        ASSERT_TRUE(loadNetlist(c.mNetlist));
        // Replaces the value from the netlist line, so entry i belongs to the source with index i.
        for (size_t i = 0; i < c.mValues.size(); i++)
            ASSERT_EQ(vsource_SetValue(static_cast<int32_t>(i), c.mValues[i]), 1);
        double lowest = 0.0;
        double highest = 0.0;
        vsource_GetVoltageRange(&lowest, &highest);
        EXPECT_EQ(lowest, c.mLowest);
        EXPECT_EQ(highest, c.mHighest);
    }
}

TEST_F(Families, OfTwoAlmostEqualBreaksTheLaterSourceSetsTheFlag) {
    ASSERT_TRUE(loadNetlist("V1 A 0 1\nV2 B 0 1\n"));
    // The two times differ by one part in a hundred million: distinct as doubles, but close enough
    // to count as one break. They are static so that the lambda below can use them without a
    // capture and still convert to a function pointer.
    static const double kBreaks[] = {1e-9, 1e-9 + 1e-17};
    // Stands in for the plug-in's break time function. The flag is the index plus one, so the
    // result tells which source set it: 1 for V1, 2 for V2.
    auto getBreak = [](T_DeviceInstance *inInstance, double, double *ioBreak,
                       int16_t *outFlag) -> int16_t {
        *ioBreak = kBreaks[inInstance->mIndex];
        *outFlag = static_cast<int16_t>(inInstance->mIndex + 1);
        return 1;
    };
    // The accessor returns the operations as const, so the cast is needed to put the function in
    // place.
    for (int32_t i = 0; i < 2; i++)
        const_cast<T_DeviceModelOperations &>(device_GetOperations(vsource_GetInstance(i)))
            .mGetBreakTime = getBreak;
    // Starts later than both breaks, so that either of them could replace it.
    double earliest = 1.0;
    int16_t flag = 0;
    vsource_GetNextBreakTime(0.0, &earliest, &flag);
    // V1's break is the smaller by a hair, but V2 is asked later and its time and flag are both
    // taken. Time and flag have to come from the same source.
    EXPECT_EQ(earliest, kBreaks[1]);
    EXPECT_EQ(flag, 2);
}

TEST_F(Families, ValuesThroughTheFamilyAccessors) {
    ASSERT_TRUE(loadNetlist("R1 A B 1K\nR2 B 0 1K\nV1 A 0 1\nE1 B 0 A 0 2\nI1 A 0 1\n"));
    double value = -1.0;
    ASSERT_EQ(resistor_SetValue(0, 2000.0), 1);
    // A resistor keeps its conductance, so setting 2000 stores 0.0005.
    EXPECT_EQ(reinterpret_cast<T_ResistorInstanceHead *>(resistor_GetInstance(0))->mConductance,
              1.0 / 2000.0);
    ASSERT_EQ(resistor_GetValue(0, &value), 1);
    // The value is the reciprocal of a stored reciprocal, which rounding may change in the last
    // digits, so the comparison allows for that.
    EXPECT_DOUBLE_EQ(value, 2000.0);
    // Zero has no finite reciprocal, yet it has to come back as exactly 0.
    ASSERT_EQ(resistor_SetValue(1, 0.0), 1);
    ASSERT_EQ(resistor_GetValue(1, &value), 1);
    EXPECT_EQ(value, 0.0);
    // There are two resistors, so index 2 lies just past the end.
    EXPECT_EQ(resistor_GetValue(2, &value), 0);
    // A swept source value is in use at once.
    ASSERT_EQ(vsource_SetValue(0, 4.0), 1);
    EXPECT_EQ(reinterpret_cast<T_VSourceInstance *>(vsource_GetInstance(0))->mValues.mDc, 4.0);
    // Index 1 is E1, a controlled source, whose value cannot be set this way.
    EXPECT_EQ(vsource_SetValue(1, 4.0), 0);
    ASSERT_EQ(isource_SetValue(0, 2e-3), 1);
    ASSERT_EQ(isource_GetValue(0, &value), 1);
    EXPECT_EQ(value, 2e-3);
    // The value pointer of a capacitor is the plug-in's: without one there is no value.
    EXPECT_EQ(capacitor_GetValue(0, &value), 0);
    // A key of another family does not name a source.
    EXPECT_EQ(vsource_FindByName("V1"), vsource_GetInstance(0));
    // R2 does exist, so this shows that the family is checked. The next name does not exist at
    // all.
    EXPECT_EQ(vsource_FindByName("R2"), nullptr);
    EXPECT_EQ(vsource_FindByName("NONE"), nullptr);
}

TEST_F(Families, WildcardsFindTheFirstMatchingFamily) {
    ASSERT_TRUE(loadNetlist("C1 A B 1P\nE1 B 0 A 0 2\nR10 A 0 1K\n"));
    // The result is the kind of the device found, or 0 when nothing matches. Case is ignored, so
    // "c*" finds C1.
    EXPECT_EQ(capacitor_MatchesPattern("c*"), DEVICE_C);
    // The voltage source list also holds the controlled sources, so the kind returned is that of
    // E1 and not V.
    EXPECT_EQ(vsource_MatchesPattern("E?"), DEVICE_E);
    // A pattern has to cover the whole name: "R1" does not match R10, whereas "R1*" does.
    EXPECT_EQ(resistor_MatchesPattern("R1"), 0);
    EXPECT_EQ(resistor_MatchesPattern("R1*"), DEVICE_R);
}

TEST_F(Families, CompanionsOfPlugins) {
    ASSERT_TRUE(loadNetlist("R1 A B 1K\n"));
    // The companions are given node indices, not names, so the netlist is loaded first to make A
    // and B exist.
    int32_t a = nametable_GetIndex(&gCircuit.mAnalogNodes, "A");
    int32_t b = nametable_GetIndex(&gCircuit.mAnalogNodes, "B");

    T_DeviceInstance *series = KORVA_CreateResistor("R$", "L1", a, b, 10.0);
    ASSERT_NE(series, nullptr);
    // The name is the prefix and the owner's name joined. The flag checked next marks the device
    // as made by a plug-in and not by a netlist line.
    EXPECT_EQ(std::string(series->mName), "R$L1");
    EXPECT_NE(series->mFlags & INSTANCE_INTERNAL, 0);
    EXPECT_EQ(valuesOf("R$L1"), "R=R#1");
    EXPECT_EQ(nodeNames(&reinterpret_cast<T_TwoNodeInstance *>(series)->mNode1, 2), "A B");
    std::string messages;
    // The name alone decides: the call is refused although the resistance differs from the first
    // one.
    auto [out, err] =
        captured([&] { EXPECT_EQ(KORVA_CreateResistor("R$", "L1", a, b, 1.0), nullptr); });
    EXPECT_EQ(err, "ERROR: duplicate series R instance name 'R$L1' already used by an other "
                   "device\n");

    // The name is built from the two nodes and from the scope of the first argument: "R1.X1.X2"
    // contributes only ".X1.X2".
    ASSERT_EQ(KORVA_CreateConnect("R1.X1.X2", a, b), 1);
    T_DeviceInstance *connect = vsource_FindByName("V$CONNECT(A,B).X1.X2");
    ASSERT_NE(connect, nullptr);
    EXPECT_NE(connect->mFlags & INSTANCE_INTERNAL, 0);
    // R2 lies in the same scope and joins the same nodes, so it leads to the same name as R1 did
    // and is refused.
    auto [out2, err2] = captured([&] { EXPECT_EQ(KORVA_CreateConnect("R2.X1.X2", a, b), 0); });
    EXPECT_EQ(err2, "ERROR: V$CONNECT(A,B).X1.X2: duplicate CONNECT instance name already used by "
                    "an other device\n");
    // At the top level there is no scope to append, so the name is new although the nodes are the
    // same.
    ASSERT_EQ(KORVA_CreateConnect("R1", a, b), 1);
    EXPECT_NE(vsource_FindByName("V$CONNECT(A,B)"), nullptr);

    // The model has to exist before the source that uses it. Its name does not enter the instance
    // name, which is made from "V$" and "S1".
    addModel(DEVICE_V, "ZMODULE");
    T_DeviceInstance *own = KORVA_CreateVoltageSource("ZMODULE", "S1", a, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(own->mName), "V$S1");
    EXPECT_EQ(std::string(own->mModel->mName), "ZMODULE");
}

} // namespace
