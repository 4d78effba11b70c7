/*
 * Runs the module runtime on hand-built modules of one device: the fixture makes a module, load
 * passes one time point to vord_LoadModules, and that calls vordTestCompute back. The tests then
 * read the matrix cell, the residual and the number of calls. The callback shares its value and
 * counter with the tests through file-level variables, so the value must be set before load.
 * Modules stay registered until vord_UnloadModules, which is why the loops over cases unload at
 * the end of each round.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/compiled/vord.h"
#include "korva/settings.h"
#include "korva/shell.h"

namespace {

int sComputeCalls = 0;
// Not reset between tests; a test whose result depends on it sets it first.
double sComputedValue = 0.0;

// A hand-written module: every Compute sets its one device to the value of the test.
void vordTestCompute(VORD_MODULE *inModule, ANALYSISTYPE, double, double, double, double, double,
                     double *, double *, double *, double *, double **, short *, double *, double,
                     int, short, char *) {
    sComputeCalls++;
    inModule->mDevices[0].value = sComputedValue;
}

class VordRuntime : public testing::Test {
protected:
    void SetUp() override {
        sComputeCalls = 0;
        // The time constant test writes this preference, so each test starts by passing null for
        // it.
        KORVA_WritePrivateProfileString("Transient", "vord_min_tau", nullptr,
                                        KORVA_GetPreferenceFile());
    }
    void TearDown() override { vord_UnloadModules(); }

    // One module with one device between node 1 and ground and no unknowns of its own.
    VORD_MODULE *module(char inType) {
        // The fixture keeps no pointer to the module; TearDown reaches it through the runtime's
        // own list.
        VORD_MODULE *m = vord_NewModule();
        m->mDeltaV = 1e-8;
        m->mDeviceCount = 1;
        // calloc leaves the fields not set below at zero, so no second node has to be given for
        // the ground side.
        m->mDevices = static_cast<VORD_DEVICE *>(calloc(1, sizeof(VORD_DEVICE)));
        m->mDevices[0].type = inType;
        m->mDevices[0].node1 = 1;
        // -1 means no row, as the device adds no unknown.
        m->mDevices[0].row1 = -1;
        m->mDevices[0].row2 = -1;
        // With the other side at ground, (1,1) is the only matrix entry the device needs, so one
        // cell is enough.
        m->mDevices[0].link11 = mCell;
        m->mCompute = vordTestCompute;
        return m;
    }

    // The current and earlier voltages share one array, so the solution looks unchanged since the
    // last step. The results are added to mCell and mResidual, and a test that loads several times
    // clears what it compares.
    TRANS_PARAM_BIM load(int16_t inTimeDomain, double inStep) {
        TRANS_PARAM_BIM bim = {};
        bim.ires = mResidual;
        bim.vt = mSolution;
        bim.vt_react = mSolution;
        bim.vtm1 = mSolution;
        bim.mLoadMatrix = 1;
        bim.mTimeDomain = inTimeDomain;
        bim.h_current = inStep;
        bim.h_prime = inStep;
        bim.method = METHOD_BACKWARD_EULER;
        vord_LoadModules(&bim);
        return bim;
    }

    double mCell[2] = {};
    double mResidual[2] = {};
    // Index 0 is ground and node 1 stands at 1 V, so the current of a conductance equals the
    // conductance itself.
    double mSolution[2] = {0.0, 1.0};
};

TEST_F(VordRuntime, ModuleWithoutUnknownsComputesOncePerIteration) {
    module('G');
    load(0, 0.0);
    EXPECT_EQ(sComputeCalls, 1);
    load(0, 0.0);
    EXPECT_EQ(sComputeCalls, 2);
}

TEST_F(VordRuntime, ResistorValuesStampTheirConductanceWithinLimits) {
    struct Case {
        double mValue;
        double mConductance;
    };
    // Resistances stamp 1/R held to a magnitude of 1e20: 0 gives 1e20, and -1e-21, whose inverse
    // would be -1e21, gives -1e20. 2000 gives 5e-4 and -4 gives -0.25, so the sign is kept.
    const Case cases[] = {{0.0, 1e20}, {-1e-21, -1e20}, {2e3, 5e-4}, {-4.0, -0.25}};
    for (const Case &c : cases) {
        module('R');
        sComputedValue = c.mValue;
        mCell[0] = 0.0;
        mResidual[1] = 0.0;
        load(0, 0.0);
        EXPECT_DOUBLE_EQ(mCell[0], c.mConductance) << c.mValue;
        EXPECT_DOUBLE_EQ(mResidual[1], c.mConductance) << c.mValue;
        // Otherwise the next load would add the modules of the earlier cases as well.
        vord_UnloadModules();
    }
}

TEST_F(VordRuntime, TimeConstantEqualToTheStepAveragesWithThePreviousValue) {
    struct Case {
        const char *mTau;
        double mResidual;
    };
    // The new value counts with h / (h + tau). With tau and h both 1e-9 that is one half, so 2
    // averaged with the previous 0 gives 1; with tau 0 the full 2 passes at once.
    const Case cases[] = {{"0", 2.0}, {"1n", 1.0}};
    for (const Case &c : cases) {
        // Written before the module is made and initialized, so that the setting is in place
        // whichever of the two reads it.
        KORVA_WritePrivateProfileString("Transient", "vord_min_tau", c.mTau,
                                        KORVA_GetPreferenceFile());
        module('G');
        vord_InitializeModules(300.15);
        sComputedValue = 2.0;
        mResidual[1] = 0.0;
        load(1, 1e-9);
        EXPECT_DOUBLE_EQ(mResidual[1], c.mResidual) << c.mTau;
        vord_UnloadModules();
    }
}

TEST_F(VordRuntime, EntriesOfAStoppedModuleAreSkipped) {
    VORD_MODULE *m = module('G');
    // Set by hand to stand for a module that has stopped; the load must pass over it without a
    // single Compute.
    m->mStatus = 3;
    load(0, 0.0);
    EXPECT_EQ(sComputeCalls, 0);
}

} // namespace
